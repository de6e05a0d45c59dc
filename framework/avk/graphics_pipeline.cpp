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
    return vk::PipelineColorBlendAttachmentState{}
        .setBlendEnable(enabled ? VK_TRUE : VK_FALSE)
        .setSrcColorBlendFactor(vk::BlendFactor::eOne)
        .setDstColorBlendFactor(destination)
        .setColorBlendOp(vk::BlendOp::eAdd)
        .setSrcAlphaBlendFactor(vk::BlendFactor::eOne)
        .setDstAlphaBlendFactor(destination)
        .setAlphaBlendOp(vk::BlendOp::eAdd)
        .setColorWriteMask(vk::ColorComponentFlagBits::eR | vk::ColorComponentFlagBits::eG |
                           vk::ColorComponentFlagBits::eB | vk::ColorComponentFlagBits::eA);
}

// The shader stages' create infos with what they point to (modules, specialization entries and
// data), kept until the pipeline is made.
struct shader_stages {
    std::vector<shader_module_t> modules;
    std::vector<std::vector<vk::SpecializationMapEntry>> entries;
    std::vector<std::vector<std::int32_t>> data;
    std::vector<vk::SpecializationInfo> specializations;
    std::vector<vk::PipelineShaderStageCreateInfo> infos;
};

// Makes each shader's module from its code (`code[i]` for `shaders[i]`); its specialization
// constants are 4-byte values, packed in order.
void make_shader_stages(const std::vector<shader_item>& shaders, const std::vector<std::vector<std::uint32_t>>& code,
                        shader_stages& out)
{
    out.modules.reserve(shaders.size());
    out.entries.resize(shaders.size());
    out.data.resize(shaders.size());
    out.specializations.resize(shaders.size());
    for (std::size_t i = 0; i < shaders.size(); ++i) {
        const auto& s = shaders[i];
        out.modules.emplace_back(code[i]);
        auto stage = vk::PipelineShaderStageCreateInfo{}
                         .setStage(s.stage)
                         .setModule(out.modules.back().handle())
                         .setPName("main");
        if (!s.constants.empty()) {
            for (std::size_t k = 0; k < s.constants.size(); ++k) {
                out.entries[i].push_back(vk::SpecializationMapEntry{}
                                             .setConstantID(s.constants[k].id)
                                             .setOffset(static_cast<std::uint32_t>(k * 4))
                                             .setSize(4));
                out.data[i].push_back(s.constants[k].value);
            }
            out.specializations[i] = vk::SpecializationInfo{}
                                         .setMapEntries(out.entries[i])
                                         .setDataSize(out.data[i].size() * sizeof(std::int32_t))
                                         .setPData(out.data[i].data());
            stage.setPSpecializationInfo(&out.specializations[i]);
        }
        out.infos.push_back(stage);
    }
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
                                                             const renderpass_t& rp, std::uint32_t subpass)
{
    shader_slot slot;
    slot.bindings = d.bindings;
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
    mLayout = {
        mDevice.createPipelineLayout(
            vk::PipelineLayoutCreateInfo{}.setSetLayouts(setLayouts).setPushConstantRanges(mDesc.pushConstantRanges)),
        mDevice};
    shader_stages stages;
    make_shader_stages(mDesc.shaders, code, stages);

    const auto vertexInput = vk::PipelineVertexInputStateCreateInfo{}
                                 .setVertexBindingDescriptions(mDesc.vertexBindings)
                                 .setVertexAttributeDescriptions(mDesc.vertexAttributes);
    const auto viewportState =
        vk::PipelineViewportStateCreateInfo{}.setViewports(mDesc.viewport).setScissors(mDesc.scissor);
    const auto blendState = vk::PipelineColorBlendStateCreateInfo{}
                                .setLogicOpEnable(VK_FALSE)
                                .setLogicOp(vk::LogicOp::eCopy)
                                .setAttachments(mDesc.colorBlendAttachments);
    const auto info = vk::GraphicsPipelineCreateInfo{}
                          .setStages(stages.infos)
                          .setPVertexInputState(&vertexInput)
                          .setPInputAssemblyState(&mDesc.inputAssembly)
                          .setPViewportState(&viewportState)
                          .setPRasterizationState(&mDesc.rasterization)
                          .setPMultisampleState(&mDesc.multisample)
                          .setPDepthStencilState(mDesc.depthStencil ? &*mDesc.depthStencil : nullptr)
                          .setPColorBlendState(&blendState)
                          .setLayout(mLayout.get())
                          .setRenderPass(mRenderpass->handle())
                          .setSubpass(mSubpass);
    mPipeline = {mDevice.createGraphicsPipeline(nullptr, info).value, mDevice};
}

namespace {

// The render pass and subpass given, or a one-subpass pass of the pipeline's own from the
// attachment (used as depth-stencil or as colour location 0 where it names no usage).
renderpass_and_subpass pass_and_subpass_of(graphics_pipeline_config& c)
{
    if (c.pass) return {std::move(c.pass->pass), c.pass->subpass};
    if (!c.ownAttachment)
        throw logic_error("A graphics pipeline needs a render pass with a subpass, or an attachment.");
    auto a = *c.ownAttachment;
    if (a.subpasses.empty()) a.subpasses.push_back(a.has_depth() ? depth_stencil() : color(0));
    renderpass pass = renderpass_t{std::vector<attachment>{a}};
    pass.enable_shared_ownership();
    return {std::move(pass), 0};
}

// One per-vertex binding per input, feeding its location from offset 0.
void describe_vertex_inputs(const std::vector<vertex_input>& inputs, graphics_pipeline_t::description& d)
{
    for (const auto& v : inputs) {
        d.vertexBindings.push_back(
            vk::VertexInputBindingDescription{}.setBinding(v.binding).setStride(v.stride).setInputRate(
                vk::VertexInputRate::eVertex));
        d.vertexAttributes.push_back(vk::VertexInputAttributeDescription{}
                                         .setLocation(v.location)
                                         .setBinding(v.binding)
                                         .setFormat(v.format)
                                         .setOffset(0));
    }
}

vk::Viewport viewport_of(const cfg::viewport_depth_scissors& vp)
{
    return vk::Viewport{}
        .setX(static_cast<float>(vp.offset.x))
        .setY(static_cast<float>(vp.offset.y))
        .setWidth(static_cast<float>(vp.extent.width))
        .setHeight(static_cast<float>(vp.extent.height))
        .setMinDepth(0.0f)
        .setMaxDepth(1.0f);
}

// Filled polygons of line width 1, the configured culling, front face and depth bias.
vk::PipelineRasterizationStateCreateInfo rasterization_state(const graphics_pipeline_config& c)
{
    return vk::PipelineRasterizationStateCreateInfo{}
        .setDepthClampEnable(VK_FALSE)
        .setRasterizerDiscardEnable(VK_FALSE)
        .setPolygonMode(vk::PolygonMode::eFill)
        .setCullMode(c.culling.mode)
        .setFrontFace(c.frontFace)
        .setDepthBiasEnable(c.bias ? VK_TRUE : VK_FALSE)
        .setDepthBiasConstantFactor(c.bias ? c.bias->constant_factor : 0.0f)
        .setDepthBiasClamp(c.bias ? c.bias->clamp : 0.0f)
        .setDepthBiasSlopeFactor(c.bias ? c.bias->slope_factor : 0.0f)
        .setLineWidth(1.0f);
}

// The subpass's sample count, without sample shading or alpha-to-coverage.
vk::PipelineMultisampleStateCreateInfo multisample_state(vk::SampleCountFlagBits samples)
{
    return vk::PipelineMultisampleStateCreateInfo{}
        .setRasterizationSamples(samples)
        .setSampleShadingEnable(VK_FALSE)
        .setMinSampleShading(1.0f)
        .setPSampleMask(nullptr)
        .setAlphaToCoverageEnable(VK_FALSE)
        .setAlphaToOneEnable(VK_FALSE);
}

// The configured depth test, depth writes and stencil test; no depth-bounds test.
vk::PipelineDepthStencilStateCreateInfo depth_stencil_state(const graphics_pipeline_config& c)
{
    return vk::PipelineDepthStencilStateCreateInfo{}
        .setDepthTestEnable(c.depthTest.enabled ? VK_TRUE : VK_FALSE)
        .setDepthWriteEnable(c.depthWrite.enabled ? VK_TRUE : VK_FALSE)
        .setDepthCompareOp(c.depthTest.op)
        .setDepthBoundsTestEnable(VK_FALSE)
        .setStencilTestEnable(c.stencil ? VK_TRUE : VK_FALSE)
        .setFront(c.stencil ? c.stencil->front : vk::StencilOpState{})
        .setBack(c.stencil ? c.stencil->back : vk::StencilOpState{})
        .setMinDepthBounds(0.0f)
        .setMaxDepthBounds(1.0f);
}

// One state per colour attachment of the subpass: no blending, except where configured.
std::vector<vk::PipelineColorBlendAttachmentState>
color_blend_attachments(const std::vector<cfg::color_blending>& blending, std::size_t colorAttachmentCount)
{
    std::vector<vk::PipelineColorBlendAttachmentState> states(colorAttachmentCount,
                                                              blend_state(false, vk::BlendFactor::eZero));
    for (const auto& b : blending) {
        if (b.attachment >= states.size())
            throw logic_error("Colour blending names an attachment the subpass does not write.");
        states[b.attachment] = b.state;
    }
    return states;
}

}  // namespace

graphics_pipeline make_graphics_pipeline(descriptor_cache& cache, graphics_pipeline_config c)
{
    auto [pass, subpass] = pass_and_subpass_of(c);
    if (!c.viewport) throw logic_error("A graphics pipeline needs its viewport and scissor.");
    const renderpass_t& rp = *pass;
    if (subpass >= rp.subpass_count()) throw logic_error("The subpass index is outside the render pass.");

    graphics_pipeline_t::description d;
    d.shaders = std::move(c.shaders);
    describe_vertex_inputs(c.inputs, d);
    d.inputAssembly = vk::PipelineInputAssemblyStateCreateInfo{}
                          .setTopology(vk::PrimitiveTopology::eTriangleList)
                          .setPrimitiveRestartEnable(VK_FALSE);
    d.viewport = viewport_of(*c.viewport);
    d.scissor = vk::Rect2D{c.viewport->offset, c.viewport->extent};
    d.rasterization = rasterization_state(c);
    d.multisample = multisample_state(rp.subpass_samples(subpass));
    if (rp.desc().subpasses.at(subpass).depthStencil) d.depthStencil = depth_stencil_state(c);
    d.colorBlendAttachments = color_blend_attachments(c.blending, rp.color_attachment_count(subpass));
    for (const auto& r : c.pushConstants)
        d.pushConstantRanges.push_back(
            vk::PushConstantRange{}.setStageFlags(r.stages).setOffset(r.offset).setSize(r.size));

    for (const auto& b : c.bindings)
        d.bindings.push_back(binding_record{b.set, b.binding, b.type, b.count, b.stages, {}, {}});
    const auto code = load_fitting_shaders(d, rp, subpass);
    const auto setLayouts = cache.layouts_for(d.bindings);
    return graphics_pipeline_t{std::move(d), std::move(pass), subpass, setLayouts, code};
}

}  // namespace avk
