// Whole frames of the real scene rendered offscreen and read back.
#include <algorithm>
#include <gtest/gtest.h>
#include "gpu_test_support.hpp"
#include "render_scene.hpp"

using namespace rendertest;

TEST(RenderFrame, Smoke)
{
    scene_options o;
    auto app = make_scene_app(o);
    auto index = run_frame(*app);
    auto px = back_buffer_pixels(index);
    save_png("smoke", px, o.extent);
    gputest::finish_gpu_work();
}
