#version 450
#extension GL_GOOGLE_include_directive : require
#include "common.glsl"

// One point light, added to the lighting accumulation inside its marked volume.

layout(input_attachment_index = 0, set = 0, binding = 0) uniform subpassInput gAlbedo;
layout(input_attachment_index = 1, set = 1, binding = 1) uniform subpassInput gPosition;
layout(input_attachment_index = 2, set = 2, binding = 2) uniform subpassInput gNormal;
layout(set = 0, binding = 1) uniform CameraUniforms { CameraData camera; };
layout(set = 1, binding = 0) readonly buffer LightBuffer { GpuLight lights[]; };

layout(location = 0) flat in int inLightIndex;
layout(location = 1) flat in int inShadowMapIndex; // point lights have none

layout(location = 0) out vec4 outColor;

void main()
{
    Surface s = unpack_surface(subpassLoad(gAlbedo), subpassLoad(gPosition), subpassLoad(gNormal));
    vec3 c = vec3(0.0);
    if (s.present && inShadowMapIndex < 0) {
        vec3 toLight;
        float dist;
        c = point_light(lights[inLightIndex], s, camera.position.xyz, toLight, dist);
    }
    outColor = vec4(c, 0.0);
}
