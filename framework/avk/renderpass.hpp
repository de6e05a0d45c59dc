#pragma once
// Render passes (with the clear values and final layouts the frame recording needs) and framebuffers.
#include <vector>
#include <vulkan/vulkan.hpp>
#include "avk/image.hpp"
#include "avk/owning_resource.hpp"

namespace avk {

class renderpass_t {
public:
    struct description {
        std::vector<vk::AttachmentDescription> attachments;
        std::vector<vk::ClearValue> clearValues;  // one per attachment
        // Per subpass: its attachment references (kept alive here for the create info).
        struct subpass {
            std::vector<vk::AttachmentReference> inputs;
            std::vector<vk::AttachmentReference> colors;
            std::vector<vk::AttachmentReference> resolves;  // empty, or one per colour reference
            std::optional<vk::AttachmentReference> depthStencil;
        };
        std::vector<subpass> subpasses;
        std::vector<vk::SubpassDependency> dependencies;
    };
    explicit renderpass_t(description d);
    renderpass_t(renderpass_t&& o) noexcept;
    renderpass_t& operator=(renderpass_t&&) = delete;
    ~renderpass_t();

    vk::RenderPass handle() const { return mHandle; }
    const description& desc() const { return mDesc; }
    const std::vector<vk::ClearValue>& clear_values() const { return mDesc.clearValues; }
    std::vector<vk::ImageLayout> final_layouts() const;
    std::size_t subpass_count() const { return mDesc.subpasses.size(); }

private:
    vk::Device mDevice;
    description mDesc;
    vk::RenderPass mHandle;
};
using renderpass = owning_resource<renderpass_t>;

class framebuffer_t {
public:
    // Size from the image of the first view, layers from that image's layer count.
    framebuffer_t(const renderpass_t& pass, std::vector<image_view> views);
    framebuffer_t(framebuffer_t&& o) noexcept;
    framebuffer_t& operator=(framebuffer_t&&) = delete;
    ~framebuffer_t();

    vk::Framebuffer handle() const { return mHandle; }
    vk::Extent2D extent() const { return mExtent; }
    std::vector<image_view>& views() { return mViews; }
    image_view_t& image_view_at(std::size_t i) { return *mViews.at(i); }

private:
    vk::Device mDevice;
    std::vector<image_view> mViews;
    vk::Extent2D mExtent;
    vk::Framebuffer mHandle;
};
using framebuffer = owning_resource<framebuffer_t>;

}  // namespace avk
