/*
 * Makes images with their device memory, plus the views, samplers and image-sampler pairs that sit
 * on top of them. An image carries two layouts: the current one, advanced as barriers are
 * recorded, and an optional resting one, which an image-sampler pair copies when it is made. Each
 * constructor fills a create info and then asks the device for the handle; views and samplers let
 * the caller's callback edit that info in between.
 */
#include "avk/image.hpp"
#include <string>
#include <vulkan/vulkan_format_traits.hpp>
#include "avk/command_buffer.hpp"
#include "avk/errors.hpp"
#include "avk/root.hpp"

namespace avk {

image_t::image_t(const config& c) : mConfig{c}
{
    // Runs before any device object exists, so a refused config leaves nothing to release.
    check_limits(c);
    const vk::Device device = current_root().device();
    vk::ImageCreateInfo info{{},
                             vk::ImageType::e2D,
                             c.format,
                             c.extent,
                             c.mipLevels,
                             c.layers,
                             c.samples,
                             vk::ImageTiling::eOptimal,
                             c.usage,
                             vk::SharingMode::eExclusive,
                             0,
                             nullptr,
                             vk::ImageLayout::eUndefined};
    mOwnedHandle = {device.createImage(info), device};
    mHandle = mOwnedHandle.get();
    // The memory is sized for an existing image, so this comes after createImage. If it throws,
    // mOwnedHandle already holds the image and releases it.
    mMemory = {current_root().allocate_for(mHandle, vk::MemoryPropertyFlagBits::eDeviceLocal), device};
}

// Leaves mOwnedHandle and mMemory empty and skips the limit check, because the config only
// describes an image that already exists.
image_t::image_t(vk::Image foreign, const config& c) : mHandle{foreign}, mConfig{c} {}

void image_t::check_limits(const config& c)
{
    // Called only on a failing path; an empty width gives text such as "0x64 image of 1 layer(s)
    // in R8G8B8A8Unorm".
    auto describe = [&] {
        return std::to_string(c.extent.width) + "x" + std::to_string(c.extent.height) + " image of " +
               std::to_string(c.layers) + " layer(s) in " + vk::to_string(c.format);
    };
    // Zeros need their own test: they would pass every upper-limit comparison below.
    if (c.extent.width == 0 || c.extent.height == 0 || c.layers == 0 || c.mipLevels == 0)
        throw runtime_error("A " + describe() + " has no pixels and can not be made.");
    vk::ImageFormatProperties props;
    // Vulkan-Hpp reports an unsupported mix of format, tiling and usage by throwing, so that case
    // is turned into the layer's own error here.
    try {
        props = current_root().physical_device().getImageFormatProperties(c.format, vk::ImageType::e2D,
                                                                          vk::ImageTiling::eOptimal, c.usage, {});
    } catch (const vk::SystemError&) {
        throw runtime_error("The device can not make a " + describe() + " with usage " + vk::to_string(c.usage) + ".");
    }
    // The cast comes first so that the whole product is computed in 64 bits. A 32768x32768 image
    // with 4-byte texels needs 4294967296 bytes, which would wrap to 0 in 32 bits.
    const std::uint64_t bytes = static_cast<std::uint64_t>(vk::blockSize(c.format)) * c.extent.width * c.extent.height *
                                c.layers * static_cast<std::uint32_t>(c.samples);
    // sampleCounts is a mask, so the requested count passes when its bit is set; the other limits
    // are plain maxima.
    if (c.extent.width > props.maxExtent.width || c.extent.height > props.maxExtent.height ||
        c.layers > props.maxArrayLayers || c.mipLevels > props.maxMipLevels || !(props.sampleCounts & c.samples) ||
        bytes > props.maxResourceSize)
        throw runtime_error("A " + describe() + " is larger than the device can make.");
}

// Leaves the image's layout bookkeeping alone, so the caller has to update it. The barrier makes
// all earlier writes visible to all later work, whatever stage either runs in, so callers need not
// say how the image was used.
void record_layout_change(command_buffer_t& commandBuffer, const image_t& img, vk::ImageLayout from, vk::ImageLayout to)
{
    vk::ImageMemoryBarrier barrier{vk::AccessFlagBits::eMemoryWrite,
                                   vk::AccessFlagBits::eMemoryRead | vk::AccessFlagBits::eMemoryWrite,
                                   from,
                                   to,
                                   VK_QUEUE_FAMILY_IGNORED,
                                   VK_QUEUE_FAMILY_IGNORED,
                                   img.handle(),
                                   img.whole_range()};
    commandBuffer.handle().pipelineBarrier(vk::PipelineStageFlagBits::eAllCommands,
                                           vk::PipelineStageFlagBits::eAllCommands, {}, nullptr, nullptr, barrier);
}

void image_t::transition_to(vk::ImageLayout layout, command_buffer_t& commandBuffer)
{
    if (mCurrentLayout == layout) return;
    // The old layout must be passed before the bookkeeping changes. A new image starts in
    // eUndefined, and a barrier from there lets the driver discard the contents.
    record_layout_change(commandBuffer, *this, mCurrentLayout, layout);
    // Updated at recording time, not at execution, so command buffers have to be submitted in the
    // order they were recorded for this value to hold.
    mCurrentLayout = layout;
}

std::optional<command_buffer> image_t::transition_to_layout(vk::ImageLayout layout, sync s)
{
    // Set before the early return, so an image already in this layout still gets it as its resting
    // layout.
    mTargetLayout = layout;
    // Nothing is recorded here and the sync is never begun; the caller gets no command buffer.
    if (mCurrentLayout == layout) return std::nullopt;
    command_buffer_t& cb = s.begin_operation();
    transition_to(layout, cb);
    return s.end_operation();
}

image make_image(const image_t::config& c) { return image_t{c}; }

image_view_t::image_view_t(image img, std::optional<vk::ImageUsageFlags> viewUsage,
                           std::function<void(image_view_t&)> adjust)
    : mImage{std::move(img)}
{
    const vk::Device device = current_root().device();
    const image_t& im = *mImage;
    // One layer gives a plain 2D view, several give an array view. A caller that needs another
    // type, such as a cube, sets it through `adjust`.
    vk::ImageViewType type = im.info().layers > 1 ? vk::ImageViewType::e2DArray : vk::ImageViewType::e2D;
    mCreateInfo = vk::ImageViewCreateInfo{{}, im.handle(), type, im.format(), {}, im.whole_range()};
    if (viewUsage) {
        mUsageInfo = std::make_unique<vk::ImageViewUsageCreateInfo>(*viewUsage);
        // Chained before `adjust` runs, so a callback that adds its own structure must link to
        // this one or the usage restriction is lost.
        mCreateInfo.pNext = mUsageInfo.get();
    }
    // The handle is still empty during the callback; only changes made to the create info now
    // reach the device.
    if (adjust) adjust(*this);
    mHandle = {device.createImageView(mCreateInfo), device};
}

image_view make_image_view(image img, std::optional<vk::ImageUsageFlags> viewUsage,
                           std::function<void(image_view_t&)> adjust)
{
    return image_view_t{std::move(img), viewUsage, std::move(adjust)};
}

sampler_t::sampler_t(filter_mode filter, border_handling_mode border, float maxLod,
                     std::function<void(sampler_t&)> adjust)
{
    const vk::Device device = current_root().device();
    vk::Filter f = filter == filter_mode::nearest_neighbor ? vk::Filter::eNearest : vk::Filter::eLinear;
    // Only trilinear blends between two mip levels. Bilinear filters within a level but picks the
    // nearest level, and nearest_neighbor does neither.
    vk::SamplerMipmapMode mip = filter == filter_mode::trilinear ? vk::SamplerMipmapMode::eLinear
                                                                 : vk::SamplerMipmapMode::eNearest;
    vk::SamplerAddressMode a = vk::SamplerAddressMode::eClampToEdge;
    switch (border) {
    case border_handling_mode::clamp_to_edge: a = vk::SamplerAddressMode::eClampToEdge; break;
    case border_handling_mode::clamp_to_border: a = vk::SamplerAddressMode::eClampToBorder; break;
    case border_handling_mode::mirrored_repeat: a = vk::SamplerAddressMode::eMirroredRepeat; break;
    case border_handling_mode::repeat: a = vk::SamplerAddressMode::eRepeat; break;
    }
    // The one filter serves magnification and minification, and the one address mode all three
    // axes. The opaque black border shows only with clamp_to_border. The lowest level of detail is
    // 0 and maxLod caps the highest.
    mCreateInfo = vk::SamplerCreateInfo{{},      f,        f,
                                        mip,     a,        a,
                                        a,       0.0f,     VK_FALSE,
                                        1.0f,    VK_FALSE, vk::CompareOp::eNever,
                                        0.0f,    maxLod,   vk::BorderColor::eFloatOpaqueBlack,
                                        VK_FALSE};
    if (adjust) adjust(*this);
    mHandle = {device.createSampler(mCreateInfo), device};
}

sampler make_sampler(filter_mode filter, border_handling_mode border, float maxLod,
                     std::function<void(sampler_t&)> adjust)
{
    return sampler_t{filter, border, maxLod, std::move(adjust)};
}

image_sampler_t::image_sampler_t(image_view view, sampler smp) : mView{std::move(view)}, mSampler{std::move(smp)}
{
    // Goes through mView because the `view` parameter has already been moved from.
    const image_t& img = mView->get_image();
    // An image without a resting layout is taken to be shader-read-only when sampled. The value is
    // a copy: changing the image's resting layout to eGeneral afterwards does not alter this
    // pair's descriptor.
    mLayout = img.target_layout().value_or(vk::ImageLayout::eShaderReadOnlyOptimal);
}

image_sampler make_image_sampler(image_view view, sampler smp)
{
    return image_sampler_t{std::move(view), std::move(smp)};
}

}  // namespace avk
