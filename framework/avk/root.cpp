/*
 * Keeps a process-wide pointer to the root that resources are made on, and gives buffers and
 * images their device memory. Both allocate_for overloads take the same path: query the
 * requirements, pick a memory type, then allocate and bind through one shared helper. Each call
 * makes an allocation of its own, bound at offset 0, and returns a plain handle that the caller
 * has to free.
 */
#include "avk/root.hpp"
#include <string>
#include "avk/errors.hpp"

namespace avk {

namespace {
// Not owned: the root has to outlive its use here, and setting null makes current_root() throw
// again.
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
    // The lowest matching index wins. With typeBits 0b0110, type 0 is skipped, and type 1 is
    // returned only if it has every wanted flag, else type 2 is tried.
    for (std::uint32_t i = 0; i < mMemoryProperties.memoryTypeCount; ++i) {
        if ((typeBits & (1u << i)) && (mMemoryProperties.memoryTypes[i].propertyFlags & wanted) == wanted) return i;
    }
    throw runtime_error("No memory type with the requested properties.");
}

namespace {
// Rounds up, so 1 byte reads as 1 MiB and 1048577 bytes as 2 MiB.
std::string mebibytes(vk::DeviceSize bytes) { return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MiB"; }

// Allocates memory for `requirements` and binds it with `bind`. Memory that cannot be had or bound
// is reported as the layer's own error, with its size; so is memory larger than the heap it would
// come from, before Vulkan is asked for it (Vulkan does not allow such an allocation).
template <typename Bind>
vk::DeviceMemory allocate_and_bind(vk::Device device, const vk::PhysicalDeviceMemoryProperties& properties,
                                   const vk::MemoryAllocateInfo& info, const char* what, Bind bind)
{
    const vk::MemoryHeap& heap = properties.memoryHeaps[properties.memoryTypes[info.memoryTypeIndex].heapIndex];
    if (info.allocationSize > heap.size)
        throw runtime_error("Could not allocate " + mebibytes(info.allocationSize) + " of device memory for " + what +
                            ": its memory heap holds " + mebibytes(heap.size) + ".");
    vk::DeviceMemory memory;
    try {
        memory = device.allocateMemory(info);
    } catch (const vk::SystemError& e) {
        throw runtime_error("Could not allocate " + std::to_string(info.allocationSize / (1024 * 1024)) +
                            " MiB of device memory (" + e.what() + ").");
    }
    try {
        bind(memory);
    } catch (const vk::SystemError& e) {
        // Nothing else holds the handle yet, so it has to be freed before the throw or the memory
        // would leak.
        device.freeMemory(memory);
        throw runtime_error(std::string{"Could not bind device memory to "} + what + " (" + e.what() + ").");
    }
    return memory;
}
}  // namespace

vk::DeviceMemory root::allocate_for(vk::Buffer buffer, vk::MemoryPropertyFlags wanted) const
{
    auto req = mDevice.getBufferMemoryRequirements(buffer);
    return allocate_and_bind(mDevice, mMemoryProperties,
                             vk::MemoryAllocateInfo{req.size, find_memory_type(req.memoryTypeBits, wanted)}, "a buffer",
                             [&](vk::DeviceMemory m) { mDevice.bindBufferMemory(buffer, m, 0); });
}

vk::DeviceMemory root::allocate_for(vk::Image image, vk::MemoryPropertyFlags wanted) const
{
    auto req = mDevice.getImageMemoryRequirements(image);
    return allocate_and_bind(mDevice, mMemoryProperties,
                             vk::MemoryAllocateInfo{req.size, find_memory_type(req.memoryTypeBits, wanted)}, "an image",
                             [&](vk::DeviceMemory m) { mDevice.bindImageMemory(image, m, 0); });
}

}  // namespace avk
