// The G-buffer targets a surface writes (layout in common.glsl).
layout(location = 0) out vec4 outAlbedo;   // A1
layout(location = 1) out vec4 outPosition; // A2
layout(location = 2) out vec4 outNormal;   // A3
layout(location = 3) out vec4 outBright;   // A5
