#version 450

// The stencil marking happens in the fixed-function tests, which run before this shader;
// the fragment is then dropped so that the lighting accumulated in the colour attachment
// (written without blending by this pipeline) stays untouched.
layout(early_fragment_tests) in;

layout(location = 0) out vec4 outColor;

void main()
{
    discard;
}
