#pragma once
// Keyframe animation of lights and transforms on a local clock.
#include <cstdint>
#include <memory>
#include <vector>
#include <glm/glm.hpp>
#include "gvk/transform.hpp"
#include "light.hpp"

// An animation that is stepped once per frame by the frame delta.
class Animateable {
public:
    explicit Animateable(bool loop) : mLoop{loop} {}
    virtual ~Animateable() = default;
    virtual void animate(double delta) = 0;

    std::uint32_t mCurrentKeyframe = 0;  // keyframe that begins the current segment
    double mTime = 0.0;                  // local time in seconds
    bool mLoop = false;                  // wrap at the last keyframe's time
};

struct LightKeyframe {
    double time = 0.0;
    glm::vec3 color{0.0f};
    float intensity = 0.0f;
    float outerAngle = 0.0f;
    float innerAngle = 0.0f;
};

struct TransformKeyframe {
    double time = 0.0;
    gvk::transform pose;
    bool smooth = false;  // the segment beginning here is eased (spline rotation), else plain (slerp)
};

// Blends colour, intensity and cone angles of its lights.
class AnimateableLight : public Animateable {
public:
    AnimateableLight(std::vector<std::shared_ptr<Light>> targets, bool loop);
    void animate(double delta) override;

    std::vector<LightKeyframe> mKeyframes;
    std::vector<std::shared_ptr<Light>> mTargets;
};

// Moves, turns and scales its transforms.
class AnimateableTransform : public Animateable {
public:
    AnimateableTransform(std::vector<std::shared_ptr<gvk::transform>> targets, bool loop);
    // One target, loop off.
    explicit AnimateableTransform(std::shared_ptr<gvk::transform> target);

    void animate(double delta) override;
    void add_keyframe(TransformKeyframe keyframe);
    // Writes one interpolated pose into every target.
    void apply_interpolated(gvk::transform previous, const gvk::transform& from, const gvk::transform& to,
                            const gvk::transform& following, float t, bool smooth);

    std::vector<TransformKeyframe> mKeyframes;
    std::vector<std::shared_ptr<gvk::transform>> mTargets;
};

// Step helpers shared by both animation kinds (exposed for the tests).
namespace animation_detail {
// Advances the clock, wraps and moves the segment index; returns the segment parameter t.
float step_clock(Animateable& a, const std::vector<double>& times);
// Eased parameter of a smooth segment.
float ease(float t);
// Shorter-arc spherical blend of two rotations.
glm::quat plain_rotation(const glm::quat& from, const glm::quat& to, float t);
// Catmull-Rom blend per component, normalised (identity for zero length).
glm::quat spline_rotation(const glm::quat& previous, const glm::quat& from, const glm::quat& to,
                          const glm::quat& following, float t);
}  // namespace animation_detail
