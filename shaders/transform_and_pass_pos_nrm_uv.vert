#version 450
#extension GL_GOOGLE_include_directive : require
#include "common.glsl"
#include "material.glsl"

layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec2 inTexCoord;
layout(location = 2) in vec3 inNormal;
layout(location = 3) in vec3 inTangent;

layout(set = 0, binding = 1) uniform CameraUniforms { CameraData camera; };

layout(push_constant) uniform MeshPushConstants {
    mat4 model;
    int materialIndex;
    int pad0;
    int pad1;
    int pad2;
    vec4 emissiveColor;
    vec4 pad3;
    vec4 pad4;
} pc;

layout(location = 0) out vec3 outWorldPosition;
layout(location = 1) out vec2 outTexCoord;
layout(location = 2) out vec3 outNormal;
layout(location = 3) out vec3 outTangent;
layout(location = 4) flat out int outMaterialIndex;
layout(location = 5) flat out vec4 outEmissiveColor;
layout(location = 6) flat out ivec3 outTextureIndices;  // diffuse, normals, emissive

void main()
{
    vec4 world = pc.model * vec4(inPosition, 1.0);
    mat3 normalMatrix = transpose(inverse(mat3(pc.model)));
    outWorldPosition = world.xyz;
    outTexCoord = inTexCoord;
    outNormal = normalMatrix * inNormal;
    outTangent = mat3(pc.model) * inTangent;
    outMaterialIndex = pc.materialIndex;
    outEmissiveColor = pc.emissiveColor;
    outTextureIndices = ivec3(materials[pc.materialIndex].textureIndices[SLOT_DIFFUSE],
                              materials[pc.materialIndex].textureIndices[SLOT_NORMALS],
                              materials[pc.materialIndex].textureIndices[SLOT_EMISSIVE]);
    gl_Position = camera.viewProjection * world;
}
