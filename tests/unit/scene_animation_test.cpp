#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include "scene/animation.hpp"

namespace {

TransformKeyframe key(double time, glm::vec3 t, glm::quat r = glm::quat{1, 0, 0, 0}, bool smooth = false,
                      glm::vec3 s = glm::vec3{1.0f})
{
    return TransformKeyframe{time, gvk::transform{t, r, s}, smooth};
}

// A transform animation along x with the given (time, x) keyframes.
std::unique_ptr<AnimateableTransform> line(std::shared_ptr<gvk::transform> target,
                                           std::vector<std::pair<double, float>> keys, bool loop)
{
    auto a = std::make_unique<AnimateableTransform>(std::vector<std::shared_ptr<gvk::transform>>{target}, loop);
    for (auto [t, x] : keys) a->add_keyframe(key(t, {x, 0, 0}));
    return a;
}

LightKeyframe lkey(double time, float intensity) { return LightKeyframe{time, glm::vec3{intensity}, intensity, 0, 0}; }

}  // namespace

TEST(SceneAnimation, ConstructorsSetLoopTargetsAndClock)
{
    auto target = std::make_shared<gvk::transform>();
    AnimateableTransform single{target};
    EXPECT_FALSE(single.mLoop);
    ASSERT_EQ(single.mTargets.size(), 1u);
    EXPECT_EQ(single.mTargets[0], target);
    EXPECT_EQ(single.mCurrentKeyframe, 0u);
    EXPECT_EQ(single.mTime, 0.0);
    AnimateableTransform many{{target, target}, true};
    EXPECT_TRUE(many.mLoop);
    EXPECT_EQ(many.mTargets.size(), 2u);
    AnimateableLight lights{{}, true};
    EXPECT_TRUE(lights.mLoop);
    EXPECT_TRUE(lights.mKeyframes.empty());
}

TEST(SceneAnimation, StepAdvancesOverReachedAndZeroLengthSegments)
{
    auto target = std::make_shared<gvk::transform>();
    auto a = line(target, {{0, 0}, {1, 1}, {1, 5}, {2, 6}}, false);
    struct Case {
        double time;
        float x;
        std::uint32_t segment;
    };
    // Absolute times in increasing order: the clock only moves forward.
    const Case cases[] = {
        {0.0, 0.0f, 0}, {0.5, 0.5f, 0}, {0.999, 0.999f, 0},
        {1.0, 5.0f, 2},  // reaching the pair skips the zero-length segment: the second keyframe's value
        {1.5, 5.5f, 2}, {2.0, 6.0f, 2}, {7.0, 6.0f, 2},  // past the end: the last value holds, index stays
    };
    for (const Case& c : cases) {
        a->animate(c.time - a->mTime);
        EXPECT_NEAR(target->translation().x, c.x, 1e-5f) << "at " << c.time;
        EXPECT_EQ(a->mCurrentKeyframe, c.segment) << "at " << c.time;
    }
}

TEST(SceneAnimation, LoopWrapsOnceWithTheExcess)
{
    auto target = std::make_shared<gvk::transform>();
    auto a = line(target, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}, true);
    a->animate(4.0);  // exactly the end: no wrap, t = 1 on the last segment
    EXPECT_EQ(a->mTime, 4.0);
    EXPECT_EQ(a->mCurrentKeyframe, 3u);
    EXPECT_FLOAT_EQ(target->translation().x, 4.0f);
    a->animate(0.25);  // beyond the end: back to index 0 with the excess
    EXPECT_DOUBLE_EQ(a->mTime, 0.25);
    EXPECT_FLOAT_EQ(target->translation().x, 0.25f);
}

TEST(SceneAnimation, LoopDeltaLongerThanTheWholeTimeLineHoldsTheEndUntilBackInRange)
{
    auto target = std::make_shared<gvk::transform>();
    auto a = line(target, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}, true);
    a->animate(10.0);  // one subtraction leaves 6 s: last segment, t clamped to 1
    EXPECT_DOUBLE_EQ(a->mTime, 6.0);
    EXPECT_EQ(a->mCurrentKeyframe, 3u);
    EXPECT_FLOAT_EQ(target->translation().x, 4.0f);
    a->animate(0.0);  // the next step wraps again, to 2 s
    EXPECT_DOUBLE_EQ(a->mTime, 2.0);
    EXPECT_FLOAT_EQ(target->translation().x, 2.0f);
}

TEST(SceneAnimation, ParameterUsesNarrowedKeyframeTimesAndHasNoLowerClamp)
{
    auto light = std::make_shared<Light>(LightRecord{}, -1);
    AnimateableLight a{{light}, false};
    // 0.3 narrowed to single precision is slightly above 0.3, so at local time 0.3 t is just below 0.
    a.mKeyframes = {lkey(0.3, 0.0f), lkey(1.3, 1.0f), lkey(2.3, 2.0f)};
    a.animate(0.3);
    EXPECT_LT(light->mIntensity, 0.0f);
    EXPECT_GT(light->mIntensity, -1e-7f);
    // Before the first keyframe the values extrapolate backwards.
    AnimateableLight b{{light}, false};
    b.mKeyframes = {lkey(1.0, 0.0f), lkey(2.0, 1.0f)};
    b.animate(0.5);
    EXPECT_FLOAT_EQ(light->mIntensity, -0.5f);
}

TEST(SceneAnimation, LightBlendWritesColourIntensityAndAnglesOfEveryTarget)
{
    auto l1 = std::make_shared<Light>(LightRecord{}, -1);
    auto l2 = std::make_shared<Light>(LightRecord{}, -1);
    l1->set_translation({7, 7, 7});
    AnimateableLight a{{l1, l2}, false};
    a.mKeyframes = {LightKeyframe{0, {1, 0, 0}, 0.0f, 1.0f, 0.5f}, LightKeyframe{2, {0, 1, 0}, 1.0f, 2.0f, 1.5f}};
    a.animate(0.5);
    for (auto& l : {l1, l2}) {
        EXPECT_FLOAT_EQ(l->mColor.x, 0.75f);
        EXPECT_FLOAT_EQ(l->mColor.y, 0.25f);
        EXPECT_FLOAT_EQ(l->mIntensity, 0.25f);
        EXPECT_FLOAT_EQ(l->mOuterAngle, 1.25f);
        EXPECT_FLOAT_EQ(l->mInnerAngle, 0.75f);
    }
    EXPECT_EQ(l1->translation(), glm::vec3(7, 7, 7));  // the transform is not touched
}

TEST(SceneAnimation, SmoothSegmentEasesTranslationButScalesWithRawT)
{
    auto target = std::make_shared<gvk::transform>();
    AnimateableTransform a{target};
    a.add_keyframe(key(0, {0, 0, 0}, glm::quat{1, 0, 0, 0}, true, glm::vec3{1}));
    a.add_keyframe(key(4, {8, 0, 0}, glm::quat{1, 0, 0, 0}, true, glm::vec3{3}));
    a.animate(1.0);  // t = 0.25: eased d = 0.125
    EXPECT_FLOAT_EQ(target->translation().x, 1.0f);
    EXPECT_FLOAT_EQ(target->scale().x, 1.5f);
    a.animate(2.0);  // t = 0.75: d = 1 - 0.5 * 0.25 = 0.875
    EXPECT_FLOAT_EQ(target->translation().x, 7.0f);
    EXPECT_FLOAT_EQ(target->scale().x, 2.5f);
    // The matrix is current after the step.
    EXPECT_EQ(target->local_matrix()[3], glm::vec4(7, 0, 0, 1));
}

TEST(SceneAnimation, EaseBranchesMeetAtHalf)
{
    EXPECT_FLOAT_EQ(animation_detail::ease(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(animation_detail::ease(0.25f), 0.125f);
    EXPECT_FLOAT_EQ(animation_detail::ease(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(animation_detail::ease(0.75f), 0.875f);
    EXPECT_FLOAT_EQ(animation_detail::ease(1.0f), 1.0f);
}

TEST(SceneAnimation, SplineRotationPassesThroughEndsAndGivesIdentityForZeroBlend)
{
    using animation_detail::spline_rotation;
    const glm::quat q = glm::angleAxis(0.7f, glm::normalize(glm::vec3{1, 2, 3}));
    const glm::quat p = glm::angleAxis(0.2f, glm::vec3{0, 1, 0});
    const glm::quat o = glm::angleAxis(1.1f, glm::vec3{1, 0, 0});
    glm::quat at0 = spline_rotation(p, q, o, p, 0.0f);
    glm::quat at1 = spline_rotation(p, q, o, p, 1.0f);
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(at0[c], q[c], 1e-6f);
        EXPECT_NEAR(at1[c], o[c], 1e-6f);
    }
    // Opposite signs are blended raw: here the four weighted terms cancel to zero length.
    const glm::quat e{0.5f, 0.5f, 0.5f, 0.5f};  // exactly representable, so the terms cancel exactly
    glm::quat zero = spline_rotation(e, e, -e, -e, 0.5f);
    EXPECT_EQ(zero, glm::quat(1, 0, 0, 0));
    // The blend is normalised.
    glm::quat mid = spline_rotation(p, q, o, p, 0.4f);
    EXPECT_NEAR(glm::length(mid), 1.0f, 1e-6f);
}

TEST(SceneAnimation, PlainRotationTakesTheShorterArcAndBlendsNearlyEqualLinearly)
{
    using animation_detail::plain_rotation;
    const glm::quat identity{1, 0, 0, 0};
    // Negative dot product: the end is negated, so the turn goes the short way.
    glm::quat r = plain_rotation(identity, -glm::angleAxis(1.5707964f, glm::vec3{0, 1, 0}), 0.5f);
    glm::quat expected = glm::angleAxis(0.7853982f, glm::vec3{0, 1, 0});
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(r[c], expected[c], 1e-6f);
    // A dot product of exactly 0 is not negated.
    glm::quat half = plain_rotation(identity, glm::quat{0, 1, 0, 0}, 0.5f);
    EXPECT_NEAR(half.w, 0.70710678f, 1e-6f);
    EXPECT_NEAR(half.x, 0.70710678f, 1e-6f);
    // Cosine above 1 - 2^-23: linear and not normalised (a non-unit pair shows the missing normalisation).
    glm::quat lin = plain_rotation(glm::quat{2, 0, 0, 0}, glm::quat{1, 1, 0, 0}, 0.5f);
    EXPECT_FLOAT_EQ(lin.w, 1.5f);
    EXPECT_FLOAT_EQ(lin.x, 0.5f);
    // Just below the threshold the arc formula is used.
    const float cosine = 0.9999998f;
    glm::quat near{cosine, std::sqrt(1.0f - cosine * cosine), 0, 0};
    glm::quat arc = plain_rotation(identity, near, 0.5f);
    EXPECT_NEAR(glm::length(arc), 1.0f, 1e-6f);
}

TEST(SceneAnimation, SegmentPosesUseNeighboursAndTheFlagOfTheSegmentStart)
{
    auto target = std::make_shared<gvk::transform>();
    AnimateableTransform a{target};
    const glm::vec3 y{0, 1, 0};
    // Segment 1 -> 2 is smooth: its spline reads keyframes 0 and 3 as neighbours.
    a.add_keyframe(key(0, {0, 0, 0}, glm::quat{1, 0, 0, 0}, false));
    a.add_keyframe(key(1, {0, 0, 0}, glm::angleAxis(1.0f, y), true));
    a.add_keyframe(key(2, {0, 0, 0}, glm::angleAxis(1.0f, y), false));
    a.add_keyframe(key(3, {0, 0, 0}, glm::quat{1, 0, 0, 0}, false));
    a.animate(1.5);
    glm::quat expected = animation_detail::spline_rotation(glm::quat{1, 0, 0, 0}, glm::angleAxis(1.0f, y),
                                                           glm::angleAxis(1.0f, y), glm::quat{1, 0, 0, 0}, 0.5f);
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(target->rotation()[c], expected[c], 1e-6f);
    // The spline overshoots the held angle, unlike a plain blend between equal rotations.
    EXPECT_GT(2.0f * std::acos(target->rotation().w), 1.05f);
}

TEST(SceneAnimation, AnimationWithoutTargetsStillAdvances)
{
    AnimateableTransform a{std::vector<std::shared_ptr<gvk::transform>>{}, false};
    a.add_keyframe(key(0, {0, 0, 0}));
    a.add_keyframe(key(1, {1, 0, 0}));
    a.add_keyframe(key(2, {2, 0, 0}));
    a.animate(1.5);
    EXPECT_DOUBLE_EQ(a.mTime, 1.5);
    EXPECT_EQ(a.mCurrentKeyframe, 1u);
}
