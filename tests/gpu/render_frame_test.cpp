// Whole frames of the real scene rendered offscreen (validation on) and read back from the GPU.
#include <algorithm>
#include <numeric>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include "gpu_test_support.hpp"
#include "render_scene.hpp"

using namespace rendertest;

namespace {

struct image_stats {
    double mean = 0.0;        // mean of R, G, B over the region, 0..255
    double white = 0.0;       // fraction of pixels with all three channels >= 250
    double nonBlack = 0.0;    // fraction of pixels with some channel > 8
};

image_stats stats(const std::vector<std::uint8_t>& px, vk::Extent2D e, std::uint32_t rowBegin, std::uint32_t rowEnd)
{
    image_stats s;
    std::size_t count = 0;
    for (std::uint32_t y = rowBegin; y < rowEnd; ++y)
        for (std::uint32_t x = 0; x < e.width; ++x) {
            const std::uint8_t* p = &px[(y * e.width + x) * 4];
            s.mean += (p[0] + p[1] + p[2]) / 3.0;
            if (p[0] >= 250 && p[1] >= 250 && p[2] >= 250) s.white += 1.0;
            if (p[0] > 8 || p[1] > 8 || p[2] > 8) s.nonBlack += 1.0;
            ++count;
        }
    s.mean /= count;
    s.white /= count;
    s.nonBlack /= count;
    return s;
}

avk::image_t& attachment(glimmerhold_app& app, std::size_t k) { return app.mMainFramebuffers.at(0)->image_view_at(k).get_image(); }

}  // namespace

// Frames of the real scene from the flight's first pose, single-sampled and with four samples.
TEST(RenderFrame, RealSceneFromTheFirstPoseLooksSane)
{
    std::vector<std::uint8_t> single;
    for (int msaa : {1, 4}) {
        SCOPED_TRACE("msaa " + std::to_string(msaa));
        scene_options o;
        o.msaa = msaa;
        o.extent = vk::Extent2D{640, 360};
        o.shadowMapSize = 2048;
        auto app = make_scene_app(o);
        std::size_t index = 0;
        // Three frames: both back buffers are used and the targets are reused in their final layouts.
        for (int f = 0; f < 3; ++f) index = run_frame(*app);
        auto px = back_buffer_pixels(index);
        save_png("frame_msaa" + std::to_string(msaa), px, o.extent);
        save_png("A0_lit_msaa" + std::to_string(msaa), pixels_of(attachment(*app, 0)), o.extent);
        save_png("A4_bright_msaa" + std::to_string(msaa), pixels_of(attachment(*app, 4)), o.extent);

        const auto whole = stats(px, o.extent, 0, o.extent.height);
        const auto floor = stats(px, o.extent, o.extent.height * 3 / 4, o.extent.height);
        EXPECT_GT(whole.nonBlack, 0.8);
        EXPECT_GT(whole.mean, 25.0);
        EXPECT_LT(whole.mean, 200.0);
        EXPECT_GT(floor.mean, 15.0) << "the floor in front of the camera is lit";
        EXPECT_GT(floor.nonBlack, 0.9);
        EXPECT_LT(whole.white, 0.05) << "bloom does not saturate the image";
        if (msaa == 1) {
            single = px;
        } else {
            // The multisampled frame shows the same scene (edges differ).
            ASSERT_EQ(single.size(), px.size());
            double diff = 0.0;
            for (std::size_t k = 0; k < px.size(); ++k) diff += std::abs(int(px[k]) - int(single[k]));
            EXPECT_LT(diff / px.size(), 6.0);
        }
        app.reset();
        gputest::finish_gpu_work();
    }
}

// The attachment view copies the chosen attachment one to one onto the back buffer; attachments
// that cannot be copied there and indices outside 0..7 show the final image instead.
TEST(RenderFrame, AttachmentViewShowsTheChosenAttachmentOrFallsBackToTheFinalImage)
{
    for (int msaa : {1, 4}) {
        SCOPED_TRACE("msaa " + std::to_string(msaa));
        scene_options o;
        o.msaa = msaa;
        o.extent = vk::Extent2D{320, 180};
        auto app = make_scene_app(o);
        const auto finalImage = back_buffer_pixels(run_frame(*app));
        app->mShowGBufferAttachment = true;
        for (int k : {0, 4, 1, 5}) {
            SCOPED_TRACE("attachment " + std::to_string(k));
            app->mGBufferAttachmentIndex = k;
            const auto shown = back_buffer_pixels(run_frame(*app));
            const bool multisampled = msaa != 1 && (k == 1 || k == 5);
            if (multisampled) {
                EXPECT_EQ(shown, finalImage);
            } else {
                EXPECT_EQ(shown, pixels_of(attachment(*app, k)));
                EXPECT_NE(shown, finalImage);
                if (msaa == 1) save_png("attachment_view_A" + std::to_string(k), shown, o.extent);
            }
        }
        // A float G-buffer target is converted by the blit (single-sampled only).
        app->mGBufferAttachmentIndex = 2;
        const auto positions = back_buffer_pixels(run_frame(*app));
        if (msaa == 1) {
            EXPECT_NE(positions, finalImage);
        } else {
            EXPECT_EQ(positions, finalImage);
        }
        for (int k : {7, 8, -1, 1000}) {
            SCOPED_TRACE("attachment " + std::to_string(k));
            app->mGBufferAttachmentIndex = k;
            EXPECT_EQ(back_buffer_pixels(run_frame(*app)), finalImage);
        }
        app.reset();
        gputest::finish_gpu_work();
    }
}

// Single-light mode: an index that matches no light, or an inactive light, draws no light volume,
// so the lit colour equals that of a frame without active lights; a matching index lights some.
TEST(RenderFrame, SingleLightModeWithoutAMatchingActiveLightDrawsNoVolume)
{
    scene_options o;
    o.extent = vk::Extent2D{320, 180};
    o.ambient = 0.2f;
    auto app = make_scene_app(o);
    run_frame(*app);
    const auto allLights = pixels_of(attachment(*app, 0));

    std::vector<bool> active;
    for (auto& l : app->mLights) {
        active.push_back(l->mActive);
        l->mActive = false;
    }
    run_frame(*app);
    const auto noLights = pixels_of(attachment(*app, 0));
    for (std::size_t j = 0; j < active.size(); ++j) app->mLights[j]->mActive = active[j];
    EXPECT_NE(allLights, noLights);

    app->mSingleLight = true;
    for (int index : {-1, static_cast<int>(app->mLights.size()), 1000}) {
        SCOPED_TRACE("index " + std::to_string(index));
        app->mSingleLightIndex = index;
        run_frame(*app);
        EXPECT_EQ(pixels_of(attachment(*app, 0)), noLights);
    }
    // The first active scene light alone: lit, but less than all lights together.
    std::size_t first = 0;
    while (first < active.size() && !active[first]) ++first;
    ASSERT_LT(first, active.size());
    app->mSingleLightIndex = static_cast<int>(first);
    run_frame(*app);
    const auto oneLight = pixels_of(attachment(*app, 0));
    save_png("single_light_" + std::to_string(first), oneLight, o.extent);
    EXPECT_NE(oneLight, noLights);
    EXPECT_NE(oneLight, allLights);
    // The same light switched off: nothing is drawn for it.
    app->mLights[first]->mActive = false;
    run_frame(*app);
    EXPECT_EQ(pixels_of(attachment(*app, 0)), noLights);
    app.reset();
    gputest::finish_gpu_work();
}

// Further along the flight, under the spotlights: their cones and shadows on the floor.
TEST(RenderFrame, UnderTheSpotlightsTheFloorIsLitUnevenly)
{
    scene_options o;
    o.extent = vk::Extent2D{640, 360};
    o.shadowMapSize = 2048;
    auto app = make_scene_app(o);
    app->mCamera->set_translation(glm::vec3{0.0f, 1.8f, -8.0f});
    app->mCamera->set_rotation(glm::angleAxis(-0.35f, glm::vec3{1.0f, 0.0f, 0.0f}));
    app->mCeiling->mVisible = true;
    const auto px = back_buffer_pixels(run_frame(*app));
    save_png("frame_under_spotlights", px, o.extent);
    const auto floor = stats(px, o.extent, o.extent.height / 2, o.extent.height);
    EXPECT_GT(floor.nonBlack, 0.5);
    // Lit cones next to darker floor: the rows of the lower half are far from uniform.
    double lo = 255.0, hi = 0.0;
    for (std::uint32_t y = o.extent.height / 2; y < o.extent.height; y += 8) {
        const auto row = stats(px, o.extent, y, y + 1);
        lo = std::min(lo, row.mean);
        hi = std::max(hi, row.mean);
    }
    EXPECT_GT(hi - lo, 10.0);
    app.reset();
    gputest::finish_gpu_work();
}
