#version 450

// A fragment shader that writes two colour outputs (for a subpass with one colour attachment).

layout(location = 0) out vec4 outColor;
layout(location = 1) out vec4 outExtra;

void main()
{
    outColor = vec4(0.0);
    outExtra = vec4(1.0);
}
