#pragma once
// Offscreen Vulkan device for gpu tests: made once per test program with the validation layer on.
// Any validation message fails the test that is running (or the program, outside a test).
#include <memory>
#include "avk/queue.hpp"
#include "avk/sync.hpp"
#include "gvk/context_vulkan.hpp"
#include "gvk/window.hpp"

namespace gputest {

gvk::context_vulkan& context();
avk::queue& queue();
// A window object without a surface: the main window of the offscreen context, so that
// command-buffer lifetime handling works as in the program (buffers are held until released).
// It has two offscreen back buffers of 64 x 64 RGBA8 (sync_before_render / render_frame_end run
// frames without presentation).
gvk::window& main_window();
// Waits for the device and frees every command buffer the main window holds. Runs by itself at the
// end of every test (after the test's objects are destroyed); a test calls it where it needs the
// work done before it goes on.
void finish_gpu_work();
// A sync that submits on the test queue and hands its command buffer to the main window, which
// keeps it until finish_gpu_work (as the program's uploads do).
avk::sync upload_sync();
// Deletes an object whose GPU work may still run (uploads handed to the main window) only after
// that work is finished.
struct finish_then_delete {
    template <typename T>
    void operator()(T* object) const
    {
        finish_gpu_work();
        delete object;
    }
};
template <typename T>
using finished_ptr = std::unique_ptr<T, finish_then_delete>;
// Number of validation messages seen so far.
int validation_message_count();

}  // namespace gputest
