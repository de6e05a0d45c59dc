#version 450
#extension GL_GOOGLE_include_directive : require
#include "common.glsl"
#include "material.glsl"

// Length of the material texture array: the white texture, the flat-normal texture and
// the eleven distinct texture files that the scene's materials name. It must equal the
// number of textures the program loads (checked by the content tests).
#define MATERIAL_TEXTURE_COUNT 13

layout(set = 0, binding = 0) uniform sampler2D textures[MATERIAL_TEXTURE_COUNT];
layout(set = 0, binding = 1) uniform CameraUniforms { CameraData camera; };

layout(location = 0) in vec3 inWorldPosition;
layout(location = 1) in vec2 inTexCoord;
layout(location = 2) in vec3 inNormal;
layout(location = 3) in vec3 inTangent;
layout(location = 4) flat in int inMaterialIndex;
layout(location = 5) flat in vec4 inEmissiveColor;
// Texture indices of the diffuse, normals and emissive slots, read per draw by the vertex stage:
// a flat input is the same in every lane of a fragment group (a buffer load in a lane outside the
// triangle may not be), so the array index stays uniform across the draw on every device.
layout(location = 6) flat in ivec3 inTextureIndices;

layout(location = 0) out vec4 outAlbedo;   // A1
layout(location = 1) out vec4 outPosition; // A2
layout(location = 2) out vec4 outNormal;   // A3
layout(location = 3) out vec4 outBright;   // A5

vec4 sample_slot(int slot, int index)
{
    // The gradients come from the interpolated coordinate alone: a lane outside the triangle need
    // not have loaded the transform, and its value must not enter this lane's level of detail.
    vec4 t = materials[inMaterialIndex].textureTransforms[slot];
    return textureGrad(textures[index], inTexCoord * t.zw + t.xy, dFdx(inTexCoord) * t.zw, dFdy(inTexCoord) * t.zw);
}

void main()
{
    MaterialGpuData m = materials[inMaterialIndex];

    vec3 albedo = m.diffuseColor.rgb * sample_slot(SLOT_DIFFUSE, inTextureIndices.x).rgb;

    // Tangent frame from the interpolated normal and tangent; the bitangent completes a
    // right-handed frame. The normal map stores (x, y, z) * 0.5 + 0.5.
    vec3 n = normalize(inNormal);
    vec3 t = inTangent - n * dot(n, inTangent);
    float tl = length(t);
    vec3 mapped = sample_slot(SLOT_NORMALS, inTextureIndices.y).xyz * 2.0 - 1.0;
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
    vec3 glow = sample_slot(SLOT_EMISSIVE, inTextureIndices.z).rgb * (m.emissiveColor.rgb + inEmissiveColor.rgb);

    outAlbedo = vec4(albedo, strength);
    outPosition = vec4(inWorldPosition, 1.0);
    outNormal = vec4(n, exponent);
    outBright = vec4(clamp(glow, 0.0, 1.0), 1.0);
}
