#pragma once
// Attachments of a render pass, declared with one usage per subpass: unused, a colour output at a
// location (optionally resolved into another attachment), an input attachment index, or the
// depth-stencil attachment. Render passes derive their subpasses and layouts from these.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>
#include <vulkan/vulkan.hpp>
#include "avk/image.hpp"

namespace avk {

// The usage of one attachment in one subpass. Usages of one subpass combine with `+`
// (e.g. color(3) + resolve_to(4)).
struct subpass_usage {
    std::optional<std::uint32_t> colorLocation;
    std::optional<std::uint32_t> inputIndex;
    std::optional<std::uint32_t> resolveTarget;  // attachment index that receives the resolve
    bool depthStencil = false;

    bool is_unused() const { return !colorLocation && !inputIndex && !resolveTarget && !depthStencil; }
};
subpass_usage operator+(subpass_usage a, const subpass_usage& b);

subpass_usage unused();
subpass_usage color(std::uint32_t location);
subpass_usage input(std::uint32_t index);
// Resolves the colour output of the same subpass into the attachment with index `attachmentIndex`.
subpass_usage resolve_to(std::uint32_t attachmentIndex);
subpass_usage depth_stencil();

struct attachment {
    vk::Format format = vk::Format::eUndefined;
    vk::SampleCountFlagBits samples = vk::SampleCountFlagBits::e1;
    std::vector<subpass_usage> subpasses;
    vk::AttachmentLoadOp load = vk::AttachmentLoadOp::eClear;
    vk::AttachmentStoreOp store = vk::AttachmentStoreOp::eStore;
    // Layouts before and after the pass; when absent they follow from the first and last use.
    std::optional<vk::ImageLayout> initialLayout;
    std::optional<vk::ImageLayout> finalLayout;

    // From format and sample count alone.
    static attachment declare(vk::Format format, vk::SampleCountFlagBits samples, std::vector<subpass_usage> usages);
    // Format and sample count of the view's image.
    static attachment declare_for(const image_view_t& view, std::vector<subpass_usage> usages);

    attachment& with_layouts(std::optional<vk::ImageLayout> before, std::optional<vk::ImageLayout> after)
    {
        initialLayout = before;
        finalLayout = after;
        return *this;
    }

    bool has_depth() const;
    bool has_stencil() const;
};

// True for formats with a depth and/or a stencil aspect.
bool is_depth_format(vk::Format format);
bool is_stencil_format(vk::Format format);

// An image view for use as an attachment: for depth formats the view's aspect is the depth aspect
// (callers add the stencil aspect in `adjust` where they need it).
image_view make_attachment_view(image img, std::optional<vk::ImageUsageFlags> viewUsage = std::nullopt,
                                std::function<void(image_view_t&)> adjust = {});

}  // namespace avk
