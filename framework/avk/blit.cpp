/*
 * Records whole-image blits and copies, both through one helper that wraps the transfer command in
 * the layout changes it needs. The helper opens the sync's operation, runs the caller's lambda
 * between the transitions and closes the operation. The resulting layouts are noted twice, in the
 * recording and, through post-execution handlers, on the images themselves. Neither transfer
 * function calls can_blit, so a caller that is unsure of its formats has to ask first.
 */
#include "avk/blit.hpp"
#include "avk/attachment.hpp"
#include "avk/root.hpp"

namespace avk {

namespace {
vk::ImageSubresourceLayers layer0(const image_t& img) { return {img.aspects(), 0, 0, 1}; }

// Vulkan does not allow a transition into either of these two layouts, so an image found in one
// can not be returned to it.
bool has_contents(vk::ImageLayout l)
{
    return l != vk::ImageLayout::eUndefined && l != vk::ImageLayout::ePreinitialized;
}

// Brings both images into their transfer layouts, records `copy`, and returns them.
template <typename F>
std::optional<command_buffer> transfer_between(image_t& source, image_t& destination, sync& s, F&& copy)
{
    command_buffer_t& cb = s.begin_operation();
    // Both layouts are taken before any transition is recorded, since they decide the way in as
    // well as the way back.
    const vk::ImageLayout srcBefore = cb.recorded_layout_of(source);
    const vk::ImageLayout dstBefore = cb.recorded_layout_of(destination);
    if (srcBefore != vk::ImageLayout::eTransferSrcOptimal)
        record_layout_change(cb, source, srcBefore, vk::ImageLayout::eTransferSrcOptimal);
    if (dstBefore != vk::ImageLayout::eTransferDstOptimal)
        record_layout_change(cb, destination, dstBefore, vk::ImageLayout::eTransferDstOptimal);
    copy(cb.handle());
    // A source found in eShaderReadOnlyOptimal goes back to it, whereas a destination found in
    // eUndefined ends in eTransferDstOptimal and needs no second transition.
    const vk::ImageLayout srcAfter = has_contents(srcBefore) ? srcBefore : vk::ImageLayout::eTransferSrcOptimal;
    const vk::ImageLayout dstAfter = has_contents(dstBefore) ? dstBefore : vk::ImageLayout::eTransferDstOptimal;
    if (srcAfter != vk::ImageLayout::eTransferSrcOptimal)
        record_layout_change(cb, source, vk::ImageLayout::eTransferSrcOptimal, srcAfter);
    if (dstAfter != vk::ImageLayout::eTransferDstOptimal)
        record_layout_change(cb, destination, vk::ImageLayout::eTransferDstOptimal, dstAfter);
    cb.set_layout_in_recording(source, srcAfter);
    cb.set_layout_in_recording(destination, dstAfter);
    image_t* src = &source;
    image_t* dst = &destination;
    // The handlers hold plain pointers and do not extend the images' lifetime, so both images must
    // still exist when the handlers run.
    cb.add_post_execution_handler([src, srcAfter] { src->set_current_layout(srcAfter); });
    cb.add_post_execution_handler([dst, dstAfter] { dst->set_current_layout(dstAfter); });
    return s.end_operation();
}
}  // namespace

std::optional<command_buffer> blit_whole_image(image_t& source, image_t& destination, sync s, vk::Filter filter)
{
    return transfer_between(source, destination, s, [&](vk::CommandBuffer cb) {
        const auto se = source.extent();
        const auto de = destination.extent();
        // Each offset pair spans its own image, so differing extents scale: a 1600x900 source
        // lands on an 800x450 destination at half size, sampled with `filter`.
        vk::ImageBlit region{layer0(source),
                             {vk::Offset3D{0, 0, 0}, vk::Offset3D{static_cast<std::int32_t>(se.width),
                                                                  static_cast<std::int32_t>(se.height), 1}},
                             layer0(destination),
                             {vk::Offset3D{0, 0, 0}, vk::Offset3D{static_cast<std::int32_t>(de.width),
                                                                  static_cast<std::int32_t>(de.height), 1}}};
        cb.blitImage(source.handle(), vk::ImageLayout::eTransferSrcOptimal, destination.handle(),
                     vk::ImageLayout::eTransferDstOptimal, region, filter);
    });
}

std::optional<command_buffer> copy_whole_image(image_t& source, image_t& destination, sync s)
{
    return transfer_between(source, destination, s, [&](vk::CommandBuffer cb) {
        // The region has the source's extent and a copy never scales, so the destination must be
        // at least as large.
        vk::ImageCopy region{layer0(source), {0, 0, 0}, layer0(destination), {0, 0, 0}, source.extent()};
        cb.copyImage(source.handle(), vk::ImageLayout::eTransferSrcOptimal, destination.handle(),
                     vk::ImageLayout::eTransferDstOptimal, region);
    });
}

bool can_blit(const image_t& source, const image_t& destination)
{
    // One multisampled image on either side is enough to refuse, as vkCmdBlitImage takes neither.
    if (source.info().samples != vk::SampleCountFlagBits::e1 ||
        destination.info().samples != vk::SampleCountFlagBits::e1)
        return false;
    const bool srcDepth = is_depth_format(source.format()) || is_stencil_format(source.format());
    const bool dstDepth = is_depth_format(destination.format()) || is_stencil_format(destination.format());
    // A single depth or stencil image makes equal formats compulsory: eD32Sfloat onto eR32Sfloat
    // is refused, although both hold 32-bit floats.
    if (srcDepth || dstDepth) {
        if (source.format() != destination.format()) return false;
    }
    auto pd = current_root().physical_device();
    // Only the optimal-tiling features are consulted, so the answer does not cover images with
    // linear tiling.
    auto srcFeatures = pd.getFormatProperties(source.format()).optimalTilingFeatures;
    auto dstFeatures = pd.getFormatProperties(destination.format()).optimalTilingFeatures;
    return (srcFeatures & vk::FormatFeatureFlagBits::eBlitSrc) && (dstFeatures & vk::FormatFeatureFlagBits::eBlitDst);
}

}  // namespace avk
