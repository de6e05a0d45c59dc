#include "gpu_test_support.hpp"
#include <cstdlib>
#include <iostream>
#include <gtest/gtest.h>
#include "gvk/main_window.hpp"

namespace gputest {

namespace {
avk::queue* gQueue = nullptr;
gvk::window* gWindow = nullptr;
int gMessages = 0;
}  // namespace

gvk::context_vulkan& context() { return gvk::framework_context(); }
avk::queue& queue() { return *gQueue; }
gvk::window& main_window() { return *gWindow; }
int validation_message_count() { return gMessages; }

avk::sync upload_sync() { return gvk::sync_kept_by_window(*gQueue, *gWindow); }

void finish_gpu_work()
{
    context().device().waitIdle();
    gWindow->release_all_command_buffers();
}

namespace {
// Finishes the GPU work at the end of every test, once the test's own objects are gone, so that no
// test leaves work or held command buffers to the next; a validation message on the way still
// fails the test (it is still the current one here).
class finish_after_each_test : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { finish_gpu_work(); }
};
}  // namespace

}  // namespace gputest

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Offscreen back buffers (RGBA8, 64 x 64, two of them) so that whole frames can run.
    auto [wnd, queue] = gvk::make_offscreen_main_window(
        "Glimmerhold tests", vk::Extent2D{64, 64}, [](const std::string& message) {
            ++gputest::gMessages;
            if (::testing::UnitTest::GetInstance()->current_test_info())
                ADD_FAILURE() << "Vulkan validation: " << message;
            else std::cerr << "Vulkan validation outside a test: " << message << "\n";
        });
    gputest::gWindow = &wnd;
    gputest::gQueue = &queue;
    ::testing::UnitTest::GetInstance()->listeners().Append(new gputest::finish_after_each_test);
    int result = RUN_ALL_TESTS();
    gputest::finish_gpu_work();
    gvk::framework_context().finalize();
    if (gputest::gMessages > 0 && result == 0) {
        std::cerr << gputest::gMessages << " validation message(s)\n";
        result = 1;
    }
    return result;
}
