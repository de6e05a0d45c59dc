#version 450

// World-space position for the shadow geometry stage, which projects it into every layer.

layout(location = 0) in vec3 inPosition;

layout(push_constant) uniform MeshPushConstants {
    mat4 model;
    int materialIndex;
    int pad0;
    int pad1;
    int pad2;
    vec4 emissiveColor;
    vec4 pad3;
    vec4 pad4;
} pc;

void main()
{
    gl_Position = pc.model * vec4(inPosition, 1.0);
}
