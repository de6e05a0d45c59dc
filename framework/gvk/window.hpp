#pragma once
// The window: a GLFW window (window_base) with its Vulkan surface, swap chain, back buffers and the
// per-frame synchronisation (fences per frame in flight, image-available semaphores).
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>
#include <glm/glm.hpp>
#include "avk/command_buffer.hpp"
#include "avk/queue.hpp"
#include "avk/renderpass.hpp"
#include "avk/sync.hpp"

struct GLFWwindow;
struct GLFWmonitor;

namespace gvk {

using frame_id_t = std::int64_t;

enum class presentation_mode { immediate = 0, relaxed_fifo = 1, fifo = 2, mailbox = 3 };

class window_base {
public:
    explicit window_base(std::string title);
    virtual ~window_base();

    // Before opening: kept for opening. When open: applied on the main thread at once.
    void set_resolution(glm::uvec2 resolution);
    void set_is_resizable(bool resizable) { mResizable = resizable; }
    void switch_to_fullscreen_mode(GLFWmonitor* monitor);
    void set_cursor_pos(glm::dvec2 position);

    bool is_open() const { return mHandle != nullptr; }
    GLFWwindow* handle() const { return mHandle; }
    const std::string& title() const { return mTitle; }
    glm::uvec2 resolution() const;
    float aspect_ratio() const;
    bool is_minimised() const;
    // The connection to the windowing system has broken (its server ended, or it dropped this client).
    static bool connection_lost();
    // The same, after a round trip to the server: finds a loss that no call has noticed yet (after a
    // stretch of work without X calls, before the next ones).
    static bool connection_lost_on_asking();
    // The connection is lost, or another client destroyed the window (it can not be drawn on again).
    bool is_gone() const;
    // For the X error handler: the window's X id, and the note that another client destroyed it.
    unsigned long x11_window() const { return mX11Window; }
    void mark_destroyed_elsewhere() { mDestroyedElsewhere = true; }

    // Input forwarding to the UI (set by the UI manager); each receives the raw GLFW callback values.
    struct ui_hooks {
        std::function<void(GLFWwindow*, int, int, int, int)> key;
        std::function<void(GLFWwindow*, unsigned int)> character;
        std::function<void(GLFWwindow*, int, int, int)> mouse_button;
        std::function<void(GLFWwindow*, double, double)> scroll;
    };
    ui_hooks& input_hooks() { return mHooks; }

protected:
    void open_glfw_window();
    ui_hooks mHooks;
    std::string mTitle;
    GLFWwindow* mHandle = nullptr;
    unsigned long mX11Window = 0;
    std::atomic<bool> mDestroyedElsewhere{false};
    glm::uvec2 mRequestedResolution{1600, 900};
    bool mResizable = true;
};

class window : public window_base {
public:
    explicit window(std::string title);
    ~window() override;

    void set_presentaton_mode(presentation_mode mode) { mPresentationMode = mode; }
    void set_number_of_concurrent_frames(std::uint32_t count) { mFramesInFlight = count < 1 ? 1 : count; }
    // Creates the GLFW window with the kept size, title and resizable flag, shown at once.
    void open();
    void add_queue_family_ownership(avk::queue& q) { mQueueOwners.push_back(&q); }
    void set_present_queue(avk::queue& q) { mPresentQueue = &q; }

    // Frame bookkeeping.
    frame_id_t current_frame() const { return mFrameId; }
    std::uint32_t number_of_frames_in_flight() const { return mFramesInFlight; }
    std::uint32_t number_of_concurrent_frames() const { return mFramesInFlight; }
    std::uint32_t in_flight_index_for_frame() const { return static_cast<std::uint32_t>(mFrameId % mFramesInFlight); }
    std::uint32_t current_image_index() const { return mImageIndex; }

    // Back buffers: one framebuffer per swap-chain image.
    avk::framebuffer_t& current_backbuffer() { return *mBackBuffers.at(mImageIndex); }
    avk::framebuffer_t& backbuffer_at_index(std::size_t i) { return *mBackBuffers.at(i); }
    std::size_t number_of_backbuffers() const { return mBackBuffers.size(); }
    const avk::renderpass_t& backbuffer_renderpass() const { return *mBackBufferPass; }
    vk::Format swap_chain_format() const { return mSwapChainFormat; }
    vk::Extent2D swap_chain_extent() const { return mSwapChainExtent; }
    float window_aspect() const { return aspect_ratio(); }
    // The present mode the swap chain was made with (the asked one, or the fallback).
    vk::PresentModeKHR present_mode() const { return mPresentMode; }

    // Exactly once per frame: the semaphore the frame's first submission must wait on.
    avk::semaphore_t& consume_current_image_available_semaphore();

    // Holds a command buffer until the fence of its frame slot has passed.
    void handle_command_buffer_lifetime(avk::command_buffer commandBuffer, std::optional<frame_id_t> frameId = {});
    avk::lifetime_handler command_buffer_lifetime_handler(std::optional<frame_id_t> frameId = {});

    // Framework side of a frame.
    void create_surface(vk::Instance instance);
    bool supports_presentation(vk::PhysicalDevice device, std::uint32_t family) const;
    void create_swap_chain();
    // Back buffers of images of its own, without surface or presentation (offscreen frames for tests):
    // a frame acquires the next of `count` images, and an empty submission signals its
    // image-available semaphore.
    void create_offscreen_back_buffers(vk::Extent2D extent, vk::Format format, std::uint32_t count);
    bool is_offscreen() const { return mOffscreen; }
    void destroy_vulkan_objects(vk::Instance instance);
    // Waits for and resets this frame slot's fence, frees the command buffers it covered, acquires
    // the next swap-chain image.
    void sync_before_render();
    // Closing submission (brings the back buffer to the present layout, signals the slot's fence),
    // presentation, and the move to the next frame.
    void render_frame_end();
    // Frees every held command buffer (after the device is idle).
    void release_all_command_buffers();
    bool has_surface() const { return static_cast<bool>(mSurface); }
    // Ends the run with a runtime error ("The window '...' is gone: ...") when the connection to the
    // windowing system is lost or another client destroyed the window.
    void end_run_if_gone() const;

private:
    // The same after a failed Vulkan call on the surface, once the server has answered what was sent.
    void end_run_if_gone_after_failure() const;
    void free_finished_command_buffers(frame_id_t completedUpTo);
    void create_back_buffers(const std::vector<vk::Image>& foreignImages, std::uint32_t ownImages,
                             vk::ImageUsageFlags usage);
    bool mOffscreen = false;
    avk::queue& present_queue() const;

    presentation_mode mPresentationMode = presentation_mode::mailbox;
    std::uint32_t mFramesInFlight = 1;
    std::vector<avk::queue*> mQueueOwners;
    avk::queue* mPresentQueue = nullptr;

    vk::Instance mInstance;
    vk::SurfaceKHR mSurface;
    vk::SwapchainKHR mSwapChain;
    vk::Format mSwapChainFormat = vk::Format::eB8G8R8A8Unorm;
    vk::Extent2D mSwapChainExtent;
    vk::PresentModeKHR mPresentMode = vk::PresentModeKHR::eFifo;
    avk::renderpass mBackBufferPass;
    std::vector<avk::framebuffer> mBackBuffers;

    std::vector<avk::fence> mFences;              // per frame in flight
    std::vector<avk::semaphore> mImageAvailable;  // per frame in flight
    std::vector<avk::semaphore> mRenderFinished;  // per swap-chain image
    bool mImageAvailableConsumed = false;
    frame_id_t mFrameId = 0;
    std::uint32_t mImageIndex = 0;

    std::mutex mLifetimeMutex;
    std::vector<std::pair<frame_id_t, avk::command_buffer>> mHeldCommandBuffers;
};

// A sync of its own for one upload or layout change on `queue`, whose command buffer `w` keeps until
// the frame that recorded it has passed, closed by a global memory barrier.
inline avk::sync sync_kept_by_window(avk::queue& queue, window& w)
{
    return avk::sync_with_handlers(queue, w.command_buffer_lifetime_handler());
}

}  // namespace gvk
