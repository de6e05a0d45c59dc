#version 450
#extension GL_GOOGLE_include_directive : require
#include "common.glsl"

// One point light on multisampled G-buffer targets: every sample is shaded and the
// results averaged.

layout(constant_id = 0) const int SAMPLE_COUNT = 4;

layout(input_attachment_index = 0, set = 0, binding = 0) uniform subpassInputMS gAlbedo;
layout(input_attachment_index = 1, set = 1, binding = 1) uniform subpassInputMS gPosition;
layout(input_attachment_index = 2, set = 2, binding = 2) uniform subpassInputMS gNormal;
layout(set = 0, binding = 1) uniform CameraUniforms { CameraData camera; };
layout(set = 1, binding = 0) readonly buffer LightBuffer { GpuLight lights[]; };

layout(location = 0) flat in int inLightIndex;
layout(location = 1) flat in int inShadowMapIndex; // point lights have none

layout(location = 0) out vec4 outColor;

void main()
{
    vec3 sum = vec3(0.0);
    if (inShadowMapIndex < 0) {
        for (int i = 0; i < SAMPLE_COUNT; ++i) {
            Surface s = unpack_surface(subpassLoad(gAlbedo, i), subpassLoad(gPosition, i), subpassLoad(gNormal, i));
            if (s.present) {
                vec3 toLight;
                float dist;
                sum += point_light(lights[inLightIndex], s, camera.position.xyz, toLight, dist);
            }
        }
    }
    outColor = vec4(sum / float(SAMPLE_COUNT), 0.0);
}
