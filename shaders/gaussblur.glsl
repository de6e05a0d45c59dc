// Separable Gaussian blur (sigma of about 2.5 source texels at spread 1), nine taps folded
// into five bilinear fetches. BlurParams: blurFactor0 scales the spread of the taps,
// blurFactor1 the strength of the result.
layout(set = 0, binding = 0) uniform BlurParams {
    float blurFactor0;
    float blurFactor1;
} params;
layout(set = 0, binding = 1) uniform sampler2D source;

layout(location = 0) in vec2 inTexCoord;
layout(location = 0) out vec4 outColor;

vec4 blur(vec2 axis)
{
    const float offsets[3] = float[](0.0, 1.3846154, 3.2307692);
    const float weights[3] = float[](0.2270270, 0.3162162, 0.0702703);
    vec2 step = axis / vec2(textureSize(source, 0)) * 1.5 * params.blurFactor0;
    vec4 sum = texture(source, inTexCoord) * weights[0];
    for (int i = 1; i < 3; ++i) {
        sum += texture(source, inTexCoord + step * offsets[i]) * weights[i];
        sum += texture(source, inTexCoord - step * offsets[i]) * weights[i];
    }
    return vec4(sum.rgb * params.blurFactor1, 1.0);
}
