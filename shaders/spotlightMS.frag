#version 450
#extension GL_GOOGLE_include_directive : require

// One shadow-casting spotlight on multisampled G-buffer targets.
#define SPOTLIGHT
#define MULTISAMPLE
#include "light_body.glsl"
