#version 450
#extension GL_GOOGLE_include_directive : require

// Ambient term and the surfaces' own glow on multisampled G-buffer targets.
#define MULTISAMPLE
#include "screen_body.glsl"
