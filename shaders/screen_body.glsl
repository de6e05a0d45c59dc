// Ambient term and the surfaces' own glow, the first contribution to the lighting accumulation;
// with MULTISAMPLE defined on multisampled G-buffer targets, averaged over the samples.
#include "common.glsl"
#include "gbuffer_inputs.glsl"

layout(input_attachment_index = 3, set = 3, binding = 3) uniform GBUFFER_INPUT gBright;

layout(push_constant) uniform AmbientPushConstants {
    float ambient;
} pc;

layout(location = 0) out vec4 outColor;

vec3 ambient_and_glow(vec4 a1, vec4 a2, vec4 a3, vec4 a5)
{
    Surface s = unpack_surface(a1, a2, a3);
    if (!s.present) {
        return vec3(0.0);
    }
    // A little more ambient light on surfaces facing up than on those facing down.
    float hemi = 0.75 + 0.25 * s.normal.y;
    return s.albedo * pc.ambient * hemi + a5.rgb;
}

void main()
{
#ifdef MULTISAMPLE
    // Every sample is shaded: the term is cheaper than the loads and comparisons that a test for
    // one surface per pixel (as the light shaders make) would add.
    vec3 sum = vec3(0.0);
    for (int i = 0; i < SAMPLE_COUNT; ++i) {
        sum += ambient_and_glow(subpassLoad(gAlbedo, i), subpassLoad(gPosition, i), subpassLoad(gNormal, i),
                                subpassLoad(gBright, i));
    }
    outColor = vec4(sum / float(SAMPLE_COUNT), 1.0);
#else
    vec3 c = ambient_and_glow(subpassLoad(gAlbedo), subpassLoad(gPosition), subpassLoad(gNormal),
                              subpassLoad(gBright));
    outColor = vec4(c, 1.0);
#endif
}
