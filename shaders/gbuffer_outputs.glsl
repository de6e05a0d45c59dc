// The G-buffer targets a surface writes (layout in common.glsl).
layout(location = 0) out vec4 outAlbedo;   // A1
layout(location = 1) out vec4 outPosition; // A2
layout(location = 2) out vec4 outNormal;   // A3
layout(location = 3) out vec4 outBright;   // A5

// A2.w of a drawn surface: at least 1, from the primitive's index in its draw and `material`, a
// hash of the draw's material values (the same mesh may be drawn twice in one place with two
// materials). Two samples of a pixel that hold the same position and tag were written by one
// fragment, so they hold the same surface. Exact as a float up to 2^18 primitives per draw.
float surface_tag(uint material)
{
    material ^= material >> 16;
    material *= 0x7feb352du;
    material ^= material >> 15;
    return float(1u + (uint(gl_PrimitiveID) & 0x3ffffu) + ((material & 31u) << 18));
}
