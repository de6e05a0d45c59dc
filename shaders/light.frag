#version 450
#extension GL_GOOGLE_include_directive : require
#include "common.glsl"

layout(early_fragment_tests) in;

// One point light, added to the lighting accumulation inside its marked volume.

layout(input_attachment_index = 0, set = 0, binding = 0) uniform subpassInput gAlbedo;
layout(input_attachment_index = 1, set = 1, binding = 1) uniform subpassInput gPosition;
layout(input_attachment_index = 2, set = 2, binding = 2) uniform subpassInput gNormal;
layout(set = 0, binding = 1) uniform CameraUniforms { CameraData camera; };

#include "light_inputs.glsl"

layout(location = 0) out vec4 outColor;

void main()
{
    Surface s = unpack_surface(subpassLoad(gAlbedo), subpassLoad(gPosition), subpassLoad(gNormal));
    vec3 c = vec3(0.0);
    if (s.present && inShadowMapIndex < 0) {
        LightConstants light = flat_light_constants();
        c = point_light(light, s, camera.position.xyz);
    }
    outColor = vec4(c, 0.0);
}
