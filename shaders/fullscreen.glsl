// Vertex stage of the full-screen passes. The full-screen triangle comes from the vertex index
// alone: (-1,-1), (3,-1), (-1,3). In Vulkan's framebuffer space (y down) it winds clockwise, so it
// is a back face under counter-clockwise front faces; the full-screen pipelines cull front faces.
// With FULLSCREEN_TEXCOORD defined the stage also hands on the texture coordinate (0..1 across
// the screen) at location 0.
vec2 fullscreen_corner(int index)
{
    return vec2(float((index << 1) & 2), float(index & 2)) * 2.0 - 1.0;
}

#ifdef FULLSCREEN_TEXCOORD
layout(location = 0) out vec2 outTexCoord;
#endif

void main()
{
    vec2 p = fullscreen_corner(gl_VertexIndex);
#ifdef FULLSCREEN_TEXCOORD
    outTexCoord = p * 0.5 + 0.5;
#endif
    gl_Position = vec4(p, 0.0, 1.0);
}
