#version 450
// Writes the pushed bulb colour.
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec2 inTexCoord;
layout(location = 2) in vec3 inNormal;
layout(location = 3) in vec3 inTangent;
layout(push_constant) uniform Push {
    mat4 model;
    vec4 color;
} push;
layout(location = 0) flat out vec4 outColor;
void main()
{
    vec3 unused = 0.0 * (vec3(inTexCoord, 0.0) + inNormal + inTangent);
    gl_Position = push.model * vec4(inPosition + unused, 1.0);
    outColor = push.color;
}
