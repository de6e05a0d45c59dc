/*
 * Turns attachments with per-subpass usages, or a ready description, into Vulkan render passes,
 * and render passes with image views into framebuffers. The constructor that takes attachments
 * derives the subpasses, then the attachment descriptions and clear values, then the dependencies,
 * lets the callbacks change them and only then makes the Vulkan object. An attachment's index in
 * the input list is its number throughout: references, clear values, final layouts and framebuffer
 * views follow that order. The device comes from current_root(), which must be able to supply it
 * before construction.
 */
#include "avk/renderpass.hpp"
#include <algorithm>
#include "avk/errors.hpp"
#include "avk/root.hpp"

namespace avk {

renderpass_t::description single_colour_pass_description(vk::Format format, vk::AttachmentLoadOp load,
                                                         vk::ImageLayout initialLayout, vk::ImageLayout finalLayout,
                                                         vk::ClearColorValue clear)
{
    renderpass_t::description d;
    d.attachments.push_back(vk::AttachmentDescription{}
                                .setFormat(format)
                                .setSamples(vk::SampleCountFlagBits::e1)
                                .setLoadOp(load)
                                .setStoreOp(vk::AttachmentStoreOp::eStore)
                                .setStencilLoadOp(vk::AttachmentLoadOp::eDontCare)
                                .setStencilStoreOp(vk::AttachmentStoreOp::eDontCare)
                                .setInitialLayout(initialLayout)
                                .setFinalLayout(finalLayout));
    // Added whatever the load operation is, to keep one entry per attachment; Vulkan uses the
    // value only when the load operation clears.
    d.clearValues.push_back(clear);
    renderpass_t::description::subpass sp;
    sp.colors.push_back(vk::AttachmentReference{}.setAttachment(0).setLayout(vk::ImageLayout::eColorAttachmentOptimal));
    d.subpasses.push_back(sp);
    // Memory writes of earlier commands finish and become visible before the pass reads or writes
    // the colour attachment.
    d.dependencies.push_back(
        vk::SubpassDependency{}
            .setSrcSubpass(VK_SUBPASS_EXTERNAL)
            .setDstSubpass(0)
            .setSrcStageMask(vk::PipelineStageFlagBits::eAllCommands)
            .setDstStageMask(vk::PipelineStageFlagBits::eAllGraphics)
            .setSrcAccessMask(vk::AccessFlagBits::eMemoryWrite)
            .setDstAccessMask(vk::AccessFlagBits::eColorAttachmentRead | vk::AccessFlagBits::eColorAttachmentWrite));
    d.dependencies.push_back(vk::SubpassDependency{}
                                 .setSrcSubpass(0)
                                 .setDstSubpass(VK_SUBPASS_EXTERNAL)
                                 .setSrcStageMask(vk::PipelineStageFlagBits::eAllGraphics)
                                 .setDstStageMask(vk::PipelineStageFlagBits::eAllCommands)
                                 .setSrcAccessMask(vk::AccessFlagBits::eColorAttachmentWrite)
                                 .setDstAccessMask(vk::AccessFlagBits::eMemoryRead));
    return d;
}

// The Vulkan object is made at once, with no callback in between, so edit_description() throws for
// a pass built this way.
renderpass_t::renderpass_t(description d) : mDevice{current_root().device()}, mDesc{std::move(d)} { create_handle(); }

std::vector<renderpass_sync> default_renderpass_syncs(std::size_t subpassCount)
{
    using S = vk::PipelineStageFlagBits;
    using A = vk::AccessFlagBits;
    const vk::AccessFlags reads = A::eIndirectCommandRead | A::eIndexRead | A::eVertexAttributeRead | A::eUniformRead |
                                  A::eInputAttachmentRead | A::eShaderRead | A::eColorAttachmentRead |
                                  A::eColorAttachmentWrite | A::eDepthStencilAttachmentRead |
                                  A::eDepthStencilAttachmentWrite | A::eColorAttachmentReadNoncoherentEXT;
    const vk::AccessFlags writes = A::eColorAttachmentWrite | A::eDepthStencilAttachmentWrite;
    std::vector<renderpass_sync> out;
    // With no subpasses there is nothing to connect, and subpassCount - 1 below would wrap around.
    if (subpassCount == 0) return out;
    out.push_back({renderpass_sync::external, 0, S::eAllCommands, A::eMemoryWrite, S::eAllGraphics, reads, {}});
    // For 3 subpasses the list is external to 0, 0 to 1, 1 to 2, 2 to external. For 1 the loop
    // adds nothing and the two external entries remain.
    for (std::uint32_t i = 0; i + 1 < subpassCount; ++i)
        out.push_back({i, i + 1, S::eAllGraphics, writes, S::eAllGraphics, reads, {}});
    out.push_back({static_cast<std::uint32_t>(subpassCount - 1),
                   renderpass_sync::external,
                   S::eAllGraphics,
                   writes,
                   S::eAllCommands,
                   A::eMemoryRead,
                   {}});
    return out;
}

namespace {

vk::AttachmentReference reference_to(std::uint32_t attachment, vk::ImageLayout layout)
{
    return vk::AttachmentReference{}.setAttachment(attachment).setLayout(layout);
}

const auto unused_reference = reference_to(VK_ATTACHMENT_UNUSED, vk::ImageLayout::eUndefined);

// The number of subpasses: the longest usage list of the attachments.
std::size_t subpass_count_of(const std::vector<attachment>& attachments)
{
    // Usage lists of length 1 and 3 give 3 subpasses. Attachments without usages, or no
    // attachments at all, leave 0 and throw, so the constructor can subtract 1 from the result.
    std::size_t subpassCount = 0;
    for (const auto& a : attachments) subpassCount = std::max(subpassCount, a.subpasses.size());
    if (subpassCount == 0) throw logic_error("A render pass needs at least one subpass usage on its attachments.");
    return subpassCount;
}

// An attachment's usage in a subpass; unused past the end of its list.
subpass_usage usage_at(const attachment& a, std::size_t subpass)
{
    return subpass < a.subpasses.size() ? a.subpasses[subpass] : subpass_usage{};
}

// A resolve target on a single-sample output is ignored without an error, since Vulkan resolves
// only from multisampled attachments.
bool resolves_declared(const attachment& a, const subpass_usage& u)
{
    return u.colorLocation && u.resolveTarget && a.samples != vk::SampleCountFlagBits::e1;
}

// Places a reference at its location (or input index), with unused references in the gaps.
void place_reference(std::vector<vk::AttachmentReference>& list, std::uint32_t at, vk::AttachmentReference r)
{
    // Location 2 in an empty list makes three entries, with 0 and 1 unused until something claims
    // them. A second attachment at the same location replaces the first.
    if (list.size() <= at) list.resize(at + 1, unused_reference);
    list[at] = r;
}

// The references of one subpass: colour outputs by location, inputs by index, the depth-stencil
// attachment, and resolves (one per colour location) when a multisampled output declares one.
renderpass_t::description::subpass describe_subpass(const std::vector<attachment>& attachments, std::size_t s)
{
    renderpass_t::description::subpass sp;
    bool anyResolve = false;
    for (std::uint32_t k = 0; k < attachments.size(); ++k) {
        const auto u = usage_at(attachments[k], s);
        if (u.colorLocation) {
            place_reference(sp.colors, *u.colorLocation, reference_to(k, vk::ImageLayout::eColorAttachmentOptimal));
            anyResolve = anyResolve || resolves_declared(attachments[k], u);
        }
        if (u.inputIndex)
            place_reference(sp.inputs, *u.inputIndex, reference_to(k, vk::ImageLayout::eShaderReadOnlyOptimal));
        if (u.depthStencil) sp.depthStencil = reference_to(k, vk::ImageLayout::eDepthStencilAttachmentOptimal);
    }
    // Resolves need a second loop because their list must be as long as the finished colour list.
    // With outputs at locations 0 and 1 and only 1 resolving, entry 0 stays unused and entry 1
    // names the target. The index is in range, as the first loop grew colors to cover it.
    if (anyResolve) {
        sp.resolves.assign(sp.colors.size(), unused_reference);
        for (std::uint32_t k = 0; k < attachments.size(); ++k) {
            const auto u = usage_at(attachments[k], s);
            if (resolves_declared(attachments[k], u))
                sp.resolves[*u.colorLocation] = reference_to(*u.resolveTarget,
                                                             vk::ImageLayout::eColorAttachmentOptimal);
        }
    }
    return sp;
}

// Attachment `k` with the same load and store for colour or depth and for stencil. Unless given,
// the final layout follows its use: depth-stencil attachments are read afterwards; one written in
// the last subpass (as colour output or as a resolve target) stays a colour attachment; any other
// is read by shaders afterwards.
vk::AttachmentDescription describe_attachment(const attachment& a, std::uint32_t k, std::size_t lastSubpass,
                                              const renderpass_t::description::subpass& last)
{
    // A resolve target may have no colour location of its own, so the last subpass's resolve
    // references are searched as well.
    bool writtenLast = usage_at(a, lastSubpass).colorLocation.has_value();
    for (const auto& r : last.resolves)
        if (r.attachment == k) writtenLast = true;
    // A multisampled output of the last subpass and its resolve target both end as colour
    // attachments; a colour attachment written only in an earlier subpass ends shader-read-only.
    vk::ImageLayout derivedFinal = a.has_depth() || a.has_stencil() ? vk::ImageLayout::eDepthStencilReadOnlyOptimal
                                   : writtenLast                    ? vk::ImageLayout::eColorAttachmentOptimal
                                                                    : vk::ImageLayout::eShaderReadOnlyOptimal;
    // Without a given initial layout, eUndefined lets Vulkan discard the old contents, so an
    // attachment whose contents are to be loaded needs its layout stated.
    return vk::AttachmentDescription{}
        .setFormat(a.format)
        .setSamples(a.samples)
        .setLoadOp(a.load)
        .setStoreOp(a.store)
        .setStencilLoadOp(a.load)
        .setStencilStoreOp(a.store)
        .setInitialLayout(a.initialLayout.value_or(vk::ImageLayout::eUndefined))
        .setFinalLayout(a.finalLayout.value_or(derivedFinal));
}

// Depth 1 and stencil 0, or transparent black.
vk::ClearValue clear_value_for(const attachment& a)
{
    if (a.has_depth() || a.has_stencil()) return vk::ClearDepthStencilValue{}.setDepth(1.0f).setStencil(0);
    return vk::ClearColorValue{std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.0f}};
}

}  // namespace

renderpass_t::renderpass_t(const std::vector<attachment>& attachments,
                           std::function<void(renderpass_sync&)> syncCallback,
                           std::function<void(renderpass_t&)> finalCallback)
    : mDevice{current_root().device()}
{
    const std::size_t subpassCount = subpass_count_of(attachments);
    // Subpasses come first, because describe_attachment() reads the last one's resolves to derive
    // final layouts.
    for (std::size_t s = 0; s < subpassCount; ++s) mDesc.subpasses.push_back(describe_subpass(attachments, s));
    for (std::uint32_t k = 0; k < attachments.size(); ++k) {
        mDesc.attachments.push_back(
            describe_attachment(attachments[k], k, subpassCount - 1, mDesc.subpasses[subpassCount - 1]));
        mDesc.clearValues.push_back(clear_value_for(attachments[k]));
    }
    // The callback gets each proposal by reference before it is converted, so its changes reach
    // the stored dependency.
    for (auto& proposed : default_renderpass_syncs(subpassCount)) {
        if (syncCallback) syncCallback(proposed);
        mDesc.dependencies.push_back(proposed.to_vulkan());
    }
    // Must come before create_handle(): edit_description(), and dependencies() through it, throw
    // once mHandle is set.
    if (finalCallback) finalCallback(*this);
    create_handle();
}

renderpass_t::description& renderpass_t::edit_description()
{
    if (mHandle) throw logic_error("A render pass's description cannot change once the render pass is made.");
    return mDesc;
}

vk::SampleCountFlagBits renderpass_t::subpass_samples(std::size_t subpass) const
{
    const auto& sp = mDesc.subpasses.at(subpass);
    // Unused entries fill gaps between locations and have no attachment to look up. The first used
    // colour reference decides, ahead of depth-stencil; a subpass with neither counts as
    // single-sample.
    for (const auto& c : sp.colors)
        if (c.attachment != VK_ATTACHMENT_UNUSED) return mDesc.attachments.at(c.attachment).samples;
    if (sp.depthStencil) return mDesc.attachments.at(sp.depthStencil->attachment).samples;
    return vk::SampleCountFlagBits::e1;
}

void renderpass_t::create_handle()
{
    // The create info points into subs and mDesc, and the entries of subs point into mDesc, so
    // neither may change until createRenderPass() returns.
    std::vector<vk::SubpassDescription> subs;
    for (auto& s : mDesc.subpasses) {
        // Vulkan takes the number of resolves from the colour count, so the pointer must be null
        // or lead to one entry per colour reference.
        subs.push_back(vk::SubpassDescription{}
                           .setPipelineBindPoint(vk::PipelineBindPoint::eGraphics)
                           .setInputAttachments(s.inputs)
                           .setColorAttachments(s.colors)
                           .setPResolveAttachments(s.resolves.empty() ? nullptr : s.resolves.data())
                           .setPDepthStencilAttachment(s.depthStencil ? &*s.depthStencil : nullptr));
    }
    const auto info = vk::RenderPassCreateInfo{}
                          .setAttachments(mDesc.attachments)
                          .setSubpasses(subs)
                          .setDependencies(mDesc.dependencies);
    mHandle = {mDevice.createRenderPass(info), mDevice};
}

renderpass_t::renderpass_t(renderpass_t&&) noexcept = default;

std::vector<vk::ImageLayout> renderpass_t::final_layouts() const
{
    std::vector<vk::ImageLayout> out;
    for (const auto& a : mDesc.attachments) out.push_back(a.finalLayout);
    return out;
}

framebuffer_t::framebuffer_t(const renderpass_t& pass, std::vector<image_view> views)
    : mDevice{current_root().device()}, mViews{std::move(views)}
{
    // The pass is used only for this call and not kept: mOwnPass stays empty, and get_renderpass()
    // throws on such a framebuffer.
    create_handle(pass);
}

framebuffer_t::framebuffer_t(const std::vector<attachment>& attachments, std::vector<image_view> views,
                             std::function<void(renderpass_sync&)> syncCallback,
                             std::function<void(renderpass_t&)> finalCallback)
    : mDevice{current_root().device()},
      mOwnPass{renderpass_t{attachments, std::move(syncCallback), std::move(finalCallback)}}, mViews{std::move(views)}
{
    // Sharing moves the pass object into a shared allocation, so it is done before a reference to
    // the pass is taken for create_handle().
    mOwnPass.enable_shared_ownership();
    create_handle(*mOwnPass);
}

void framebuffer_t::create_handle(const renderpass_t& pass)
{
    // View i serves attachment i of the pass, so the order of mViews must match the attachment
    // list.
    std::vector<vk::ImageView> handles;
    for (auto& v : mViews) handles.push_back(v->handle());
    // An empty view list throws std::out_of_range here. The first view's image sets the size for
    // the whole framebuffer, and Vulkan requires the other attachments to be at least that large.
    const auto& img = mViews.at(0)->get_image();
    mExtent = vk::Extent2D{img.extent().width, img.extent().height};
    const auto info = vk::FramebufferCreateInfo{}
                          .setRenderPass(pass.handle())
                          .setAttachments(handles)
                          .setWidth(mExtent.width)
                          .setHeight(mExtent.height)
                          .setLayers(img.info().layers);
    mHandle = {mDevice.createFramebuffer(info), mDevice};
}

}  // namespace avk
