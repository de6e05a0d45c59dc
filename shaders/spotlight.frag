#version 450
#extension GL_GOOGLE_include_directive : require

// One shadow-casting spotlight, added to the lighting accumulation inside its marked volume.
#define SPOTLIGHT
#include "light_body.glsl"
