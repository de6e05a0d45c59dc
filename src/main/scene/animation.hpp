#pragma once
// Keyframe animation of lights and transforms on a local clock.
#include <cstdint>
#include <memory>
#include <vector>
#include <glm/glm.hpp>
#include "gvk/transform.hpp"
#include "scene/light.hpp"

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

// Step helpers shared by both animation kinds.
namespace animation_detail {
// Advances the clock by `delta`, wraps a looping clock once, moves the segment index forward over
// every keyframe already reached, and returns the segment parameter t (clamped above at 1 only).
// Needs at least two keyframes.
template <typename Keyframes>
float step_clock(Animateable& a, double delta, const Keyframes& k)
{
    const std::size_t n = k.size();
    a.mTime += delta;
    if (a.mLoop && a.mTime > k[n - 1].time) {
        a.mCurrentKeyframe = 0;
        a.mTime -= k[n - 1].time;
    }
    std::size_t i = a.mCurrentKeyframe;
    while (i + 2 < n && a.mTime >= k[i + 1].time) {
        ++i;
        a.mCurrentKeyframe = static_cast<std::uint32_t>(i);
    }
    const float start = static_cast<float>(k[i].time);
    const float end = static_cast<float>(k[i + 1].time);
    const double numerator = a.mTime - static_cast<double>(start);
    const double denominator = static_cast<double>(end - start);
    float t = static_cast<float>(numerator / denominator);
    // 0/0 happens only at the very instant of a zero-length last segment: it holds the end pose.
    if (t != t) t = 1.0f;
    if (t > 1.0f) t = 1.0f;
    return t;
}
// Eased parameter of a smooth segment.
float ease(float t);
// Shorter-arc spherical blend of two rotations.
glm::quat plain_rotation(const glm::quat& from, glm::quat to, float t);
// Catmull-Rom blend per component, normalised (identity for zero length).
glm::quat spline_rotation(const glm::quat& previous, const glm::quat& from, const glm::quat& to,
                          const glm::quat& following, float t);
}  // namespace animation_detail
