// One light, added to the lighting accumulation inside its marked volume: a point light, or with
// SPOTLIGHT defined a shadow-casting spotlight. With MULTISAMPLE defined it reads multisampled
// G-buffer targets: each surface that the samples of a pixel hold is shaded once (a pixel of more
// than two surfaces: every sample), and the results averaged over the samples.
#include "common.glsl"

layout(early_fragment_tests) in;

#include "gbuffer_inputs.glsl"
layout(set = 0, binding = 1) uniform CameraUniforms { CameraData camera; };
#ifdef SPOTLIGHT
layout(set = 2, binding = 0) readonly buffer ShadowMatrices { mat4 shadowMatrices[]; };
layout(set = 3, binding = 3) uniform sampler2DArrayShadow shadowMap;

#include "shadow_sampling.glsl"
#endif

#include "light_inputs.glsl"

layout(location = 0) out vec4 outColor;

vec3 shade_sample(LightConstants light, vec4 a1, vec4 a2, vec4 a3)
{
    Surface s = unpack_surface(a1, a2, a3);
#ifdef SPOTLIGHT
    if (s.present) {
        return spot_light(light, s, camera.position.xyz, inShadowMapIndex);
    }
#else
    // Only spotlights have a shadow-map index, and the spotlight shader lights them with their shadow.
    // Should one reach this shader, it adds nothing: no light is counted twice or without its shadow.
    if (s.present && inShadowMapIndex < 0) {
        return point_light(light, s, camera.position.xyz);
    }
#endif
    return vec3(0.0);
}

void main()
{
    LightConstants light = flat_light_constants();
#ifdef MULTISAMPLE
    // Samples that hold the same position and surface tag (A2) were written by one fragment, so
    // they hold the same surface. Where a pixel holds one or two surfaces (all but a few edge
    // pixels), each is shaded once, at its first sample, weighted by the samples it covers;
    // otherwise every sample is shaded.
    vec4 p[SAMPLE_COUNT];
    for (int i = 0; i < SAMPLE_COUNT; ++i) {
        p[i] = subpassLoad(gPosition, i);
    }
    float n0 = 0.0; // samples holding sample 0's surface
    int k = 0;      // the first sample that holds another one (0: none)
    for (int i = 0; i < SAMPLE_COUNT; ++i) {
        bool first = p[i] == p[0];
        n0 += first ? 1.0 : 0.0;
        k = (!first && k == 0) ? i : k;
    }
    vec4 pk = p[0];
    for (int i = 1; i < SAMPLE_COUNT; ++i) {
        pk = i == k ? p[i] : pk;
    }
    float nk = 0.0; // samples holding sample k's surface
    for (int i = 1; i < SAMPLE_COUNT; ++i) {
        nk += (k > 0 && p[i] == pk) ? 1.0 : 0.0;
    }
    // One loop for every case whose length depends on the pixel, so that it stays a loop: a group
    // of pixels that each hold one surface leaves it after the first pass. Passes under an `if`
    // would cost their shading everywhere on a device that runs both sides of a branch under a
    // lane mask.
    bool each = n0 + nk < float(SAMPLE_COUNT);
    int passes = each ? SAMPLE_COUNT : (k == 0 ? 1 : 2);
    vec3 c = vec3(0.0);
    for (int j = 0; j < passes; ++j) {
        int i = each ? j : (j == 0 ? 0 : k);
        float w = each ? 1.0 : (j == 0 ? n0 : nk);
        vec4 pi = p[0];
        for (int m = 1; m < SAMPLE_COUNT; ++m) {
            pi = i == m ? p[m] : pi;
        }
        c += shade_sample(light, subpassLoad(gAlbedo, i), pi, subpassLoad(gNormal, i)) * w;
    }
    c /= float(SAMPLE_COUNT);
#else
    vec3 c = shade_sample(light, subpassLoad(gAlbedo), subpassLoad(gPosition), subpassLoad(gNormal));
#endif
    outColor = vec4(c, 0.0);
}
