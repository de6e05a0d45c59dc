/*
 * Copies one mip level of one layer into a host-visible staging buffer and returns its bytes. The
 * image is moved to a transfer layout for the copy and moved back in the same command buffer, and
 * the host reads only after the sync has waited.
 */
#include "avk/image_readback.hpp"
#include <algorithm>
#include "avk/buffer.hpp"
#include "avk/errors.hpp"
#include "avk/sync.hpp"

namespace avk {

std::vector<std::uint8_t> read_back(image_t& img, queue& q, std::uint32_t layer, vk::ImageAspectFlags aspect,
                                    std::uint32_t mipLevel)
{
    // Each level halves the size, rounding down but never below 1: a 5x3 image is 2x1 at level 1
    // and 1x1 at level 3.
    const vk::Extent3D extent{std::max(1u, img.extent().width >> mipLevel),
                              std::max(1u, img.extent().height >> mipLevel), img.extent().depth};
    std::size_t texel = 4;
    switch (img.format()) {
    case vk::Format::eR32G32B32A32Sfloat: texel = 16; break;
    case vk::Format::eR16G16B16A16Sfloat: texel = 8; break;
    default: texel = 4; break;  // 8-bit RGBA/BGRA, D32 float
    }
    // A 256x128 image with 8-byte texels takes 262144 bytes.
    std::size_t size = texel * extent.width * extent.height;
    buffer_t staging{memory_usage::host_visible, vk::BufferUsageFlagBits::eTransferDst,
                     buffer_meta{size, 1, vk::BufferUsageFlagBits::eTransferDst}};
    // Without a lifetime handler the sync submits, waits for the queue and frees its command buffer.
    sync s = sync::with_handlers(q, {}, {}, barrier_before_host_read);
    command_buffer_t& cb = s.begin_operation();
    vk::ImageLayout original = img.current_layout();
    record_layout_change(cb, img, original, vk::ImageLayout::eTransferSrcOptimal);
    // The zero row length and image height tell Vulkan that the buffer rows are tightly packed.
    vk::BufferImageCopy region{0, 0, 0, vk::ImageSubresourceLayers{aspect, mipLevel, layer, 1}, {0, 0, 0}, extent};
    cb.handle().copyImageToBuffer(img.handle(), vk::ImageLayout::eTransferSrcOptimal, staging.handle(), region);
    // A barrier may not have eUndefined as its new layout, so such an image ends in general.
    vk::ImageLayout back = original == vk::ImageLayout::eUndefined ? vk::ImageLayout::eGeneral : original;
    record_layout_change(cb, img, vk::ImageLayout::eTransferSrcOptimal, back);
    img.set_current_layout(back);
    s.end_operation();
    std::vector<std::uint8_t> out(size);
    staging.read(out.data(), q);
    return out;
}

}  // namespace avk
