#pragma once
// Buffers with their metas (element size and count) and their fill.
#include <cstddef>
#include <optional>
#include <vector>
#include <vulkan/vulkan.hpp>
#include "avk/owning_resource.hpp"
#include "avk/sync.hpp"
#include "avk/unique_handle.hpp"

namespace avk {

// Where a buffer lives. host_visible: mapped host memory (plain copies); device: device-local memory,
// filled through a staging copy (adds transfer destination, and transfer source for read-back).
enum class memory_usage : int {
    host_visible = 0,
    host_coherent = 1,
    host_cached = 2,
    device = 3,
    device_readback = 4,
};

struct buffer_meta {
    std::size_t element_size = 0;
    std::size_t element_count = 0;
    vk::BufferUsageFlags usage;
    std::size_t total_size() const { return element_size * element_count; }
};

namespace detail {
template <vk::BufferUsageFlagBits Usage>
struct typed_meta : buffer_meta {
    static typed_meta create_from_element_size(std::size_t elementSize, std::size_t count = 1)
    {
        typed_meta m;
        m.element_size = elementSize;
        m.element_count = count;
        m.usage = Usage;
        return m;
    }
    static typed_meta create_from_size(std::size_t size) { return create_from_element_size(size, 1); }
    template <typename T>
    static typed_meta create_from_data(const std::vector<T>& data)
    {
        return create_from_element_size(sizeof(T), data.size());
    }
};
}  // namespace detail

using uniform_buffer_meta = detail::typed_meta<vk::BufferUsageFlagBits::eUniformBuffer>;
using storage_buffer_meta = detail::typed_meta<vk::BufferUsageFlagBits::eStorageBuffer>;
using vertex_buffer_meta = detail::typed_meta<vk::BufferUsageFlagBits::eVertexBuffer>;
using index_buffer_meta = detail::typed_meta<vk::BufferUsageFlagBits::eIndexBuffer>;

class buffer_t {
public:
    buffer_t(memory_usage usage, vk::BufferUsageFlags extraUsage, const buffer_meta& meta);

    vk::Buffer handle() const { return mHandle.get(); }
    const buffer_meta& meta() const { return mMeta; }
    std::size_t size() const { return mSize; }
    vk::BufferUsageFlags usage_flags() const { return mUsageFlags; }
    memory_usage memory() const { return mMemoryUsage; }
    bool is_host_visible() const { return mMapped != nullptr; }
    vk::DescriptorType descriptor_type() const;

    // Copies size() bytes from `data`: host-visible memory at once (the sync records nothing),
    // device memory through a staging copy recorded under `s`.
    std::optional<command_buffer> fill(const void* data, sync s);
    // Copies the whole buffer into `out` (size() bytes): host-visible at once, device memory through a
    // staging copy that is submitted on `q` and waited for.
    void read(void* out, queue& q) const;

private:
    // The memory is declared first so that the buffer is destroyed before its memory is freed.
    unique_handle<vk::DeviceMemory> mMemory;
    unique_handle<vk::Buffer> mHandle;
    void* mMapped = nullptr;
    std::size_t mSize = 0;
    buffer_meta mMeta;
    vk::BufferUsageFlags mUsageFlags;
    memory_usage mMemoryUsage;
};
using buffer = owning_resource<buffer_t>;

buffer make_buffer(memory_usage usage, vk::BufferUsageFlags extraUsage, const buffer_meta& meta);
buffer make_uniform_buffer(memory_usage usage, vk::BufferUsageFlags extraUsage, const uniform_buffer_meta& meta);
buffer make_storage_buffer(memory_usage usage, vk::BufferUsageFlags extraUsage, const storage_buffer_meta& meta);
buffer make_vertex_buffer(memory_usage usage, vk::BufferUsageFlags extraUsage, const vertex_buffer_meta& meta);
buffer make_index_buffer(memory_usage usage, vk::BufferUsageFlags extraUsage, const index_buffer_meta& meta);

}  // namespace avk
