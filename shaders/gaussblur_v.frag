#version 450
#extension GL_GOOGLE_include_directive : require
#include "gaussblur.glsl"

void main()
{
    outColor = blur(vec2(0.0, 1.0));
}
