#version 450
#extension GL_GOOGLE_include_directive : require
#include "common.glsl"

// Length of the material texture array: the number of textures the program loads, which it
// sets when it makes the pipeline (the binding holds that many). The default is the scene's
// count: the white texture, the flat-normal texture and the eleven distinct texture files that
// its materials name (checked by the content tests).
layout(constant_id = 0) const int MATERIAL_TEXTURE_COUNT = 13;

layout(set = 0, binding = 0) uniform sampler2D textures[MATERIAL_TEXTURE_COUNT];
layout(set = 0, binding = 1) uniform CameraUniforms { CameraData camera; };

layout(location = 0) in vec3 inWorldPosition;
layout(location = 1) in vec2 inTexCoord;
layout(location = 2) in vec3 inNormal;
layout(location = 3) in vec3 inTangent;
// Texture indices of the diffuse, normals and emissive slots, read per draw by the vertex stage:
// a flat input is the same in every lane of a fragment group (a buffer load in a lane outside the
// triangle may not be), so the array index stays uniform across the draw on every device.
layout(location = 4) flat in ivec3 inTextureIndices;
// The material's values, read once per vertex by the vertex stage (see there).
layout(location = 5) flat in vec4 inDiffuseTransform;
layout(location = 6) flat in vec4 inNormalsTransform;
layout(location = 7) flat in vec4 inEmissiveTransform;
layout(location = 8) flat in vec3 inDiffuseColor;
layout(location = 9) flat in vec3 inGlowTint;
layout(location = 10) flat in vec3 inSurfaceParams; // bump scaling, highlight strength, exponent

#include "gbuffer_outputs.glsl"

vec4 sample_slot(vec4 t, int index)
{
    // The gradients come from the interpolated coordinate alone, so that neighbouring lanes
    // outside the triangle do not enter this lane's level of detail.
    return textureGrad(textures[index], inTexCoord * t.zw + t.xy, dFdx(inTexCoord) * t.zw, dFdy(inTexCoord) * t.zw);
}

void main()
{
    vec3 albedo = inDiffuseColor * sample_slot(inDiffuseTransform, inTextureIndices.x).rgb;

    // Tangent frame from the interpolated normal and tangent; the bitangent completes a
    // right-handed frame. The normal map stores (x, y, z) * 0.5 + 0.5.
    vec3 n = normalize(inNormal);
    vec3 t = inTangent - n * dot(n, inTangent);
    float tl = length(t);
    vec3 mapped = sample_slot(inNormalsTransform, inTextureIndices.y).xyz * 2.0 - 1.0;
    mapped.xy *= inSurfaceParams.x;
    if (tl > 1e-5 && dot(mapped, mapped) > 1e-6) {
        t /= tl;
        vec3 b = cross(n, t);
        n = normalize(mat3(t, b, n) * mapped);
    }

    // Glow: the emissive map (white when the material has none) tinted by the material's
    // emissive colour and the colour the program pushes for this model.
    vec3 glow = sample_slot(inEmissiveTransform, inTextureIndices.z).rgb * inGlowTint;

    outAlbedo = vec4(albedo, inSurfaceParams.y);
    outPosition = vec4(inWorldPosition, surface_tag(uint(inTextureIndices.x * 7 + inTextureIndices.y * 5 + inTextureIndices.z * 3) +
                                                          floatBitsToUint(dot(inDiffuseColor, vec3(1.0, 3.0, 5.0)) +
                                                                          dot(inGlowTint, vec3(7.0, 11.0, 13.0)) +
                                                                          dot(inSurfaceParams, vec3(17.0, 19.0, 23.0)))));
    outNormal = vec4(n, inSurfaceParams.z);
    outBright = vec4(clamp(glow, 0.0, 1.0), 1.0);
}
