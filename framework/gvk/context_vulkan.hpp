#pragma once
// The framework context: Vulkan instance and device, windows, queues, command pools per thread,
// family and flags, descriptor caches and main-thread work.
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>
#include "avk/command_buffer.hpp"
#include "avk/descriptor_cache.hpp"
#include "avk/queue.hpp"
#include "avk/root.hpp"
#include "gvk/window.hpp"

namespace gvk {

class context_vulkan : public avk::root {
public:
    context_vulkan();
    ~context_vulkan() override;

    window* create_window(const std::string& title);
    // Requests a queue; it becomes usable when the device is made. `presentTo` (may be null) is a
    // window the queue's family must be able to present to.
    avk::queue& create_queue(vk::QueueFlags requiredFlags, avk::queue_selection_preference preference,
                             window* presentTo, float priority);

    window* main_window() const { return mWindows.empty() ? nullptr : mWindows.front().get(); }
    window* primary_window() const { return main_window(); }

    // Makes the instance (with the application name), the surfaces, the device with the requested
    // queues, and the windows' swap chains.
    void initialize(const std::string& applicationName);
    // Offscreen variant (no surfaces): the validation layer is enabled (unless `validation` is off, for
    // measuring) and every validation message goes to `onValidationMessage`. A window object made
    // before still serves for command-buffer lifetimes.
    void initialize_offscreen(const std::string& applicationName,
                              std::function<void(const std::string&)> onValidationMessage, bool validation = true);
    bool is_initialized() const { return static_cast<bool>(mDevice); }
    // Waits until the device has finished all submitted work; a lost device has nothing left to
    // finish (waiting then fails) and counts as idle.
    void wait_until_idle();
    // Destroys everything (after the device is idle). Safe to call more than once.
    void finalize();

    vk::Instance vulkan_instance() const { return mInstance; }
    const vk::PhysicalDeviceProperties& physical_device_properties() const { return mProperties; }
    bool dynamic_sampled_image_indexing_enabled() const { return mDynamicIndexing; }

    // A new descriptor cache; an empty name gets a generated one ("descriptor cache #N").
    avk::descriptor_cache create_descriptor_cache(std::string name = {});

    // Command pool of the calling thread for a family and flags.
    avk::command_pool_t& command_pool_for(std::uint32_t queueFamily, vk::CommandPoolCreateFlags flags);

    // Work for the main thread: run at once when called on it, else queued for the next iteration.
    void dispatch_to_main_thread(std::function<void()> work);
    void work_off_main_thread_queue();
    bool is_main_thread() const { return std::this_thread::get_id() == mMainThread; }

    const std::string& application_name() const { return mApplicationName; }

private:
    void create_instance(const std::string& applicationName, bool forceValidation);
    // The surfaces, the physical device, the device with the requested queues, and the queues.
    void create_device();
    // The first physical device with geometry shaders and a queue family for every request (that
    // can present to the request's window); returns the family chosen for each request.
    std::vector<std::uint32_t> choose_physical_device();

    std::string mApplicationName;
    vk::Instance mInstance;
    vk::DebugUtilsMessengerEXT mMessenger;
    std::function<void(const std::string&)> mOnValidationMessage;
    vk::PhysicalDeviceProperties mProperties;
    bool mDynamicIndexing = false;
    std::vector<std::unique_ptr<window>> mWindows;
    struct queue_request {
        std::unique_ptr<avk::queue> queue;
        vk::QueueFlags flags;
        avk::queue_selection_preference preference;
        window* presentTo;
        float priority;
    };
    std::vector<queue_request> mQueueRequests;
    std::mutex mPoolMutex;
    std::map<std::tuple<std::thread::id, std::uint32_t, std::uint32_t>, std::unique_ptr<avk::command_pool_t>> mPools;
    std::mutex mWorkMutex;
    std::vector<std::function<void()>> mMainThreadWork;
    std::thread::id mMainThread;
    int mDescriptorCacheCount = 0;
};

context_vulkan& framework_context();

}  // namespace gvk

using gvk::framework_context;
