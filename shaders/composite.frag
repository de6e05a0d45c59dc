#version 450

// Final image: the lit colour plus the blurred glow.

layout(set = 0, binding = 1) uniform sampler2D litColor;
layout(set = 0, binding = 2) uniform sampler2D bloom;

layout(location = 0) in vec2 inTexCoord;
layout(location = 0) out vec4 outColor;

void main()
{
    vec3 lit = texture(litColor, inTexCoord).rgb;
    vec3 glow = texture(bloom, inTexCoord).rgb;
    // Screen blend: the glow brightens what lies under it without clipping large bright
    // areas (the sky) to white.
    vec3 c = 1.0 - (1.0 - lit) * (1.0 - glow * 0.6);
    outColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
