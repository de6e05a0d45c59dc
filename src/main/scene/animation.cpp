/*
 * Steps keyframed lights and transforms by the frame delta and writes the blended values straight
 * into their shared targets. Both animate methods let step_clock move the clock and the segment
 * index, then blend the keyframe at that index with the one after it. Transforms pass through
 * apply_interpolated, which chooses linear or smooth blending. Keyframes need ascending times,
 * because the index only walks forward between wraps.
 */
#include "scene/animation.hpp"
#include <cmath>
#include <limits>

namespace animation_detail {

// Two parabolas that meet at t = 0.5, where both give 0.5, with zero slope at t = 0 and t = 1. For
// example 0.25 gives 0.125, and 0.75 gives e = 0.5 and so 0.875.
float ease(float t)
{
    if (t < 0.5f) return 2.0f * t * t;
    const float e = 2.0f - 2.0f * t;
    return 1.0f - e * e * 0.5f;
}

glm::quat plain_rotation(const glm::quat& from, glm::quat to, float t)
{
    float cosine = glm::dot(from, to);
    // A quaternion and its negative are the same rotation, so a negative dot product means the
    // stored signs would blend the long way round. Flipping the by-value `to` leaves the keyframe
    // untouched.
    if (cosine < 0.0f) {
        to = -to;
        cosine = -cosine;
    }
    const float c = 1.0f - t;
    glm::quat r;
    // Also catches a dot product rounded above 1, for which acos gives NaN, and keeps the division
    // by sin(theta) away from zero.
    if (cosine > 1.0f - std::numeric_limits<float>::epsilon()) {
        // Nearly equal: a plain linear blend, left unnormalised.
        r.x = from.x * c + to.x * t;
        r.y = from.y * c + to.y * t;
        r.z = from.z * c + to.z * t;
        r.w = from.w * c + to.w * t;
        return r;
    }
    const float theta = std::acos(cosine);
    const float a = std::sin(c * theta);
    const float b = std::sin(t * theta);
    const float s = std::sin(theta);
    r.x = (from.x * a + to.x * b) / s;
    r.y = (from.y * a + to.y * b) / s;
    r.z = (from.z * a + to.z * b) / s;
    r.w = (from.w * a + to.w * b) / s;
    return r;
}

glm::quat spline_rotation(const glm::quat& previous, const glm::quat& from, const glm::quat& to,
                          const glm::quat& following, float t)
{
    const float t2 = t * t;
    const float t3 = t2 * t;
    // At t = 0 only wFrom is non-zero and at t = 1 only wTo, both 2, so after the halving the
    // curve meets both keyframes. At t = 0.5 the halved weights are 0.5625 for the inner two and
    // -0.0625 for the outer two.
    const float wFrom = 3.0f * t3 - 5.0f * t2 + 2.0f;
    const float wPrevious = 2.0f * t2 - t3 - t;
    const float wTo = 4.0f * t2 - 3.0f * t3 + t;
    const float wFollowing = t3 - t2;
    auto blend = [&](float p, float f, float o, float n) {
        return 0.5f * (f * wFrom + p * wPrevious + o * wTo + n * wFollowing);
    };
    // The quaternions are blended as stored, without aligning their signs.
    glm::quat r;
    r.x = blend(previous.x, from.x, to.x, following.x);
    r.y = blend(previous.y, from.y, to.y, following.y);
    r.z = blend(previous.z, from.z, to.z, following.z);
    r.w = blend(previous.w, from.w, to.w, following.w);
    const float length = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
    // The negated test also sends a NaN length to the identity; w comes first in this constructor.
    if (!(length > 0.0f)) return glm::quat{1.0f, 0.0f, 0.0f, 0.0f};
    const float inv = 1.0f / length;
    r.x *= inv;
    r.y *= inv;
    r.z *= inv;
    r.w *= inv;
    return r;
}

}  // namespace animation_detail

AnimateableLight::AnimateableLight(std::vector<std::shared_ptr<Light>> targets, bool loop)
    : Animateable{loop}, mTargets{std::move(targets)}
{
}

void AnimateableLight::animate(double delta)
{
    const std::size_t n = mKeyframes.size();
    if (n < 2) {
        // Too few keyframes for a segment: the clock runs, a single keyframe is written as it is.
        mTime += delta;
        if (n == 1)
            for (auto& light : mTargets) {
                light->mColor = mKeyframes[0].color;
                light->mIntensity = mKeyframes[0].intensity;
                light->mOuterAngle = mKeyframes[0].outerAngle;
                light->mInnerAngle = mKeyframes[0].innerAngle;
            }
        return;
    }
    // Has to run before the keyframes are picked, since it moves mCurrentKeyframe. With keyframes
    // at 0, 2 and 5 s and the clock reaching 3 s, the index becomes 1 and t = 1/3.
    const float t = animation_detail::step_clock(*this, delta, mKeyframes);
    const LightKeyframe& a = mKeyframes[mCurrentKeyframe];
    const LightKeyframe& b = mKeyframes[mCurrentKeyframe + 1];
    const float c = 1.0f - t;
    for (auto& light : mTargets) {
        light->mColor = a.color * c + b.color * t;
        light->mIntensity = a.intensity * c + b.intensity * t;
        light->mOuterAngle = a.outerAngle * c + b.outerAngle * t;
        light->mInnerAngle = a.innerAngle * c + b.innerAngle * t;
    }
}

AnimateableTransform::AnimateableTransform(std::vector<std::shared_ptr<gvk::transform>> targets, bool loop)
    : Animateable{loop}, mTargets{std::move(targets)}
{
}

AnimateableTransform::AnimateableTransform(std::shared_ptr<gvk::transform> target)
    : Animateable{false}, mTargets{std::move(target)}
{
}

void AnimateableTransform::add_keyframe(TransformKeyframe keyframe) { mKeyframes.push_back(std::move(keyframe)); }

void AnimateableTransform::animate(double delta)
{
    const std::size_t n = mKeyframes.size();
    if (n < 2) {
        mTime += delta;
        if (n == 1) {
            const gvk::transform& p = mKeyframes[0].pose;
            apply_interpolated(p, p, p, p, 0.0f, false);
        }
        return;
    }
    const float t = animation_detail::step_clock(*this, delta, mKeyframes);
    const std::size_t i = mCurrentKeyframe;
    // The spline needs a neighbour on each side; at the ends the segment's own start or end is
    // repeated. With four keyframes, segment 0 uses poses 0, 0, 1, 2 and segment 2 uses 1, 2, 3,
    // 3.
    const gvk::transform& previous = mKeyframes[i == 0 ? 0 : i - 1].pose;
    const gvk::transform& following = mKeyframes[i + 2 < n ? i + 2 : i + 1].pose;
    apply_interpolated(previous, mKeyframes[i].pose, mKeyframes[i + 1].pose, following, t, mKeyframes[i].smooth);
}

void AnimateableTransform::apply_interpolated(gvk::transform previous, const gvk::transform& from,
                                              const gvk::transform& to, const gvk::transform& following, float t,
                                              bool smooth)
{
    const float c = 1.0f - t;
    glm::vec3 translation;
    glm::quat rotation;
    if (smooth) {
        // Easing changes only the speed along the straight line between the two positions. The
        // spline takes the raw t, and the scale below stays linear in either mode.
        const float d = animation_detail::ease(t);
        translation = from.translation() * (1.0f - d) + to.translation() * d;
        rotation = animation_detail::spline_rotation(previous.rotation(), from.rotation(), to.rotation(),
                                                     following.rotation(), t);
    } else {
        translation = from.translation() * c + to.translation() * t;
        rotation = animation_detail::plain_rotation(from.rotation(), to.rotation(), t);
    }
    const glm::vec3 scale = from.scale() * c + to.scale() * t;
    // Each setter rebuilds the target's local matrix, so it is current after every write.
    for (auto& target : mTargets) {
        target->set_translation(translation);
        target->set_scale(scale);
        target->set_rotation(rotation);
    }
}
