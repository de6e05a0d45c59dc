// One light, added to the lighting accumulation inside its marked volume: a point light, or with
// SPOTLIGHT defined a shadow-casting spotlight. With MULTISAMPLE defined it reads multisampled
// G-buffer targets: where the samples of a pixel hold the same surface (everywhere but on edges)
// it is shaded once; otherwise every sample is shaded and the results averaged.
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
    vec4 a1 = subpassLoad(gAlbedo, 0);
    vec4 a2 = subpassLoad(gPosition, 0);
    vec4 a3 = subpassLoad(gNormal, 0);
    bool same = true;
    for (int i = 1; i < SAMPLE_COUNT; ++i) {
        same = same && subpassLoad(gAlbedo, i) == a1 && subpassLoad(gPosition, i) == a2 && subpassLoad(gNormal, i) == a3;
    }
    // One loop for both cases whose length depends on the pixels, so that it stays a loop: a group
    // of pixels that each hold one surface leaves it after the first pass. Sample 0 shaded and then
    // the others under an `if` would cost a second shading everywhere on a device that runs both
    // sides of a branch under a lane mask.
    int shaded = same ? 1 : SAMPLE_COUNT;
    vec3 c = vec3(0.0);
    for (int i = 0; i < shaded; ++i) {
        c += shade_sample(light, subpassLoad(gAlbedo, i), subpassLoad(gPosition, i), subpassLoad(gNormal, i));
    }
    if (!same) {
        c /= float(SAMPLE_COUNT);
    }
#else
    vec3 c = shade_sample(light, subpassLoad(gAlbedo), subpassLoad(gPosition), subpassLoad(gNormal));
#endif
    outColor = vec4(c, 0.0);
}
