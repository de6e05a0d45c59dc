#version 450

// A fragment shader that reads a storage buffer at set 0, binding 1 (where the pipelines keep the
// camera's uniform buffer).

layout(set = 0, binding = 1) readonly buffer Values { vec4 value; } values;
layout(location = 0) out vec4 outColor;

void main()
{
    outColor = values.value;
}
