// The G-buffer targets a surface writes (layout in common.glsl).
layout(location = 0) out vec4 outAlbedo;   // A1
layout(location = 1) out vec4 outPosition; // A2
layout(location = 2) out vec4 outNormal;   // A3
layout(location = 3) out vec4 outBright;   // A5

// A2.w of a drawn surface: 1 + the primitive's index in its draw. Two samples of a pixel that
// hold the same position and tag were written by one fragment, so they hold the same surface.
float surface_tag()
{
    return 1.0 + float(gl_PrimitiveID);
}
