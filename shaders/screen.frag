#version 450
#extension GL_GOOGLE_include_directive : require

// Ambient term and the surfaces' own glow.
#include "screen_body.glsl"
