#version 450
#extension GL_GOOGLE_include_directive : require
#include "common.glsl"

// Length of the material texture array: the white texture, the flat-normal texture and
// the eleven distinct texture files that the scene's materials name. It must equal the
// number of textures the program loads (checked by the content tests).
#define MATERIAL_TEXTURE_COUNT 13

// Texture slots of a material record.
#define SLOT_DIFFUSE 0
#define SLOT_EMISSIVE 3
#define SLOT_NORMALS 5

// One material as the material buffer holds it: 432 bytes.
struct MaterialGpuData {
    vec4 diffuseColor;
    vec4 ambientColor;
    vec4 specularColor;
    vec4 emissiveColor;
    vec4 transparentColor;
    vec4 reflectiveColor;
    vec4 reservedColor;
    float opacity;
    float bumpScaling;
    float shininess;
    float shininessStrength;
    float refractionIndex;
    float reflectivity;
    float reserved0[6];
    vec4 reserved1[2];
    int textureIndices[12];
    vec4 textureTransforms[12]; // (offset u, offset v, scale u, scale v)
};

layout(set = 0, binding = 0) uniform sampler2D textures[MATERIAL_TEXTURE_COUNT];
layout(set = 0, binding = 1) uniform CameraUniforms { CameraData camera; };
layout(set = 1, binding = 0) readonly buffer MaterialBuffer { MaterialGpuData materials[]; };

layout(location = 0) in vec3 inWorldPosition;
layout(location = 1) in vec2 inTexCoord;
layout(location = 2) in vec3 inNormal;
layout(location = 3) in vec3 inTangent;
layout(location = 4) flat in int inMaterialIndex;
layout(location = 5) flat in vec4 inEmissiveColor;

layout(location = 0) out vec4 outAlbedo;   // A1
layout(location = 1) out vec4 outPosition; // A2
layout(location = 2) out vec4 outNormal;   // A3
layout(location = 3) out vec4 outBright;   // A5

vec4 sample_slot(int slot)
{
    vec4 t = materials[inMaterialIndex].textureTransforms[slot];
    int index = materials[inMaterialIndex].textureIndices[slot];
    return texture(textures[index], inTexCoord * t.zw + t.xy);
}

void main()
{
    MaterialGpuData m = materials[inMaterialIndex];

    vec3 albedo = m.diffuseColor.rgb * sample_slot(SLOT_DIFFUSE).rgb;

    // Tangent frame from the interpolated normal and tangent; the bitangent completes a
    // right-handed frame. The normal map stores (x, y, z) * 0.5 + 0.5.
    vec3 n = normalize(inNormal);
    vec3 t = inTangent - n * dot(n, inTangent);
    float tl = length(t);
    vec3 mapped = sample_slot(SLOT_NORMALS).xyz * 2.0 - 1.0;
    mapped.xy *= m.bumpScaling;
    if (tl > 1e-5 && dot(mapped, mapped) > 1e-6) {
        t /= tl;
        vec3 b = cross(n, t);
        n = normalize(mat3(t, b, n) * mapped);
    }
    // Highlights from the material's shininess (glTF roughness arrives as shininess).
    float shininess = m.shininess;
    float strength = shininess > 0.0 ? clamp(0.08 + shininess / 1200.0, 0.0, 0.75) : 0.0;
    float exponent = max(shininess * 0.25, 2.0);

    // Glow: the emissive map (white when the material has none) tinted by the material's
    // emissive colour and the colour the program pushes for this model.
    vec3 glow = sample_slot(SLOT_EMISSIVE).rgb * (m.emissiveColor.rgb + inEmissiveColor.rgb);

    outAlbedo = vec4(albedo, strength);
    outPosition = vec4(inWorldPosition, 1.0);
    outNormal = vec4(n, exponent);
    outBright = vec4(clamp(glow, 0.0, 1.0), 1.0);
}
