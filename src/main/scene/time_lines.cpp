/*
 * Writes the scene's scripted motion as lists of keys: one line each for four walls, the door and
 * the sky, and one for the camera. Times and placements are absolute, so lines that meet in the
 * picture have to be changed together. For instance, the camera leaves its start at 8.5 s and
 * arrives at 13 s; at an even pace it passes the door's z of -7.1 at about 11.2 s, while the door
 * stands open from 10 to 12 s.
 */
#include "scene/time_lines.hpp"
#include <glm/gtc/quaternion.hpp>

namespace {

// glm's constructor takes w first, so this is the quaternion of no rotation.
const glm::quat identity{1.0f, 0.0f, 0.0f, 0.0f};
const glm::vec3 xAxis{1.0f, 0.0f, 0.0f};
const glm::vec3 yAxis{0.0f, 1.0f, 0.0f};
const glm::vec3 zAxis{0.0f, 0.0f, 1.0f};

// A turn by `degrees` about `axis`, with the angle as a single-precision radian value.
glm::quat turn(float degrees, const glm::vec3& axis) { return glm::angleAxis(glm::radians(degrees), axis); }

// The scale is fixed at 1, so no line here resizes its target.
TransformKeyframe key(double time, glm::vec3 translation, glm::quat rotation, bool smooth)
{
    return TransformKeyframe{time, gvk::transform{translation, rotation, glm::vec3{1.0f}}, smooth};
}

// Stands at the origin until 48 s, then slides to `end` by 100 s.
std::unique_ptr<AnimateableTransform> wall(std::shared_ptr<gvk::transform> target, glm::vec3 end)
{
    auto a = std::make_unique<AnimateableTransform>(std::move(target));
    a->add_keyframe(key(0.0, {0, 0, 0}, identity, false));
    // Repeating the first placement holds the wall still; without this key it would drift from the
    // very beginning.
    a->add_keyframe(key(48.0, {0, 0, 0}, identity, false));
    a->add_keyframe(key(100.0, end, identity, false));
    return a;
}

}  // namespace

std::vector<std::unique_ptr<AnimateableTransform>>
make_scene_time_lines(std::shared_ptr<gvk::transform> wallLeft, std::shared_ptr<gvk::transform> wallRight,
                      std::shared_ptr<gvk::transform> wallFront, std::shared_ptr<gvk::transform> wallBack,
                      std::shared_ptr<gvk::transform> door, std::shared_ptr<gvk::transform> sky)
{
    std::vector<std::unique_ptr<AnimateableTransform>> lines;
    lines.push_back(wall(std::move(wallLeft), {-500, 0, 0}));
    lines.push_back(wall(std::move(wallRight), {500, 0, 0}));
    lines.push_back(wall(std::move(wallFront), {0, 0, -500}));
    lines.push_back(wall(std::move(wallBack), {0, 0, 500}));

    // The door swings open about its hinge, shut again, and later slides away with the back wall.
    const glm::vec3 hinge{-0.396769f, 0.456482f, -7.10977f};
    const glm::quat open = turn(100.0f, yAxis);
    auto d = std::make_unique<AnimateableTransform>(std::move(door));
    // The translation puts the door's own origin at the hinge and the rotation turns about that
    // origin, so only the angle changes before 48 s.
    d->add_keyframe(key(0.0, hinge, identity, true));
    d->add_keyframe(key(8.0, hinge, identity, true));
    d->add_keyframe(key(10.0, hinge, open, true));
    d->add_keyframe(key(12.0, hinge, open, true));
    d->add_keyframe(key(14.0, hinge, identity, true));
    d->add_keyframe(key(48.0, hinge, identity, false));
    // z is -7.10977 + 500, the back wall's shift over the same 48 to 100 s and with the same
    // smooth flag. A difference in any of these would pull the door out of step with its wall.
    d->add_keyframe(key(100.0, {-0.396769f, 0.456482f, 492.89023f}, identity, false));
    lines.push_back(std::move(d));

    auto s = std::make_unique<AnimateableTransform>(std::move(sky));
    s->add_keyframe(key(0.0, {-1, 0, 0}, identity, false));
    s->add_keyframe(key(4.5, {-1, 0, 0}, identity, false));
    s->add_keyframe(key(10.0, {1, 0, 0}, identity, false));
    lines.push_back(std::move(s));
    return lines;
}

std::unique_ptr<AnimateableTransform> make_camera_flight(std::shared_ptr<gvk::transform> camera,
                                                         glm::vec3 firstSpotlightTranslation)
{
    const glm::vec3 start{0.0f, 1.5f, 0.0f};
    const glm::vec3 hall{0.0f, 1.5f, -12.0f};
    // Needs a spotlight that is neither at `hall`, where there is no direction to normalise, nor
    // straight above or below it. For (3, 3, -15) the difference (3, 1.5, -3) has length 4.5 and
    // gives (0.67, 0.33, -0.67).
    const glm::quat lookAt = glm::quatLookAt(glm::normalize(firstSpotlightTranslation - hall), yAxis);
    // A full turn shows the same view as the identity but has the opposite sign: w = cos(180
    // degrees) = -1. The sign can decide which way round an interpolation goes, so the two are not
    // interchangeable as keys.
    const glm::quat fullTurnBack = turn(-360.0f, yAxis);
    const glm::quat fullTurn = turn(360.0f, yAxis);
    const glm::quat halfTurn = turn(180.0f, yAxis);

    auto f = std::make_unique<AnimateableTransform>(std::move(camera));
    f->add_keyframe(key(0.0, start, identity, true));
    f->add_keyframe(key(1.0, start, identity, true));
    f->add_keyframe(key(2.0, start, turn(-45.0f, yAxis), true));
    f->add_keyframe(key(3.5, start, turn(45.0f, yAxis), true));
    f->add_keyframe(key(4.5, start, identity, true));
    f->add_keyframe(key(5.5, start, turn(90.0f, xAxis), true));
    f->add_keyframe(key(7.0, start, turn(90.0f, xAxis), true));
    f->add_keyframe(key(8.5, start, identity, true));
    f->add_keyframe(key(8.5, start, identity, true));
    f->add_keyframe(key(13.0, hall, identity, true));
    // The yaw acts first, then the tilt about the z axis: the view points along -x here and along
    // +x at 20 s, both times 15 degrees below the horizontal.
    f->add_keyframe(key(15.0, hall, turn(15.0f, zAxis) * turn(90.0f, yAxis), true));
    f->add_keyframe(key(20.0, hall, turn(-15.0f, zAxis) * turn(-90.0f, yAxis), true));
    f->add_keyframe(key(23.0, hall, turn(-180.0f, yAxis), true));
    f->add_keyframe(key(25.0, hall, turn(30.0f, xAxis) * turn(-180.0f, yAxis), true));
    f->add_keyframe(key(27.0, hall, turn(-180.0f, yAxis), true));
    f->add_keyframe(key(40.0, hall, fullTurnBack, true));
    // The extra factor leaves the view alone and only carries over the sign of the key before.
    f->add_keyframe(key(43.0, hall, lookAt * fullTurnBack, true));
    f->add_keyframe(key(48.0, hall, lookAt * fullTurnBack, true));
    f->add_keyframe(key(49.0, hall, turn(90.0f, yAxis) * fullTurnBack, true));
    f->add_keyframe(key(51.0, hall, turn(-90.0f, yAxis) * fullTurnBack, true));
    // Up to rounding, -180 degrees combined with -360 has the components of +180, so the way to 58
    // s is the same half turn that ends each pass of the loop below.
    f->add_keyframe(key(53.0, hall, turn(-180.0f, yAxis) * fullTurnBack, false));
    f->add_keyframe(key(58.0, hall, fullTurn, false));
    // From 58 s on: half a turn right every 5 s, restarting from the identity every full turn.
    for (double t = 58.0; t < 108.0; t += 10.0) {
        // Passes start at 58, 68, 78, 88 and 98 s, each time right after a full-turn key with the
        // same time. Both keys show the same view, so the reset is invisible, but the order
        // matters: the full turn closes the old segment and the identity opens the new one.
        f->add_keyframe(key(t, hall, identity, false));
        f->add_keyframe(key(t + 5.0, hall, halfTurn, false));
        f->add_keyframe(key(t + 10.0, hall, fullTurn, false));
    }
    f->add_keyframe(key(108.0, hall, identity, false));
    return f;
}
