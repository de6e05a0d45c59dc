// Push constants of a mesh draw (G-buffer and shadow passes): 128 bytes.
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
