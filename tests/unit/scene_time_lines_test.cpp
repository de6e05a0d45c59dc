/*
 * Steps the wall, door and sky lines and the camera flight to chosen scene times and compares the
 * poses they write into shared transforms. The factory functions take the target transforms,
 * animate writes to them, and the tests read the result through the same shared pointers. Both
 * step_to helpers turn an absolute time into the difference from mTime that animate is given, and
 * the times within a test run forward. The flight's keyframes are also compared directly, down to
 * the signs of their quaternions, because those signs decide which way a half turn goes.
 */
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include "scene/time_lines.hpp"

namespace {

struct SceneTargets {
    std::shared_ptr<gvk::transform> left = std::make_shared<gvk::transform>();
    std::shared_ptr<gvk::transform> right = std::make_shared<gvk::transform>();
    std::shared_ptr<gvk::transform> front = std::make_shared<gvk::transform>();
    std::shared_ptr<gvk::transform> back = std::make_shared<gvk::transform>();
    std::shared_ptr<gvk::transform> door = std::make_shared<gvk::transform>();
    std::shared_ptr<gvk::transform> sky = std::make_shared<gvk::transform>();
    // Must stay below the six targets: default member initializers run in declaration order, so
    // further up this call would read pointers that are not constructed yet.
    std::vector<std::unique_ptr<AnimateableTransform>> lines = make_scene_time_lines(left, right, front, back, door,
                                                                                     sky);
    void step_to(double time)
    {
        for (auto& l : lines) l->animate(time - l->mTime);
    }
};

void step_to(AnimateableTransform& a, double time) { a.animate(time - a.mTime); }

// Heading about +y of a camera-like transform, in degrees: 0 = facing -z, +90 = facing +x (right).
float heading(const gvk::transform& t)
{
    // Turns the local view direction -z into world space; negating z in atan2 puts zero at -z. A
    // positive turn about +y gives a negative heading: 90 degrees takes -z to -x, so the result is
    // -90.
    glm::vec3 f = t.rotation() * glm::vec3{0, 0, -1};
    return glm::degrees(std::atan2(f.x, -f.z));
}

// For a pure turn by a about y, q.y is sin(a/2) and q.w is cos(a/2), so y = w = 0.7071 gives 90.
// This does not hold once x or z is non-zero, and q and -q, though the same rotation, give angles
// 360 degrees apart.
float turn_about_y(const glm::quat& q) { return glm::degrees(2.0f * std::atan2(q.y, q.w)); }

}  // namespace

TEST(SceneTimeLines, OrderTargetsLoopAndFirstStep)
{
    SceneTargets s;
    ASSERT_EQ(s.lines.size(), 6u);
    const std::shared_ptr<gvk::transform> expected[] = {s.left, s.right, s.front, s.back, s.door, s.sky};
    const std::size_t counts[] = {3, 3, 3, 3, 7, 3};
    for (std::size_t i = 0; i < 6; ++i) {
        ASSERT_EQ(s.lines[i]->mTargets.size(), 1u);
        // Compares pointers, not poses: the fresh transforms all hold equal values, so only
        // identity shows that each line drives its own target.
        EXPECT_EQ(s.lines[i]->mTargets[0], expected[i]);
        EXPECT_FALSE(s.lines[i]->mLoop);
        EXPECT_EQ(s.lines[i]->mKeyframes.size(), counts[i]);
    }
    s.step_to(0.0);
    EXPECT_EQ(s.left->translation(), glm::vec3(0));
    EXPECT_EQ(s.door->translation(), glm::vec3(-0.396769f, 0.456482f, -7.10977f));
    EXPECT_EQ(s.door->rotation(), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(s.sky->translation(), glm::vec3(-1, 0, 0));
}

TEST(SceneTimeLines, DoorSwingsOpenOvershootsAndCloses)
{
    SceneTargets s;
    struct Case {
        double time;
        float degrees;
    };
    // Between 14 s and 48 s the spline still reads the open pose as the previous neighbour and swings
    // the door a few degrees past closed before it rests again.
    const Case cases[] = {{8.0, 0.0f},  {10.0, 100.0f}, {11.0, 110.5f}, {12.0, 100.0f},
                          {14.0, 0.0f}, {30.0, -5.65f}, {48.0, 0.0f},   {60.0, 0.0f}};
    // One set of lines is stepped through all cases, so the times have to rise. The door stands at
    // 100 degrees at 10 s and 12 s but at 110.5 between them: the spline overshoots between two
    // equal poses.
    for (const Case& c : cases) {
        s.step_to(c.time);
        EXPECT_NEAR(turn_about_y(s.door->rotation()), c.degrees, 0.1f) << "at " << c.time;
        // Zero x and z show that the door turns about y alone, which turn_about_y relies on.
        EXPECT_NEAR(s.door->rotation().x, 0.0f, 1e-6f);
        EXPECT_NEAR(s.door->rotation().z, 0.0f, 1e-6f);
    }
}

TEST(SceneTimeLines, WallsAndDoorSlideTogetherAndSkyShifts)
{
    SceneTargets s;
    s.step_to(7.25);
    EXPECT_NEAR(s.sky->translation().x, 0.0f, 1e-5f);
    s.step_to(74.0);
    // Halfway through the slide: each wall has covered 250 of its 500 units, outwards along its
    // own axis.
    EXPECT_NEAR(s.left->translation().x, -250.0f, 1e-3f);
    EXPECT_NEAR(s.right->translation().x, 250.0f, 1e-3f);
    EXPECT_NEAR(s.front->translation().z, -250.0f, 1e-3f);
    EXPECT_NEAR(s.back->translation().z, 250.0f, 1e-3f);
    // The door starts at z = -7.10977 and moves with the back wall: -7.10977 + 250 = 242.89023
    // here, and + 500 = 492.89023 at the end.
    EXPECT_NEAR(s.door->translation().z, 242.89023f, 1e-3f);
    EXPECT_EQ(s.sky->translation(), glm::vec3(1, 0, 0));
    s.step_to(150.0);
    EXPECT_EQ(s.left->translation(), glm::vec3(-500, 0, 0));
    EXPECT_EQ(s.back->translation(), glm::vec3(0, 0, 500));
    EXPECT_EQ(s.door->translation(), glm::vec3(-0.396769f, 0.456482f, 492.89023f));
}

TEST(SceneCameraFlight, KeyframesAsBuiltWithTheirSigns)
{
    auto camera = std::make_shared<gvk::transform>();
    auto flight = make_camera_flight(camera, {3, 2, -15});
    EXPECT_FALSE(flight->mLoop);
    ASSERT_EQ(flight->mKeyframes.size(), 38u);
    struct Row {
        double time;
        float tz;
        // Stored as x, y, z, w, while the glm::quat constructor used in these tests takes w first.
        float x, y, z, w;
        bool smooth;
    };
    // From 58 s on, two rows with the same time hold one orientation as opposite quaternions, w =
    // -1 and then w = 1, so the next half turn starts from w = 1. Towards 63 s the dot product is
    // 1 * -4.4e-8, just below zero, so a shorter-arc blend negates the end to y = -1 and the
    // camera turns right.
    const Row rows[] = {
        {0, 0, 0, 0, 0, 1, true},
        {1, 0, 0, 0, 0, 1, true},
        {2, 0, 0, -0.3826835f, 0, 0.9238795f, true},
        {3.5, 0, 0, 0.3826835f, 0, 0.9238795f, true},
        {4.5, 0, 0, 0, 0, 1, true},
        {5.5, 0, 0.7071068f, 0, 0, 0.7071068f, true},
        {7, 0, 0.7071068f, 0, 0, 0.7071068f, true},
        {8.5, 0, 0, 0, 0, 1, true},
        {8.5, 0, 0, 0, 0, 1, true},
        {13, -12, 0, 0, 0, 1, true},
        {15, -12, -0.092296f, 0.7010574f, 0.092296f, 0.7010574f, true},
        {20, -12, -0.092296f, -0.7010574f, -0.092296f, 0.7010574f, true},
        {23, -12, 0, -1, 0, -4.4e-8f, true},
        {25, -12, -1.1e-8f, -0.9659258f, -0.258819f, -4.2e-8f, true},
        {27, -12, 0, -1, 0, -4.4e-8f, true},
        {40, -12, 0, 8.7e-8f, 0, -1, true},
        {43, -12, -0.0541591f, 0.3820254f, -0.0224334f, -0.9222907f, true},
        {48, -12, -0.0541591f, 0.3820254f, -0.0224334f, -0.9222907f, true},
        {49, -12, 0, -0.7071067f, 0, -0.7071068f, true},
        {51, -12, 0, 0.7071068f, 0, -0.7071067f, true},
        {53, -12, 0, 1, 0, 1.3e-7f, false},
        {58, -12, 0, -8.7e-8f, 0, -1, false},
        {58, -12, 0, 0, 0, 1, false},
        {63, -12, 0, 1, 0, -4.4e-8f, false},
        {68, -12, 0, -8.7e-8f, 0, -1, false},
        {68, -12, 0, 0, 0, 1, false},
        {73, -12, 0, 1, 0, -4.4e-8f, false},
        {78, -12, 0, -8.7e-8f, 0, -1, false},
        {78, -12, 0, 0, 0, 1, false},
        {83, -12, 0, 1, 0, -4.4e-8f, false},
        {88, -12, 0, -8.7e-8f, 0, -1, false},
        {88, -12, 0, 0, 0, 1, false},
        {93, -12, 0, 1, 0, -4.4e-8f, false},
        {98, -12, 0, -8.7e-8f, 0, -1, false},
        {98, -12, 0, 0, 0, 1, false},
        {103, -12, 0, 1, 0, -4.4e-8f, false},
        {108, -12, 0, -8.7e-8f, 0, -1, false},
        {108, -12, 0, 0, 0, 1, false},
    };
    for (std::size_t i = 0; i < 38; ++i) {
        const TransformKeyframe& k = flight->mKeyframes[i];
        const Row& r = rows[i];
        EXPECT_EQ(k.time, r.time) << i;
        EXPECT_EQ(k.smooth, r.smooth) << i;
        EXPECT_EQ(k.pose.translation(), glm::vec3(0, 1.5f, r.tz)) << i;
        EXPECT_EQ(k.pose.scale(), glm::vec3(1)) << i;
        const float expected[4] = {r.x, r.y, r.z, r.w};
        const glm::quat q = k.pose.rotation();
        const float actual[4] = {q.x, q.y, q.z, q.w};
        for (int c = 0; c < 4; ++c) {
            // The tolerance is wider than the tiny components: -4.4e-8 and 4.4e-8 would both pass,
            // hence the separate sign check below.
            EXPECT_NEAR(actual[c], expected[c], 5e-7f) << "keyframe " << i << " component " << c;
            // The tiny components carry the sign that decides the shorter arc.
            if (expected[c] != 0.0f && std::fabs(expected[c]) < 1e-6f) {
                EXPECT_EQ(std::signbit(actual[c]), std::signbit(expected[c])) << "keyframe " << i << " component " << c;
            }
        }
    }
}

TEST(SceneCameraFlight, StartsAtTheDoorwayStartAndEndsFacingFront)
{
    auto camera = std::make_shared<gvk::transform>();
    auto flight = make_camera_flight(camera, {3, 2, -15});
    flight->animate(0.0);
    EXPECT_EQ(camera->translation(), glm::vec3(0, 1.5f, 0));
    EXPECT_EQ(camera->rotation(), glm::quat(1, 0, 0, 0));
    // The camera is level with the door, whose z is -7.10977, at about the time the door test
    // finds it 110 degrees open.
    step_to(*flight, 10.97);
    EXPECT_NEAR(camera->translation().z, -7.1f, 0.05f);
    // The light position given to make_camera_flight minus the camera position: (3, 2, -15) - (0,
    // 1.5, -12).
    const glm::vec3 toLight = glm::normalize(glm::vec3{3, 0.5f, -3});
    for (double t : {43.0, 48.0}) {  // looking at the first spotlight
        step_to(*flight, t);
        // The dot product of two unit vectors is 1 when they point the same way; this tolerance
        // allows about a quarter of a degree.
        EXPECT_NEAR(glm::dot(camera->rotation() * glm::vec3{0, 0, -1}, toLight), 1.0f, 1e-5f) << t;
    }
    step_to(*flight, 200.0);
    EXPECT_EQ(camera->translation(), glm::vec3(0, 1.5f, -12));
    // The identity orientation (the shorter-arc blend may hold it as the opposite quaternion).
    EXPECT_NEAR(std::fabs(glm::dot(camera->rotation(), glm::quat(1, 0, 0, 0))), 1.0f, 1e-6f);
    EXPECT_NEAR(glm::length(camera->rotation()), 1.0f, 1e-6f);
}

// A half turn ends in the same pose whether it goes left or right, so the test samples four
// quarters and adds up their signed steps.
TEST(SceneCameraFlight, TurnsRightByHalfATurnInEveryPlainSegment)
{
    auto camera = std::make_shared<gvk::transform>();
    auto flight = make_camera_flight(camera, {3, 2, -15});
    for (double start = 53.0; start < 108.0; start += 5.0) {
        step_to(*flight, start);
        float previous = heading(*camera);
        float total = 0.0f;
        for (int quarter = 1; quarter <= 4; ++quarter) {
            // The last sample stays just inside the segment, before the keyframe at its end. At 36
            // degrees per second the missing microsecond is far below the tolerance.
            step_to(*flight, start + 1.25 * quarter - (quarter == 4 ? 1e-6 : 0.0));
            float h = heading(*camera);
            // Wraps the difference into -180 to 180, as the heading jumps at 180: from 135 to -180
            // is -315, which becomes +45.
            float step = std::remainder(h - previous, 360.0f);
            EXPECT_NEAR(step, 45.0f, 0.01f) << "segment from " << start << ", quarter " << quarter;
            total += step;
            previous = h;
        }
        EXPECT_NEAR(total, 180.0f, 0.05f) << "segment from " << start;
    }
}
