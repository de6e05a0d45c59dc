#version 450
#extension GL_GOOGLE_include_directive : require
#include "common.glsl"

// Light volume of one point light or spotlight; hands its light index, shadow-map index and the
// light's per-pixel constants to the fragment stage.

#include "light_volume.glsl"

layout(set = 1, binding = 0) readonly buffer LightBuffer { GpuLight lights[]; };

layout(location = 0) flat out int outLightIndex;
layout(location = 1) flat out int outShadowMapIndex;
// The light's per-pixel constants (LightConstants from light_constants, packed into flat vectors;
// light_inputs.glsl unpacks them).
layout(location = 2) flat out vec4 outLightColorRadius;
layout(location = 3) flat out vec4 outLightPositionEdge;
layout(location = 4) flat out vec4 outLightAttenuation;
layout(location = 5) flat out vec4 outLightAxisCosOuter;
layout(location = 6) flat out vec2 outLightConeWidthFalloff;

void main()
{
    outLightIndex = pc.lightIndex;
    outShadowMapIndex = pc.shadowMapIndex;
    LightConstants c = light_constants(lights[pc.lightIndex]);
    outLightColorRadius = vec4(c.color, c.radius);
    outLightPositionEdge = vec4(c.position, c.edgeWidth);
    outLightAttenuation = vec4(c.attenuation, 0.0);
    outLightAxisCosOuter = vec4(c.axis, c.cosOuter);
    outLightConeWidthFalloff = vec2(c.coneWidth, c.falloff);
    gl_Position = volume_clip_position();
}
