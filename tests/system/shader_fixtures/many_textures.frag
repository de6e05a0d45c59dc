#version 450

// A G-buffer-like fragment shader with an array of 64 textures at set 0, binding 0 (more than the
// program's texture array holds).

layout(set = 0, binding = 0) uniform sampler2D textures[64];
layout(location = 1) in vec2 uv;
layout(location = 0) out vec4 outAlbedo;
layout(location = 1) out vec4 outPosition;
layout(location = 2) out vec4 outNormal;
layout(location = 3) out vec4 outBright;

void main()
{
    outAlbedo = texture(textures[63], uv);
    outPosition = vec4(0.0, 0.0, 0.0, 1.0);
    outNormal = vec4(0.0, 1.0, 0.0, 8.0);
    outBright = vec4(0.0, 0.0, 0.0, 1.0);
}
