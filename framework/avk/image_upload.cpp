/*
 * Creates a sampled or general-use image from pixels in host memory and, when asked, fills its mip
 * chain by blitting each level from the one above. The pixels go through a staging buffer into
 * level 0, and the levels then move one by one from copy destination to blit source to the resting
 * layout. Everything is recorded into one command buffer of the caller's sync.
 */
#include "avk/image_upload.hpp"
#include <algorithm>
#include <memory>
#include "avk/buffer.hpp"
#include "avk/command_buffer.hpp"
#include "avk/errors.hpp"
#include "avk/root.hpp"

namespace avk {

// The read_only flag adds no usage bit; it matters only to resting_layout.
vk::ImageUsageFlags vulkan_usage_flags(image_usage usage)
{
    vk::ImageUsageFlags flags;
    if (has_flag(usage, image_usage::transfer_source)) flags |= vk::ImageUsageFlagBits::eTransferSrc;
    if (has_flag(usage, image_usage::transfer_destination)) flags |= vk::ImageUsageFlagBits::eTransferDst;
    if (has_flag(usage, image_usage::sampled)) flags |= vk::ImageUsageFlagBits::eSampled;
    // The upload copies into the image; mip generation blits from it.
    flags |= vk::ImageUsageFlagBits::eTransferDst;
    if (has_flag(usage, image_usage::mip_mapped)) flags |= vk::ImageUsageFlagBits::eTransferSrc;
    return flags;
}

vk::ImageLayout resting_layout(image_usage usage)
{
    return has_flag(usage, image_usage::read_only) ? vk::ImageLayout::eShaderReadOnlyOptimal
                                                   : vk::ImageLayout::eGeneral;
}

// Counts the levels until the larger side reaches 1. For 800x600 the side goes 800, 400, 200, 100,
// 50, 25, 12, 6, 3, 1, which is 10 levels.
std::uint32_t full_mip_chain_length(std::uint32_t width, std::uint32_t height)
{
    std::uint32_t largest = std::max(width, height);
    std::uint32_t levels = 1;
    while (largest > 1) {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

namespace {
// Covers all layers of the given levels but does not touch the image's recorded layout, since the
// levels can be in different layouts while the chain is built.
void barrier_for_levels(command_buffer_t& cb, const image_t& img, std::uint32_t baseLevel, std::uint32_t levelCount,
                        vk::ImageLayout from, vk::ImageLayout to, vk::AccessFlags srcAccess, vk::AccessFlags dstAccess)
{
    vk::ImageMemoryBarrier barrier{srcAccess,
                                   dstAccess,
                                   from,
                                   to,
                                   VK_QUEUE_FAMILY_IGNORED,
                                   VK_QUEUE_FAMILY_IGNORED,
                                   img.handle(),
                                   {img.aspects(), baseLevel, levelCount, 0, img.info().layers}};
    cb.handle().pipelineBarrier(vk::PipelineStageFlagBits::eTransfer | vk::PipelineStageFlagBits::eAllCommands,
                                vk::PipelineStageFlagBits::eTransfer | vk::PipelineStageFlagBits::eAllCommands, {},
                                nullptr, nullptr, barrier);
}
}  // namespace

// Expects every level in eTransferDstOptimal with level 0 already written, and leaves them all in
// `finalLayout`. Blits need a command buffer from a queue with graphics support.
void record_mip_chain_generation(command_buffer_t& cb, image_t& img, vk::ImageLayout finalLayout)
{
    const std::uint32_t levels = img.info().mipLevels;
    // Linear filtering between levels where the format allows it.
    auto props = current_root().physical_device().getFormatProperties(img.format());
    vk::Filter filter = (props.optimalTilingFeatures & vk::FormatFeatureFlagBits::eSampledImageFilterLinear)
                            ? vk::Filter::eLinear
                            : vk::Filter::eNearest;
    std::int32_t w = static_cast<std::int32_t>(img.extent().width);
    std::int32_t h = static_cast<std::int32_t>(img.extent().height);
    for (std::uint32_t level = 1; level < levels; ++level) {
        // Level-1 was written (copy or blit); make it the blit source.
        barrier_for_levels(cb, img, level - 1, 1, vk::ImageLayout::eTransferDstOptimal,
                           vk::ImageLayout::eTransferSrcOptimal, vk::AccessFlagBits::eTransferWrite,
                           vk::AccessFlagBits::eTransferRead);
        // Rounds down and stops at 1, in step with full_mip_chain_length: 5x3 goes to 2x1 and then
        // 1x1, three levels in all.
        std::int32_t nw = std::max(1, w / 2);
        std::int32_t nh = std::max(1, h / 2);
        // The offsets span the full source and destination levels, so the blit scales the picture
        // down; one blit handles all layers.
        vk::ImageBlit blit{{img.aspects(), level - 1, 0, img.info().layers},
                           {vk::Offset3D{0, 0, 0}, vk::Offset3D{w, h, 1}},
                           {img.aspects(), level, 0, img.info().layers},
                           {vk::Offset3D{0, 0, 0}, vk::Offset3D{nw, nh, 1}}};
        cb.handle().blitImage(img.handle(), vk::ImageLayout::eTransferSrcOptimal, img.handle(),
                              vk::ImageLayout::eTransferDstOptimal, blit, filter);
        w = nw;
        h = nh;
    }
    // Levels 0..n-2 are blit sources now, the last level is still the destination of its blit (or of
    // the copy when there is only one level).
    if (levels > 1)
        barrier_for_levels(cb, img, 0, levels - 1, vk::ImageLayout::eTransferSrcOptimal, finalLayout,
                           vk::AccessFlagBits::eTransferRead, vk::AccessFlagBits::eMemoryRead);
    // With a single level the loop and the barrier above are skipped, and this one alone takes
    // level 0 from the copy to its final layout.
    barrier_for_levels(cb, img, levels - 1, 1, vk::ImageLayout::eTransferDstOptimal, finalLayout,
                       vk::AccessFlagBits::eTransferWrite, vk::AccessFlagBits::eMemoryRead);
    // All levels share one layout again, so the single recorded value is true once more.
    img.set_current_layout(finalLayout);
}

image create_image_from_pixels(std::uint32_t width, std::uint32_t height, vk::Format format, const void* pixels,
                               std::size_t byteCount, image_usage usage, sync s)
{
    // Tested up front, since full_mip_chain_length would return 1 for an empty size and hide the
    // mistake.
    if (width == 0 || height == 0) throw logic_error("An image needs a width and a height of at least one texel.");
    image_t::config c;
    c.format = format;
    c.extent = vk::Extent3D{width, height, 1};
    c.mipLevels = has_flag(usage, image_usage::mip_mapped) ? full_mip_chain_length(width, height) : 1;
    c.usage = vulkan_usage_flags(usage);
    image img = make_image(c);

    // Shared so that the command buffer can hold it beyond this function. `byteCount` must cover
    // all of level 0: 256x256 texels of 4 bytes need 262144.
    auto staging = std::make_shared<buffer_t>(memory_usage::host_visible, vk::BufferUsageFlagBits::eTransferSrc,
                                              buffer_meta{byteCount, 1, vk::BufferUsageFlagBits::eTransferSrc});
    staging->fill(pixels, sync_not_required());

    command_buffer_t& cb = s.begin_operation();
    // Moves all levels, not just the one copied to, because the mip generation expects its blit
    // destinations in this layout. The image is new, so there are no contents to keep and no
    // earlier access to wait for.
    barrier_for_levels(cb, *img, 0, c.mipLevels, vk::ImageLayout::eUndefined, vk::ImageLayout::eTransferDstOptimal, {},
                       vk::AccessFlagBits::eTransferWrite);
    vk::BufferImageCopy region{0, 0, 0, {img->aspects(), 0, 0, 1}, {0, 0, 0}, c.extent};
    cb.handle().copyBufferToImage(staging->handle(), img->handle(), vk::ImageLayout::eTransferDstOptimal, region);
    // The copy may run after this function returns, and the staging buffer has to exist until
    // then.
    cb.keep_alive(staging);
    record_mip_chain_generation(cb, *img, resting_layout(usage));
    // Matches the layout the last barriers lead to, so that an image_sampler_t made from this
    // image describes the layout it is really in.
    img->set_target_layout(resting_layout(usage));
    s.end_operation();
    return img;
}

}  // namespace avk
