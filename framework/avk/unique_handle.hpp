#pragma once
// Sole ownership of one Vulkan handle: it is destroyed once, when its owner goes, and a move hands
// it over (the moved-from owner holds a null handle). The wrappers keep one of these per handle, so
// that their own moves and destructors are the defaults.
#include <type_traits>
#include <utility>
#include <vulkan/vulkan.hpp>

namespace avk {

// Destroys (or, for memory, frees) a handle made from the device.
struct device_deleter {
    device_deleter(vk::Device d = {}) : device{d} {}
    template <typename Handle>
    void operator()(Handle h) const
    {
        if constexpr (std::is_same_v<Handle, vk::DeviceMemory>) device.freeMemory(h);
        else device.destroy(h);
    }
    vk::Device device;
};

// Frees a command buffer back into the pool it was allocated from.
struct command_buffer_deleter {
    vk::Device device;
    vk::CommandPool pool;
    void operator()(vk::CommandBuffer h) const { device.freeCommandBuffers(pool, h); }
};

template <typename Handle, typename Deleter = device_deleter>
class unique_handle {
public:
    unique_handle() = default;
    unique_handle(Handle h, Deleter d) : mHandle{h}, mDeleter{d} {}
    unique_handle(unique_handle&& o) noexcept : mHandle{std::exchange(o.mHandle, nullptr)}, mDeleter{o.mDeleter} {}
    unique_handle& operator=(unique_handle&& o) noexcept
    {
        if (this != &o) {
            reset();
            mHandle = std::exchange(o.mHandle, nullptr);
            mDeleter = o.mDeleter;
        }
        return *this;
    }
    ~unique_handle() { reset(); }

    Handle get() const { return mHandle; }
    // Calls on the handle itself (vk::CommandBuffer recording and the like).
    const Handle* operator->() const { return &mHandle; }
    explicit operator bool() const { return static_cast<bool>(mHandle); }
    void reset()
    {
        if (mHandle) mDeleter(std::exchange(mHandle, nullptr));
    }

private:
    Handle mHandle = nullptr;
    Deleter mDeleter;
};

}  // namespace avk
