#version 450
#extension GL_GOOGLE_include_directive : require
#include "gaussblur.glsl"

void main()
{
    outColor = blur(vec2(1.0, 0.0));
}
