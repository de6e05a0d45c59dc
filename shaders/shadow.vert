#version 450
#extension GL_GOOGLE_include_directive : require

// World-space position for the shadow geometry stage, which projects it into every layer.

layout(location = 0) in vec3 inPosition;

#include "mesh_push_constants.glsl"

void main()
{
    gl_Position = pc.model * vec4(inPosition, 1.0);
}
