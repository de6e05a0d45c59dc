#include "avk/root.hpp"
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

vk::DeviceMemory root::allocate_for(vk::Buffer buffer, vk::MemoryPropertyFlags wanted) const
{
    auto req = mDevice.getBufferMemoryRequirements(buffer);
    vk::MemoryAllocateInfo info{req.size, find_memory_type(req.memoryTypeBits, wanted)};
    auto memory = mDevice.allocateMemory(info);
    mDevice.bindBufferMemory(buffer, memory, 0);
    return memory;
}

vk::DeviceMemory root::allocate_for(vk::Image image, vk::MemoryPropertyFlags wanted) const
{
    auto req = mDevice.getImageMemoryRequirements(image);
    vk::MemoryAllocateInfo info{req.size, find_memory_type(req.memoryTypeBits, wanted)};
    auto memory = mDevice.allocateMemory(info);
    mDevice.bindImageMemory(image, memory, 0);
    return memory;
}

}  // namespace avk
