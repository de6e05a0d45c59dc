#pragma once
// Shared part of the small test programs on the framework (which open their window with its one
// queue through gvk::open_main_window) and of the gpu frame test: a frame that clears the back
// buffer to one colour.
#include <array>
#include <functional>
#include "gvk/context_vulkan.hpp"

namespace probe_support {

// Records and submits one command buffer for the current frame: `before` (if set), then a clear of
// the back buffer to `colour`; waits on the image-available semaphore and hands the command buffer
// to the window.
inline void clear_back_buffer(avk::queue& q, std::array<float, 4> colour,
                              const std::function<void(avk::command_buffer_t&)>& before = {})
{
    auto* wnd = gvk::framework_context().main_window();
    auto cmd = gvk::framework_context()
                   .command_pool_for(q.family_index(), vk::CommandPoolCreateFlagBits::eTransient)
                   .new_command_buffer();
    cmd->begin_recording();
    if (before) before(*cmd);
    auto& image = wnd->current_backbuffer().image_view_at(0).get_image();
    image.transition_to(vk::ImageLayout::eTransferDstOptimal, *cmd);
    cmd->handle().clearColorImage(image.handle(), vk::ImageLayout::eTransferDstOptimal, vk::ClearColorValue{colour},
                                  image.whole_range());
    cmd->end_recording();
    q.submit_waiting_on(*cmd, wnd->consume_current_image_available_semaphore());
    wnd->handle_command_buffer_lifetime(std::move(cmd));
}

}  // namespace probe_support
