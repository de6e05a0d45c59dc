#pragma once
// Shared parts of the small test programs on the framework: their window with its one queue, and a
// frame that clears the back buffer to one colour.
#include <array>
#include <functional>
#include <string>
#include <glm/glm.hpp>
#include "gvk/context_vulkan.hpp"

namespace probe_support {

// Opens a window that is not resizable, with one frame in flight, and requests one queue that
// presents to it.
inline avk::queue& open_window_with_queue(const std::string& title, glm::uvec2 size)
{
    auto* wnd = gvk::framework_context().create_window(title);
    wnd->set_resolution(size);
    wnd->set_is_resizable(false);
    wnd->set_number_of_concurrent_frames(1);
    wnd->open();
    auto& q = gvk::framework_context().create_queue({}, avk::queue_selection_preference::versatile_queue, wnd, 0.5f);
    wnd->add_queue_family_ownership(q);
    wnd->set_present_queue(q);
    return q;
}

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
