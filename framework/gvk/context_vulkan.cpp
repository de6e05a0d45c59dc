/*
 * Brings up the Vulkan instance and device and tears them down again. Windows and queues are
 * requested first; initialize or initialize_offscreen then creates the instance, picks a physical
 * device that satisfies the requests and fills in the queue objects already handed out. From then
 * on the avk code reaches this context through the current root and the command pool provider.
 * finalize takes everything down in order of dependency. One mutex guards the command pools and
 * another the main-thread work; the remaining state has no lock.
 */
#include "gvk/context_vulkan.hpp"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <GLFW/glfw3.h>
#include "avk/errors.hpp"
#include "avk/log.hpp"
#include "avk/sync.hpp"
#include "gvk/errors.hpp"
#include "gvk/queue_selection.hpp"

namespace gvk {

namespace {

VKAPI_ATTR VkBool32 VKAPI_CALL debug_callback(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                              VkDebugUtilsMessageTypeFlagsEXT types,
                                              const VkDebugUtilsMessengerCallbackDataEXT* data, void* user)
{
    // The user pointer is the address of the context's message handler; while that is empty,
    // messages go to the log.
    auto* onMessage = static_cast<std::function<void(const std::string&)>*>(user);
    std::string text = data && data->pMessage ? data->pMessage : "(no message)";
    if (onMessage && *onMessage) (*onMessage)(text);
    else LOG_ERROR("Vulkan validation: {}", text);
    // VK_FALSE lets the Vulkan call that triggered the message carry on.
    return VK_FALSE;
}

// Extension functions are looked up through the instance. The destroy pointer is kept because
// finalize needs it long after creation.
PFN_vkCreateDebugUtilsMessengerEXT gCreateMessenger = nullptr;
PFN_vkDestroyDebugUtilsMessengerEXT gDestroyMessenger = nullptr;

bool instance_extension_available(const char* name)
{
    for (const auto& e : vk::enumerateInstanceExtensionProperties())
        if (std::strcmp(e.extensionName, name) == 0) return true;
    return false;
}

bool layer_available(const char* name)
{
    for (const auto& l : vk::enumerateInstanceLayerProperties())
        if (std::strcmp(l.layerName, name) == 0) return true;
    return false;
}

}  // namespace

context_vulkan& framework_context()
{
    static context_vulkan instance;
    return instance;
}

// The thread that first calls framework_context constructs the static object and so becomes the
// main thread.
context_vulkan::context_vulkan() : mMainThread{std::this_thread::get_id()} {}

// After the exit handler has run, this finds null handles and no windows and has nothing left to
// destroy.
context_vulkan::~context_vulkan() { finalize(); }

window* context_vulkan::create_window(const std::string& title)
{
    // The windows are held by pointer, so a returned address stays valid when the vector grows.
    // The first one created serves as the main window.
    mWindows.push_back(std::make_unique<window>(title));
    return mWindows.back().get();
}

avk::queue& context_vulkan::create_queue(vk::QueueFlags requiredFlags, avk::queue_selection_preference preference,
                                         window* presentTo, float priority)
{
    // The queue lives on the heap, so the returned reference survives growth of the request list.
    // It has no Vulkan handle until create_device assigns one.
    queue_request r{std::make_unique<avk::queue>(), requiredFlags, preference, presentTo, priority};
    mQueueRequests.push_back(std::move(r));
    return *mQueueRequests.back().queue;
}

void context_vulkan::create_instance(const std::string& applicationName, bool forceValidation)
{
    mApplicationName = applicationName;
    const auto app = vk::ApplicationInfo{}
                         .setPApplicationName(applicationName.c_str())
                         .setApplicationVersion(VK_MAKE_VERSION(1, 0, 0))
                         .setPEngineName("Gears-Vk")
                         .setEngineVersion(VK_MAKE_VERSION(1, 0, 0))
                         .setApiVersion(VK_API_VERSION_1_2);
    std::vector<const char*> extensions;
    // Without an open window no surface extensions are asked for, so an offscreen run needs no
    // windowing support.
    bool anySurface = std::any_of(mWindows.begin(), mWindows.end(), [](auto& w) { return w->is_open(); });
    if (anySurface) {
        std::uint32_t n = 0;
        const char** glfwExt = glfwGetRequiredInstanceExtensions(&n);
        if (!glfwExt) throw runtime_error("The windowing system offers no Vulkan surface support.");
        extensions.assign(glfwExt, glfwExt + n);
    }
    // Debug utils are optional: without them the program runs but gets no messenger. Forced
    // validation is strict and throws if the layer is absent.
    bool debugUtils = instance_extension_available(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
    if (debugUtils) extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
    std::vector<const char*> layers;
    if (forceValidation) {
        if (!layer_available("VK_LAYER_KHRONOS_validation"))
            throw runtime_error("The Vulkan validation layer is not installed.");
        layers.push_back("VK_LAYER_KHRONOS_validation");
    }
    mInstance = vk::createInstance(
        vk::InstanceCreateInfo{}.setPApplicationInfo(&app).setPEnabledLayerNames(layers).setPEnabledExtensionNames(
            extensions));
    // Tear down at exit before the Vulkan layers' own statics go (handlers registered later run
    // earlier); the context object itself outlives main.
    static bool exitHandlerRegistered = false;
    // The flag keeps a second instance, made after a finalize, from registering the handler again.
    if (!exitHandlerRegistered) {
        exitHandlerRegistered = true;
        std::atexit([] { framework_context().finalize(); });
    }
    if (debugUtils) {
        gCreateMessenger = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
            mInstance.getProcAddr("vkCreateDebugUtilsMessengerEXT"));
        gDestroyMessenger = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
            mInstance.getProcAddr("vkDestroyDebugUtilsMessengerEXT"));
        VkDebugUtilsMessengerCreateInfoEXT mi{};
        mi.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT;
        mi.messageSeverity = VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT |
                             VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
        mi.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT;
        mi.pfnUserCallback = debug_callback;
        // This is the member's address and not a copy, so a handler assigned later is used as
        // well.
        mi.pUserData = &mOnValidationMessage;
        VkDebugUtilsMessengerEXT m = VK_NULL_HANDLE;
        // If creation fails, mMessenger stays null and finalize skips its destruction.
        if (gCreateMessenger && gCreateMessenger(static_cast<VkInstance>(mInstance), &mi, nullptr, &m) == VK_SUCCESS)
            mMessenger = m;
    }
}

namespace {

// The device's queues: per family the priorities of the queues made in it, and per request the
// family and index of the queue it gets.
struct device_queue_plan {
    // A priority's position in its list is the queue's index within the family.
    std::map<std::uint32_t, std::vector<float>> priorities;
    // Parallel to the requests: slot i belongs to request i.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> slots;
};

// One queue per request in the family chosen for it, as far as the family has queues (requests
// beyond share the family's last queue). Without any request the device gets one universal queue.
device_queue_plan plan_device_queues(const std::vector<vk::QueueFamilyProperties>& families,
                                     const std::vector<std::uint32_t>& chosenFamilies,
                                     const std::vector<float>& requestedPriorities)
{
    device_queue_plan plan;
    for (std::size_t i = 0; i < chosenFamilies.size(); ++i) {
        auto fam = chosenFamilies[i];
        auto& list = plan.priorities[fam];
        std::uint32_t index = static_cast<std::uint32_t>(list.size());
        // For a family with two queues and three requests, the indices are 0, 1 and then 1 again,
        // because 2 is not below the count. The third request adds no priority to the list, so the
        // device is never asked for more queues than the family has.
        if (index < families[fam].queueCount) list.push_back(requestedPriorities[i]);
        else index = families[fam].queueCount - 1;
        plan.slots.emplace_back(fam, index);
    }
    // A device needs at least one queue. The slots stay empty here, which fits, as there is no
    // request to assign.
    if (plan.priorities.empty()) {
        auto pick = select_queue_family(families, {}, avk::queue_selection_preference::versatile_queue,
                                        [](std::uint32_t) { return true; });
        plan.priorities[pick.value_or(0)].push_back(0.5f);
    }
    return plan;
}

// One create info per family of the plan; they point into the plan's priorities.
std::vector<vk::DeviceQueueCreateInfo> queue_create_infos(const device_queue_plan& plan)
{
    std::vector<vk::DeviceQueueCreateInfo> infos;
    // Bound by reference, because each info keeps a pointer to the priorities; a copy would be
    // gone after its iteration.
    for (const auto& [fam, prios] : plan.priorities)
        infos.push_back(vk::DeviceQueueCreateInfo{}.setQueueFamilyIndex(fam).setQueuePriorities(prios));
    return infos;
}

// Geometry shaders (required of every device chosen), and dynamic indexing of sampled-image arrays
// where the device has it.
vk::PhysicalDeviceFeatures enabled_device_features(const vk::PhysicalDeviceFeatures& available)
{
    // All other features stay off, so a shader that needs another one requires it to be enabled
    // here. The indexing feature is copied from what the device reports, since requesting an
    // unsupported feature makes device creation fail.
    return vk::PhysicalDeviceFeatures{}.setGeometryShader(VK_TRUE).setShaderSampledImageArrayDynamicIndexing(
        available.shaderSampledImageArrayDynamicIndexing);
}

}  // namespace

std::vector<std::uint32_t> context_vulkan::choose_physical_device()
{
    auto devices = mInstance.enumeratePhysicalDevices();
    if (devices.empty()) throw runtime_error("No Vulkan device found.");
    for (auto pd : devices) {
        if (!pd.getFeatures().geometryShader) continue;
        auto families = pd.getQueueFamilyProperties();
        std::vector<std::uint32_t> picks;
        for (auto& r : mQueueRequests) {
            // Presentation is checked only for a request whose window has a surface; otherwise the
            // flags and the preference alone decide.
            auto pick = select_queue_family(families, r.flags, r.preference, [&](std::uint32_t f) {
                return !r.presentTo || !r.presentTo->has_surface() || r.presentTo->supports_presentation(pd, f);
            });
            if (!pick) break;
            picks.push_back(*pick);
        }
        // A short list means some request found no family, so the next device is tried. With no
        // requests, 0 < 0 is false and the first device with geometry shaders is taken.
        if (picks.size() < mQueueRequests.size()) continue;
        mPhysicalDevice = pd;
        return picks;
    }
    throw avk::runtime_error("Couldn't find queue families satisfying the given criteria.");
}

void context_vulkan::create_device()
{
    // Surfaces come first because choosing a queue family asks whether it can present to them.
    for (auto& w : mWindows)
        if (w->is_open()) w->create_surface(mInstance);
    const auto chosenFamilies = choose_physical_device();
    mProperties = mPhysicalDevice.getProperties();
    mMemoryProperties = mPhysicalDevice.getMemoryProperties();
    const auto available = mPhysicalDevice.getFeatures();

    std::vector<float> requestedPriorities;
    for (const auto& r : mQueueRequests) requestedPriorities.push_back(r.priority);
    // The plan must stay alive until createDevice returns, as the create infos point into it.
    const auto queues = plan_device_queues(mPhysicalDevice.getQueueFamilyProperties(), chosenFamilies,
                                           requestedPriorities);
    const auto queueInfos = queue_create_infos(queues);
    const auto features = enabled_device_features(available);
    mDynamicIndexing = features.shaderSampledImageArrayDynamicIndexing == VK_TRUE;
    std::vector<const char*> extensions;
    bool anySurface = std::any_of(mWindows.begin(), mWindows.end(), [](auto& w) { return w->has_surface(); });
    if (anySurface) extensions.push_back(VK_KHR_SWAPCHAIN_EXTENSION_NAME);
    mDevice = mPhysicalDevice.createDevice(vk::DeviceCreateInfo{}
                                               .setQueueCreateInfos(queueInfos)
                                               .setPEnabledExtensionNames(extensions)
                                               .setPEnabledFeatures(&features));

    // Fills the queue objects that create_queue returned, so references held since then become
    // usable. Requests sharing a slot get the same Vulkan queue, though each object keeps its own
    // requested priority.
    for (std::size_t i = 0; i < mQueueRequests.size(); ++i) {
        auto [fam, index] = queues.slots[i];
        mQueueRequests[i].queue->assign(mDevice.getQueue(fam, index), fam, index, mQueueRequests[i].priority);
    }
    avk::set_current_root(this);
    // The lambda holds this context, so finalize replaces it before the device goes.
    avk::set_command_pool_provider(
        [this](std::uint32_t family, vk::CommandPoolCreateFlags flags) -> avk::command_pool_t& {
            return command_pool_for(family, flags);
        });
}

void context_vulkan::initialize(const std::string& applicationName)
{
    // Surfaces and swap chains use the windows' X connection: a connection lost before or while they
    // are made ends the run through the window's error line.
    const bool anyOpen = std::any_of(mWindows.begin(), mWindows.end(), [](auto& w) { return w->is_open(); });
    // Asking about the connection comes first, so the loop over the windows sees a loss that had
    // gone unnoticed.
    auto end_run_if_a_window_is_gone = [&] {
        if (anyOpen) window_base::connection_lost_on_asking();
        for (auto& w : mWindows)
            if (w->is_open()) w->end_run_if_gone();
    };
    end_run_if_a_window_is_gone();
    try {
        create_instance(applicationName, false);
        create_device();
        for (auto& w : mWindows)
            if (w->has_surface()) w->create_swap_chain();
    } catch (...) {
        // A lost connection can be the real cause of the exception, so it is checked before the
        // error is passed on.
        end_run_if_a_window_is_gone();
        throw;
    }
}

void context_vulkan::initialize_offscreen(const std::string& applicationName,
                                          std::function<void(const std::string&)> onValidationMessage, bool validation)
{
    // Stored before the instance exists, since messages can arrive as soon as the messenger is
    // created.
    mOnValidationMessage = std::move(onValidationMessage);
    create_instance(applicationName, validation);
    create_device();
}

void context_vulkan::wait_until_idle()
{
    if (!mDevice) return;
    try {
        mDevice.waitIdle();
    } catch (const vk::DeviceLostError&) {
    }
}

void context_vulkan::finalize()
{
    if (mDevice) {
        wait_until_idle();
        // Command buffers are freed into their pool, so the windows give theirs up before the
        // pools are destroyed.
        for (auto& w : mWindows) w->release_all_command_buffers();
        {
            std::lock_guard lock{mPoolMutex};
            mPools.clear();
        }
        for (auto& w : mWindows) w->destroy_vulkan_objects(mInstance);
        // With an empty provider, a later command_pool_for_sync throws instead of using the
        // destroyed device.
        avk::set_command_pool_provider({});
        avk::set_current_root(nullptr);
        mDevice.destroy();
        // Null marks the device part as done, so a repeated call skips it.
        mDevice = nullptr;
    }
    // A surface can exist without a device (the device could not be made for it).
    if (mInstance)
        for (auto& w : mWindows) w->destroy_vulkan_objects(mInstance);
    mWindows.clear();
    // The messenger belongs to the instance and has to go before it.
    if (mMessenger && gDestroyMessenger) gDestroyMessenger(static_cast<VkInstance>(mInstance), mMessenger, nullptr);
    mMessenger = nullptr;
    if (mInstance) mInstance.destroy();
    mInstance = nullptr;
}

avk::descriptor_cache context_vulkan::create_descriptor_cache(std::string name)
{
    // The count also advances for named caches: if the first cache is named and the second is not,
    // the second becomes "descriptor cache #1".
    int n = mDescriptorCacheCount++;
    if (name.empty()) name = "descriptor cache #" + std::to_string(n);
    return avk::descriptor_cache{std::move(name)};
}

avk::command_pool_t& context_vulkan::command_pool_for(std::uint32_t queueFamily, vk::CommandPoolCreateFlags flags)
{
    std::lock_guard lock{mPoolMutex};
    // The thread is part of the key because a command pool must not be used by two threads at
    // once. The lock covers only the map; the pool itself is used without it.
    auto key = std::make_tuple(std::this_thread::get_id(), queueFamily, static_cast<std::uint32_t>(flags));
    auto it = mPools.find(key);
    if (it == mPools.end())
        it = mPools.emplace(key, std::make_unique<avk::command_pool_t>(mDevice, queueFamily, flags)).first;
    // The reference stays valid while other pools are added, until finalize clears the map.
    return *it->second;
}

void context_vulkan::dispatch_to_main_thread(std::function<void()> work)
{
    // Running at once means that work dispatched on the main thread can overtake work other
    // threads queued earlier.
    if (is_main_thread()) {
        work();
        return;
    }
    std::lock_guard lock{mWorkMutex};
    mMainThreadWork.push_back(std::move(work));
}

void context_vulkan::work_off_main_thread_queue()
{
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock{mWorkMutex};
        // The list is swapped out so that the work runs without the lock. Other threads can go on
        // dispatching meanwhile, and what they add waits for the next call.
        work.swap(mMainThreadWork);
    }
    for (auto& w : work) w();
}

}  // namespace gvk
