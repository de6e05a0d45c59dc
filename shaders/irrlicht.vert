#version 450
#extension GL_GOOGLE_include_directive : require
#include "common.glsl"

// The light-show bulbs: the bulb mesh placed, scaled and coloured by one light.

#include "mesh_inputs.glsl"

layout(set = 0, binding = 1) uniform CameraUniforms { CameraData camera; };

layout(push_constant) uniform BulbPushConstants {
    mat4 model;
    vec4 color;
} pc;

layout(location = 0) out vec3 outWorldPosition;
layout(location = 1) out vec3 outNormal;
layout(location = 2) out vec4 outColor;
layout(location = 3) out float outBand;

void main()
{
    vec4 world = pc.model * vec4(inPosition, 1.0);
    outWorldPosition = world.xyz;
    outNormal = mat3(pc.model) * inNormal;
    outColor = pc.color;
    // A faint band around the bulb's equator (along its tangent direction), like a filament.
    outBand = (1.0 - abs(inTexCoord.y * 2.0 - 1.0)) * length(inTangent);
    gl_Position = camera.viewProjection * world;
}
