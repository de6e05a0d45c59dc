// The G-buffer targets A1 to A3 as the lighting subpass reads them: single-sampled, or with
// MULTISAMPLE defined multisampled, with SAMPLE_COUNT (specialization constant 0) samples.
#ifdef MULTISAMPLE
#define GBUFFER_INPUT subpassInputMS
layout(constant_id = 0) const int SAMPLE_COUNT = 4;
#else
#define GBUFFER_INPUT subpassInput
#endif

layout(input_attachment_index = 0, set = 0, binding = 0) uniform GBUFFER_INPUT gAlbedo;
layout(input_attachment_index = 1, set = 1, binding = 1) uniform GBUFFER_INPUT gPosition;
layout(input_attachment_index = 2, set = 2, binding = 2) uniform GBUFFER_INPUT gNormal;
