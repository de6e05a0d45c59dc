#include "gvk/window.hpp"
#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdlib>
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h>
#include <X11/Xlib-xcb.h>
#include "avk/errors.hpp"
#include "avk/image.hpp"
#include "avk/log.hpp"
#include "avk/root.hpp"
#include "gvk/composition.hpp"
#include "gvk/context_vulkan.hpp"
#include "gvk/errors.hpp"

namespace gvk {

namespace {

// X11 window sizes are 16-bit: a larger size would be cut to its low 16 bits.
constexpr unsigned largest_x11_window_size = 65535;

// The connection to the X server can break: the server ends, or it drops this client (its window
// was killed). Xlib's own handlers then exit the process from inside the Xlib call that noticed it,
// and the exit-time teardown runs under live objects. These handlers only note the loss and return.
// Xlib calls on a broken connection fail, and some of them crash (those that build a request), so
// once the loss is known the window makes no further X call, and its next frame ends the run with a
// runtime error that is torn down in the usual order. The Vulkan surface shares the connection and
// may be the first to find it broken.
std::atomic<bool> gConnectionLost{false};
Display* gDisplay = nullptr;

void on_x11_connection_lost(Display*, void*) { gConnectionLost = true; }

// Inside glfwInit the display is GLFW's alone, and its exit handler is still Xlib's default one,
// which Xlib takes before it calls the handler below: returning would exit the process. So a loss
// in there jumps back out of glfwInit (through C frames only); GLFW and its display, left open, are
// not used further.
std::jmp_buf gInsideGlfwInit;
volatile bool gJumpOnConnectionLoss = false;

int on_x11_io_error(Display*)
{
    gConnectionLost = true;
    if (gJumpOnConnectionLoss) {
        gJumpOnConnectionLoss = false;
        std::longjmp(gInsideGlfwInit, 1);
    }
    return 0;
}

// glfwInit's result, or false when the connection broke inside it.
bool init_glfw_unless_connection_breaks()
{
    if (setjmp(gInsideGlfwInit) != 0) return false;
    gJumpOnConnectionLoss = true;
    const bool initialised = glfwInit() == GLFW_TRUE;
    gJumpOnConnectionLoss = false;
    return initialised;
}

runtime_error connection_lost_error(const std::string& title)
{
    return runtime_error("The window '" + title + "' is gone: the connection to the X server was lost.");
}

// The open windows, for the error handler (X calls and their errors are on the main thread), and
// the X ids of those that another client destroyed: the requests still on their way to them fail too.
std::vector<window_base*> gOpenWindows;
std::vector<unsigned long> gDestroyedWindowIds;

// Another client can destroy a window while the connection stays: requests on it then fail with
// BadWindow (BadDrawable for the swap chain's images), which Xlib's default error handler answers
// by exiting the process. This handler marks such a window gone; its next frame ends the run. Any
// other error is reported as a warning, and the run goes on.
int on_x11_error(Display* display, XErrorEvent* e)
{
    if (e->error_code == BadWindow || e->error_code == BadDrawable) {
        for (auto* w : gOpenWindows)
            if (w->x11_window() == e->resourceid) {
                w->mark_destroyed_elsewhere();
                gDestroyedWindowIds.push_back(e->resourceid);
                return 0;
            }
        if (std::find(gDestroyedWindowIds.begin(), gDestroyedWindowIds.end(), e->resourceid) !=
            gDestroyedWindowIds.end())
            return 0;
    }
    char text[256] = {};
    XGetErrorText(display, e->error_code, text, sizeof text);
    LOG_WARNING("X error on resource {:#x} (request {}.{}): {}", e->resourceid, static_cast<int>(e->request_code),
                static_cast<int>(e->minor_code), text);
    return 0;
}

// GLFW puts Xlib's default error handler back after some of its calls; it is set again before the
// window's X calls (setting it makes no request).
void install_x11_error_handler()
{
    if (gDisplay) XSetErrorHandler(on_x11_error);
}

constexpr vk::ImageUsageFlags usage_of_back_buffers = vk::ImageUsageFlagBits::eColorAttachment |
                                                      vk::ImageUsageFlagBits::eTransferDst |
                                                      vk::ImageUsageFlagBits::eTransferSrc;

// Throws the lost-connection error (naming the window `title`) when the connection broke inside
// GLFW's start-up.
void ensure_glfw(const std::string& title)
{
    static bool initialised = false;
    if (!initialised) {
        glfwSetErrorCallback(
            [](int code, const char* text) { LOG_WARNING("GLFW error {}: {}", code, text ? text : ""); });
        // Process-wide, so set before GLFW opens its display.
        XSetIOErrorHandler(on_x11_io_error);
        if (!init_glfw_unless_connection_breaks()) {
            if (gConnectionLost) throw connection_lost_error(title);
            throw runtime_error("GLFW could not be initialised.");
        }
        gDisplay = glfwGetX11Display();
        if (gDisplay) XSetIOErrorExitHandler(gDisplay, on_x11_connection_lost, nullptr);
        install_x11_error_handler();
        initialised = true;
    }
}

// GLFW's showing of a window waits for it to become visible, in a loop that does not end once the
// connection is broken. The window is mapped through XCB instead, which does not wait (X handles the
// requests in order, so GLFW's focusing after it finds the window mapped).
void show_x11_window(GLFWwindow* handle, unsigned long x11Window)
{
    if (!gDisplay) {
        glfwShowWindow(handle);
        return;
    }
    xcb_connection_t* c = XGetXCBConnection(gDisplay);
    xcb_map_window(c, static_cast<xcb_window_t>(x11Window));
    xcb_flush(c);
    if (!xcb_connection_has_error(c)) glfwFocusWindow(handle);
}

window_base* owner(GLFWwindow* w) { return static_cast<window_base*>(glfwGetWindowUserPointer(w)); }

void key_callback(GLFWwindow* w, int key, int scancode, int action, int mods)
{
    if (auto* c = current_composition()) c->pending_input().on_key(key, action);
    if (auto* o = owner(w); o && o->input_hooks().key) o->input_hooks().key(w, key, scancode, action, mods);
}
void char_callback(GLFWwindow* w, unsigned int ch)
{
    if (auto* o = owner(w); o && o->input_hooks().character) o->input_hooks().character(w, ch);
}
void mouse_button_callback(GLFWwindow* w, int button, int action, int mods)
{
    if (auto* c = current_composition()) c->pending_input().on_mouse_button(button, action);
    if (auto* o = owner(w); o && o->input_hooks().mouse_button) o->input_hooks().mouse_button(w, button, action, mods);
}
void cursor_callback(GLFWwindow* w, double x, double y)
{
    if (auto* c = current_composition()) c->pending_input().on_cursor({x, y});
}
void scroll_callback(GLFWwindow* w, double x, double y)
{
    if (auto* o = owner(w); o && o->input_hooks().scroll) o->input_hooks().scroll(w, x, y);
}

}  // namespace

window_base::window_base(std::string title) : mTitle{std::move(title)} {}

window_base::~window_base()
{
    std::erase(gOpenWindows, this);
    if (mHandle && !connection_lost()) glfwDestroyWindow(mHandle);
}

bool window_base::connection_lost()
{
    if (!gConnectionLost && gDisplay && xcb_connection_has_error(XGetXCBConnection(gDisplay))) gConnectionLost = true;
    if (!gConnectionLost) install_x11_error_handler();
    return gConnectionLost;
}

bool window_base::connection_lost_on_asking()
{
    if (!gConnectionLost && gDisplay) {
        // Through XCB, which reports a broken connection in its result instead of exiting or crashing.
        xcb_connection_t* c = XGetXCBConnection(gDisplay);
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    return connection_lost();
}

bool window_base::is_gone() const { return connection_lost() || mDestroyedElsewhere; }

void window_base::set_resolution(glm::uvec2 resolution)
{
    mRequestedResolution = resolution;
    if (mHandle && !is_gone())
        framework_context().dispatch_to_main_thread([this, resolution] {
            glfwSetWindowSize(mHandle, static_cast<int>(resolution.x), static_cast<int>(resolution.y));
        });
}

void window_base::open_glfw_window()
{
    ensure_glfw(mTitle);
    int w = static_cast<int>(mRequestedResolution.x);
    int h = static_cast<int>(mRequestedResolution.y);
    if (mRequestedResolution.x == 0 || mRequestedResolution.y == 0 || w <= 0 || h <= 0 ||
        mRequestedResolution.x > largest_x11_window_size || mRequestedResolution.y > largest_x11_window_size)
        throw runtime_error("Failed to create window with the title '" + mTitle + "' (size " +
                            std::to_string(static_cast<int>(mRequestedResolution.x)) + "x" +
                            std::to_string(static_cast<int>(mRequestedResolution.y)) + ")");
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    glfwWindowHint(GLFW_RESIZABLE, mResizable ? GLFW_TRUE : GLFW_FALSE);
    // Shown below, not by GLFW.
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    mHandle = glfwCreateWindow(w, h, mTitle.c_str(), nullptr, nullptr);
    if (!mHandle) {
        if (connection_lost_on_asking()) throw connection_lost_error(mTitle);
        throw runtime_error("Failed to create window with the title '" + mTitle + "'");
    }
    mX11Window = glfwGetX11Window(mHandle);
    gOpenWindows.push_back(this);
    install_x11_error_handler();
    show_x11_window(mHandle, mX11Window);
    glfwSetWindowUserPointer(mHandle, this);
    glfwSetKeyCallback(mHandle, key_callback);
    glfwSetCharCallback(mHandle, char_callback);
    glfwSetMouseButtonCallback(mHandle, mouse_button_callback);
    glfwSetCursorPosCallback(mHandle, cursor_callback);
    glfwSetScrollCallback(mHandle, scroll_callback);
    // The close button does not end the run.
    glfwSetWindowCloseCallback(mHandle, [](GLFWwindow* wnd) { glfwSetWindowShouldClose(wnd, GLFW_FALSE); });
}

void window_base::switch_to_fullscreen_mode(GLFWmonitor* monitor)
{
    if (!mHandle || !monitor || is_gone()) return;
    framework_context().dispatch_to_main_thread([this, monitor] {
        glfwSetWindowMonitor(mHandle, monitor, 0, 0, static_cast<int>(mRequestedResolution.x),
                             static_cast<int>(mRequestedResolution.y), GLFW_DONT_CARE);
    });
}

void window_base::set_cursor_pos(glm::dvec2 position)
{
    if (!mHandle) return;
    framework_context().dispatch_to_main_thread([this, position] {
        if (is_gone()) return;
        glfwSetCursorPos(mHandle, position.x, position.y);
        if (auto* c = current_composition()) {
            c->pending_input().reset_cursor(position);
            c->input().reset_cursor(position);
        }
    });
}

glm::uvec2 window_base::resolution() const
{
    // Without a connection GLFW can not ask the window (and would give undefined sizes).
    if (!mHandle || is_gone()) return mRequestedResolution;
    int w = 0, h = 0;
    glfwGetFramebufferSize(mHandle, &w, &h);
    if (is_gone()) return mRequestedResolution;
    return {static_cast<unsigned>(std::max(w, 0)), static_cast<unsigned>(std::max(h, 0))};
}

float window_base::aspect_ratio() const
{
    auto r = resolution();
    return r.y == 0 ? 1.0f : static_cast<float>(r.x) / static_cast<float>(r.y);
}

bool window_base::is_minimised() const
{
    if (!mHandle || is_gone()) return false;
    int w = 0, h = 0;
    glfwGetFramebufferSize(mHandle, &w, &h);
    if (is_gone()) return false;
    return glfwGetWindowAttrib(mHandle, GLFW_ICONIFIED) == GLFW_TRUE || w == 0 || h == 0;
}

window::window(std::string title) : window_base{std::move(title)} {}

window::~window() = default;

void window::open() { open_glfw_window(); }

void window::create_surface(vk::Instance instance)
{
    mInstance = instance;
    VkSurfaceKHR s = VK_NULL_HANDLE;
    if (glfwCreateWindowSurface(static_cast<VkInstance>(instance), mHandle, nullptr, &s) != VK_SUCCESS)
        throw runtime_error("Failed to create a Vulkan surface for the window '" + mTitle + "'");
    mSurface = s;
}

bool window::supports_presentation(vk::PhysicalDevice device, std::uint32_t family) const
{
    return mSurface && device.getSurfaceSupportKHR(family, mSurface) == VK_TRUE;
}

avk::queue& window::present_queue() const
{
    if (mPresentQueue) return *mPresentQueue;
    if (!mQueueOwners.empty()) return *mQueueOwners.front();
    throw logic_error("The window '" + mTitle + "' has no presentation queue.");
}

namespace {

// An 8-bit UNORM format (BGRA or RGBA) where the surface offers one, else the surface's first.
vk::SurfaceFormatKHR choose_surface_format(const std::vector<vk::SurfaceFormatKHR>& formats)
{
    for (const auto& f : formats)
        if (f.format == vk::Format::eB8G8R8A8Unorm || f.format == vk::Format::eR8G8B8A8Unorm) return f;
    return formats.front();
}

vk::PresentModeKHR to_present_mode(presentation_mode mode)
{
    switch (mode) {
    case presentation_mode::immediate: return vk::PresentModeKHR::eImmediate;
    case presentation_mode::relaxed_fifo: return vk::PresentModeKHR::eFifoRelaxed;
    case presentation_mode::fifo: return vk::PresentModeKHR::eFifo;
    case presentation_mode::mailbox: return vk::PresentModeKHR::eMailbox;
    }
    return vk::PresentModeKHR::eMailbox;
}

// The wanted mode where the surface offers it, else the surface's first (FIFO if it lists none).
vk::PresentModeKHR choose_present_mode(const std::vector<vk::PresentModeKHR>& modes, vk::PresentModeKHR wanted)
{
    if (std::find(modes.begin(), modes.end(), wanted) != modes.end()) return wanted;
    LOG_WARNING(
        "No presentation mode specified or desired presentation mode not available => will select any presentation mode");
    return modes.empty() ? vk::PresentModeKHR::eFifo : modes.front();
}

// The surface's own extent; a surface that leaves it to the swap chain gets the window's size,
// clamped to what the surface allows.
vk::Extent2D choose_extent(const vk::SurfaceCapabilitiesKHR& caps, const window_base& w)
{
    if (caps.currentExtent.width != 0xFFFFFFFFu) return caps.currentExtent;
    auto r = w.resolution();
    return vk::Extent2D{std::clamp(r.x, caps.minImageExtent.width, caps.maxImageExtent.width),
                        std::clamp(r.y, caps.minImageExtent.height, caps.maxImageExtent.height)};
}

// The back buffers are images and framebuffers of the swap chain's size: a window larger than the
// device can make them ends here, before anything is made for it.
void check_extent_fits_device(vk::PhysicalDevice pd, vk::Format format, vk::Extent2D extent,
                              const vk::PhysicalDeviceLimits& limits, const std::string& title)
{
    auto largest = pd.getImageFormatProperties(format, vk::ImageType::e2D, vk::ImageTiling::eOptimal,
                                               usage_of_back_buffers)
                       .maxExtent;
    vk::Extent2D largestExtent{std::min(largest.width, limits.maxFramebufferWidth),
                               std::min(largest.height, limits.maxFramebufferHeight)};
    if (extent.width > largestExtent.width || extent.height > largestExtent.height)
        throw runtime_error("Failed to create window with the title '" + title + "': its size " +
                            std::to_string(extent.width) + "x" + std::to_string(extent.height) +
                            " is larger than the device's largest image, " + std::to_string(largestExtent.width) + "x" +
                            std::to_string(largestExtent.height) + ".");
}

// One more image than the surface needs at least, and at least three, as far as it allows.
std::uint32_t choose_image_count(const vk::SurfaceCapabilitiesKHR& caps)
{
    std::uint32_t imageCount = std::max(caps.minImageCount + 1, 3u);
    if (caps.maxImageCount > 0) imageCount = std::min(imageCount, caps.maxImageCount);
    return imageCount;
}

// The distinct families of the queues that use the back buffers, in the order they were added.
std::vector<std::uint32_t> distinct_families(const std::vector<avk::queue*>& queues)
{
    std::vector<std::uint32_t> families;
    for (auto* q : queues)
        if (std::find(families.begin(), families.end(), q->family_index()) == families.end())
            families.push_back(q->family_index());
    return families;
}

}  // namespace

void window::create_swap_chain()
{
    auto& ctx = framework_context();
    auto pd = ctx.physical_device();
    auto device = ctx.device();
    auto caps = pd.getSurfaceCapabilitiesKHR(mSurface);
    const auto format = choose_surface_format(pd.getSurfaceFormatsKHR(mSurface));
    const auto mode = choose_present_mode(pd.getSurfacePresentModesKHR(mSurface), to_present_mode(mPresentationMode));
    mPresentMode = mode;
    const auto extent = choose_extent(caps, *this);
    check_extent_fits_device(pd, format.format, extent, ctx.physical_device_properties().limits, mTitle);

    // Queues of more than one family share the images concurrently.
    const auto families = distinct_families(mQueueOwners);
    const bool concurrent = families.size() > 1;
    auto info = vk::SwapchainCreateInfoKHR{}
                    .setSurface(mSurface)
                    .setMinImageCount(choose_image_count(caps))
                    .setImageFormat(format.format)
                    .setImageColorSpace(format.colorSpace)
                    .setImageExtent(extent)
                    .setImageArrayLayers(1)
                    .setImageUsage(usage_of_back_buffers)
                    .setImageSharingMode(concurrent ? vk::SharingMode::eConcurrent : vk::SharingMode::eExclusive)
                    .setPreTransform(caps.currentTransform)
                    .setCompositeAlpha(vk::CompositeAlphaFlagBitsKHR::eOpaque)
                    .setPresentMode(mode)
                    .setClipped(VK_TRUE);
    if (concurrent) info.setQueueFamilyIndices(families);
    mSwapChain = device.createSwapchainKHR(info);
    mSwapChainFormat = format.format;
    mSwapChainExtent = extent;
    create_back_buffers(device.getSwapchainImagesKHR(mSwapChain), 0, usage_of_back_buffers);
}

void window::create_offscreen_back_buffers(vk::Extent2D extent, vk::Format format, std::uint32_t count)
{
    mOffscreen = true;
    mSwapChainFormat = format;
    mSwapChainExtent = extent;
    mRequestedResolution = {extent.width, extent.height};
    create_back_buffers({}, count < 1 ? 1 : count, usage_of_back_buffers);
}

void window::create_back_buffers(const std::vector<vk::Image>& foreignImages, std::uint32_t ownImages,
                                 vk::ImageUsageFlags usage)
{
    auto device = framework_context().device();
    // The render pass the back-buffer framebuffers are made for (one colour attachment).
    mBackBufferPass = avk::renderpass_t{avk::single_colour_pass_description(
        mSwapChainFormat, vk::AttachmentLoadOp::eClear, vk::ImageLayout::eUndefined, vk::ImageLayout::ePresentSrcKHR,
        vk::ClearColorValue{std::array<float, 4>{0.0f, 0.0f, 0.0f, 1.0f}})};

    avk::image_t::config c;
    c.format = mSwapChainFormat;
    c.extent = vk::Extent3D{mSwapChainExtent.width, mSwapChainExtent.height, 1};
    c.usage = usage;
    std::size_t imageCount = foreignImages.size() + ownImages;
    for (std::size_t i = 0; i < imageCount; ++i) {
        avk::image img = i < foreignImages.size() ? avk::image{avk::image_t{foreignImages[i], c}} : avk::make_image(c);
        std::vector<avk::image_view> views;
        views.push_back(avk::make_image_view(std::move(img)));
        mBackBuffers.push_back(avk::framebuffer_t{*mBackBufferPass, std::move(views)});
    }
    for (std::uint32_t i = 0; i < mFramesInFlight; ++i) {
        mFences.push_back(avk::fence_t{device, true});
        mImageAvailable.push_back(avk::semaphore_t{device, vk::PipelineStageFlagBits::eAllCommands});
    }
    for (std::size_t i = 0; i < imageCount; ++i)
        mRenderFinished.push_back(avk::semaphore_t{device, vk::PipelineStageFlagBits::eAllCommands});
}

void window::destroy_vulkan_objects(vk::Instance instance)
{
    release_all_command_buffers();
    mBackBuffers.clear();
    mBackBufferPass.reset();
    mFences.clear();
    mImageAvailable.clear();
    mRenderFinished.clear();
    if (mSwapChain) framework_context().device().destroySwapchainKHR(mSwapChain);
    mSwapChain = nullptr;
    if (mSurface) instance.destroySurfaceKHR(mSurface);
    mSurface = nullptr;
}

avk::semaphore_t& window::consume_current_image_available_semaphore()
{
    if (mImageAvailableConsumed)
        throw avk::logic_error(
            "Current frame's image available semaphore has already been consumed. Must be used EXACTLY once. Do not try to get it multiple times!");
    mImageAvailableConsumed = true;
    return *mImageAvailable.at(in_flight_index_for_frame());
}

void window::handle_command_buffer_lifetime(avk::command_buffer commandBuffer, std::optional<frame_id_t> frameId)
{
    std::lock_guard lock{mLifetimeMutex};
    mHeldCommandBuffers.emplace_back(frameId.value_or(mFrameId), std::move(commandBuffer));
}

avk::lifetime_handler window::command_buffer_lifetime_handler(std::optional<frame_id_t> frameId)
{
    return [this, frameId](avk::command_buffer cb) { handle_command_buffer_lifetime(std::move(cb), frameId); };
}

void window::free_finished_command_buffers(frame_id_t completedUpTo)
{
    std::lock_guard lock{mLifetimeMutex};
    auto it = std::remove_if(mHeldCommandBuffers.begin(), mHeldCommandBuffers.end(),
                             [&](const auto& e) { return e.first <= completedUpTo; });
    mHeldCommandBuffers.erase(it, mHeldCommandBuffers.end());
}

void window::release_all_command_buffers()
{
    std::lock_guard lock{mLifetimeMutex};
    mHeldCommandBuffers.clear();
}

void window::end_run_if_gone() const
{
    if (connection_lost()) throw connection_lost_error(mTitle);
    if (mDestroyedElsewhere) throw runtime_error("The window '" + mTitle + "' is gone: another X client destroyed it.");
}

void window::end_run_if_gone_after_failure() const
{
    // The errors of the requests that failed may not have been read yet: a round trip brings them in.
    if (!connection_lost_on_asking() && gDisplay) XSync(gDisplay, False);
    end_run_if_gone();
}

void window::sync_before_render()
{
    end_run_if_gone();
    auto slot = in_flight_index_for_frame();
    mFences.at(slot)->wait_until_signalled();
    mFences.at(slot)->reset();
    // The fence covers the closing submission of frame (current - frames in flight) and all before it.
    free_finished_command_buffers(mFrameId - static_cast<frame_id_t>(mFramesInFlight));
    auto device = framework_context().device();
    if (mOffscreen) {
        mImageIndex = static_cast<std::uint32_t>(mFrameId % static_cast<frame_id_t>(mBackBuffers.size()));
        vk::Semaphore available = mImageAvailable.at(slot)->handle();
        present_queue().handle().submit(vk::SubmitInfo{}.setSignalSemaphores(available), nullptr);
        mImageAvailableConsumed = false;
        return;
    }
    vk::ResultValue<std::uint32_t> acquired{vk::Result::eNotReady, 0};
    try {
        acquired = device.acquireNextImageKHR(mSwapChain, UINT64_MAX, mImageAvailable.at(slot)->handle(), nullptr);
    } catch (const vk::SystemError&) {
        end_run_if_gone_after_failure();
        throw;
    }
    if (acquired.result != vk::Result::eSuccess && acquired.result != vk::Result::eSuboptimalKHR)
        throw runtime_error("Could not acquire the next swap-chain image.");
    mImageIndex = acquired.value;
    mImageAvailableConsumed = false;
}

void window::render_frame_end()
{
    auto slot = in_flight_index_for_frame();
    auto& q = present_queue();
    auto& ctx = framework_context();
    auto cb = ctx.command_pool_for(q.family_index(), vk::CommandPoolCreateFlagBits::eTransient).new_command_buffer();
    cb->begin_recording();
    auto& backImage = current_backbuffer().image_view_at(0).get_image();
    if (backImage.current_layout() != vk::ImageLayout::ePresentSrcKHR)
        backImage.transition_to(vk::ImageLayout::ePresentSrcKHR, *cb);
    cb->end_recording();

    std::vector<vk::Semaphore> waits;
    std::vector<vk::PipelineStageFlags> stages;
    if (!mImageAvailableConsumed) {
        LOG_WARNING(
            "Frame #{}: User has not consumed the 'image available semaphore'. Render results might be corrupted. Use consume_current_image_available_semaphore() every frame!",
            mFrameId);
        waits.push_back(mImageAvailable.at(slot)->handle());
        stages.push_back(mImageAvailable.at(slot)->wait_stage());
        mImageAvailableConsumed = true;
    }
    vk::Semaphore finished = mRenderFinished.at(mImageIndex)->handle();
    vk::CommandBuffer handle = cb->handle();
    const auto submit = vk::SubmitInfo{}
                            .setWaitSemaphores(waits)
                            .setPWaitDstStageMask(stages.data())
                            .setCommandBuffers(handle)
                            .setSignalSemaphoreCount(mOffscreen ? 0u : 1u)
                            .setPSignalSemaphores(&finished);
    q.handle().submit(submit, mFences.at(slot)->handle());
    cb->invoke_post_execution_handlers();
    handle_command_buffer_lifetime(std::move(cb));
    if (mOffscreen) {
        ++mFrameId;
        return;
    }

    const auto present =
        vk::PresentInfoKHR{}.setWaitSemaphores(finished).setSwapchains(mSwapChain).setImageIndices(mImageIndex);
    VkPresentInfoKHR raw = present;
    VkResult pr = vkQueuePresentKHR(static_cast<VkQueue>(q.handle()), &raw);
    if (pr != VK_SUCCESS && pr != VK_SUBOPTIMAL_KHR && pr != VK_ERROR_OUT_OF_DATE_KHR) {
        end_run_if_gone_after_failure();
        throw runtime_error("Presentation failed.");
    }
    ++mFrameId;
}

}  // namespace gvk
