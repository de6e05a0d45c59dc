// The light fragment shaders' inputs from light.vert: the shadow-map index and the light's
// per-pixel constants (written there from light_constants, one flat value per draw).
layout(location = 1) flat in int inShadowMapIndex;
layout(location = 2) flat in vec4 inLightColorRadius;
layout(location = 3) flat in vec4 inLightPositionEdge;
layout(location = 4) flat in vec4 inLightAttenuation;
layout(location = 5) flat in vec4 inLightAxisCosOuter;
layout(location = 6) flat in vec2 inLightConeWidthFalloff;

LightConstants flat_light_constants()
{
    return LightConstants(inLightColorRadius.rgb, inLightColorRadius.w, inLightPositionEdge.xyz, inLightPositionEdge.w,
                          inLightAttenuation.xyz, inLightAxisCosOuter.xyz, inLightAxisCosOuter.w,
                          inLightConeWidthFalloff.x, inLightConeWidthFalloff.y);
}
