#version 450

// Floor variant of every lit screen (ambient, point light, spotlight, single- and multisampled):
// a constant colour added to the lighting accumulation, no attachment or buffer read.

layout(location = 0) out vec4 outColor;

void main()
{
    outColor = vec4(0.01, 0.01, 0.01, 0.0);
}
