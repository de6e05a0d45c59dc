#pragma once
// The main window of a program with one window and one queue: made, set up and opened (or, without
// a screen, made offscreen with back buffers of its own), with the one queue that serves it.
#include <functional>
#include <string>
#include <glm/glm.hpp>
#include "avk/queue.hpp"
#include "gvk/window.hpp"

namespace gvk {

struct main_window_and_queue {
    window& wnd;
    avk::queue& queue;
};

// Makes and opens the main window: `size`, not resizable, mailbox presentation, one frame in flight,
// switched to full screen on the primary monitor if asked; then requests one versatile queue that
// presents to it.
main_window_and_queue open_main_window(const std::string& title, glm::uvec2 size, bool fullscreen = false);

// The main window without a surface ("offscreen"; it serves command-buffer lifetimes and frames
// without presentation) and one versatile queue; then makes the offscreen device (see
// context_vulkan::initialize_offscreen) and two RGBA8 back buffers of `size` for the window.
main_window_and_queue make_offscreen_main_window(const std::string& applicationName, vk::Extent2D size,
                                                 std::function<void(const std::string&)> onValidationMessage,
                                                 bool validation = true);

}  // namespace gvk
