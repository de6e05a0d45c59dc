#version 450
#extension GL_GOOGLE_include_directive : require
#include "common.glsl"

layout(early_fragment_tests) in;

// One shadow-casting spotlight on multisampled G-buffer targets. Where the samples of a pixel hold the same
// surface (everywhere but on edges) it is shaded once; otherwise every sample is shaded and the
// results averaged.

layout(constant_id = 0) const int SAMPLE_COUNT = 4;

layout(input_attachment_index = 0, set = 0, binding = 0) uniform subpassInputMS gAlbedo;
layout(input_attachment_index = 1, set = 1, binding = 1) uniform subpassInputMS gPosition;
layout(input_attachment_index = 2, set = 2, binding = 2) uniform subpassInputMS gNormal;
layout(set = 0, binding = 1) uniform CameraUniforms { CameraData camera; };
layout(set = 2, binding = 0) readonly buffer ShadowMatrices { mat4 shadowMatrices[]; };
layout(set = 3, binding = 3) uniform sampler2DArrayShadow shadowMap;

#include "shadow_sampling.glsl"

layout(location = 1) flat in int inShadowMapIndex;
layout(location = 2) flat in vec4 inLightColorRadius;
layout(location = 3) flat in vec4 inLightPositionEdge;
layout(location = 4) flat in vec4 inLightAttenuation;
layout(location = 5) flat in vec4 inLightAxisCosOuter;
layout(location = 6) flat in vec2 inLightConeWidthFalloff;

layout(location = 0) out vec4 outColor;

void main()
{
    LightConstants light = LightConstants(inLightColorRadius.rgb, inLightColorRadius.w, inLightPositionEdge.xyz,
                                          inLightPositionEdge.w, inLightAttenuation.xyz, inLightAxisCosOuter.xyz,
                                          inLightAxisCosOuter.w, inLightConeWidthFalloff.x, inLightConeWidthFalloff.y);
    vec3 sum = vec3(0.0);
    vec4 a1 = subpassLoad(gAlbedo, 0);
    vec4 a2 = subpassLoad(gPosition, 0);
    vec4 a3 = subpassLoad(gNormal, 0);
    bool same = true;
    for (int i = 1; i < SAMPLE_COUNT; ++i) {
        same = same && subpassLoad(gAlbedo, i) == a1 && subpassLoad(gPosition, i) == a2 && subpassLoad(gNormal, i) == a3;
    }
    int shaded = same ? 1 : SAMPLE_COUNT;
    for (int i = 0; i < shaded; ++i) {
        Surface s = unpack_surface(subpassLoad(gAlbedo, i), subpassLoad(gPosition, i), subpassLoad(gNormal, i));
        if (s.present) {
            sum += spot_light(light, s, camera.position.xyz, inShadowMapIndex);
        }
    }
    outColor = vec4(same ? sum : sum / float(SAMPLE_COUNT), 0.0);
}
