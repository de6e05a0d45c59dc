/*
 * Checks queue family choice and the camera with plain values and no window. The queue rows pass
 * hand-made family properties and a presentation predicate straight to the selection, so no device
 * is queried. The camera is tested first as bare matrices, then as an element of a composition
 * whose frames are stepped by hand. In that second part key events are queued between frames and
 * read by the camera one frame later, so the order of queueing and stepping matters.
 */
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include "gvk/composition.hpp"
#include "gvk/quake_camera.hpp"
#include "gvk/queue_selection.hpp"

namespace {
// A count of 0 describes a family that has flags but no queues; the last table row uses it to show
// that such a family loses even to one with graphics alone.
vk::QueueFamilyProperties family(vk::QueueFlags flags, std::uint32_t count = 1)
{
    vk::QueueFamilyProperties p{};
    p.queueFlags = flags;
    p.queueCount = count;
    return p;
}
using F = vk::QueueFlagBits;
}  // namespace

TEST(QueueSelection, VersatilePreferenceAndItsRelaxation)
{
    auto any = [](std::uint32_t) { return true; };
    struct row {
        const char* what;
        std::vector<vk::QueueFamilyProperties> families;
        // Unlike the versatile preference, these flags are never relaxed: a lone graphics family
        // with compute required gives nullopt.
        vk::QueueFlags required;
        std::function<bool(std::uint32_t)> present;
        // Index into families, or nullopt when no family qualifies.
        std::optional<std::uint32_t> expected;
    };
    // clang-format off
    const row rows[] = {
        {"all three in family 1", {family(F::eTransfer), family(F::eGraphics | F::eCompute | F::eTransfer)}, {}, any, 1u},
        {"graphics+compute preferred over graphics alone", {family(F::eGraphics), family(F::eGraphics | F::eCompute)}, {}, any, 1u},
        {"relaxed to graphics alone", {family(F::eTransfer), family(F::eGraphics)}, {}, any, 1u},
        {"relaxed to any family", {family(F::eTransfer)}, {}, any, 0u},
        {"presentation decides", {family(F::eGraphics | F::eCompute | F::eTransfer), family(F::eGraphics | F::eCompute | F::eTransfer)},
         {}, [](std::uint32_t f) { return f == 1; }, 1u},
        {"required flag missing everywhere", {family(F::eGraphics)}, F::eCompute, any, std::nullopt},
        {"no family can present", {family(F::eGraphics | F::eCompute | F::eTransfer)}, {}, [](std::uint32_t) { return false; }, std::nullopt},
        {"empty family skipped", {family(F::eGraphics | F::eCompute | F::eTransfer, 0), family(F::eGraphics)}, {}, any, 1u},
    };
    // clang-format on
    for (const auto& r : rows)
        EXPECT_EQ(gvk::select_queue_family(r.families, r.required, avk::queue_selection_preference::versatile_queue,
                                           r.present),
                  r.expected)
            << r.what;
}

TEST(QuakeCamera, PerspectiveIsRightHandedDepthZeroToOneWithYDown)
{
    gvk::quake_camera cam;
    cam.configure_perspective(1.0471976f, 16.0f / 9.0f, 0.3f, 1000.0f);
    const glm::mat4& p = cam.projection_matrix();
    // The division by w turns clip coordinates into the normalised ones the depth and direction
    // checks need.
    auto ndc = [&](glm::vec3 v) {
        glm::vec4 c = p * glm::vec4{v, 1.0f};
        return glm::vec3{c} / c.w;
    };
    EXPECT_NEAR(ndc({0, 0, -0.3f}).z, 0.0f, 1e-5f);
    EXPECT_NEAR(ndc({0, 0, -1000.0f}).z, 1.0f, 1e-4f);
    // With a 60 degree vertical field of view, y is about -1.732 / 5 = -0.35 here.
    EXPECT_LT(ndc({0, 1, -5}).y, 0.0f);  // up in the world is up on screen: negative framebuffer y
    EXPECT_GT(ndc({1, 0, -5}).x, 0.0f);
    // The view transform is the inverse of the camera's placement.
    cam.set_translation({1, 2, 3});
    glm::vec4 origin = gvk::camera_view_transform(cam) * glm::vec4(1, 2, 3, 1);
    EXPECT_EQ(origin, glm::vec4(0, 0, 0, 1));
}

TEST(QuakeCamera, MovesWithKeysAtItsSpeedsWhileEnabled)
{
    gvk::quake_camera cam;
    gvk::composition loop{nullptr, {&cam}};
    const int w = static_cast<int>(gvk::key_code::w);
    const int shift = static_cast<int>(gvk::key_code::left_shift);
    const int ctrl = static_cast<int>(gvk::key_code::left_control);
    loop.pending_input().on_key(w, 1);
    loop.run_one_frame_without_window();  // W arrives for the next frame
    struct step {
        int modifier;
        float factor;
    };
    // A modifier of -1 means W alone. W stays held through all steps, so expected speeds along -z
    // are 4.5, 27 and 0.9 units per second.
    for (step s : {step{-1, 1.0f}, step{shift, 6.0f}, step{ctrl, 0.2f}}) {
        if (s.modifier >= 0) loop.pending_input().on_key(s.modifier, 1);
        loop.run_one_frame_without_window();  // modifier becomes visible
        glm::vec3 before = cam.translation();
        loop.run_one_frame_without_window();
        // Read after the measured frame, so it is the same delta the camera moved by.
        double dt = loop.time().delta_time();
        glm::vec3 moved = cam.translation() - before;
        EXPECT_NEAR(moved.z, -4.5f * s.factor * static_cast<float>(dt), 1e-6f) << "factor " << s.factor;
        EXPECT_FLOAT_EQ(moved.x, 0.0f);
        if (s.modifier >= 0) loop.pending_input().on_key(s.modifier, 0);
        // Takes in the release, so that the next step starts without this modifier.
        loop.run_one_frame_without_window();
    }
    // Disabled: no movement.
    cam.disable();
    // W is still down, so only the disabling can keep the camera in place.
    glm::vec3 before = cam.translation();
    loop.run_one_frame_without_window();
    EXPECT_EQ(cam.translation(), before);
}
