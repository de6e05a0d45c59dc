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
    d.attachments.push_back(vk::AttachmentDescription{{},
                                                      format,
                                                      vk::SampleCountFlagBits::e1,
                                                      load,
                                                      vk::AttachmentStoreOp::eStore,
                                                      vk::AttachmentLoadOp::eDontCare,
                                                      vk::AttachmentStoreOp::eDontCare,
                                                      initialLayout,
                                                      finalLayout});
    d.clearValues.push_back(clear);
    renderpass_t::description::subpass sp;
    sp.colors.push_back(vk::AttachmentReference{0, vk::ImageLayout::eColorAttachmentOptimal});
    d.subpasses.push_back(sp);
    d.dependencies.push_back(
        vk::SubpassDependency{VK_SUBPASS_EXTERNAL, 0, vk::PipelineStageFlagBits::eAllCommands,
                              vk::PipelineStageFlagBits::eAllGraphics, vk::AccessFlagBits::eMemoryWrite,
                              vk::AccessFlagBits::eColorAttachmentRead | vk::AccessFlagBits::eColorAttachmentWrite});
    d.dependencies.push_back(vk::SubpassDependency{
        0, VK_SUBPASS_EXTERNAL, vk::PipelineStageFlagBits::eAllGraphics, vk::PipelineStageFlagBits::eAllCommands,
        vk::AccessFlagBits::eColorAttachmentWrite, vk::AccessFlagBits::eMemoryRead});
    return d;
}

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
    if (subpassCount == 0) return out;
    out.push_back({renderpass_sync::external, 0, S::eAllCommands, A::eMemoryWrite, S::eAllGraphics, reads, {}});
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

renderpass_t::renderpass_t(const std::vector<attachment>& attachments,
                           std::function<void(renderpass_sync&)> syncCallback,
                           std::function<void(renderpass_t&)> finalCallback)
    : mDevice{current_root().device()}
{
    std::size_t subpassCount = 0;
    for (const auto& a : attachments) subpassCount = std::max(subpassCount, a.subpasses.size());
    if (subpassCount == 0) throw logic_error("A render pass needs at least one subpass usage on its attachments.");
    const std::uint32_t lastSubpass = static_cast<std::uint32_t>(subpassCount - 1);
    auto usage_at = [&](const attachment& a, std::size_t s) {
        return s < a.subpasses.size() ? a.subpasses[s] : subpass_usage{};
    };
    auto resolves_declared = [&](const attachment& a, const subpass_usage& u) {
        return u.colorLocation && u.resolveTarget && a.samples != vk::SampleCountFlagBits::e1;
    };
    const vk::AttachmentReference none{VK_ATTACHMENT_UNUSED, vk::ImageLayout::eUndefined};

    mDesc.subpasses.resize(subpassCount);
    for (std::size_t s = 0; s < subpassCount; ++s) {
        auto& sp = mDesc.subpasses[s];
        bool anyResolve = false;
        for (std::uint32_t k = 0; k < attachments.size(); ++k) {
            const auto u = usage_at(attachments[k], s);
            if (u.colorLocation) {
                if (sp.colors.size() <= *u.colorLocation) sp.colors.resize(*u.colorLocation + 1, none);
                sp.colors[*u.colorLocation] = vk::AttachmentReference{k, vk::ImageLayout::eColorAttachmentOptimal};
                anyResolve = anyResolve || resolves_declared(attachments[k], u);
            }
            if (u.inputIndex) {
                if (sp.inputs.size() <= *u.inputIndex) sp.inputs.resize(*u.inputIndex + 1, none);
                sp.inputs[*u.inputIndex] = vk::AttachmentReference{k, vk::ImageLayout::eShaderReadOnlyOptimal};
            }
            if (u.depthStencil)
                sp.depthStencil = vk::AttachmentReference{k, vk::ImageLayout::eDepthStencilAttachmentOptimal};
        }
        if (anyResolve) {
            sp.resolves.assign(sp.colors.size(), none);
            for (std::uint32_t k = 0; k < attachments.size(); ++k) {
                const auto u = usage_at(attachments[k], s);
                if (resolves_declared(attachments[k], u))
                    sp.resolves[*u.colorLocation] = vk::AttachmentReference{*u.resolveTarget,
                                                                            vk::ImageLayout::eColorAttachmentOptimal};
            }
        }
    }

    for (std::uint32_t k = 0; k < attachments.size(); ++k) {
        const auto& a = attachments[k];
        // Written in the last subpass (as colour output or as a resolve target): it stays a colour
        // attachment; otherwise it is read by shaders afterwards.
        bool writtenLast = usage_at(a, lastSubpass).colorLocation.has_value();
        for (const auto& r : mDesc.subpasses[lastSubpass].resolves)
            if (r.attachment == k) writtenLast = true;
        vk::ImageLayout derivedFinal = a.has_depth() || a.has_stencil() ? vk::ImageLayout::eDepthStencilReadOnlyOptimal
                                       : writtenLast                    ? vk::ImageLayout::eColorAttachmentOptimal
                                                                        : vk::ImageLayout::eShaderReadOnlyOptimal;
        mDesc.attachments.push_back(vk::AttachmentDescription{{},
                                                              a.format,
                                                              a.samples,
                                                              a.load,
                                                              a.store,
                                                              a.load,
                                                              a.store,
                                                              a.initialLayout.value_or(vk::ImageLayout::eUndefined),
                                                              a.finalLayout.value_or(derivedFinal)});
        if (a.has_depth() || a.has_stencil()) mDesc.clearValues.push_back(vk::ClearDepthStencilValue{1.0f, 0});
        else mDesc.clearValues.push_back(vk::ClearColorValue{std::array<float, 4>{0.0f, 0.0f, 0.0f, 0.0f}});
    }

    for (auto& proposed : default_renderpass_syncs(subpassCount)) {
        if (syncCallback) syncCallback(proposed);
        mDesc.dependencies.push_back(proposed.to_vulkan());
    }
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
    for (const auto& c : sp.colors)
        if (c.attachment != VK_ATTACHMENT_UNUSED) return mDesc.attachments.at(c.attachment).samples;
    if (sp.depthStencil) return mDesc.attachments.at(sp.depthStencil->attachment).samples;
    return vk::SampleCountFlagBits::e1;
}

void renderpass_t::create_handle()
{
    std::vector<vk::SubpassDescription> subs;
    for (auto& s : mDesc.subpasses) {
        subs.push_back(vk::SubpassDescription{{},
                                              vk::PipelineBindPoint::eGraphics,
                                              static_cast<std::uint32_t>(s.inputs.size()),
                                              s.inputs.data(),
                                              static_cast<std::uint32_t>(s.colors.size()),
                                              s.colors.data(),
                                              s.resolves.empty() ? nullptr : s.resolves.data(),
                                              s.depthStencil ? &*s.depthStencil : nullptr,
                                              0,
                                              nullptr});
    }
    vk::RenderPassCreateInfo info{{},
                                  static_cast<std::uint32_t>(mDesc.attachments.size()),
                                  mDesc.attachments.data(),
                                  static_cast<std::uint32_t>(subs.size()),
                                  subs.data(),
                                  static_cast<std::uint32_t>(mDesc.dependencies.size()),
                                  mDesc.dependencies.data()};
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
    create_handle(pass);
}

framebuffer_t::framebuffer_t(const std::vector<attachment>& attachments, std::vector<image_view> views,
                             std::function<void(renderpass_sync&)> syncCallback,
                             std::function<void(renderpass_t&)> finalCallback)
    : mDevice{current_root().device()},
      mOwnPass{renderpass_t{attachments, std::move(syncCallback), std::move(finalCallback)}}, mViews{std::move(views)}
{
    mOwnPass.enable_shared_ownership();
    create_handle(*mOwnPass);
}

void framebuffer_t::create_handle(const renderpass_t& pass)
{
    std::vector<vk::ImageView> handles;
    for (auto& v : mViews) handles.push_back(v->handle());
    const auto& img = mViews.at(0)->get_image();
    mExtent = vk::Extent2D{img.extent().width, img.extent().height};
    vk::FramebufferCreateInfo info{{},
                                   pass.handle(),
                                   static_cast<std::uint32_t>(handles.size()),
                                   handles.data(),
                                   mExtent.width,
                                   mExtent.height,
                                   img.info().layers};
    mHandle = {mDevice.createFramebuffer(info), mDevice};
}

}  // namespace avk
