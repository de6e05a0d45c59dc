#include "avk/renderpass.hpp"
#include "avk/root.hpp"

namespace avk {

renderpass_t::renderpass_t(description d) : mDevice{current_root().device()}, mDesc{std::move(d)}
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
    mHandle = mDevice.createRenderPass(info);
}

renderpass_t::renderpass_t(renderpass_t&& o) noexcept : mDevice{o.mDevice}, mDesc{std::move(o.mDesc)}, mHandle{o.mHandle}
{
    o.mHandle = nullptr;
}

renderpass_t::~renderpass_t()
{
    if (mHandle) mDevice.destroyRenderPass(mHandle);
}

std::vector<vk::ImageLayout> renderpass_t::final_layouts() const
{
    std::vector<vk::ImageLayout> out;
    for (const auto& a : mDesc.attachments) out.push_back(a.finalLayout);
    return out;
}

framebuffer_t::framebuffer_t(const renderpass_t& pass, std::vector<image_view> views)
    : mDevice{current_root().device()}, mViews{std::move(views)}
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
    mHandle = mDevice.createFramebuffer(info);
}

framebuffer_t::framebuffer_t(framebuffer_t&& o) noexcept
    : mDevice{o.mDevice}, mViews{std::move(o.mViews)}, mExtent{o.mExtent}, mHandle{o.mHandle}
{
    o.mHandle = nullptr;
}

framebuffer_t::~framebuffer_t()
{
    if (mHandle) mDevice.destroyFramebuffer(mHandle);
}

}  // namespace avk
