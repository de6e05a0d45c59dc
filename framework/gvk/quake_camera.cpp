/*
 * Steers a camera from the input and frame time of the current composition. Each update first
 * turns the camera and then moves it, so movement follows the new direction. Both go through the
 * transform's setters, which keep the matrix behind the view matrix current.
 */
#include "gvk/quake_camera.hpp"
#include <glm/gtc/matrix_transform.hpp>
#include "gvk/composition.hpp"
#include "gvk/context_vulkan.hpp"

namespace gvk {

quake_camera::quake_camera() : transform{}, invokee{} {}

void quake_camera::configure_perspective(float fovYRadians, float aspect, float nearPlane, float farPlane)
{
    // Right-handed, depth 0..1, and y flipped for Vulkan's downward framebuffer y.
    mProjection = glm::perspectiveRH_ZO(fovYRadians, aspect, nearPlane, farPlane);
    mProjection[1][1] *= -1.0f;
}

glm::mat4 quake_camera::view_matrix() const { return glm::inverse(global_matrix()); }

void quake_camera::update()
{
    auto* c = current_composition();
    // Without a running composition there is no input or time, so the camera stays put.
    if (!c) return;
    const auto& in = c->input();
    double dt = c->time().delta_time();

    glm::dvec2 d = in.delta_cursor_position();
    if (d.x != 0.0 || d.y != 0.0) {
        // Yaw about the world's up axis, pitch about the camera's own right axis.
        glm::quat yaw = glm::angleAxis(static_cast<float>(-d.x) * mRotationSpeed, glm::vec3{0, 1, 0});
        glm::quat pitch = glm::angleAxis(static_cast<float>(-d.y) * mRotationSpeed, glm::vec3{1, 0, 0});
        // Normalising stops rounding errors from building up over many small turns. At the default
        // speed, 100 units of cursor travel turn by 0.1 radians.
        set_rotation(glm::normalize(yaw * mRotation * pitch));
    }
    glm::vec3 move{0.0f};
    if (in.key_down(key_code::w)) move += front();
    if (in.key_down(key_code::s)) move -= front();
    if (in.key_down(key_code::d)) move += right();
    if (in.key_down(key_code::a)) move -= right();
    if (in.key_down(key_code::e)) move += glm::vec3{0, 1, 0};
    if (in.key_down(key_code::q)) move -= glm::vec3{0, 1, 0};
    // Opposite keys cancel out.
    if (move != glm::vec3{0.0f}) {
        float speed = mMoveSpeed;
        if (in.key_down(key_code::left_shift) || in.key_down(key_code::right_shift)) speed *= mFastMultiplier;
        // Both modifiers together multiply: 4.5 * 6 * 0.2 = 5.4.
        if (in.key_down(key_code::left_control) || in.key_down(key_code::right_control)) speed *= mSlowMultiplier;
        set_translation(mTranslation + move * speed * static_cast<float>(dt));
    }
}

}  // namespace gvk
