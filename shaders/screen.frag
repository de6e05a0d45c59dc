#version 450
#extension GL_GOOGLE_include_directive : require
#include "common.glsl"

// Ambient term and the surfaces' own glow, the first contribution to the lighting
// accumulation.

layout(input_attachment_index = 0, set = 0, binding = 0) uniform subpassInput gAlbedo;
layout(input_attachment_index = 1, set = 1, binding = 1) uniform subpassInput gPosition;
layout(input_attachment_index = 2, set = 2, binding = 2) uniform subpassInput gNormal;
layout(input_attachment_index = 3, set = 3, binding = 3) uniform subpassInput gBright;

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
    vec3 c = ambient_and_glow(subpassLoad(gAlbedo), subpassLoad(gPosition), subpassLoad(gNormal),
                              subpassLoad(gBright));
    outColor = vec4(c, 1.0);
}
