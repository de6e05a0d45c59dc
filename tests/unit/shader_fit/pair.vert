#version 450

// The vertex half of a small pipeline whose interface the shader-fit test varies: a float vector,
// an integer vector and a matrix over two locations handed to the fragment stage.

layout(location = 0) in vec3 inPosition;
layout(location = 0) out vec3 outColour;
layout(location = 1) flat out ivec2 outIndex;
layout(location = 2) out mat2 outSpin;

void main()
{
    outColour = inPosition;
    outIndex = ivec2(gl_VertexIndex, 1);
    outSpin = mat2(inPosition.xy, inPosition.yz);
    gl_Position = vec4(inPosition, 1.0);
}
