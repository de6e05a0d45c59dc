#version 450
#extension GL_GOOGLE_include_directive : require

// One point light, added to the lighting accumulation inside its marked volume.
#include "light_body.glsl"
