#version 450

// Writes every triangle into each layer k of the shadow map through shadow matrix k
// (one per spotlight).

#define MAX_SHADOW_LAYERS 16

layout(triangles) in;
layout(triangle_strip, max_vertices = 48) out; // 3 * MAX_SHADOW_LAYERS

layout(set = 0, binding = 0) readonly buffer ShadowMatrices { mat4 shadowMatrices[]; };

void main()
{
    int layers = min(shadowMatrices.length(), MAX_SHADOW_LAYERS);
    for (int k = 0; k < layers; ++k) {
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
