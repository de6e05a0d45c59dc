#include "avk/root.hpp"
#include <string>
#include "avk/errors.hpp"

namespace avk {

namespace {
root* gCurrentRoot = nullptr;
}

root& current_root()
{
    if (!gCurrentRoot) throw logic_error("No Vulkan device exists yet.");
    return *gCurrentRoot;
}

void set_current_root(root* r) { gCurrentRoot = r; }

std::uint32_t root::find_memory_type(std::uint32_t typeBits, vk::MemoryPropertyFlags wanted) const
{
    for (std::uint32_t i = 0; i < mMemoryProperties.memoryTypeCount; ++i) {
        if ((typeBits & (1u << i)) && (mMemoryProperties.memoryTypes[i].propertyFlags & wanted) == wanted) return i;
    }
    throw runtime_error("No memory type with the requested properties.");
}

namespace {
// Device memory that cannot be had is reported as the layer's own error, with its size.
vk::DeviceMemory allocate(vk::Device device, const vk::MemoryAllocateInfo& info)
{
    try {
        return device.allocateMemory(info);
    } catch (const vk::SystemError& e) {
        throw runtime_error("Could not allocate " + std::to_string(info.allocationSize / (1024 * 1024)) +
                            " MiB of device memory (" + e.what() + ").");
    }
}
}  // namespace

vk::DeviceMemory root::allocate_for(vk::Buffer buffer, vk::MemoryPropertyFlags wanted) const
{
    auto req = mDevice.getBufferMemoryRequirements(buffer);
    auto memory = allocate(mDevice, vk::MemoryAllocateInfo{req.size, find_memory_type(req.memoryTypeBits, wanted)});
    try {
        mDevice.bindBufferMemory(buffer, memory, 0);
    } catch (const vk::SystemError& e) {
        mDevice.freeMemory(memory);
        throw runtime_error(std::string{"Could not bind device memory to a buffer ("} + e.what() + ").");
    }
    return memory;
}

vk::DeviceMemory root::allocate_for(vk::Image image, vk::MemoryPropertyFlags wanted) const
{
    auto req = mDevice.getImageMemoryRequirements(image);
    auto memory = allocate(mDevice, vk::MemoryAllocateInfo{req.size, find_memory_type(req.memoryTypeBits, wanted)});
    try {
        mDevice.bindImageMemory(image, memory, 0);
    } catch (const vk::SystemError& e) {
        mDevice.freeMemory(memory);
        throw runtime_error(std::string{"Could not bind device memory to an image ("} + e.what() + ").");
    }
    return memory;
}

}  // namespace avk
