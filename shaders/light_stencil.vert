#version 450
#extension GL_GOOGLE_include_directive : require
#include "common.glsl"

// Marks the pixels whose surface lies inside the light volume (stencil only).

layout(location = 0) in vec3 inPosition;

layout(set = 0, binding = 1) uniform CameraUniforms { CameraData camera; };

layout(push_constant) uniform LightVolumePushConstants {
    mat4 model;
    int lightIndex;
    int shadowMapIndex;
} pc;

void main()
{
    gl_Position = camera.viewProjection * (pc.model * vec4(inPosition, 1.0));
}
