#pragma once
// Free-fly camera: a transform and an invokee. While enabled it turns with the mouse and moves with
// W, S, A, D (forward, back, left, right), E and Q (up, down); Shift moves fast, Ctrl slow.
#include <glm/glm.hpp>
#include "gvk/invokee.hpp"
#include "gvk/transform.hpp"

namespace gvk {

class quake_camera : public transform, public invokee {
public:
    quake_camera();

    void configure_perspective(float fovYRadians, float aspect, float nearPlane, float farPlane);
    const glm::mat4& projection_matrix() const { return mProjection; }
    // View matrix: inverse of the camera's global matrix.
    glm::mat4 view_matrix() const;

    void update() override;

    float mRotationSpeed = 0.001f;
    float mMoveSpeed = 4.5f;
    float mFastMultiplier = 6.0f;
    float mSlowMultiplier = 0.2f;

private:
    glm::mat4 mProjection{1.0f};
};

// View transform of a camera (world to camera space).
inline glm::mat4 camera_view_transform(const quake_camera& camera) { return camera.view_matrix(); }

}  // namespace gvk
