#version 450
#extension GL_GOOGLE_include_directive : require
#include "common.glsl"

// Ambient term and the surfaces' own glow on multisampled G-buffer targets, averaged
// over the samples.

layout(constant_id = 0) const int SAMPLE_COUNT = 4;

layout(input_attachment_index = 0, set = 0, binding = 0) uniform subpassInputMS gAlbedo;
layout(input_attachment_index = 1, set = 1, binding = 1) uniform subpassInputMS gPosition;
layout(input_attachment_index = 2, set = 2, binding = 2) uniform subpassInputMS gNormal;
layout(input_attachment_index = 3, set = 3, binding = 3) uniform subpassInputMS gBright;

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
    float hemi = 0.75 + 0.25 * s.normal.y;
    return s.albedo * pc.ambient * hemi + a5.rgb;
}

void main()
{
    vec3 sum = vec3(0.0);
    for (int i = 0; i < SAMPLE_COUNT; ++i) {
        sum += ambient_and_glow(subpassLoad(gAlbedo, i), subpassLoad(gPosition, i), subpassLoad(gNormal, i),
                                subpassLoad(gBright, i));
    }
    outColor = vec4(sum / float(SAMPLE_COUNT), 1.0);
}
