// Frozen frames of the real scene (demo time, beat and camera fixed) compared with reference images
// that an earlier build of the shaders rendered (tests/reference/README.md says how they were made).
// Faster shaders must keep the look: mean difference per channel at most 1/255, no channel of any
// pixel off by more than 8/255.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include "gpu_test_support.hpp"
#include "render_scene.hpp"

using namespace rendertest;

namespace {

struct frozen_frame {
    int msaa;
    double time;
};

std::string reference_name(const frozen_frame& f)
{
    return "frame_t" + std::to_string(static_cast<int>(f.time)) + "_msaa" + std::to_string(f.msaa);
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
    auto app = make_started_app(o);
    app->mCameraPathActive = true;
    // The time lines step in frames of 1/60 s, as the benchmark's frozen frames do; without music
    // the beat follows the run time.
    app->update_frame(0.0);
    while (app->mTotalTime + 1e-9 < f.time) app->update_frame(std::min(1.0 / 60.0, f.time - app->mTotalTime));
    std::size_t index = 0;
    for (int k = 0; k < 2; ++k) index = run_frame(*app);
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

INSTANTIATE_TEST_SUITE_P(RenderReference, FrozenFrames,
                         ::testing::Values(frozen_frame{1, 25.0}, frozen_frame{1, 45.0}, frozen_frame{1, 80.0},
                                           frozen_frame{4, 25.0}, frozen_frame{4, 45.0}, frozen_frame{4, 80.0}),
                         [](const auto& info) { return reference_name(info.param); });
