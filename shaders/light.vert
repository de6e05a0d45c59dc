#version 450
#extension GL_GOOGLE_include_directive : require
#include "common.glsl"

// Light volume of one point light or spotlight; hands its light index and shadow-map
// index to the fragment stage.

layout(location = 0) in vec3 inPosition;

layout(set = 0, binding = 1) uniform CameraUniforms { CameraData camera; };

layout(push_constant) uniform LightVolumePushConstants {
    mat4 model;
    int lightIndex;
    int shadowMapIndex;
} pc;

layout(location = 0) flat out int outLightIndex;
layout(location = 1) flat out int outShadowMapIndex;

void main()
{
    outLightIndex = pc.lightIndex;
    outShadowMapIndex = pc.shadowMapIndex;
    gl_Position = camera.viewProjection * (pc.model * vec4(inPosition, 1.0));
}
