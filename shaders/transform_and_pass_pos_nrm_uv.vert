#version 450
#extension GL_GOOGLE_include_directive : require
#include "common.glsl"
#include "material.glsl"

#include "mesh_inputs.glsl"

layout(set = 0, binding = 1) uniform CameraUniforms { CameraData camera; };

#include "mesh_push_constants.glsl"

layout(location = 0) out vec3 outWorldPosition;
layout(location = 1) out vec2 outTexCoord;
layout(location = 2) out vec3 outNormal;
layout(location = 3) out vec3 outTangent;
layout(location = 4) flat out ivec3 outTextureIndices;  // diffuse, normals, emissive
// The rest of the material record that the fragment stage uses, read here once per vertex instead
// of once per fragment: texture transforms of the three slots, the diffuse colour, the glow tint
// (material emissive plus the pushed colour), and (bump scaling, highlight strength, exponent).
layout(location = 5) flat out vec4 outDiffuseTransform;
layout(location = 6) flat out vec4 outNormalsTransform;
layout(location = 7) flat out vec4 outEmissiveTransform;
layout(location = 8) flat out vec3 outDiffuseColor;
layout(location = 9) flat out vec3 outGlowTint;
layout(location = 10) flat out vec3 outSurfaceParams;

void main()
{
    vec4 world = pc.model * vec4(inPosition, 1.0);
    mat3 normalMatrix = transpose(inverse(mat3(pc.model)));
    outWorldPosition = world.xyz;
    outTexCoord = inTexCoord;
    outNormal = normalMatrix * inNormal;
    outTangent = mat3(pc.model) * inTangent;
    outTextureIndices = ivec3(materials[pc.materialIndex].textureIndices[SLOT_DIFFUSE],
                              materials[pc.materialIndex].textureIndices[SLOT_NORMALS],
                              materials[pc.materialIndex].textureIndices[SLOT_EMISSIVE]);
    MaterialGpuData m = materials[pc.materialIndex];
    outDiffuseTransform = m.textureTransforms[SLOT_DIFFUSE];
    outNormalsTransform = m.textureTransforms[SLOT_NORMALS];
    outEmissiveTransform = m.textureTransforms[SLOT_EMISSIVE];
    outDiffuseColor = m.diffuseColor.rgb;
    outGlowTint = m.emissiveColor.rgb + pc.emissiveColor.rgb;
    // Highlights from the material's shininess (glTF roughness arrives as shininess).
    float shininess = m.shininess;
    float strength = shininess > 0.0 ? clamp(0.08 + shininess / 1200.0, 0.0, 0.75) : 0.0;
    float exponent = max(shininess * 0.25, 2.0);
    outSurfaceParams = vec3(m.bumpScaling, strength, exponent);
    gl_Position = camera.viewProjection * world;
}
