#include "avk/graphics_pipeline.hpp"
#include <memory>
#include "avk/errors.hpp"
#include "avk/root.hpp"
#include "avk/shader.hpp"

namespace avk {

namespace {
// Colour and alpha both blended as source * ONE + destination * `destination`, RGBA written.
vk::PipelineColorBlendAttachmentState blend_state(bool enabled, vk::BlendFactor destination)
{
    return {enabled ? VK_TRUE : VK_FALSE,
            vk::BlendFactor::eOne,
            destination,
            vk::BlendOp::eAdd,
            vk::BlendFactor::eOne,
            destination,
            vk::BlendOp::eAdd,
            vk::ColorComponentFlagBits::eR | vk::ColorComponentFlagBits::eG | vk::ColorComponentFlagBits::eB |
                vk::ColorComponentFlagBits::eA};
}
}  // namespace

cfg::color_blending cfg::color_blending::additive(std::uint32_t attachment)
{
    return {attachment, blend_state(true, vk::BlendFactor::eOne)};
}

graphics_pipeline_t::graphics_pipeline_t(description d, renderpass pass, std::uint32_t subpass,
                                         const std::vector<vk::DescriptorSetLayout>& setLayouts)
    : mDevice{current_root().device()}, mDesc{std::move(d)}, mRenderpass{std::move(pass)}, mSubpass{subpass}
{
    create_handles(setLayouts);
}

void graphics_pipeline_t::create_handles(const std::vector<vk::DescriptorSetLayout>& setLayouts)
{
    mLayout = {mDevice.createPipelineLayout(
                   vk::PipelineLayoutCreateInfo{{},
                                                static_cast<std::uint32_t>(setLayouts.size()),
                                                setLayouts.data(),
                                                static_cast<std::uint32_t>(mDesc.pushConstantRanges.size()),
                                                mDesc.pushConstantRanges.data()}),
               mDevice};
    // Shader stages; modules and specialization data live until the pipeline is made.
    const auto& shaders = mDesc.shaders;
    std::vector<shader_module_t> modules;
    modules.reserve(shaders.size());
    std::vector<std::vector<vk::SpecializationMapEntry>> entries(shaders.size());
    std::vector<std::vector<std::int32_t>> data(shaders.size());
    std::vector<vk::SpecializationInfo> specializations(shaders.size());
    std::vector<vk::PipelineShaderStageCreateInfo> stages;
    for (std::size_t i = 0; i < shaders.size(); ++i) {
        const auto& s = shaders[i];
        modules.emplace_back(s.path);
        vk::PipelineShaderStageCreateInfo stage{{}, s.stage, modules.back().handle(), "main"};
        if (!s.constants.empty()) {
            for (std::size_t k = 0; k < s.constants.size(); ++k) {
                entries[i].push_back(
                    vk::SpecializationMapEntry{s.constants[k].id, static_cast<std::uint32_t>(k * 4), 4});
                data[i].push_back(s.constants[k].value);
            }
            specializations[i] = vk::SpecializationInfo{static_cast<std::uint32_t>(entries[i].size()),
                                                        entries[i].data(), data[i].size() * sizeof(std::int32_t),
                                                        data[i].data()};
            stage.pSpecializationInfo = &specializations[i];
        }
        stages.push_back(stage);
    }

    vk::PipelineVertexInputStateCreateInfo vertexInput{{},
                                                       static_cast<std::uint32_t>(mDesc.vertexBindings.size()),
                                                       mDesc.vertexBindings.data(),
                                                       static_cast<std::uint32_t>(mDesc.vertexAttributes.size()),
                                                       mDesc.vertexAttributes.data()};
    vk::PipelineViewportStateCreateInfo viewportState{{}, 1, &mDesc.viewport, 1, &mDesc.scissor};
    vk::PipelineColorBlendStateCreateInfo blendState{{},
                                                     VK_FALSE,
                                                     vk::LogicOp::eCopy,
                                                     static_cast<std::uint32_t>(mDesc.colorBlendAttachments.size()),
                                                     mDesc.colorBlendAttachments.data()};
    vk::GraphicsPipelineCreateInfo info{{},
                                        static_cast<std::uint32_t>(stages.size()),
                                        stages.data(),
                                        &vertexInput,
                                        &mDesc.inputAssembly,
                                        nullptr,
                                        &viewportState,
                                        &mDesc.rasterization,
                                        &mDesc.multisample,
                                        mDesc.depthStencil ? &*mDesc.depthStencil : nullptr,
                                        &blendState,
                                        nullptr,
                                        mLayout.get(),
                                        mRenderpass->handle(),
                                        mSubpass};
    mPipeline = {mDevice.createGraphicsPipeline(nullptr, info).value, mDevice};
}

graphics_pipeline make_graphics_pipeline(descriptor_cache& cache, graphics_pipeline_config c)
{
    renderpass pass;
    std::uint32_t subpass = 0;
    if (c.pass) {
        pass = std::move(c.pass->pass);
        subpass = c.pass->subpass;
    } else if (c.ownAttachment) {
        auto a = *c.ownAttachment;
        if (a.subpasses.empty()) a.subpasses.push_back(a.has_depth() ? depth_stencil() : color(0));
        pass = renderpass_t{std::vector<attachment>{a}};
        pass.enable_shared_ownership();
    } else {
        throw logic_error("A graphics pipeline needs a render pass with a subpass, or an attachment.");
    }
    if (!c.viewport) throw logic_error("A graphics pipeline needs its viewport and scissor.");
    const renderpass_t& rp = *pass;
    if (subpass >= rp.subpass_count()) throw logic_error("The subpass index is outside the render pass.");

    graphics_pipeline_t::description d;
    d.shaders = std::move(c.shaders);
    for (const auto& v : c.inputs) {
        d.vertexBindings.push_back(
            vk::VertexInputBindingDescription{v.binding, v.stride, vk::VertexInputRate::eVertex});
        d.vertexAttributes.push_back(vk::VertexInputAttributeDescription{v.location, v.binding, v.format, 0});
    }
    d.inputAssembly = vk::PipelineInputAssemblyStateCreateInfo{{}, vk::PrimitiveTopology::eTriangleList, VK_FALSE};

    const auto& vp = *c.viewport;
    d.viewport = vk::Viewport{static_cast<float>(vp.offset.x),
                              static_cast<float>(vp.offset.y),
                              static_cast<float>(vp.extent.width),
                              static_cast<float>(vp.extent.height),
                              0.0f,
                              1.0f};
    d.scissor = vk::Rect2D{vp.offset, vp.extent};

    d.rasterization = vk::PipelineRasterizationStateCreateInfo{{},
                                                               VK_FALSE,
                                                               VK_FALSE,
                                                               vk::PolygonMode::eFill,
                                                               c.culling.mode,
                                                               c.frontFace,
                                                               c.bias ? VK_TRUE : VK_FALSE,
                                                               c.bias ? c.bias->constant_factor : 0.0f,
                                                               c.bias ? c.bias->clamp : 0.0f,
                                                               c.bias ? c.bias->slope_factor : 0.0f,
                                                               1.0f};
    d.multisample = vk::PipelineMultisampleStateCreateInfo{
        {}, rp.subpass_samples(subpass), VK_FALSE, 1.0f, nullptr, VK_FALSE, VK_FALSE};

    if (rp.desc().subpasses.at(subpass).depthStencil)
        d.depthStencil = vk::PipelineDepthStencilStateCreateInfo{{},
                                                                 c.depthTest.enabled ? VK_TRUE : VK_FALSE,
                                                                 c.depthWrite.enabled ? VK_TRUE : VK_FALSE,
                                                                 c.depthTest.op,
                                                                 VK_FALSE,
                                                                 c.stencil ? VK_TRUE : VK_FALSE,
                                                                 c.stencil ? c.stencil->front : vk::StencilOpState{},
                                                                 c.stencil ? c.stencil->back : vk::StencilOpState{},
                                                                 0.0f,
                                                                 1.0f};

    d.colorBlendAttachments.assign(rp.color_attachment_count(subpass), blend_state(false, vk::BlendFactor::eZero));
    for (const auto& b : c.blending) {
        if (b.attachment >= d.colorBlendAttachments.size())
            throw logic_error("Colour blending names an attachment the subpass does not write.");
        d.colorBlendAttachments[b.attachment] = b.state;
    }
    for (const auto& r : c.pushConstants)
        d.pushConstantRanges.push_back(vk::PushConstantRange{r.stages, r.offset, r.size});

    for (const auto& b : c.bindings)
        d.bindings.push_back(binding_record{b.set, b.binding, b.type, b.count, b.stages, {}, {}});
    const auto setLayouts = cache.layouts_for(d.bindings);
    return graphics_pipeline_t{std::move(d), std::move(pass), subpass, setLayouts};
}

}  // namespace avk
