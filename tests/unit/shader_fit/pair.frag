#version 450

// The fragment half: reads what pair.vert writes, an array of textures sized by specialization
// constant 3, and a push-constant block at bytes 16 to 24.

layout(constant_id = 3) const int textureCount = 2;
layout(set = 0, binding = 0) uniform sampler2D textures[textureCount];
layout(push_constant) uniform Push {
    layout(offset = 16) vec2 scale;
} push;
layout(location = 0) in vec3 inColour;
layout(location = 1) flat in ivec2 inIndex;
layout(location = 2) in mat2 inSpin;
layout(location = 0) out vec4 outColour;

void main()
{
    vec2 uv = inSpin * push.scale;
    outColour = vec4(inColour, 1.0) * texture(textures[inIndex.x], uv);
}
