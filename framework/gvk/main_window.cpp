/*
 * Creates the program's single window together with the one queue that serves it, either opened on
 * screen or offscreen with its own back buffers. Both ways share single_queue_for, which makes the
 * queue an owner of the window's images and its present queue.
 */
#include "gvk/main_window.hpp"
#include <GLFW/glfw3.h>
#include "gvk/context_vulkan.hpp"

namespace gvk {

namespace {

// The one queue: a versatile family (that can present to `presentTo`, if given), owned by the
// window and presenting its frames.
avk::queue& single_queue_for(window& wnd, window* presentTo)
{
    auto& q = framework_context().create_queue({}, avk::queue_selection_preference::versatile_queue, presentTo, 0.5f);
    wnd.add_queue_family_ownership(q);
    wnd.set_present_queue(q);
    return q;
}

}  // namespace

main_window_and_queue open_main_window(const std::string& title, glm::uvec2 size, bool fullscreen)
{
    auto* wnd = framework_context().create_window(title);
    wnd->set_resolution(size);
    wnd->set_is_resizable(false);
    wnd->set_presentaton_mode(presentation_mode::mailbox);
    wnd->set_number_of_concurrent_frames(1);
    wnd->open();
    if (fullscreen) wnd->switch_to_fullscreen_mode(glfwGetPrimaryMonitor());
    // The window is passed twice: as the owner of the queue and as the surface the queue must be
    // able to present to.
    return {*wnd, single_queue_for(*wnd, wnd)};
}

main_window_and_queue make_offscreen_main_window(const std::string& applicationName, vk::Extent2D size,
                                                 std::function<void(const std::string&)> onValidationMessage,
                                                 bool validation)
{
    auto& ctx = framework_context();
    auto* wnd = ctx.create_window("offscreen");
    // The queue is requested before the device is made, since a Vulkan device fixes its queues at
    // creation. The back buffers come last because they need that device. Null means no
    // presentation support is asked for.
    auto& q = single_queue_for(*wnd, nullptr);
    ctx.initialize_offscreen(applicationName, std::move(onValidationMessage), validation);
    wnd->create_offscreen_back_buffers(size, vk::Format::eR8G8B8A8Unorm, 2);
    return {*wnd, q};
}

}  // namespace gvk
