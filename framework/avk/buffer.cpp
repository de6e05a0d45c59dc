/*
 * Creates buffers with their own memory and moves bytes between them and the host. The memory
 * usage chosen at construction settles the path: host kinds stay mapped, so filling and reading
 * are plain memory copies, while device kinds have no mapping and go through a temporary
 * host-visible buffer. A device fill leaves its copy command with the caller's sync, whereas a
 * device read submits its own and waits for it.
 */
#include "avk/buffer.hpp"
#include <cstring>
#include "avk/errors.hpp"
#include "avk/queue.hpp"
#include "avk/root.hpp"

namespace avk {

namespace {
// The host kinds all ask for coherent memory, which is why the memcpy calls below need no flush or
// invalidate.
vk::MemoryPropertyFlags memory_flags(memory_usage u)
{
    switch (u) {
    case memory_usage::host_visible:
    case memory_usage::host_coherent:
        return vk::MemoryPropertyFlagBits::eHostVisible | vk::MemoryPropertyFlagBits::eHostCoherent;
    case memory_usage::host_cached:
        return vk::MemoryPropertyFlagBits::eHostVisible | vk::MemoryPropertyFlagBits::eHostCoherent |
               vk::MemoryPropertyFlagBits::eHostCached;
    case memory_usage::device:
    case memory_usage::device_readback: return vk::MemoryPropertyFlagBits::eDeviceLocal;
    }
    return vk::MemoryPropertyFlagBits::eDeviceLocal;
}
}  // namespace

buffer_t::buffer_t(memory_usage usage, vk::BufferUsageFlags extraUsage, const buffer_meta& meta)
    : mSize{meta.total_size()}, mMeta{meta}, mMemoryUsage{usage}
{
    const vk::Device device = current_root().device();
    // Vulkan forbids zero-sized buffers; a meta made from an empty vector has element count 0 and
    // ends here.
    if (mSize == 0) throw logic_error("A buffer of zero bytes can not be created.");
    mUsageFlags = meta.usage | extraUsage;
    // fill needs the destination bit and read the source bit, so device buffers get both whatever
    // the caller asked for.
    if (usage == memory_usage::device || usage == memory_usage::device_readback)
        mUsageFlags |= vk::BufferUsageFlagBits::eTransferDst | vk::BufferUsageFlagBits::eTransferSrc;
    mHandle = {device.createBuffer(vk::BufferCreateInfo{{}, mSize, mUsageFlags, vk::SharingMode::eExclusive}), device};
    mMemory = {current_root().allocate_for(mHandle.get(), memory_flags(usage)), device};
    // Stays mapped for the buffer's whole life; a null mMapped is what later marks the staging
    // path.
    if (usage != memory_usage::device && usage != memory_usage::device_readback)
        mMapped = device.mapMemory(mMemory.get(), 0, VK_WHOLE_SIZE);
}

// Looks at the meta's usage alone, so a uniform bit passed as extra usage does not count, and
// every other kind reports a storage buffer.
vk::DescriptorType buffer_t::descriptor_type() const
{
    if (mMeta.usage & vk::BufferUsageFlagBits::eUniformBuffer) return vk::DescriptorType::eUniformBuffer;
    return vk::DescriptorType::eStorageBuffer;
}

std::optional<command_buffer> buffer_t::fill(const void* data, sync s)
{
    // The bytes are written during this call with no barrier or wait, so the device must not be
    // using the buffer at that time. `data` must hold mSize bytes, for example 1200 for 100
    // elements of 12.
    if (mMapped) {
        std::memcpy(mMapped, data, mSize);
        return std::nullopt;
    }
    command_buffer_t& cb = s.begin_operation();
    // Shared ownership lets the command buffer keep the staging memory, which has to outlive this
    // function because the copy only runs once submitted.
    auto staging = std::make_shared<buffer_t>(memory_usage::host_visible, vk::BufferUsageFlagBits::eTransferSrc,
                                              buffer_meta{mSize, 1, vk::BufferUsageFlagBits::eTransferSrc});
    std::memcpy(staging->mMapped, data, mSize);
    cb.handle().copyBuffer(staging->handle(), mHandle.get(), vk::BufferCopy{0, 0, mSize});
    cb.keep_alive(staging);
    return s.end_operation();
}

void buffer_t::read(void* out, queue& q) const
{
    if (mMapped) {
        std::memcpy(out, mMapped, mSize);
        return;
    }
    // A local is enough here, unlike in fill, because the copy has finished before this function
    // returns.
    buffer_t staging{memory_usage::host_visible, vk::BufferUsageFlagBits::eTransferDst,
                     buffer_meta{mSize, 1, vk::BufferUsageFlagBits::eTransferDst}};
    // Makes earlier device writes, from whichever stage, visible to the copy; without it the copy
    // could read stale bytes.
    auto afterAllWrites = [](command_buffer_t& cb) {
        vk::MemoryBarrier before{vk::AccessFlagBits::eMemoryWrite, vk::AccessFlagBits::eTransferRead};
        cb.handle().pipelineBarrier(vk::PipelineStageFlagBits::eAllCommands, vk::PipelineStageFlagBits::eTransfer, {},
                                    before, nullptr, nullptr);
    };
    // Without a lifetime handler the sync submits, waits for the queue and frees its command buffer.
    sync s = sync::with_handlers(q, {}, afterAllWrites, barrier_before_host_read);
    s.begin_operation().handle().copyBuffer(mHandle.get(), staging.handle(), vk::BufferCopy{0, 0, mSize});
    s.end_operation();
    // Must follow end_operation, whose wait ensures that the staging memory holds the result.
    std::memcpy(out, staging.mMapped, mSize);
}

buffer make_buffer(memory_usage usage, vk::BufferUsageFlags extraUsage, const buffer_meta& meta)
{
    return buffer_t{usage, extraUsage, meta};
}
// The typed makers differ only in the meta they accept, whose usage bit the constructor merges in;
// the typed metas add no fields, so storing them as buffer_meta loses nothing.
buffer make_uniform_buffer(memory_usage usage, vk::BufferUsageFlags extraUsage, const uniform_buffer_meta& meta)
{
    return make_buffer(usage, extraUsage, meta);
}
buffer make_storage_buffer(memory_usage usage, vk::BufferUsageFlags extraUsage, const storage_buffer_meta& meta)
{
    return make_buffer(usage, extraUsage, meta);
}
buffer make_vertex_buffer(memory_usage usage, vk::BufferUsageFlags extraUsage, const vertex_buffer_meta& meta)
{
    return make_buffer(usage, extraUsage, meta);
}
buffer make_index_buffer(memory_usage usage, vk::BufferUsageFlags extraUsage, const index_buffer_meta& meta)
{
    return make_buffer(usage, extraUsage, meta);
}

}  // namespace avk
