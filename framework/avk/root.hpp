#pragma once
// The device-level root of the Vulkan layer: physical device, device and memory selection.
// The framework context derives from it; every resource is made through it.
#include <cstdint>
#include <vulkan/vulkan.hpp>

namespace avk {

class root {
public:
    virtual ~root() = default;
    vk::PhysicalDevice physical_device() const { return mPhysicalDevice; }
    vk::Device device() const { return mDevice; }
    const vk::PhysicalDeviceMemoryProperties& memory_properties() const { return mMemoryProperties; }
    // Index of a memory type allowed by `typeBits` that has all of `wanted`. Throws when none has.
    std::uint32_t find_memory_type(std::uint32_t typeBits, vk::MemoryPropertyFlags wanted) const;
    // Allocates and binds memory for a buffer or an image.
    vk::DeviceMemory allocate_for(vk::Buffer buffer, vk::MemoryPropertyFlags wanted) const;
    vk::DeviceMemory allocate_for(vk::Image image, vk::MemoryPropertyFlags wanted) const;

protected:
    vk::PhysicalDevice mPhysicalDevice;
    vk::Device mDevice;
    vk::PhysicalDeviceMemoryProperties mMemoryProperties;
};

// The root that resources are made on (set by the framework context once its device exists).
root& current_root();
void set_current_root(root* r);

}  // namespace avk
