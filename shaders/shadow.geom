#version 450

// Writes every triangle into each layer k of the shadow map through shadow matrix k
// (one per spotlight). Each of the 32 invocations takes every 32nd layer, up to
// LAYERS_PER_INVOCATION of them, which gives the shadow pass SHADOW_LAYER_CAPACITY layers.
// 32 invocations, 24 output vertices and 120 output components are within every device's
// guaranteed geometry-shader limits.

#define INVOCATIONS 32
#define LAYERS_PER_INVOCATION 8
#define SHADOW_LAYER_CAPACITY 256 // INVOCATIONS * LAYERS_PER_INVOCATION

layout(triangles, invocations = INVOCATIONS) in;
layout(triangle_strip, max_vertices = 24) out; // 3 * LAYERS_PER_INVOCATION

layout(set = 0, binding = 0) readonly buffer ShadowMatrices { mat4 shadowMatrices[]; };

void main()
{
    int layers = min(shadowMatrices.length(), SHADOW_LAYER_CAPACITY);
    for (int k = gl_InvocationID; k < layers; k += INVOCATIONS) {
        mat4 m = shadowMatrices[k];
        vec4 a = m * gl_in[0].gl_Position;
        vec4 b = m * gl_in[1].gl_Position;
        vec4 c = m * gl_in[2].gl_Position;
        // Skip triangles entirely outside one side of this light's frustum.
        if ((a.x > a.w && b.x > b.w && c.x > c.w) || (a.x < -a.w && b.x < -b.w && c.x < -c.w) ||
            (a.y > a.w && b.y > b.w && c.y > c.w) || (a.y < -a.w && b.y < -b.w && c.y < -c.w) ||
            (a.z > a.w && b.z > b.w && c.z > c.w) || (a.z < 0.0 && b.z < 0.0 && c.z < 0.0)) {
            continue;
        }
        gl_Layer = k;
        gl_Position = a;
        EmitVertex();
        gl_Layer = k;
        gl_Position = b;
        EmitVertex();
        gl_Layer = k;
        gl_Position = c;
        EmitVertex();
        EndPrimitive();
    }
}
