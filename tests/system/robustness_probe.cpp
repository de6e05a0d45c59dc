// A small program on the framework for the robustness test: each frame it clears the back buffer and
// fills a buffer of its own on the GPU; in its third frame it fails in the way that PROBE_FAILURE names
// (without a failure it stops after five frames):
//   vulkan-call:     a Vulkan call that fails (in update: an instance with a layer that is not there),
//   library-error:   a standard-library error (in render, after the frame's work was submitted),
//   device-lost:     a lost device as the Vulkan binding reports it (in render, after submission),
//   no-queue-family: a second queue that no queue family can give (protected memory), so that no
//                    device is made after the window's surface (in main, before the loop).
// Two more cases lose the X server at a fixed moment of the start-up: the probe says
// "waiting for the X server to go" and waits until the test, having ended the server, writes a line
// on its standard input:
//   server-lost-before-device: after the window is open, before the framework makes the device,
//   server-lost-before-ui:     in the probe's initialize, before the UI manager's (it runs later).
// The UI manager is in the loop in every case, as in the program. Its main catches what the program's main catches and
// returns 0; after that it says whether a loop is still current.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>
#include "avk/buffer.hpp"
#include "avk/errors.hpp"
#include "gvk/composition.hpp"
#include "gvk/context_vulkan.hpp"
#include "gvk/errors.hpp"
#include "gvk/imgui_manager.hpp"
#include "gvk/main_window.hpp"
#include "gvk/run_application.hpp"
#include "probe_support.hpp"

namespace {

void wait_for_the_x_server_to_go()
{
    std::cout << "waiting for the X server to go" << std::endl;
    std::string line;
    std::getline(std::cin, line);
}

class probe : public gvk::invokee {
public:
    probe(avk::queue& q, std::string failure) : mQueue{&q}, mFailure{std::move(failure)} {}
    void initialize() override
    {
        if (mFailure == "server-lost-before-ui") wait_for_the_x_server_to_go();
        mBuffer = avk::make_storage_buffer(avk::memory_usage::device, vk::BufferUsageFlagBits::eTransferDst,
                                           avk::storage_buffer_meta::create_from_size(1 << 20));
    }
    void update() override
    {
        if (++mFrame == 3 && mFailure == "vulkan-call") {
            const char* layer = "VK_LAYER_no_such_layer";
            vk::createInstance(vk::InstanceCreateInfo{{}, nullptr, 1, &layer}).destroy();
        }
        if (mFrame == 5) gvk::current_composition()->stop();
    }
    void render() override
    {
        probe_support::clear_back_buffer(*mQueue, {0.0f, 0.5f, 0.0f, 1.0f}, [this](avk::command_buffer_t& cmd) {
            cmd.handle().fillBuffer(mBuffer->handle(), 0, VK_WHOLE_SIZE, 0x01020304u);
        });
        if (mFrame == 3 && mFailure == "library-error") std::vector<int>{}.at(3);
        if (mFrame == 3 && mFailure == "device-lost") throw vk::DeviceLostError("vk::Queue::submit");
    }

private:
    avk::queue* mQueue;
    std::string mFailure;
    avk::buffer mBuffer;
    int mFrame = 0;
};

}  // namespace

int main()
{
    const char* failure = std::getenv("PROBE_FAILURE");
    try {
        auto& q = gvk::open_main_window("Robustness probe", {320, 240}).queue;
        const std::string name = failure ? failure : "";
        if (name == "server-lost-before-device") wait_for_the_x_server_to_go();
        if (name == "no-queue-family")
            gvk::framework_context().create_queue(vk::QueueFlagBits::eProtected,
                                                  avk::queue_selection_preference::versatile_queue, nullptr, 0.5f);
        probe app{q, name};
        gvk::imgui_manager ui{q, "imgui"};
        gvk::run_application("Robustness probe", gvk::framework_context().main_window(), app, ui);
        std::cout << "the loop ended without an error" << std::endl;
    } catch (gvk::logic_error&) {
    } catch (gvk::runtime_error&) {
    } catch (avk::logic_error&) {
    } catch (avk::runtime_error&) {
    }
    std::cout << (gvk::current_composition() ? "a loop is still current" : "no loop is current") << std::endl;
    return 0;
}
