#pragma once
// Uniform blocks and push-constant blocks of the renderer that are not owned by a scene class.
#include <glm/glm.hpp>

// Uniform block of the scene and light shaders (set 0, binding 1): 80 bytes.
struct CameraUniforms {
    glm::vec4 position;        // camera translation, w = 1
    glm::mat4 viewProjection;  // projection * view, column-major
};
static_assert(sizeof(CameraUniforms) == 80);

// Push constants of the ambient pass (fragment stage): 4 bytes.
struct AmbientPushConstants {
    float ambient = 0.0f;
};
static_assert(sizeof(AmbientPushConstants) == 4);

// Uniform block of the two blur passes (set 0, binding 0): 8 bytes.
struct BlurParams {
    float blurFactor0 = 1.0f;
    float blurFactor1 = 1.0f;
};
static_assert(sizeof(BlurParams) == 8);
