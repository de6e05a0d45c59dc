#version 450
// Writes the pushed mesh block into the colour: (emissive.r, emissive.g, emissive.b + 16 emissive.a, materialIndex).
layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec2 inTexCoord;
layout(location = 2) in vec3 inNormal;
layout(location = 3) in vec3 inTangent;
layout(push_constant) uniform Push {
    mat4 model;
    int materialIndex;
    vec4 emissiveColor;  // std430 places it at offset 80
} push;
layout(location = 0) flat out vec4 outColor;
void main()
{
    vec3 unused = 0.0 * (vec3(inTexCoord, 0.0) + inNormal + inTangent);
    gl_Position = push.model * vec4(inPosition + unused, 1.0);
    outColor = vec4(push.emissiveColor.r, push.emissiveColor.g, push.emissiveColor.b + 16.0 * push.emissiveColor.a,
                    float(push.materialIndex));
}
