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
    auto* onMessage = static_cast<std::function<void(const std::string&)>*>(user);
    std::string text = data && data->pMessage ? data->pMessage : "(no message)";
    if (onMessage && *onMessage) (*onMessage)(text);
    else LOG_ERROR("Vulkan validation: {}", text);
    return VK_FALSE;
}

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

context_vulkan::context_vulkan() : mMainThread{std::this_thread::get_id()} {}

context_vulkan::~context_vulkan() { finalize(); }

window* context_vulkan::create_window(const std::string& title)
{
    mWindows.push_back(std::make_unique<window>(title));
    return mWindows.back().get();
}

avk::queue& context_vulkan::create_queue(vk::QueueFlags requiredFlags, avk::queue_selection_preference preference,
                                         window* presentTo, float priority)
{
    queue_request r{std::make_unique<avk::queue>(), requiredFlags, preference, presentTo, priority};
    mQueueRequests.push_back(std::move(r));
    return *mQueueRequests.back().queue;
}

void context_vulkan::create_instance(const std::string& applicationName, bool forceValidation)
{
    mApplicationName = applicationName;
    vk::ApplicationInfo app{applicationName.c_str(), VK_MAKE_VERSION(1, 0, 0), "Gears-Vk", VK_MAKE_VERSION(1, 0, 0),
                            VK_API_VERSION_1_2};
    std::vector<const char*> extensions;
    bool anySurface = std::any_of(mWindows.begin(), mWindows.end(), [](auto& w) { return w->is_open(); });
    if (anySurface) {
        std::uint32_t n = 0;
        const char** glfwExt = glfwGetRequiredInstanceExtensions(&n);
        if (!glfwExt) throw runtime_error("The windowing system offers no Vulkan surface support.");
        extensions.assign(glfwExt, glfwExt + n);
    }
    bool debugUtils = instance_extension_available(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
    if (debugUtils) extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
    std::vector<const char*> layers;
    if (forceValidation) {
        if (!layer_available("VK_LAYER_KHRONOS_validation"))
            throw runtime_error("The Vulkan validation layer is not installed.");
        layers.push_back("VK_LAYER_KHRONOS_validation");
    }
    vk::InstanceCreateInfo info{{},
                                &app,
                                static_cast<std::uint32_t>(layers.size()),
                                layers.data(),
                                static_cast<std::uint32_t>(extensions.size()),
                                extensions.data()};
    mInstance = vk::createInstance(info);
    // Tear down at exit before the Vulkan layers' own statics go (handlers registered later run
    // earlier); the context object itself outlives main.
    static bool exitHandlerRegistered = false;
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
        mi.pUserData = &mOnValidationMessage;
        VkDebugUtilsMessengerEXT m = VK_NULL_HANDLE;
        if (gCreateMessenger && gCreateMessenger(static_cast<VkInstance>(mInstance), &mi, nullptr, &m) == VK_SUCCESS)
            mMessenger = m;
    }
}

void context_vulkan::create_device()
{
    for (auto& w : mWindows)
        if (w->is_open()) w->create_surface(mInstance);

    auto devices = mInstance.enumeratePhysicalDevices();
    if (devices.empty()) throw runtime_error("No Vulkan device found.");
    std::vector<std::uint32_t> chosenFamilies;
    bool found = false;
    for (auto pd : devices) {
        auto features = pd.getFeatures();
        if (!features.geometryShader) continue;
        auto families = pd.getQueueFamilyProperties();
        std::vector<std::uint32_t> picks;
        bool ok = true;
        for (auto& r : mQueueRequests) {
            auto pick = select_queue_family(families, r.flags, r.preference, [&](std::uint32_t f) {
                return !r.presentTo || !r.presentTo->has_surface() || r.presentTo->supports_presentation(pd, f);
            });
            if (!pick) {
                ok = false;
                break;
            }
            picks.push_back(*pick);
        }
        if (!ok) continue;
        mPhysicalDevice = pd;
        chosenFamilies = std::move(picks);
        found = true;
        break;
    }
    if (!found) throw avk::runtime_error("Couldn't find queue families satisfying the given criteria.");

    mProperties = mPhysicalDevice.getProperties();
    mMemoryProperties = mPhysicalDevice.getMemoryProperties();
    auto available = mPhysicalDevice.getFeatures();

    // One create info per family, with one queue per request (as far as the family has queues).
    auto families = mPhysicalDevice.getQueueFamilyProperties();
    std::map<std::uint32_t, std::vector<float>> priorities;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> slots;
    for (std::size_t i = 0; i < mQueueRequests.size(); ++i) {
        auto fam = chosenFamilies[i];
        auto& list = priorities[fam];
        std::uint32_t index = static_cast<std::uint32_t>(list.size());
        if (index < families[fam].queueCount) list.push_back(mQueueRequests[i].priority);
        else index = families[fam].queueCount - 1;
        slots.emplace_back(fam, index);
    }
    if (priorities.empty()) {  // no queue requested: one universal queue for the device
        auto pick = select_queue_family(families, {}, avk::queue_selection_preference::versatile_queue,
                                        [](std::uint32_t) { return true; });
        priorities[pick.value_or(0)].push_back(0.5f);
    }
    std::vector<vk::DeviceQueueCreateInfo> queueInfos;
    for (auto& [fam, prios] : priorities)
        queueInfos.push_back(
            vk::DeviceQueueCreateInfo{{}, fam, static_cast<std::uint32_t>(prios.size()), prios.data()});

    vk::PhysicalDeviceFeatures features{};
    features.geometryShader = VK_TRUE;
    mDynamicIndexing = available.shaderSampledImageArrayDynamicIndexing == VK_TRUE;
    features.shaderSampledImageArrayDynamicIndexing = available.shaderSampledImageArrayDynamicIndexing;
    std::vector<const char*> extensions;
    bool anySurface = std::any_of(mWindows.begin(), mWindows.end(), [](auto& w) { return w->has_surface(); });
    if (anySurface) extensions.push_back(VK_KHR_SWAPCHAIN_EXTENSION_NAME);
    vk::DeviceCreateInfo info{{},      static_cast<std::uint32_t>(queueInfos.size()), queueInfos.data(), 0,
                              nullptr, static_cast<std::uint32_t>(extensions.size()), extensions.data(), &features};
    mDevice = mPhysicalDevice.createDevice(info);

    for (std::size_t i = 0; i < mQueueRequests.size(); ++i) {
        auto [fam, index] = slots[i];
        mQueueRequests[i].queue->assign(mDevice.getQueue(fam, index), fam, index, mQueueRequests[i].priority);
    }
    avk::set_current_root(this);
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
        end_run_if_a_window_is_gone();
        throw;
    }
}

void context_vulkan::initialize_offscreen(const std::string& applicationName,
                                          std::function<void(const std::string&)> onValidationMessage, bool validation)
{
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
        for (auto& w : mWindows) w->release_all_command_buffers();
        {
            std::lock_guard lock{mPoolMutex};
            mPools.clear();
        }
        for (auto& w : mWindows) w->destroy_vulkan_objects(mInstance);
        avk::set_command_pool_provider({});
        avk::set_current_root(nullptr);
        mDevice.destroy();
        mDevice = nullptr;
    }
    // A surface can exist without a device (the device could not be made for it).
    if (mInstance)
        for (auto& w : mWindows) w->destroy_vulkan_objects(mInstance);
    mWindows.clear();
    if (mMessenger && gDestroyMessenger) gDestroyMessenger(static_cast<VkInstance>(mInstance), mMessenger, nullptr);
    mMessenger = nullptr;
    if (mInstance) mInstance.destroy();
    mInstance = nullptr;
}

avk::descriptor_cache context_vulkan::create_descriptor_cache(std::string name)
{
    int n = mDescriptorCacheCount++;
    if (name.empty()) name = "descriptor cache #" + std::to_string(n);
    return avk::descriptor_cache{std::move(name)};
}

avk::command_pool_t& context_vulkan::command_pool_for(std::uint32_t queueFamily, vk::CommandPoolCreateFlags flags)
{
    std::lock_guard lock{mPoolMutex};
    auto key = std::make_tuple(std::this_thread::get_id(), queueFamily, static_cast<std::uint32_t>(flags));
    auto it = mPools.find(key);
    if (it == mPools.end())
        it = mPools.emplace(key, std::make_unique<avk::command_pool_t>(mDevice, queueFamily, flags)).first;
    return *it->second;
}

void context_vulkan::dispatch_to_main_thread(std::function<void()> work)
{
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
        work.swap(mMainThreadWork);
    }
    for (auto& w : work) w();
}

}  // namespace gvk
