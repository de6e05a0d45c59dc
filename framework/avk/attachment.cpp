/*
 * Builds the per-subpass usage values and the attachment declarations that carry them, and makes
 * views fit for use as attachments. Each usage helper sets at most one field and leaves the rest
 * empty, so `+` can merge several into one subpass entry. The two format tests answer an
 * attachment's depth and stencil queries, and the depth test also picks a view's aspect.
 */
#include "avk/attachment.hpp"

namespace avk {

// Where both operands set the same field, the right one wins: color(0) + color(2) gives location
// 2. A field empty in `b` keeps the value from `a`, so adding unused() changes nothing.
subpass_usage operator+(subpass_usage a, const subpass_usage& b)
{
    if (b.colorLocation) a.colorLocation = b.colorLocation;
    if (b.inputIndex) a.inputIndex = b.inputIndex;
    if (b.resolveTarget) a.resolveTarget = b.resolveTarget;
    a.depthStencil = a.depthStencil || b.depthStencil;
    return a;
}

subpass_usage unused() { return {}; }

subpass_usage color(std::uint32_t location)
{
    subpass_usage u;
    u.colorLocation = location;
    return u;
}

subpass_usage input(std::uint32_t index)
{
    subpass_usage u;
    u.inputIndex = index;
    return u;
}

subpass_usage resolve_to(std::uint32_t attachmentIndex)
{
    subpass_usage u;
    u.resolveTarget = attachmentIndex;
    return u;
}

subpass_usage depth_stencil()
{
    subpass_usage u;
    u.depthStencil = true;
    return u;
}

attachment attachment::declare(vk::Format format, vk::SampleCountFlagBits samples, std::vector<subpass_usage> usages)
{
    attachment a;
    a.format = format;
    a.samples = samples;
    a.subpasses = std::move(usages);
    return a;
}

attachment attachment::declare_for(const image_view_t& view, std::vector<subpass_usage> usages)
{
    const auto& img = view.get_image();
    return declare(img.format(), img.info().samples, std::move(usages));
}

bool is_depth_format(vk::Format format)
{
    switch (format) {
    case vk::Format::eD16Unorm:
    case vk::Format::eX8D24UnormPack32:
    case vk::Format::eD32Sfloat:
    case vk::Format::eD16UnormS8Uint:
    case vk::Format::eD24UnormS8Uint:
    case vk::Format::eD32SfloatS8Uint: return true;
    default: return false;
    }
}

// eS8Uint counts only here, not as depth; the three combined formats pass both tests.
bool is_stencil_format(vk::Format format)
{
    switch (format) {
    case vk::Format::eS8Uint:
    case vk::Format::eD16UnormS8Uint:
    case vk::Format::eD24UnormS8Uint:
    case vk::Format::eD32SfloatS8Uint: return true;
    default: return false;
    }
}

bool attachment::has_depth() const { return is_depth_format(format); }
bool attachment::has_stencil() const { return is_stencil_format(format); }

image_view make_attachment_view(image img, std::optional<vk::ImageUsageFlags> viewUsage,
                                std::function<void(image_view_t&)> adjust)
{
    // Read before `img` is moved from in the next statement.
    const bool depth = is_depth_format(img->format());
    return make_image_view(std::move(img), viewUsage, [depth, adjust = std::move(adjust)](image_view_t& v) {
        if (depth) v.create_info().subresourceRange.aspectMask = vk::ImageAspectFlagBits::eDepth;
        // Runs after the aspect is set, so `adjust` can widen or replace it; an empty function is
        // skipped because calling it would throw.
        if (adjust) adjust(v);
    });
}

}  // namespace avk
