#include "avk/graphics_pipeline.hpp"
#include <algorithm>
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

// Position of a stage in the pipeline's order, vertex first.
int stage_order(vk::ShaderStageFlagBits stage)
{
    switch (stage) {
    case vk::ShaderStageFlagBits::eVertex: return 0;
    case vk::ShaderStageFlagBits::eTessellationControl: return 1;
    case vk::ShaderStageFlagBits::eTessellationEvaluation: return 2;
    case vk::ShaderStageFlagBits::eGeometry: return 3;
    default: return 4;
    }
}

// The SPIR-V of each shader of `d` (in its order), each checked against what the pipeline offers
// its stage, the stages taken in pipeline order so that each one's inputs are checked against the
// outputs of the stage before.
std::vector<std::vector<std::uint32_t>> load_fitting_shaders(const graphics_pipeline_t::description& d,
                                                             const renderpass_t& rp, std::uint32_t subpass,
                                                             const std::vector<binding_record>& bindings)
{
    shader_slot slot;
    slot.bindings = bindings;
    slot.pushConstantRanges = d.pushConstantRanges;
    const auto& sp = rp.desc().subpasses.at(subpass);
    slot.colorAttachments = static_cast<std::uint32_t>(sp.colors.size());
    for (const auto& ref : sp.inputs)
        slot.inputAttachmentSamples.push_back(ref.attachment == VK_ATTACHMENT_UNUSED
                                                  ? vk::SampleCountFlagBits::e1
                                                  : rp.desc().attachments.at(ref.attachment).samples);

    std::vector<std::size_t> order(d.shaders.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return stage_order(d.shaders[a].stage) < stage_order(d.shaders[b].stage);
    });
    std::vector<std::vector<std::uint32_t>> code(d.shaders.size());
    for (const std::size_t i : order) {
        const auto& s = d.shaders[i];
        slot.stage = s.stage;
        slot.constants = s.constants;
        slot.vertexAttributes = s.stage == vk::ShaderStageFlagBits::eVertex
                                    ? d.vertexAttributes
                                    : std::vector<vk::VertexInputAttributeDescription>{};
        auto m = load_spirv_for(s.path, slot);
        code[i] = std::move(m.words);
        slot.previousOutputs = std::move(m.outputs);
        slot.previousFile = std::move(m.path);
    }
    return code;
}
}  // namespace

cfg::color_blending cfg::color_blending::additive(std::uint32_t attachment)
{
    return {attachment, blend_state(true, vk::BlendFactor::eOne)};
}

graphics_pipeline_t::graphics_pipeline_t(description d, renderpass pass, std::uint32_t subpass,
                                         const std::vector<vk::DescriptorSetLayout>& setLayouts,
                                         const std::vector<std::vector<std::uint32_t>>& code)
    : mDevice{current_root().device()}, mDesc{std::move(d)}, mRenderpass{std::move(pass)}, mSubpass{subpass}
{
    if (code.size() != mDesc.shaders.size()) throw logic_error("A graphics pipeline needs the code of each shader.");
    create_handles(setLayouts, code);
}

void graphics_pipeline_t::create_handles(const std::vector<vk::DescriptorSetLayout>& setLayouts,
                                         const std::vector<std::vector<std::uint32_t>>& code)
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
        modules.emplace_back(code[i]);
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
    const auto code = load_fitting_shaders(d, rp, subpass, d.bindings);
    const auto setLayouts = cache.layouts_for(d.bindings);
    return graphics_pipeline_t{std::move(d), std::move(pass), subpass, setLayouts, code};
}

}  // namespace avk
