/*
 * Records and submits a frame that only clears the back buffer: the render pass begins and ends
 * with no draw between. Submission waits for the acquired image, and the command buffer then
 * passes to the window, since the GPU may still be executing it when render returns.
 */
#include "glimmerhold_app.hpp"
#include "avk/command_buffer.hpp"
#include "gvk/context_vulkan.hpp"

void glimmerhold_app::render()
{
    auto* wnd = gvk::framework_context().main_window();
    auto& pool = gvk::framework_context().command_pool_for(mQueue->family_index(), vk::CommandPoolCreateFlagBits::eTransient);
    auto cmd = pool.new_command_buffer(vk::CommandBufferUsageFlagBits::eOneTimeSubmit);
    cmd.enable_shared_ownership();
    cmd->begin_recording();
    // Clears the back buffer through the window's back-buffer render pass.
    cmd->begin_render_pass_for_framebuffer(wnd->backbuffer_renderpass(), wnd->current_backbuffer());
    cmd->end_render_pass();
    cmd->end_recording();
    auto& imageAvailable = wnd->consume_current_image_available_semaphore();
    mQueue->submit_waiting_on(*cmd, imageAvailable);
    wnd->handle_command_buffer_lifetime(std::move(cmd));
}
