#pragma once
// Graphics pipelines built from configuration items: shaders (with specialization constants),
// vertex inputs, fixed-function items, the viewport, the render pass with a subpass (or one
// attachment for a pass of its own), the push-constant range and the descriptor binding records.
// Defaults: triangle list, filled polygons, line width 1, back faces culled, counter-clockwise
// front faces, depth test LESS with writes, no stencil test, no depth bias, no blending.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include <vulkan/vulkan.hpp>
#include "avk/attachment.hpp"
#include "avk/descriptor_cache.hpp"
#include "avk/owning_resource.hpp"
#include "avk/renderpass.hpp"
#include "avk/shader.hpp"
#include "avk/unique_handle.hpp"

namespace avk {

struct shader_item {
    vk::ShaderStageFlagBits stage = vk::ShaderStageFlagBits::eVertex;
    std::string path;
    std::vector<specialization_constant> constants;
};
inline shader_item vertex_shader(std::string path) { return {vk::ShaderStageFlagBits::eVertex, std::move(path), {}}; }
inline shader_item fragment_shader(std::string path, std::vector<specialization_constant> constants = {})
{
    return {vk::ShaderStageFlagBits::eFragment, std::move(path), std::move(constants)};
}
inline shader_item geometry_shader(std::string path)
{
    return {vk::ShaderStageFlagBits::eGeometry, std::move(path), {}};
}

class graphics_pipeline_t {
public:
    // The create state in plain values. The pipeline and its layout are made from exactly these
    // (the create info points into them), so they stay a true record of what the driver got.
    struct description {
        std::vector<shader_item> shaders;
        std::vector<vk::VertexInputBindingDescription> vertexBindings;
        std::vector<vk::VertexInputAttributeDescription> vertexAttributes;
        vk::PipelineInputAssemblyStateCreateInfo inputAssembly;
        vk::Viewport viewport;
        vk::Rect2D scissor;
        vk::PipelineRasterizationStateCreateInfo rasterization;
        vk::PipelineMultisampleStateCreateInfo multisample;
        // Absent when the subpass has no depth-stencil attachment.
        std::optional<vk::PipelineDepthStencilStateCreateInfo> depthStencil;
        // One per colour attachment of the subpass, in location order.
        std::vector<vk::PipelineColorBlendAttachmentState> colorBlendAttachments;
        std::vector<vk::PushConstantRange> pushConstantRanges;
        // Set, binding, descriptor type, count and stages of every binding record, in the order
        // given, without their resources: the descriptor-set layouts are made from these.
        std::vector<binding_record> bindings;
    };

    // Makes the layout (from `setLayouts` and the push-constant ranges) and the pipeline for the
    // subpass of `pass`; `code` holds the SPIR-V words of each shader of `d`, in the same order.
    graphics_pipeline_t(description d, renderpass pass, std::uint32_t subpass,
                        const std::vector<vk::DescriptorSetLayout>& setLayouts,
                        const std::vector<std::vector<std::uint32_t>>& code);
    vk::Pipeline handle() const { return mPipeline.get(); }
    vk::PipelineLayout layout_handle() const { return mLayout.get(); }
    const description& desc() const { return mDesc; }
    // The render pass the pipeline was built for.
    const renderpass_t& get_renderpass() const { return *mRenderpass; }
    std::uint32_t subpass_id() const { return mSubpass; }
    // The shader files and specialization constants the pipeline was built from.
    const std::vector<shader_item>& shaders() const { return mDesc.shaders; }

private:
    void create_handles(const std::vector<vk::DescriptorSetLayout>& setLayouts,
                        const std::vector<std::vector<std::uint32_t>>& code);
    vk::Device mDevice;
    description mDesc;
    renderpass mRenderpass;
    std::uint32_t mSubpass = 0;
    // The layout is declared first so that the pipeline is destroyed before it.
    unique_handle<vk::PipelineLayout> mLayout;
    unique_handle<vk::Pipeline> mPipeline;
};
using graphics_pipeline = owning_resource<graphics_pipeline_t>;

// ---- configuration items ----

// One per-vertex binding feeding one location from offset 0.
struct vertex_input {
    std::uint32_t binding = 0;
    std::uint32_t location = 0;
    vk::Format format = vk::Format::eR32G32B32Sfloat;
    std::uint32_t stride = 12;
};

struct push_constant_range {
    vk::ShaderStageFlags stages;
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
};

// The render pass (shared) and the subpass the pipeline is used in.
struct renderpass_and_subpass {
    renderpass pass;
    std::uint32_t subpass = 0;
};

namespace cfg {
struct culling_mode {
    vk::CullModeFlags mode;
    static culling_mode disabled() { return {vk::CullModeFlagBits::eNone}; }
    static culling_mode cull_front_faces() { return {vk::CullModeFlagBits::eFront}; }
    static culling_mode cull_back_faces() { return {vk::CullModeFlagBits::eBack}; }
};
struct depth_test {
    bool enabled = true;
    vk::CompareOp op = vk::CompareOp::eLess;
    static depth_test disabled() { return {false, vk::CompareOp::eLess}; }
    static depth_test enabled_with(vk::CompareOp op) { return {true, op}; }
};
struct depth_write {
    bool enabled = true;
    static depth_write disabled() { return {false}; }
};
struct stencil_test {
    vk::StencilOpState front;
    vk::StencilOpState back;
    static stencil_test both(const vk::StencilOpState& s) { return {s, s}; }
};
struct depth_bias {
    float constant_factor = 0.0f;
    float clamp = 0.0f;
    float slope_factor = 0.0f;
};
struct color_blending {
    std::uint32_t attachment = 0;
    vk::PipelineColorBlendAttachmentState state;
    // Source ONE + destination ONE, ADD, for colour and alpha; RGBA written.
    static color_blending additive(std::uint32_t attachment);
};
// Static viewport (depth 0 to 1) and scissor over offset and extent.
struct viewport_depth_scissors {
    vk::Offset2D offset{0, 0};
    vk::Extent2D extent;
    static viewport_depth_scissors from_extent(vk::Extent2D e) { return {{0, 0}, e}; }
};
}  // namespace cfg

// Everything the items set; built by make_graphics_pipeline.
struct graphics_pipeline_config {
    std::vector<shader_item> shaders;
    std::vector<vertex_input> inputs;
    cfg::culling_mode culling = cfg::culling_mode::cull_back_faces();
    vk::FrontFace frontFace = vk::FrontFace::eCounterClockwise;
    cfg::depth_test depthTest;
    cfg::depth_write depthWrite;
    std::optional<cfg::stencil_test> stencil;
    std::optional<cfg::depth_bias> bias;
    std::vector<cfg::color_blending> blending;
    std::optional<cfg::viewport_depth_scissors> viewport;
    std::optional<renderpass_and_subpass> pass;
    std::optional<attachment> ownAttachment;
    std::vector<push_constant_range> pushConstants;
    std::vector<binding_record> bindings;

    void add(shader_item s) { shaders.push_back(std::move(s)); }
    void add(const vertex_input& v) { inputs.push_back(v); }
    void add(const cfg::culling_mode& c) { culling = c; }
    void add(const cfg::depth_test& d) { depthTest = d; }
    void add(const cfg::depth_write& d) { depthWrite = d; }
    void add(const cfg::stencil_test& s) { stencil = s; }
    void add(const cfg::depth_bias& b) { bias = b; }
    void add(const cfg::color_blending& b) { blending.push_back(b); }
    void add(const cfg::viewport_depth_scissors& v) { viewport = v; }
    void add(renderpass_and_subpass p) { pass = std::move(p); }
    void add(attachment a) { ownAttachment = std::move(a); }
    void add(const push_constant_range& r) { pushConstants.push_back(r); }
    void add(binding_record b) { bindings.push_back(std::move(b)); }
    void add(std::vector<binding_record> bs)
    {
        for (auto& b : bs) bindings.push_back(std::move(b));
    }
};

// Builds the pipeline; the descriptor-set layouts come from `cache`, so that the sets it later
// hands out for the same binding list match. Each shader file is loaded only when its module fits
// the pipeline (stage, descriptors, push constants, the stage before or the vertex input, the
// subpass's attachments; see shader_misfit), before any of it reaches the device; a shader that
// does not fit under either name ends with the error that it could not be loaded. A pipeline given an attachment
// instead of a render pass gets a one-subpass pass of its own from it, with the default dependencies.
graphics_pipeline make_graphics_pipeline(descriptor_cache& cache, graphics_pipeline_config config);

template <typename... Items>
graphics_pipeline create_graphics_pipeline_for(descriptor_cache& cache, Items&&... items)
{
    graphics_pipeline_config config;
    (config.add(std::forward<Items>(items)), ...);
    return make_graphics_pipeline(cache, std::move(config));
}

}  // namespace avk
