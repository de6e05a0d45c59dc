#version 450

// Floor variant of the G-buffer fill: constant values in every target, no texture or buffer read.

layout(location = 0) out vec4 outAlbedo;
layout(location = 1) out vec4 outPosition;
layout(location = 2) out vec4 outNormal;
layout(location = 3) out vec4 outBright;

void main()
{
    outAlbedo = vec4(0.5, 0.5, 0.5, 0.1);
    outPosition = vec4(0.0, 0.0, 0.0, 1.0);
    outNormal = vec4(0.0, 1.0, 0.0, 8.0);
    outBright = vec4(0.0, 0.0, 0.0, 1.0);
}
