#include "gpu_test_support.hpp"
#include <cstdlib>
#include <iostream>
#include <gtest/gtest.h>

namespace gputest {

namespace {
avk::queue* gQueue = nullptr;
gvk::window* gWindow = nullptr;
int gMessages = 0;
}

gvk::context_vulkan& context() { return gvk::framework_context(); }
avk::queue& queue() { return *gQueue; }
gvk::window& main_window() { return *gWindow; }
int validation_message_count() { return gMessages; }

void finish_gpu_work()
{
    context().device().waitIdle();
    gWindow->release_all_command_buffers();
}

}  // namespace gputest

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    auto& ctx = gvk::framework_context();
    gputest::gWindow = ctx.create_window("offscreen");
    gputest::gQueue = &ctx.create_queue({}, avk::queue_selection_preference::versatile_queue, nullptr, 0.5f);
    gputest::gWindow->add_queue_family_ownership(*gputest::gQueue);
    gputest::gWindow->set_present_queue(*gputest::gQueue);
    ctx.initialize_offscreen("Glimmerhold tests", [](const std::string& message) {
        ++gputest::gMessages;
        if (::testing::UnitTest::GetInstance()->current_test_info()) ADD_FAILURE() << "Vulkan validation: " << message;
        else std::cerr << "Vulkan validation outside a test: " << message << "\n";
    });
    // Offscreen back buffers (RGBA8, 64 x 64, two of them) so that whole frames can run.
    gputest::gWindow->create_offscreen_back_buffers(vk::Extent2D{64, 64}, vk::Format::eR8G8B8A8Unorm, 2);
    int result = RUN_ALL_TESTS();
    gputest::finish_gpu_work();
    ctx.finalize();
    if (gputest::gMessages > 0 && result == 0) {
        std::cerr << gputest::gMessages << " validation message(s)\n";
        result = 1;
    }
    return result;
}
