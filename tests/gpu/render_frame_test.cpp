// Whole frames of the real scene rendered offscreen (validation on) and read back from the GPU,
// and the program's own start-up that builds it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <numeric>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include "avk/image_readback.hpp"
#include "gpu_test_support.hpp"
#include "render/render_targets.hpp"
#include "render_scene.hpp"

using namespace rendertest;

namespace {

struct image_stats {
    double mean = 0.0;      // mean of R, G, B over the region, 0..255
    double white = 0.0;     // fraction of pixels with all three channels >= 250
    double nonBlack = 0.0;  // fraction of pixels with some channel > 8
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

avk::image_t& attachment(glimmerhold_app& app, std::size_t k)
{
    return app.mMainFramebuffers.at(0)->image_view_at(k).get_image();
}

void aim_camera(glimmerhold_app& app, glm::vec3 position, glm::vec3 target)
{
    app.mCamera->set_translation(position);
    app.mCamera->set_rotation(glm::quatLookAt(glm::normalize(target - position), glm::vec3{0.0f, 1.0f, 0.0f}));
}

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
        save_png("A0_lit_msaa" + std::to_string(msaa), pixels_of(attachment(*app, main_attachment::litColor)),
                 o.extent);
        save_png("A4_bright_msaa" + std::to_string(msaa), pixels_of(attachment(*app, main_attachment::brightResolved)),
                 o.extent);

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
    }
}

// The attachment view copies the chosen attachment one to one onto the back buffer (a float
// G-buffer target converted to 8-bit channels by the copy); attachments that cannot be copied
// there and indices outside 0..7 show the final image instead.
TEST(RenderFrame, AttachmentViewShowsTheChosenAttachmentOrFallsBackToTheFinalImage)
{
    namespace A = main_attachment;
    enum class shows { same_bytes, converted_floats, final_image };
    struct row {
        int index;
        shows single;        // with msaa 1
        shows multisampled;  // with msaa 4
    };
    // clang-format off
    const row rows[] = {
        {A::litColor,       shows::same_bytes,       shows::same_bytes},
        {A::albedo,         shows::same_bytes,       shows::final_image},
        {A::position,       shows::converted_floats, shows::final_image},
        {A::normal,         shows::converted_floats, shows::final_image},
        {A::brightResolved, shows::same_bytes,       shows::same_bytes},
        {A::bright,         shows::same_bytes,       shows::final_image},
        {A::lighting,       shows::same_bytes,       shows::final_image},
        {A::depthStencil,   shows::final_image,      shows::final_image},
        {A::count,          shows::final_image,      shows::final_image},
        {-1,                shows::final_image,      shows::final_image},
        {1000,              shows::final_image,      shows::final_image},
    };
    // clang-format on
    for (int msaa : {1, 4}) {
        SCOPED_TRACE("msaa " + std::to_string(msaa));
        scene_options o;
        o.msaa = msaa;
        o.extent = vk::Extent2D{320, 180};
        auto app = make_scene_app(o);
        const auto finalImage = back_buffer_pixels(run_frame(*app));
        app->mShowGBufferAttachment = true;
        for (const row& r : rows) {
            SCOPED_TRACE("attachment " + std::to_string(r.index));
            app->mGBufferAttachmentIndex = r.index;
            const auto shown = back_buffer_pixels(run_frame(*app));
            const shows expected = msaa == 1 ? r.single : r.multisampled;
            if (expected == shows::final_image) {
                EXPECT_TRUE(shown == finalImage) << "the final image is shown";
                continue;
            }
            EXPECT_TRUE(shown != finalImage) << "the attachment is shown, not the final image";
            if (msaa == 1) save_png("attachment_view_A" + std::to_string(r.index), shown, o.extent);
            avk::image_t& source = attachment(*app, static_cast<std::size_t>(r.index));
            if (expected == shows::same_bytes) {
                EXPECT_TRUE(shown == pixels_of(source)) << "the attachment's bytes are shown";
                continue;
            }
            // Each float channel clamped to 0..1 and scaled to 0..255 (rounding left to the device).
            const auto floats = float_pixels_of(source);
            ASSERT_EQ(shown.size(), floats.size() * 4);
            std::size_t off = 0;
            for (std::size_t p = 0; p < floats.size(); ++p)
                for (int c = 0; c < 4; ++c) {
                    const double want = std::clamp(static_cast<double>(floats[p][c]), 0.0, 1.0) * 255.0;
                    off += std::abs(shown[p * 4 + static_cast<std::size_t>(c)] - want) > 1.0 ? 1 : 0;
                }
            EXPECT_EQ(off, 0u) << "channels that are not the attachment's values";
        }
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
    const auto allLights = pixels_of(attachment(*app, main_attachment::litColor));

    std::vector<bool> active;
    for (auto& l : app->mLights) {
        active.push_back(l->mActive);
        l->mActive = false;
    }
    run_frame(*app);
    const auto noLights = pixels_of(attachment(*app, main_attachment::litColor));
    for (std::size_t j = 0; j < active.size(); ++j) app->mLights[j]->mActive = active[j];
    EXPECT_NE(allLights, noLights);

    app->mSingleLight = true;
    for (int index : {-1, static_cast<int>(app->mLights.size()), 1000}) {
        SCOPED_TRACE("index " + std::to_string(index));
        app->mSingleLightIndex = index;
        run_frame(*app);
        EXPECT_EQ(pixels_of(attachment(*app, main_attachment::litColor)), noLights);
    }
    // The first active scene light alone: lit, but less than all lights together.
    std::size_t first = 0;
    while (first < active.size() && !active[first]) ++first;
    ASSERT_LT(first, active.size());
    app->mSingleLightIndex = static_cast<int>(first);
    run_frame(*app);
    const auto oneLight = pixels_of(attachment(*app, main_attachment::litColor));
    save_png("single_light_" + std::to_string(first), oneLight, o.extent);
    EXPECT_NE(oneLight, noLights);
    EXPECT_NE(oneLight, allLights);
    // The same light switched off: nothing is drawn for it.
    app->mLights[first]->mActive = false;
    run_frame(*app);
    EXPECT_EQ(pixels_of(attachment(*app, main_attachment::litColor)), noLights);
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
}

// One strong spotlight in front of and above the loudspeakers, aimed at the back of the dais,
// seen from behind the dais: the dais and floor that the speakers hide from the light are dark,
// the surfaces around them that the light reaches are lit. Which is which is found from the
// G-buffer's surface points by casting rays to the light through the shadow-casting geometry.
TEST(RenderFrame, SpotlightShadowsDarkenExactlyTheOccludedSurfaces)
{
    scene_options o;
    o.extent = vk::Extent2D{480, 270};
    auto app = make_scene_app(o);
    const glm::vec3 lightPos{1.2f, 3.3f, -9.0f};
    aim_spotlight(*app, 0, lightPos, glm::vec3{1.2f, 0.12f, -13.0f});
    auto& spot = *app->mSpotlights[0];
    spot.mColor = glm::vec3{1.0f};
    spot.mIntensity = 4.0f;
    app->mSingleLight = true;
    app->mSingleLightIndex = 3;  // light index of the first spotlight
    aim_camera(*app, glm::vec3{2.6f, 3.2f, -15.5f}, glm::vec3{1.0f, 0.1f, -12.6f});

    run_frame(*app);
    const auto lit = pixels_of(attachment(*app, main_attachment::litColor));
    const auto albedo = pixels_of(attachment(*app, main_attachment::albedo));
    const auto position = float_pixels_of(attachment(*app, main_attachment::position));
    const auto normal = float_pixels_of(attachment(*app, main_attachment::normal));
    save_png("shadow_lit_colour", lit, o.extent);

    // Surfaces well inside the inner cone and facing the light: occluded when the rays from the
    // point and from four points 6 cm around it all hit a caster, unoccluded when none does.
    const LightRecord& record = app->mLightRecords[3];
    const glm::vec3 axis = glm::normalize(record.direction);
    const float cosInner = std::cos(record.innerAngle * 0.5f);
    const auto casters = shadow_casters(*app);
    enum class seen : std::uint8_t { other, occluded, reached };
    std::vector<seen> kind(position.size(), seen::other);
    for (std::size_t p = 0; p < position.size(); ++p) {
        if (position[p].w < 0.5f) continue;
        const glm::vec3 x{position[p]};
        const glm::vec3 n = glm::normalize(glm::vec3{normal[p]});
        const glm::vec3 toLight = glm::normalize(record.position - x);
        if (glm::dot(-toLight, axis) < cosInner || glm::dot(n, toLight) < 0.3f) continue;
        int blocked = 0;
        const float d = 0.06f;
        for (glm::vec3 off : {glm::vec3{0.0f}, glm::vec3{d, 0.0f, 0.0f}, glm::vec3{-d, 0.0f, 0.0f},
                              glm::vec3{0.0f, 0.0f, d}, glm::vec3{0.0f, 0.0f, -d}})
            blocked += segment_blocked(casters, x + off + n * 0.01f, lightPos) ? 1 : 0;
        if (blocked == 5) kind[p] = seen::occluded;
        if (blocked == 0) kind[p] = seen::reached;
    }

    // Judged: every occluded pixel, and the reached ones within 12 pixels of an occluded one that
    // are not dark by their own colour (tile joints).
    std::vector<bool> isOccluded(kind.size());
    for (std::size_t p = 0; p < kind.size(); ++p) isOccluded[p] = kind[p] == seen::occluded;
    const auto toShadow = chessboard_distance(isOccluded, o.extent);
    std::size_t occluded = 0, occludedDark = 0, reached = 0, reachedLit = 0;
    std::vector<std::uint8_t> shot(lit.size(), 0);
    for (std::size_t p = 0; p < kind.size(); ++p) {
        const int value = std::max({lit[p * 4], lit[p * 4 + 1], lit[p * 4 + 2]});
        shot[p * 4 + 3] = 255;
        if (kind[p] == seen::occluded) {
            ++occluded;
            occludedDark += value <= 8 ? 1 : 0;
            shot[p * 4] = 255;
        } else if (kind[p] == seen::reached && toShadow[p] <= 12 &&
                   std::max({albedo[p * 4], albedo[p * 4 + 1], albedo[p * 4 + 2]}) >= 50) {
            ++reached;
            reachedLit += value >= 40 ? 1 : 0;
            shot[p * 4 + 1] = 255;
        }
    }
    save_png("shadow_expected_occluded_red_reached_green", shot, o.extent);

    ASSERT_GT(occluded, 1000u) << "the pose puts a large shadow in view";
    ASSERT_GT(reached, 1000u);
    EXPECT_GT(static_cast<double>(occludedDark) / occluded, 0.98) << "surfaces hidden from the light stay dark";
    EXPECT_GT(static_cast<double>(reachedLit) / reached, 0.98) << "surfaces next to the shadow are lit";
}

// Bloom: the glow of the loudspeakers' rings spreads into the pixels just outside them, which
// emit nothing themselves; far from every emitter the final image is the lit colour unchanged.
TEST(RenderFrame, BloomSpreadsTheGlowOfEmittersIntoTheirSurroundings)
{
    scene_options o;
    o.extent = vk::Extent2D{640, 360};
    auto app = make_scene_app(o);
    aim_camera(*app, glm::vec3{0.0f, 1.3f, -9.5f}, glm::vec3{0.0f, 0.6f, -12.0f});
    app->mCeiling->mVisible = true;
    const auto final = back_buffer_pixels(run_frame(*app));
    const auto lit = pixels_of(attachment(*app, main_attachment::litColor));
    const auto bright = pixels_of(attachment(*app, main_attachment::brightResolved));
    save_png("bloom_final", final, o.extent);
    save_png("bloom_bright", bright, o.extent);

    // Distances from the bright attachment: to any glow at all, and to strong glow.
    const std::size_t n = static_cast<std::size_t>(o.extent.width) * o.extent.height;
    std::vector<bool> glows(n), glowsStrongly(n);
    for (std::size_t p = 0; p < n; ++p) {
        const int b = std::max({bright[p * 4], bright[p * 4 + 1], bright[p * 4 + 2]});
        glows[p] = b > 2;
        glowsStrongly[p] = b >= 128;
    }
    const auto toGlow = chessboard_distance(glows, o.extent);
    const auto toStrongGlow = chessboard_distance(glowsStrongly, o.extent);

    // The ring: 2 to 4 pixels from strong glow, not glowing itself nor next to any glow.
    std::size_t ring = 0, ringBrighter = 0, far = 0, farSame = 0;
    double ringGain = 0.0;
    for (std::size_t p = 0; p < n; ++p) {
        if (toGlow[p] > 24) {
            ++far;
            bool same = true;
            for (int c = 0; c < 3; ++c) same = same && std::abs(int(final[p * 4 + c]) - int(lit[p * 4 + c])) <= 1;
            farSame += same ? 1 : 0;
        } else if (toGlow[p] >= 2 && toStrongGlow[p] <= 4) {
            ++ring;
            const double gain = (final[p * 4] + final[p * 4 + 1] + final[p * 4 + 2] - lit[p * 4] - lit[p * 4 + 1] -
                                 lit[p * 4 + 2]) /
                                3.0;
            ringGain += gain;
            ringBrighter += gain >= 3.0 ? 1 : 0;
        }
    }
    ASSERT_GT(ring, 500u) << "the rings are in view";
    EXPECT_GT(static_cast<double>(ringBrighter) / ring, 0.95) << "the glow spreads past the emitters";
    EXPECT_GT(ringGain / ring, 6.0);
    ASSERT_GT(far, n / 2);
    EXPECT_GT(static_cast<double>(farSame) / far, 0.99) << "away from emitters the lit colour is shown unchanged";
}

// The program's own start-up on the offscreen device: the models with their shadow flags,
// visibility and glow, the lights with their shadow-map indices, the animations, a shadow map
// layer per spotlight; then a frame renders, without validation messages, into all four layers.
TEST(RenderStartUp, BuildsTheSceneOfTheProgramAndItsFirstFrameRenders)
{
    scene_options o;
    o.extent = vk::Extent2D{320, 180};
    o.shadowMapSize = 256;
    auto app = make_started_app(o);
    auto& a = *app;

    struct row {
        const char* path;
        bool castsShadow;
        bool visible;
        float glow;
        std::shared_ptr<Renderable> member;
    };
    const glm::vec4 none{0.0f};
    const row rows[] = {{"assets/scene_base.gltf", true, true, 0.0f, nullptr},
                        {"assets/ceiling.gltf", true, true, 0.0f, a.mCeiling},
                        {"assets/wall_right.gltf", true, true, 0.0f, a.mWallRight},
                        {"assets/wall_left.gltf", true, true, 0.0f, a.mWallLeft},
                        {"assets/wall_front.gltf", true, true, 0.0f, a.mWallFront},
                        {"assets/wall_back.gltf", true, true, 0.0f, a.mWallBack},
                        {"assets/door.gltf", true, true, 0.0f, a.mDoor},
                        {"assets/sky.gltf", true, true, 1.0f, a.mSky},
                        {"assets/emissive_sphere.gltf", true, false, 0.0f, a.mBulbModel},
                        {"assets/spotlight.gltf", false, true, 0.0f, a.mSpotlightModels[0]},
                        {"assets/spotlight.gltf", false, true, 0.0f, a.mSpotlightModels[1]},
                        {"assets/spotlight.gltf", false, true, 0.0f, a.mSpotlightModels[2]},
                        {"assets/spotlight.gltf", false, true, 0.0f, a.mSpotlightModels[3]},
                        {"assets/speakers.gltf", true, true, 1.0f, a.mSpeakers}};
    ASSERT_EQ(a.mRenderables.size(), std::size(rows));
    for (std::size_t k = 0; k < std::size(rows); ++k) {
        SCOPED_TRACE("renderable " + std::to_string(k));
        const auto& r = *a.mRenderables[k];
        EXPECT_EQ(r.mModelPath, rows[k].path);
        EXPECT_EQ(r.mCastsShadow, rows[k].castsShadow);
        EXPECT_EQ(r.mVisible, rows[k].visible);
        EXPECT_EQ(r.mEmissiveColor, rows[k].glow > 0.0f ? glm::vec4{rows[k].glow} : none);
        EXPECT_FALSE(r.mMeshes.empty()) << "loaded";
        if (rows[k].member) {
            EXPECT_EQ(rows[k].member, a.mRenderables[k]);
        }
    }

    // Lights: spotlights at 3 to 6 with shadow-map indices 0 to 3, no other light has one.
    ASSERT_EQ(a.mLights.size(), 17u);
    ASSERT_EQ(a.mLightRecords.size(), 17u);
    for (std::size_t j = 0; j < a.mLights.size(); ++j) {
        SCOPED_TRACE("light " + std::to_string(j));
        const bool spot = j >= 3 && j <= 6;
        EXPECT_EQ(a.mLights[j]->mRecord.type, spot ? 3 : 2);
        EXPECT_EQ(a.mLights[j]->mShadowMapIndex, spot ? static_cast<int>(j) - 3 : -1);
        if (spot) {
            EXPECT_EQ(a.mSpotlights[j - 3], a.mLights[j]);
        }
    }
    EXPECT_EQ(a.mShadowLayerCount, 4);
    // The six time lines, the colour cycle and the four swings; the flight runs on its own.
    ASSERT_EQ(a.mAnimations.size(), 11u);
    const std::shared_ptr<gvk::transform> lineTargets[] = {a.mWallLeft, a.mWallRight, a.mWallFront,
                                                           a.mWallBack, a.mDoor,      a.mSky};
    for (std::size_t k = 0; k < 6; ++k) {
        auto* line = dynamic_cast<AnimateableTransform*>(a.mAnimations[k].get());
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(line->mTargets.size(), 1u);
        EXPECT_EQ(line->mTargets[0], lineTargets[k]);
    }
    EXPECT_NE(dynamic_cast<AnimateableLight*>(a.mAnimations[6].get()), nullptr);
    ASSERT_NE(a.mCameraPath, nullptr);
    ASSERT_EQ(a.mCameraPath->mTargets.size(), 1u);
    EXPECT_EQ(a.mCameraPath->mTargets[0], a.mCamera);

    avk::image_t& shadowMap = a.mShadowMapSamplers.at(0)->get_image_view().get_image();
    ASSERT_EQ(shadowMap.info().layers, 4u);
    const int messages = gputest::validation_message_count();
    run_frame(a);
    EXPECT_EQ(gputest::validation_message_count(), messages);
    // Every spotlight stands inside the room: its layer is covered with the room's depth.
    for (std::uint32_t layer = 0; layer < 4; ++layer) {
        SCOPED_TRACE("shadow-map layer " + std::to_string(layer));
        const auto bytes = avk::read_back(shadowMap, gputest::queue(), layer, vk::ImageAspectFlagBits::eDepth);
        std::vector<float> depth(bytes.size() / sizeof(float));
        std::memcpy(depth.data(), bytes.data(), depth.size() * sizeof(float));
        const auto covered = std::count_if(depth.begin(), depth.end(), [](float d) { return d < 1.0f; });
        EXPECT_GT(static_cast<double>(covered) / depth.size(), 0.9);
    }
}
