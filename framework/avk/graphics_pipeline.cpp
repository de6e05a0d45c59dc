#include "avk/graphics_pipeline.hpp"
#include <memory>
#include "avk/errors.hpp"
#include "avk/root.hpp"
#include "avk/shader.hpp"

namespace avk {

cfg::color_blending cfg::color_blending::additive(std::uint32_t attachment)
{
    vk::PipelineColorBlendAttachmentState s{VK_TRUE,
                                            vk::BlendFactor::eOne,
                                            vk::BlendFactor::eOne,
                                            vk::BlendOp::eAdd,
                                            vk::BlendFactor::eOne,
                                            vk::BlendFactor::eOne,
                                            vk::BlendOp::eAdd,
                                            vk::ColorComponentFlagBits::eR | vk::ColorComponentFlagBits::eG |
                                                vk::ColorComponentFlagBits::eB | vk::ColorComponentFlagBits::eA};
    return {attachment, s};
}

graphics_pipeline make_graphics_pipeline(descriptor_cache& cache, graphics_pipeline_config c)
{
    const vk::Device device = current_root().device();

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

    // Shader stages; modules and specialization data live until the pipeline is made.
    std::vector<shader_module_t> modules;
    modules.reserve(c.shaders.size());
    std::vector<std::vector<vk::SpecializationMapEntry>> entries(c.shaders.size());
    std::vector<std::vector<std::int32_t>> data(c.shaders.size());
    std::vector<vk::SpecializationInfo> specs(c.shaders.size());
    std::vector<vk::PipelineShaderStageCreateInfo> stages;
    for (std::size_t i = 0; i < c.shaders.size(); ++i) {
        const auto& s = c.shaders[i];
        modules.emplace_back(s.path);
        vk::PipelineShaderStageCreateInfo stage{{}, s.stage, modules.back().handle(), "main"};
        if (!s.constants.empty()) {
            for (std::size_t k = 0; k < s.constants.size(); ++k) {
                entries[i].push_back(vk::SpecializationMapEntry{s.constants[k].id, static_cast<std::uint32_t>(k * 4), 4});
                data[i].push_back(s.constants[k].value);
            }
            specs[i] = vk::SpecializationInfo{static_cast<std::uint32_t>(entries[i].size()), entries[i].data(),
                                              data[i].size() * sizeof(std::int32_t), data[i].data()};
            stage.pSpecializationInfo = &specs[i];
        }
        stages.push_back(stage);
    }

    std::vector<vk::VertexInputBindingDescription> bindings;
    std::vector<vk::VertexInputAttributeDescription> attributes;
    for (const auto& v : c.inputs) {
        bindings.push_back(vk::VertexInputBindingDescription{v.binding, v.stride, vk::VertexInputRate::eVertex});
        attributes.push_back(vk::VertexInputAttributeDescription{v.location, v.binding, v.format, 0});
    }
    vk::PipelineVertexInputStateCreateInfo vertexInput{{}, static_cast<std::uint32_t>(bindings.size()), bindings.data(),
                                                       static_cast<std::uint32_t>(attributes.size()), attributes.data()};
    vk::PipelineInputAssemblyStateCreateInfo assembly{{}, vk::PrimitiveTopology::eTriangleList, VK_FALSE};

    const auto& vp = *c.viewport;
    vk::Viewport viewport{static_cast<float>(vp.offset.x), static_cast<float>(vp.offset.y),
                          static_cast<float>(vp.extent.width), static_cast<float>(vp.extent.height), 0.0f, 1.0f};
    vk::Rect2D scissor{vp.offset, vp.extent};
    vk::PipelineViewportStateCreateInfo viewportState{{}, 1, &viewport, 1, &scissor};

    vk::PipelineRasterizationStateCreateInfo raster{{},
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
    vk::PipelineMultisampleStateCreateInfo multisample{{}, rp.subpass_samples(subpass), VK_FALSE, 1.0f, nullptr, VK_FALSE, VK_FALSE};

    vk::PipelineDepthStencilStateCreateInfo depthStencil{{},
                                                         c.depthTest.enabled ? VK_TRUE : VK_FALSE,
                                                         c.depthWrite.enabled ? VK_TRUE : VK_FALSE,
                                                         c.depthTest.op,
                                                         VK_FALSE,
                                                         c.stencil ? VK_TRUE : VK_FALSE,
                                                         c.stencil ? c.stencil->front : vk::StencilOpState{},
                                                         c.stencil ? c.stencil->back : vk::StencilOpState{},
                                                         0.0f,
                                                         1.0f};
    const bool hasDepth = rp.desc().subpasses.at(subpass).depthStencil.has_value();

    const vk::PipelineColorBlendAttachmentState off{VK_FALSE,
                                                    vk::BlendFactor::eOne,
                                                    vk::BlendFactor::eZero,
                                                    vk::BlendOp::eAdd,
                                                    vk::BlendFactor::eOne,
                                                    vk::BlendFactor::eZero,
                                                    vk::BlendOp::eAdd,
                                                    vk::ColorComponentFlagBits::eR | vk::ColorComponentFlagBits::eG |
                                                        vk::ColorComponentFlagBits::eB | vk::ColorComponentFlagBits::eA};
    std::vector<vk::PipelineColorBlendAttachmentState> blends(rp.color_attachment_count(subpass), off);
    for (const auto& b : c.blending) {
        if (b.attachment >= blends.size()) throw logic_error("Colour blending names an attachment the subpass does not write.");
        blends[b.attachment] = b.state;
    }
    vk::PipelineColorBlendStateCreateInfo blendState{{}, VK_FALSE, vk::LogicOp::eCopy, static_cast<std::uint32_t>(blends.size()),
                                                     blends.data()};

    std::vector<vk::PushConstantRange> ranges;
    for (const auto& r : c.pushConstants) ranges.push_back(vk::PushConstantRange{r.stages, r.offset, r.size});
    auto setLayouts = cache.layouts_for(c.bindings);
    vk::PipelineLayout layout = device.createPipelineLayout(vk::PipelineLayoutCreateInfo{
        {}, static_cast<std::uint32_t>(setLayouts.size()), setLayouts.data(), static_cast<std::uint32_t>(ranges.size()), ranges.data()});

    vk::GraphicsPipelineCreateInfo info{{},
                                        static_cast<std::uint32_t>(stages.size()),
                                        stages.data(),
                                        &vertexInput,
                                        &assembly,
                                        nullptr,
                                        &viewportState,
                                        &raster,
                                        &multisample,
                                        hasDepth ? &depthStencil : nullptr,
                                        &blendState,
                                        nullptr,
                                        layout,
                                        rp.handle(),
                                        subpass};
    vk::Pipeline pipeline;
    try {
        auto result = device.createGraphicsPipeline(nullptr, info);
        pipeline = result.value;
    } catch (...) {
        device.destroyPipelineLayout(layout);
        throw;
    }
    graphics_pipeline_t result{device, pipeline, layout, std::move(pass), subpass};
    result.set_shaders(std::move(c.shaders));
    return result;
}

}  // namespace avk
