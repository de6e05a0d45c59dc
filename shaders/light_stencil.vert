#version 450
#extension GL_GOOGLE_include_directive : require
#include "common.glsl"

// Marks the pixels whose surface lies inside the light volume (stencil only).

#include "light_volume.glsl"

void main()
{
    gl_Position = volume_clip_position();
}
