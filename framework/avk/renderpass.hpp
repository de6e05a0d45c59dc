#pragma once
// Render passes (with the clear values and final layouts the frame recording needs) and framebuffers.
#include <functional>
#include <vector>
#include <vulkan/vulkan.hpp>
#include "avk/attachment.hpp"
#include "avk/image.hpp"
#include "avk/owning_resource.hpp"
#include "avk/unique_handle.hpp"

namespace avk {

// One subpass dependency as the render-pass builder proposes it; a callback may rewrite it.
struct renderpass_sync {
    static constexpr std::uint32_t external = VK_SUBPASS_EXTERNAL;
    std::uint32_t source_subpass = external;
    std::uint32_t destination_subpass = external;
    vk::PipelineStageFlags source_stages;
    vk::AccessFlags source_access;
    vk::PipelineStageFlags destination_stages;
    vk::AccessFlags destination_access;
    vk::DependencyFlags flags;

    bool is_source_external() const { return source_subpass == external; }
    bool is_destination_external() const { return destination_subpass == external; }
    vk::SubpassDependency to_vulkan() const
    {
        return vk::SubpassDependency{}
            .setSrcSubpass(source_subpass)
            .setDstSubpass(destination_subpass)
            .setSrcStageMask(source_stages)
            .setDstStageMask(destination_stages)
            .setSrcAccessMask(source_access)
            .setDstAccessMask(destination_access)
            .setDependencyFlags(flags);
    }
};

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
    // Built from attachments with per-subpass usages. The default dependencies (external to the
    // first subpass, between consecutive subpasses, last subpass to external) are each passed to
    // `syncCallback`; `finalCallback` may adjust the finished description before the Vulkan object
    // is made. Resolves are only declared for multisampled colour outputs.
    renderpass_t(const std::vector<attachment>& attachments, std::function<void(renderpass_sync&)> syncCallback = {},
                 std::function<void(renderpass_t&)> finalCallback = {});
    // Defaulted out of line: inlined into the moves of a shared-or-owned holder, GCC 12 sees a
    // may-be-uninitialized read in the std::variant that is not there.
    renderpass_t(renderpass_t&&) noexcept;

    vk::RenderPass handle() const { return mHandle.get(); }
    // What the Vulkan object was made from: the create info points into it.
    const description& desc() const { return mDesc; }
    // Editable only before the Vulkan object exists (inside the final callback), so that the
    // description stays what the object was made from.
    description& edit_description();
    std::vector<vk::SubpassDependency>& dependencies() { return edit_description().dependencies; }
    // Number of attachments the subpass writes colour to.
    std::size_t color_attachment_count(std::size_t subpass) const { return mDesc.subpasses.at(subpass).colors.size(); }
    // Sample count of the subpass's colour or depth-stencil attachments.
    vk::SampleCountFlagBits subpass_samples(std::size_t subpass) const;
    const std::vector<vk::ClearValue>& clear_values() const { return mDesc.clearValues; }
    std::vector<vk::ImageLayout> final_layouts() const;
    std::size_t subpass_count() const { return mDesc.subpasses.size(); }

private:
    void create_handle();
    vk::Device mDevice;
    description mDesc;
    unique_handle<vk::RenderPass> mHandle;
};
using renderpass = owning_resource<renderpass_t>;

// A one-subpass pass over one single-sample colour attachment (colour location 0), with a
// dependency from and to the outside in each direction.
renderpass_t::description single_colour_pass_description(vk::Format format, vk::AttachmentLoadOp load,
                                                         vk::ImageLayout initialLayout, vk::ImageLayout finalLayout,
                                                         vk::ClearColorValue clear);

// The framework's default dependencies for a pass with `subpassCount` subpasses, in order.
std::vector<renderpass_sync> default_renderpass_syncs(std::size_t subpassCount);

class framebuffer_t {
public:
    // Size from the image of the first view, layers from that image's layer count.
    framebuffer_t(const renderpass_t& pass, std::vector<image_view> views);
    // With a render pass of its own (shared), made from `attachments` with the default dependencies
    // and the callbacks (render passes are compatible only with identical dependencies, so a pass
    // meant to be begun on this framebuffer is made with the same ones).
    framebuffer_t(const std::vector<attachment>& attachments, std::vector<image_view> views,
                  std::function<void(renderpass_sync&)> syncCallback = {},
                  std::function<void(renderpass_t&)> finalCallback = {});

    vk::Framebuffer handle() const { return mHandle.get(); }
    vk::Extent2D extent() const { return mExtent; }
    std::vector<image_view>& views() { return mViews; }
    image_view_t& image_view_at(std::size_t i) { return *mViews.at(i); }
    // The render pass the framebuffer was made with, when it made one of its own.
    bool has_own_renderpass() const { return mOwnPass.has_value(); }
    const renderpass_t& get_renderpass() const { return *mOwnPass; }

private:
    void create_handle(const renderpass_t& pass);
    vk::Device mDevice;
    renderpass mOwnPass;
    std::vector<image_view> mViews;
    vk::Extent2D mExtent;
    // Declared last: the framebuffer goes before its views and its render pass.
    unique_handle<vk::Framebuffer> mHandle;
};
using framebuffer = owning_resource<framebuffer_t>;

}  // namespace avk
