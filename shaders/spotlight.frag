#version 450
#extension GL_GOOGLE_include_directive : require
#include "common.glsl"

layout(early_fragment_tests) in;

// One shadow-casting spotlight, added to the lighting accumulation inside its marked volume.

layout(input_attachment_index = 0, set = 0, binding = 0) uniform subpassInput gAlbedo;
layout(input_attachment_index = 1, set = 1, binding = 1) uniform subpassInput gPosition;
layout(input_attachment_index = 2, set = 2, binding = 2) uniform subpassInput gNormal;
layout(set = 0, binding = 1) uniform CameraUniforms { CameraData camera; };
layout(set = 2, binding = 0) readonly buffer ShadowMatrices { mat4 shadowMatrices[]; };
layout(set = 3, binding = 3) uniform sampler2DArrayShadow shadowMap;

#include "shadow_sampling.glsl"

#include "light_inputs.glsl"

layout(location = 0) out vec4 outColor;

void main()
{
    Surface s = unpack_surface(subpassLoad(gAlbedo), subpassLoad(gPosition), subpassLoad(gNormal));
    vec3 c = vec3(0.0);
    if (s.present) {
        LightConstants light = flat_light_constants();
        c = spot_light(light, s, camera.position.xyz, inShadowMapIndex);
    }
    outColor = vec4(c, 0.0);
}
