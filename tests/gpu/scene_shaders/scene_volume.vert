#version 450
// Writes the pushed light-volume block into the colour: (lightIndex, shadowMapIndex, 1, 1).
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec2 inTexCoord;
layout(location = 2) in vec3 inNormal;
layout(push_constant) uniform Push {
    mat4 model;
    int lightIndex;
    int shadowMapIndex;
} push;
layout(location = 0) flat out vec4 outColor;
void main()
{
    vec3 unused = 0.0 * (vec3(inTexCoord, 0.0) + inNormal);
    gl_Position = push.model * vec4(inPosition + unused, 1.0);
    outColor = vec4(float(push.lightIndex), float(push.shadowMapIndex), 1.0, 1.0);
}
