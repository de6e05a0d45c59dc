#version 450
#extension GL_GOOGLE_include_directive : require

layout(location = 0) in vec3 inWorldPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec4 inColor;
layout(location = 3) in float inBand;

#include "gbuffer_outputs.glsl"

void main()
{
    vec3 c = inColor.rgb;
    float band = smoothstep(0.6, 1.0, inBand);
    outAlbedo = vec4(c, 0.5);
    outPosition = vec4(inWorldPosition, surface_tag(floatBitsToUint(dot(inColor, vec4(1.0, 3.0, 5.0, 7.0)))));
    outNormal = vec4(normalize(inNormal), 64.0);
    // Bulbs glow in their light's colour; the band glows a little brighter.
    outBright = vec4(clamp(c * (0.9 + 0.6 * band), 0.0, 1.0), 1.0);
}
