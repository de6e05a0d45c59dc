// The ten graphics pipelines of the deferred renderer, built in the order of their table: the
// subpass-0 mesh pipelines, the stencil marking, the two light volumes and the ambient pass of
// subpass 1, then the two blur passes, the shadow pass and the composite, each with a pass of its own.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>
#include "app/glimmerhold_app.hpp"
#include "avk/attachment.hpp"
#include "avk/graphics_pipeline.hpp"
#include "gvk/context_vulkan.hpp"
#include "render/render_bindings.hpp"
#include "render/render_targets.hpp"

namespace {

// Binding and location 0 with a tightly packed vec3: three floats of 4 bytes give the stride of
// 12. The stencil, light-volume and shadow pipelines read nothing else from a vertex.
const avk::vertex_input positionInput{0, 0, vk::Format::eR32G32B32Sfloat, 12};
const vk::ShaderStageFlags vertexStage{vk::ShaderStageFlagBits::eVertex};

vk::StencilOpState stencil_state(vk::StencilOp fail, vk::StencilOp pass, vk::StencilOp depthFail, vk::CompareOp compare)
{
    // All eight stencil bits are compared and written, against reference 0, so a compare of
    // eNotEqual passes exactly where an earlier draw left a non-zero count.
    return vk::StencilOpState{fail, pass, depthFail, compare, 0xFF, 0xFF, 0};
}

// The fragment stage of a lighting pipeline: the single-sample file, or for multisampled targets the
// multisample file with the sample count as specialization constant 0.
avk::shader_item lighting_shader(vk::SampleCountFlagBits samples, const std::string& singleSample,
                                 const std::string& multisample)
{
    if (samples == vk::SampleCountFlagBits::e1) return avk::fragment_shader(singleSample);
    // The enumerators of vk::SampleCountFlagBits have the count itself as their value, so e4
    // reaches the shader as the integer 4.
    return avk::fragment_shader(multisample, {{0, static_cast<std::int32_t>(samples)}});
}

}  // namespace

void glimmerhold_app::make_pipelines(const std::vector<avk::attachment>& main, const avk::attachment& shadowAttachment)
{
    // Each main framebuffer builds a pass of its own from this table, and Vulkan runs a pipeline
    // only in a pass compatible with the one it was made for. Both sides therefore use the same
    // two callbacks: dependencies must be identical, while layouts may differ, so it does no harm
    // that entry A0 comes from the last frame's view.
    avk::renderpass mainPass = avk::renderpass_t{main, set_internal_subpass_sync, main_pass_adjustment};
    // Six pipelines are given this pass, so its ownership has to be shared before the first of
    // them is built.
    mainPass.enable_shared_ownership();
    make_mesh_pipelines(mainPass);
    make_light_stencil_pipeline(mainPass);
    make_light_volume_pipelines(mainPass);
    make_ambient_pipeline(mainPass);
    make_blur_pipelines();
    make_shadow_pipeline(shadowAttachment);
    make_composite_pipeline();
}

void glimmerhold_app::make_mesh_pipelines(avk::renderpass& mainPass)
{
    using namespace avk::cfg;
    // Framebuffer 0 must exist by now, as at(0) throws on an empty vector. It can stand for the
    // other frames because their main framebuffers are made with the same size.
    const vk::Extent2D mainSize = mMainFramebuffers.at(0)->extent();
    // Each attribute has a binding of its own with a stride equal to its size, 12 bytes for three
    // floats and 8 for two, so the vertex buffers are not interleaved.
    const std::vector<avk::vertex_input> meshInputs{{0, 0, vk::Format::eR32G32B32Sfloat, 12},
                                                    {1, 1, vk::Format::eR32G32Sfloat, 8},
                                                    {2, 2, vk::Format::eR32G32B32Sfloat, 12},
                                                    {3, 3, vk::Format::eR32G32B32Sfloat, 12}};
    auto mesh_pipeline = [&](const std::string& vs, const std::string& fs, std::uint32_t pushSize,
                             std::vector<avk::binding_record> b,
                             std::vector<avk::specialization_constant> fsConstants = {}) {
        avk::graphics_pipeline_config c;
        c.add(avk::vertex_shader(vs));
        c.add(avk::fragment_shader(fs, std::move(fsConstants)));
        for (const auto& in : meshInputs) c.add(in);
        c.add(viewport_depth_scissors::from_extent(mainSize));
        c.add(avk::renderpass_and_subpass{mainPass, 0});
        c.add(avk::push_constant_range{vertexStage, 0, pushSize});
        c.add(std::move(b));
        return avk::make_graphics_pipeline(mDescriptorCache, std::move(c));
    };
    // Specialization constant 0 is the length of mTextures, the vector that gbuffer() binds as its
    // array, but at least 1: 12 textures give 12, an empty vector gives 1. The 128 bytes of push
    // constants are the full amount Vulkan guarantees on every device.
    mGBufferPipeline = mesh_pipeline("shaders/transform_and_pass_pos_nrm_uv.vert", "shaders/gbuffer.frag", 128,
                                     render_bindings::gbuffer(*this),
                                     {{0, static_cast<std::int32_t>(std::max<std::size_t>(mTextures.size(), 1))}});
    mBulbPipeline = mesh_pipeline("shaders/irrlicht.vert", "shaders/irrlicht.frag", 80, render_bindings::bulb(*this));
}

// Draws both faces of a closed light volume against the scene's depth and counts where the depth
// test fails: one kind of face adds 1, the other subtracts 1. A surface in front of the volume
// hides both faces and one behind it hides neither, so both end at 0; a surface inside hides just
// the far face and stays non-zero. Wrapping makes the order of the faces irrelevant: 0 goes to 255
// and back to 0, where clamping would end at 1.
void glimmerhold_app::make_light_stencil_pipeline(avk::renderpass& mainPass)
{
    using namespace avk::cfg;
    // Depth-fail counting of back and front faces.
    mLightStencilPipeline = avk::create_graphics_pipeline_for(
        mDescriptorCache, avk::vertex_shader("shaders/light_stencil.vert"),
        avk::fragment_shader("shaders/light_stencil.frag"), positionInput, culling_mode::disabled(),
        depth_test::enabled_with(vk::CompareOp::eLess), depth_write::disabled(),
        stencil_test{stencil_state(vk::StencilOp::eKeep, vk::StencilOp::eKeep, vk::StencilOp::eDecrementAndWrap,
                                   vk::CompareOp::eAlways),
                     stencil_state(vk::StencilOp::eKeep, vk::StencilOp::eKeep, vk::StencilOp::eIncrementAndWrap,
                                   vk::CompareOp::eAlways)},
        viewport_depth_scissors::from_extent(mMainFramebuffers.at(0)->extent()),
        avk::renderpass_and_subpass{mainPass, 1}, avk::push_constant_range{vertexStage, 0, 72},
        render_bindings::light_stencil(*this, 0));
}

// Expects the stencil pipeline to have marked the same volume first, with a barrier between the
// two draws. Zeroing the marks while shading lets the next light start from 0 without a clear.
// Back faces are drawn with the depth test off, so the volume still covers its pixels when the
// camera is inside it. Additive blending sums the lights in the lighting attachment.
void glimmerhold_app::make_light_volume_pipelines(avk::renderpass& mainPass)
{
    using namespace avk::cfg;
    const vk::Extent2D mainSize = mMainFramebuffers.at(0)->extent();
    // Shaded where the stencil marking is non-zero (and reset to zero there).
    const auto shadeMarked = stencil_test::both(
        stencil_state(vk::StencilOp::eZero, vk::StencilOp::eZero, vk::StencilOp::eZero, vk::CompareOp::eNotEqual));
    auto light_volume_pipeline = [&](const char* singleSample, const char* multisample,
                                     std::vector<avk::binding_record> bindings) {
        return avk::create_graphics_pipeline_for(
            mDescriptorCache, avk::vertex_shader("shaders/light.vert"),
            lighting_shader(mSampleCount, singleSample, multisample), positionInput, culling_mode::cull_front_faces(),
            depth_test::disabled(), depth_write::disabled(), shadeMarked, color_blending::additive(0),
            viewport_depth_scissors::from_extent(mainSize), avk::renderpass_and_subpass{mainPass, 1},
            avk::push_constant_range{vertexStage, 0, 72}, std::move(bindings));
    };
    mPointLightPipeline = light_volume_pipeline("shaders/light.frag", "shaders/lightMS.frag",
                                                render_bindings::point_light(*this, 0));
    mSpotlightPipeline = light_volume_pipeline("shaders/spotlight.frag", "shaders/spotlightMS.frag",
                                               render_bindings::spotlight(*this, 0));
}

// No vertex input is declared, so screen.vert has to produce its positions itself, and with front
// faces culled they must be wound as back faces. Additive blending puts the result on top of the
// light volumes in the same attachment.
void glimmerhold_app::make_ambient_pipeline(avk::renderpass& mainPass)
{
    using namespace avk::cfg;
    mAmbientPipeline = avk::create_graphics_pipeline_for(
        mDescriptorCache, avk::vertex_shader("shaders/screen.vert"),
        lighting_shader(mSampleCount, "shaders/screen.frag", "shaders/screenMS.frag"), culling_mode::cull_front_faces(),
        depth_test::disabled(), depth_write::disabled(), color_blending::additive(0),
        viewport_depth_scissors::from_extent(mMainFramebuffers.at(0)->extent()),
        avk::renderpass_and_subpass{mainPass, 1}, avk::push_constant_range{vk::ShaderStageFlagBits::eFragment, 0, 4},
        render_bindings::ambient(*this, 0));
}

void glimmerhold_app::make_blur_pipelines()
{
    using namespace avk::cfg;
    // Declared by hand and not from a view, so format, sample count and colour slot have to match
    // the images add_bloom_targets makes. Those also set a final layout, which render-pass
    // compatibility ignores.
    const auto blurAttachment = avk::attachment::declare(target_format::rgba8, vk::SampleCountFlagBits::e1,
                                                         {avk::color(0)});
    auto blur_pipeline = [&](const char* fragmentShader, const std::vector<avk::framebuffer>& framebuffers,
                             std::vector<avk::binding_record> bindings) {
        return avk::create_graphics_pipeline_for(
            mDescriptorCache, avk::vertex_shader("shaders/gaussblur.vert"), avk::fragment_shader(fragmentShader),
            blurAttachment, culling_mode::cull_front_faces(), depth_test::disabled(), depth_write::disabled(),
            viewport_depth_scissors::from_extent(framebuffers.at(0)->extent()), std::move(bindings));
    };
    mBlurVerticalPipeline = blur_pipeline("shaders/gaussblur_v.frag", mBlurVerticalFramebuffers,
                                          render_bindings::blur_vertical(*this, 0));
    mBlurHorizontalPipeline = blur_pipeline("shaders/gaussblur_h.frag", mBlurHorizontalFramebuffers,
                                            render_bindings::blur_horizontal(*this, 0));
}

// There is no fragment shader, as the pass writes depth alone. With front faces culled the map
// holds the depth of back faces, and the bias shifts it further to keep surfaces from shadowing
// themselves.
void glimmerhold_app::make_shadow_pipeline(const avk::attachment& shadowAttachment)
{
    using namespace avk::cfg;
    // Every spotlight's layer is written by the geometry stage.
    mShadowPipeline = avk::create_graphics_pipeline_for(
        mDescriptorCache, avk::vertex_shader("shaders/shadow.vert"), avk::geometry_shader("shaders/shadow.geom"),
        positionInput, shadowAttachment, culling_mode::cull_front_faces(), depth_bias{1.25f, 0.0f, 1.75f},
        viewport_depth_scissors::from_extent(mShadowFramebuffers.at(0)->extent()),
        avk::push_constant_range{vertexStage, 0, 128}, render_bindings::shadow(*this, 0));
}

void glimmerhold_app::make_composite_pipeline()
{
    using namespace avk::cfg;
    // Its pass takes the dependencies of the pass the window made its back-buffer framebuffers with,
    // so that the two are compatible.
    gvk::window* wnd = gvk::framework_context().main_window();
    auto& backBuffer = wnd->backbuffer_at_index(0);
    const auto backBufferDependencies = wnd->backbuffer_renderpass().desc().dependencies;
    // The pass has the colour view of the back buffer as its one attachment. With no depth
    // attachment to use, the pipeline below turns depth test and depth writes off.
    avk::renderpass compositePass = avk::renderpass_t{
        {avk::attachment::declare_for(backBuffer.image_view_at(0), {avk::color(0)})}, {}, [&](avk::renderpass_t& pass) {
            pass.dependencies() = backBufferDependencies;
        }};
    compositePass.enable_shared_ownership();
    mCompositePipeline = avk::create_graphics_pipeline_for(
        mDescriptorCache, avk::vertex_shader("shaders/composite.vert"), avk::fragment_shader("shaders/composite.frag"),
        avk::renderpass_and_subpass{compositePass, 0}, culling_mode::cull_front_faces(), depth_test::disabled(),
        depth_write::disabled(), viewport_depth_scissors::from_extent(backBuffer.extent()),
        render_bindings::composite(*this, 0));
}
