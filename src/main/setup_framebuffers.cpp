#include "glimmerhold_app.hpp"

// Render targets and pipelines come with the deferred renderer.
void glimmerhold_app::setup_framebuffers() {}
