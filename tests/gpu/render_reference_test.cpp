// Frozen frames of the real scene (demo time, beat and camera fixed) compared with reference images
// rendered from earlier shaders (tests/reference/README.md says how they were made). Faster shaders
// must keep the look: mean difference per channel at most 1/255, no channel of any pixel off by more
// than 8/255. The frames sit at lit points of the music pulse (beat 0.5 and 1), where the four
// spotlights, the ten light-show lights and the glows are on; at beat 0 they are all dark.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include "gpu_test_support.hpp"
#include "render_scene.hpp"
#include "scene/light_sphere.hpp"

using namespace rendertest;

namespace {

struct frozen_frame {
    int msaa;
    double time;  // demo time in seconds, to the millisecond
    float beat;   // the beat the time gives without music
};

// frame_t25_125_msaa1 for 25.125 s at msaa 1.
std::string reference_name(const frozen_frame& f)
{
    const long ms = std::lround(f.time * 1000.0);
    char name[64];
    std::snprintf(name, sizeof name, "frame_t%ld_%03ld_msaa%d", ms / 1000, ms % 1000, f.msaa);
    return name;
}

void PrintTo(const frozen_frame& f, std::ostream* os)
{
    *os << "t " << f.time << " s, beat " << f.beat << ", msaa " << f.msaa;
}

class FrozenFrames : public ::testing::TestWithParam<frozen_frame> {};

}  // namespace

TEST_P(FrozenFrames, MatchTheReferenceImage)
{
    const frozen_frame f = GetParam();
    scene_options o;
    o.msaa = f.msaa;
    o.extent = vk::Extent2D{640, 360};
    o.shadowMapSize = 2048;
    const vk::Extent2D extent = o.extent;
    // The light show's random colours as in a fresh process (the generator starts as if seeded with
    // 1), whichever cases ran before in this one.
    std::srand(1);
    auto app = make_started_app(o);
    app->mCameraPathActive = true;
    // The time lines step in frames of 1/60 s, as the benchmark's frozen frames do; without music
    // the beat follows the run time.
    app->update_frame(0.0);
    while (app->mTotalTime + 1e-9 < f.time) app->update_frame(std::min(1.0 / 60.0, f.time - app->mTotalTime));
    std::size_t index = 0;
    for (int k = 0; k < 2; ++k) index = run_frame(*app);
    // The frame is lit: the beat is the expected one (every update sets the spotlights' intensity to
    // it) and every active light's volume, as the frame wrote its record, reaches out.
    EXPECT_NEAR(app->mSpotlights[0]->mIntensity, f.beat, 0.01f);
    for (std::size_t j = 0; j < app->mLights.size(); ++j) {
        if (!app->mLights[j]->mActive) continue;
        EXPECT_GT(light_cut_off_distance(app->mLightRecords[j]), 0.0f) << "the volume of light " << j << " is empty";
    }
    const auto px = back_buffer_pixels(index);
    save_png(reference_name(f), px, extent);

    const std::filesystem::path reference = std::filesystem::path{REFERENCE_DIR} / (reference_name(f) + ".png");
    if (std::getenv("GLIMMERHOLD_WRITE_REFERENCES")) {
        stbi_write_png(reference.c_str(), static_cast<int>(extent.width), static_cast<int>(extent.height), 4, px.data(),
                       static_cast<int>(extent.width * 4));
        GTEST_SKIP() << "wrote " << reference;
    }
    int w = 0, h = 0, n = 0;
    stbi_set_flip_vertically_on_load_thread(0);  // the models' image loader may have left it on
    stbi_uc* ref = stbi_load(reference.c_str(), &w, &h, &n, 4);
    ASSERT_NE(ref, nullptr) << "cannot read " << reference;
    ASSERT_EQ(w, static_cast<int>(extent.width));
    ASSERT_EQ(h, static_cast<int>(extent.height));
    double sum = 0.0;
    int worst = 0;
    std::size_t worstAt = 0;
    const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    for (std::size_t p = 0; p < pixels; ++p)
        for (int c = 0; c < 3; ++c) {
            const int d = std::abs(int(px[p * 4 + c]) - int(ref[p * 4 + c]));
            sum += d;
            if (d > worst) {
                worst = d;
                worstAt = p;
            }
        }
    stbi_image_free(ref);
    const double mean = sum / (static_cast<double>(pixels) * 3.0);
    EXPECT_LE(mean, 1.0) << "mean difference per channel, in 1/255";
    EXPECT_LE(worst, 8) << "largest difference, at pixel (" << worstAt % extent.width << ", " << worstAt / extent.width
                        << ")";
}

// Moments of the flight where the camera sees spotlight cones and glowing fixtures: 11.25 s on the
// way into the hall, the glowing loudspeakers (seen only from there; the light show is still off);
// then in each colour phase of the light show, with its bulbs: 25.125 s green, shadows of the
// loudspeakers on the floor; 39.25 s cyan, two cones on the wall; 63.125 s random colours, two cones
// beside the doorway; 81.25 s random colours, a glowing fixture.
constexpr frozen_frame kFrames[] = {{1, 11.25, 1.0f},  {1, 25.125, 0.5f}, {1, 39.25, 1.0f},  {1, 63.125, 0.5f},
                                    {1, 81.25, 1.0f},  {4, 11.25, 1.0f},  {4, 25.125, 0.5f}, {4, 39.25, 1.0f},
                                    {4, 63.125, 0.5f}, {4, 81.25, 1.0f}};

INSTANTIATE_TEST_SUITE_P(RenderReference, FrozenFrames, ::testing::ValuesIn(kFrames),
                         [](const auto& info) { return reference_name(info.param); });
