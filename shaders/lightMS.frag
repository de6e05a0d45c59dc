#version 450
#extension GL_GOOGLE_include_directive : require

// One point light on multisampled G-buffer targets.
#define MULTISAMPLE
#include "light_body.glsl"
