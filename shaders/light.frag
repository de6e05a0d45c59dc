#version 450
#extension GL_GOOGLE_include_directive : require
#include "common.glsl"

layout(early_fragment_tests) in;

// One point light, added to the lighting accumulation inside its marked volume.

layout(input_attachment_index = 0, set = 0, binding = 0) uniform subpassInput gAlbedo;
layout(input_attachment_index = 1, set = 1, binding = 1) uniform subpassInput gPosition;
layout(input_attachment_index = 2, set = 2, binding = 2) uniform subpassInput gNormal;
layout(set = 0, binding = 1) uniform CameraUniforms { CameraData camera; };

layout(location = 1) flat in int inShadowMapIndex; // point lights have none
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
    Surface s = unpack_surface(subpassLoad(gAlbedo), subpassLoad(gPosition), subpassLoad(gNormal));
    vec3 c = vec3(0.0);
    if (s.present && inShadowMapIndex < 0) {
        vec3 toLight;
        float dist;
        c = point_light(light, s, camera.position.xyz, toLight, dist);
    }
    outColor = vec4(c, 0.0);
}
