// Full-screen triangle from the vertex index alone: (-1,-1), (3,-1), (-1,3). In Vulkan's
// framebuffer space (y down) it winds clockwise, so it is a back face under
// counter-clockwise front faces; the full-screen pipelines cull front faces.
vec2 fullscreen_corner(int index)
{
    return vec2(float((index << 1) & 2), float(index & 2)) * 2.0 - 1.0;
}
