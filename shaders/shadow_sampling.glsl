// Shadow test of a spotlight: requires `shadowMatrices` (matrix k for layer k) and the
// comparison sampler `shadowMap` (LESS_OR_EQUAL) to be declared. Returns the lit fraction from
// a filter of five bilinear comparison samples; `needed` false leaves the samples out (the
// result then is 0 where the light reaches the shadow map).
float shadow_factor(int layer, vec3 position, vec3 normal, vec3 toLight, bool needed)
{
    if (layer < 0) {
        return 1.0;
    }
    // Nudge the point off the surface, more at grazing angles.
    float slope = 1.0 - clamp(dot(normal, toLight), 0.0, 1.0);
    vec4 clip = shadowMatrices[layer] * vec4(position + normal * (0.02 + 0.04 * slope), 1.0);
    if (clip.w <= 0.0) {
        return 1.0;
    }
    vec3 ndc = clip.xyz / clip.w;
    if (abs(ndc.x) > 1.0 || abs(ndc.y) > 1.0 || ndc.z > 1.0 || ndc.z < 0.0) {
        return 1.0;
    }
    vec2 uv = ndc.xy * 0.5 + 0.5;
    vec2 texel = 1.0 / vec2(textureSize(shadowMap, 0).xy);
    // Five taps, the point and four 1.14 texels off it diagonally, each the sampler's bilinear
    // blend of four comparisons: as soft as a 3 x 3 grid of taps 1.25 texels apart, in five
    // lookups. They run in a loop whose length depends on the pixel: on a device that runs a group
    // of pixels under one lane mask, a group none of which needs the taps leaves the loop after
    // one masked pass.
    int taps = needed ? 5 : 0;
    float lit = 0.0;
    for (int k = 0; k < taps; ++k) {
        vec2 offset = k < 4 ? (vec2(k % 2, k / 2) * 2.0 - 1.0) * 1.14 : vec2(0.0);
        lit += texture(shadowMap, vec4(uv + offset * texel, float(layer), ndc.z));
    }
    return lit / 5.0;
}

// Spotlight contribution at a surface: the point-light term inside the cone, shadowed. The cone
// comes first, so that surfaces outside it need neither the lighting nor the shadow lookups; the
// lookups are also left out where the lighting is zero (facing away, beyond the volume's end).
vec3 spot_light(LightConstants light, Surface s, vec3 eye, int layer)
{
    vec3 toLight;
    float dist;
    direction_to_light(light, s.position, toLight, dist);
    float cone = spot_cone(light, -toLight);
    if (cone <= 0.0) {
        return vec3(0.0);
    }
    vec3 c = point_light(light, s, eye, toLight, dist);
    return c * cone * shadow_factor(layer, s.position, s.normal, toLight, c != vec3(0.0));
}
