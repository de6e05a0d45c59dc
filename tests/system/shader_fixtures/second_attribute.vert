#version 450

// A vertex shader that reads vertex attributes 0 and 1 (for a pipeline that gives only 0).

layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec2 inUv;

void main()
{
    gl_Position = vec4(inPosition + vec3(inUv, 0.0), 1.0);
}
