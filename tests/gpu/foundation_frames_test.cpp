#include <array>
#include <gtest/gtest.h>
#include "avk/image_readback.hpp"
#include "gpu_test_support.hpp"
#include "probe_support.hpp"

TEST(OffscreenFrames, FramesCycleBackBuffersAndKeepTheFrameContract)
{
    gvk::window& wnd = gputest::main_window();
    ASSERT_TRUE(wnd.is_offscreen());
    EXPECT_EQ(wnd.number_of_backbuffers(), 2u);
    auto first = wnd.current_frame();
    const std::array<std::array<float, 4>, 3> colours{{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}}};
    for (auto& c : colours) {
        wnd.sync_before_render();
        // One frame's work as the program's render does it: one command buffer, the image-available
        // semaphore taken once, submitted waiting on it, handed to the window.
        probe_support::clear_back_buffer(gputest::queue(), c);
        // A second take of the semaphore in one frame is refused.
        EXPECT_THROW(wnd.consume_current_image_available_semaphore(), avk::logic_error);
        wnd.render_frame_end();
    }
    EXPECT_EQ(wnd.current_frame(), first + 3);
    gputest::context().device().waitIdle();
    // Frame 3 (blue) went to back buffer 0, frame 2 (green) to back buffer 1.
    auto b0 = avk::read_back(wnd.backbuffer_at_index(0).image_view_at(0).get_image(), gputest::queue());
    auto b1 = avk::read_back(wnd.backbuffer_at_index(1).image_view_at(0).get_image(), gputest::queue());
    EXPECT_EQ((std::array<int, 4>{b0[0], b0[1], b0[2], b0[3]}), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ((std::array<int, 4>{b1[0], b1[1], b1[2], b1[3]}), (std::array<int, 4>{0, 255, 0, 255}));
}
