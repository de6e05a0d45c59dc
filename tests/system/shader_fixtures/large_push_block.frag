#version 450

// A fragment shader whose push-constant block is 32 bytes long (for a 4-byte range).

layout(push_constant) uniform Push {
    float ambient;
    float extra[7];
} push;
layout(location = 0) out vec4 outColor;

void main()
{
    outColor = vec4(push.ambient + push.extra[6]);
}
