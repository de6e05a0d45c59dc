#version 450
#extension GL_GOOGLE_include_directive : require

#define FULLSCREEN_TEXCOORD
#include "fullscreen.glsl"
