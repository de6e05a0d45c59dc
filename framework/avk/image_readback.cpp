#include "avk/image_readback.hpp"
#include "avk/buffer.hpp"
#include "avk/errors.hpp"
#include "avk/sync.hpp"

namespace avk {

std::vector<std::uint8_t> read_back(image_t& img, queue& q, std::uint32_t layer, vk::ImageAspectFlags aspect)
{
    const auto extent = img.extent();
    std::size_t texel = 4;
    switch (img.format()) {
    case vk::Format::eR32G32B32A32Sfloat: texel = 16; break;
    case vk::Format::eR16G16B16A16Sfloat: texel = 8; break;
    default: texel = 4; break;  // 8-bit RGBA/BGRA, D32 float
    }
    std::size_t size = texel * extent.width * extent.height;
    buffer_t staging{memory_usage::host_visible, vk::BufferUsageFlagBits::eTransferDst,
                     buffer_meta{size, 1, vk::BufferUsageFlagBits::eTransferDst}};
    auto cb = command_pool_for_sync(q.family_index()).new_command_buffer();
    cb->begin_recording();
    vk::ImageLayout original = img.current_layout();
    record_layout_change(*cb, img, original, vk::ImageLayout::eTransferSrcOptimal);
    vk::BufferImageCopy region{0, 0, 0, vk::ImageSubresourceLayers{aspect, 0, layer, 1}, {0, 0, 0}, extent};
    cb->handle().copyImageToBuffer(img.handle(), vk::ImageLayout::eTransferSrcOptimal, staging.handle(), region);
    vk::ImageLayout back = original == vk::ImageLayout::eUndefined ? vk::ImageLayout::eGeneral : original;
    record_layout_change(*cb, img, vk::ImageLayout::eTransferSrcOptimal, back);
    img.set_current_layout(back);
    vk::MemoryBarrier toHost{vk::AccessFlagBits::eTransferWrite, vk::AccessFlagBits::eHostRead};
    cb->handle().pipelineBarrier(vk::PipelineStageFlagBits::eTransfer, vk::PipelineStageFlagBits::eHost, {}, toHost,
                                 nullptr, nullptr);
    cb->end_recording();
    q.submit(cb.get());
    q.handle().waitIdle();
    std::vector<std::uint8_t> out(size);
    staging.read(out.data(), q);
    return out;
}

}  // namespace avk
