#version 450
#extension GL_GOOGLE_include_directive : require
#include "fullscreen.glsl"

layout(location = 0) out vec2 outTexCoord;

void main()
{
    vec2 p = fullscreen_corner(gl_VertexIndex);
    outTexCoord = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
