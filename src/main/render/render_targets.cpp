// Render targets, render passes and graphics pipelines of the deferred renderer.
#include "render/render_targets.hpp"
#include <algorithm>
#include <cmath>
#include <iostream>
#include "app/glimmerhold_app.hpp"
#include "avk/attachment.hpp"
#include "avk/graphics_pipeline.hpp"
#include "avk/log.hpp"
#include "avk/root.hpp"
#include "gvk/context_vulkan.hpp"
#include "render/render_bindings.hpp"

vk::Extent2D half_extent(vk::Extent2D extent) { return vk::Extent2D{extent.width >> 1u, extent.height >> 1u}; }

void add_stencil_aspect(avk::image_view_t& view)
{
    view.create_info().subresourceRange.aspectMask |= vk::ImageAspectFlagBits::eStencil;
}

void enable_depth_compare(avk::sampler_t& sampler)
{
    sampler.create_info().compareEnable = VK_TRUE;
    sampler.create_info().compareOp = vk::CompareOp::eLessOrEqual;
}

void set_internal_subpass_sync(avk::renderpass_sync& sync)
{
    if (sync.is_source_external() || sync.is_destination_external()) return;
    sync.source_stages = vk::PipelineStageFlagBits::eColorAttachmentOutput;
    sync.source_access = vk::AccessFlagBits::eColorAttachmentWrite;
    sync.destination_stages = vk::PipelineStageFlagBits::eFragmentShader;
    sync.destination_access = vk::AccessFlagBits::eInputAttachmentRead;
}

void add_stencil_self_dependency(avk::renderpass_t& pass)
{
    pass.dependencies().push_back(vk::SubpassDependency{
        1, 1, vk::PipelineStageFlagBits::eLateFragmentTests, vk::PipelineStageFlagBits::eEarlyFragmentTests,
        vk::AccessFlagBits::eDepthStencilAttachmentWrite, vk::AccessFlagBits::eDepthStencilAttachmentRead,
        vk::DependencyFlagBits::eByRegion});
}

void add_depth_order_dependency(avk::renderpass_t& pass)
{
    pass.dependencies().push_back(vk::SubpassDependency{
        0, 1, vk::PipelineStageFlagBits::eLateFragmentTests,
        vk::PipelineStageFlagBits::eEarlyFragmentTests | vk::PipelineStageFlagBits::eLateFragmentTests,
        vk::AccessFlagBits::eDepthStencilAttachmentWrite,
        vk::AccessFlagBits::eDepthStencilAttachmentRead | vk::AccessFlagBits::eDepthStencilAttachmentWrite,
        vk::DependencyFlagBits::eByRegion});
}

int choose_msaa(int requested, vk::SampleCountFlags supported, std::string& why)
{
    const int counts[] = {8, 4, 2, 1};
    auto is_supported = [&](int c) { return static_cast<bool>(supported & static_cast<vk::SampleCountFlagBits>(c)); };
    const bool valid = requested == 1 || requested == 2 || requested == 4 || requested == 8;
    if (valid && is_supported(requested)) return requested;
    int chosen = 1;
    if (valid)
        for (int c : counts)
            if (c < requested && is_supported(c)) {
                chosen = c;
                break;
            }
    std::string list;
    for (int c : {1, 2, 4, 8})
        if (is_supported(c)) list += (list.empty() ? "" : ", ") + std::to_string(c);
    why = valid ? "The device cannot render " + std::to_string(requested) + " samples per pixel (it supports " + list +
                      ")"
                : "The msaa setting " + std::to_string(requested) + " is not one of 1, 2, 4 or 8";
    why += "; using msaa " + std::to_string(chosen) + " instead.";
    return chosen;
}

int choose_shadow_map_size(int requested, std::uint32_t largest, std::string& why)
{
    if (requested >= 1 && static_cast<std::uint32_t>(requested) <= largest) return requested;
    const int chosen = static_cast<int>(std::min<std::uint32_t>(2048u, largest));
    why = "The shadow-map size " + std::to_string(requested) + " is not between 1 and " + std::to_string(largest) +
          "; using " + std::to_string(chosen) + " instead.";
    return chosen;
}

vk::SampleCountFlags supported_target_sample_counts()
{
    auto pd = avk::current_root().physical_device();
    const auto& limits = pd.getProperties().limits;
    vk::SampleCountFlags counts = limits.framebufferColorSampleCounts & limits.framebufferDepthSampleCounts &
                                  limits.framebufferStencilSampleCounts;
    const vk::ImageUsageFlags colour = vk::ImageUsageFlagBits::eTransferSrc | vk::ImageUsageFlagBits::eTransferDst |
                                       vk::ImageUsageFlagBits::eSampled | vk::ImageUsageFlagBits::eColorAttachment |
                                       vk::ImageUsageFlagBits::eInputAttachment;
    const vk::ImageUsageFlags depth = vk::ImageUsageFlagBits::eTransferSrc | vk::ImageUsageFlagBits::eTransferDst |
                                      vk::ImageUsageFlagBits::eSampled |
                                      vk::ImageUsageFlagBits::eDepthStencilAttachment;
    const std::pair<vk::Format, vk::ImageUsageFlags> targets[] = {{vk::Format::eR8G8B8A8Unorm, colour},
                                                                  {vk::Format::eR32G32B32A32Sfloat, colour},
                                                                  {vk::Format::eD32SfloatS8Uint, depth}};
    for (const auto& [format, usage] : targets) {
        try {
            counts &=
                pd.getImageFormatProperties(format, vk::ImageType::e2D, vk::ImageTiling::eOptimal, usage).sampleCounts;
        } catch (const vk::SystemError&) {
            return vk::SampleCountFlagBits::e1;
        }
    }
    return counts | vk::SampleCountFlagBits::e1;
}

namespace {
constexpr vk::Format rgba8 = vk::Format::eR8G8B8A8Unorm;
constexpr vk::Format rgba32 = vk::Format::eR32G32B32A32Sfloat;
constexpr vk::Format depthStencilFormat = vk::Format::eD32SfloatS8Uint;
constexpr vk::Format shadowFormat = vk::Format::eD32Sfloat;

using usage = vk::ImageUsageFlagBits;
const vk::ImageUsageFlags colourUsage = usage::eTransferSrc | usage::eTransferDst | usage::eSampled |
                                        usage::eColorAttachment;
const vk::ImageUsageFlags gBufferUsage = colourUsage | usage::eInputAttachment;

avk::image make_target(vk::Format format, vk::Extent2D extent, vk::SampleCountFlagBits samples,
                       vk::ImageUsageFlags usages, std::uint32_t layers = 1)
{
    avk::image_t::config c;
    c.format = format;
    c.extent = vk::Extent3D{extent.width, extent.height, 1};
    c.layers = layers;
    c.samples = samples;
    c.usage = usages;
    c.aspect = format == depthStencilFormat ? vk::ImageAspectFlagBits::eDepth | vk::ImageAspectFlagBits::eStencil
               : format == shadowFormat     ? vk::ImageAspectFlags{vk::ImageAspectFlagBits::eDepth}
                                            : vk::ImageAspectFlags{vk::ImageAspectFlagBits::eColor};
    return avk::make_image(c);
}

avk::image_view shared_view(avk::image img, std::optional<vk::ImageUsageFlags> viewUsage = std::nullopt,
                            std::function<void(avk::image_view_t&)> adjust = {})
{
    auto v = avk::make_attachment_view(std::move(img), viewUsage, std::move(adjust));
    v.enable_shared_ownership();
    return v;
}

avk::sampler target_sampler(std::function<void(avk::sampler_t&)> adjust = {})
{
    return avk::make_sampler(avk::filter_mode::bilinear, avk::border_handling_mode::clamp_to_edge, 20.0f,
                             std::move(adjust));
}

// Final adjustment of the main render pass (and of the main framebuffers' own passes, which must
// carry the same dependencies to be compatible with it).
void main_pass_adjustment(avk::renderpass_t& pass)
{
    add_stencil_self_dependency(pass);
    add_depth_order_dependency(pass);
}

vk::StencilOpState stencil_state(vk::StencilOp fail, vk::StencilOp pass, vk::StencilOp depthFail, vk::CompareOp compare)
{
    return vk::StencilOpState{fail, pass, depthFail, compare, 0xFF, 0xFF, 0};
}

// A layout transition under its own sync, whose command buffer the window keeps until its frame has passed.
avk::sync layout_sync(avk::queue& queue, gvk::window& window)
{
    return avk::sync_with_handlers(queue, window.command_buffer_lifetime_handler());
}

// The main framebuffer's attachment table for `N` samples per pixel. A0 is declared again for
// each frame's lit-colour view, with its resting layouts.
std::vector<avk::attachment> main_attachments(vk::SampleCountFlagBits N)
{
    using avk::attachment;
    using avk::color;
    using avk::depth_stencil;
    using avk::input;
    using avk::resolve_to;
    using avk::unused;
    const auto one = vk::SampleCountFlagBits::e1;
    namespace A = main_attachment;
    std::vector<attachment> table(A::count);
    table[A::litColor] = attachment::declare(rgba8, one, {unused(), unused()});
    table[A::albedo] = attachment::declare(rgba8, N, {color(0), input(0)});
    table[A::position] = attachment::declare(rgba32, N, {color(1), input(1)});
    table[A::normal] = attachment::declare(rgba32, N, {color(2), input(2)});
    table[A::brightResolved] = attachment::declare(rgba8, one, {unused(), unused()});
    table[A::bright] = attachment::declare(rgba8, N, {color(3) + resolve_to(A::brightResolved), input(3)});
    table[A::lighting] = attachment::declare(rgba8, N, {unused(), color(0) + resolve_to(A::litColor)});
    table[A::depthStencil] = attachment::declare(depthStencilFormat, N, {depth_stencil(), depth_stencil()});
    return table;
}

const avk::vertex_input positionInput{0, 0, vk::Format::eR32G32B32Sfloat, 12};
const vk::ShaderStageFlags vertexStage{vk::ShaderStageFlagBits::eVertex};
}  // namespace

void glimmerhold_app::setup_framebuffers()
{
    std::cout << "MSAA samples: " << mMsaaSamples << std::endl;
    const std::uint32_t shadowLayers = apply_device_fallbacks();
    std::vector<avk::attachment> main = main_attachments(mSampleCount);
    const avk::attachment shadowAttachment = avk::attachment::declare(shadowFormat, vk::SampleCountFlagBits::e1,
                                                                      {avk::depth_stencil()});  // A8
    make_render_targets(main, shadowAttachment, shadowLayers);
    make_pipelines(main, shadowAttachment);
}

std::uint32_t glimmerhold_app::apply_device_fallbacks()
{
    auto& ctx = gvk::framework_context();
    // A sample count the device cannot do falls back to one it can.
    std::string why;
    const int msaa = choose_msaa(mMsaaSamples, supported_target_sample_counts(), why);
    if (msaa != mMsaaSamples || mSampleCount == vk::SampleCountFlagBits{}) {
        LOG_WARNING("{}", why);
        mMsaaSamples = msaa;
        mSampleCount = sample_count_for_msaa(msaa);
    }
    // One shadow-map layer per spotlight, as many as the shadow pass can write; the spotlights
    // past that light without shadows.
    if (mShadowLayerCount > shadowLayerCapacity) {
        LOG_WARNING("The scene has {} spotlights, but the shadow map holds at most {} layers; the spotlights past the "
                    "first {} have no shadows.",
                    mShadowLayerCount, shadowLayerCapacity, shadowLayerCapacity);
        for (auto& light : mLights)
            if (light->mShadowMapIndex >= shadowLayerCapacity) light->mShadowMapIndex = -1;
    }
    const std::uint32_t shadowLayers = static_cast<std::uint32_t>(
        std::clamp(mShadowLayerCount, 1, shadowLayerCapacity));
    // A shadow-map size the device cannot make falls back to the default size.
    const auto& limits = ctx.physical_device_properties().limits;
    std::uint32_t largestShadowMap = std::min(
        {limits.maxFramebufferWidth, limits.maxFramebufferHeight, limits.maxImageDimension2D});
    {
        // The whole layered map must also fit in one resource of the device.
        const auto props = ctx.physical_device().getImageFormatProperties(
            shadowFormat, vk::ImageType::e2D, vk::ImageTiling::eOptimal,
            usage::eTransferSrc | usage::eSampled | usage::eDepthStencilAttachment, {});
        const auto bySize = static_cast<std::uint32_t>(
            std::sqrt(static_cast<double>(props.maxResourceSize) / (4.0 * static_cast<double>(shadowLayers))));
        largestShadowMap = std::min({largestShadowMap, props.maxExtent.width, props.maxExtent.height, bySize});
    }
    if (const int size = choose_shadow_map_size(mShadowMapSize, largestShadowMap, why); size != mShadowMapSize) {
        LOG_WARNING("{}", why);
        mShadowMapSize = size;
    }
    return shadowLayers;
}

void glimmerhold_app::make_render_targets(std::vector<avk::attachment>& main, const avk::attachment& shadowAttachment,
                                          std::uint32_t shadowLayers)
{
    gvk::window* wnd = gvk::framework_context().main_window();
    const std::uint32_t frames = wnd->number_of_frames_in_flight();
    const auto resolution = wnd->resolution();
    const vk::Extent2D size{resolution.x, resolution.y};
    std::cout << "Swapchain size " << size.width << "x" << size.height << std::endl;

    const vk::Extent2D shadowSize{static_cast<std::uint32_t>(mShadowMapSize),
                                  static_cast<std::uint32_t>(mShadowMapSize)};
    for (std::uint32_t i = 0; i < frames; ++i) {
        add_main_framebuffer(main, size);
        add_shadow_map(shadowAttachment, shadowSize, shadowLayers);
        add_bloom_targets(half_extent(size));
    }
}

void glimmerhold_app::add_main_framebuffer(std::vector<avk::attachment>& main, vk::Extent2D size)
{
    using avk::attachment;
    using avk::unused;
    const vk::SampleCountFlagBits N = mSampleCount;
    const auto one = vk::SampleCountFlagBits::e1;
    gvk::window* wnd = gvk::framework_context().main_window();

    // Lit colour (A0) and lighting accumulation (A6).
    auto litView = shared_view(make_target(rgba8, size, one, colourUsage));
    auto accumulationView = avk::make_attachment_view(make_target(rgba8, size, N, colourUsage));
    // A0 rests in shader-read-only layout (the composite samples it) before and after the pass.
    main[main_attachment::litColor] = attachment::declare_for(*litView, {unused(), unused()})
                                          .with_layouts(vk::ImageLayout::eShaderReadOnlyOptimal,
                                                        vk::ImageLayout::eShaderReadOnlyOptimal);

    auto g0 = avk::make_attachment_view(make_target(rgba8, size, N, gBufferUsage));
    auto g1 = avk::make_attachment_view(make_target(rgba32, size, N, gBufferUsage));
    auto g2 = avk::make_attachment_view(make_target(rgba32, size, N, gBufferUsage));
    auto brightResolved = shared_view(make_target(rgba8, size, one, gBufferUsage));
    auto bright = avk::make_attachment_view(make_target(rgba8, size, N, gBufferUsage));
    auto depth = avk::make_attachment_view(
        make_target(depthStencilFormat, size, N,
                    usage::eTransferSrc | usage::eTransferDst | usage::eSampled | usage::eDepthStencilAttachment),
        vk::ImageUsageFlags{usage::eDepthStencilAttachment}, add_stencil_aspect);

    namespace A = main_attachment;
    std::vector<avk::image_view> views(A::count);
    views[A::litColor] = litView;
    views[A::albedo] = std::move(g0);
    views[A::position] = std::move(g1);
    views[A::normal] = std::move(g2);
    views[A::brightResolved] = brightResolved;
    views[A::bright] = std::move(bright);
    views[A::lighting] = std::move(accumulationView);
    views[A::depthStencil] = std::move(depth);
    mMainFramebuffers.push_back(
        avk::framebuffer_t{main, std::move(views), set_internal_subpass_sync, main_pass_adjustment});

    // The main pass begins with A0 in shader-read-only layout, so it is brought there now.
    (void)litView->get_image().transition_to_layout(vk::ImageLayout::eShaderReadOnlyOptimal,
                                                    layout_sync(*mQueue, *wnd));
    mLitColorSamplers.push_back(avk::make_image_sampler(litView, target_sampler()));
}

void glimmerhold_app::add_shadow_map(const avk::attachment& shadowAttachment, vk::Extent2D shadowSize,
                                     std::uint32_t shadowLayers)
{
    // Layered shadow map (A8), one layer per spotlight.
    const vk::ImageUsageFlags shadowUsage = usage::eTransferSrc | usage::eSampled | usage::eDepthStencilAttachment;
    // Always an array view: the spotlight shaders sample it as a layered texture, also when
    // there is a single layer.
    auto shadowView = shared_view(
        make_target(shadowFormat, shadowSize, vk::SampleCountFlagBits::e1, shadowUsage, shadowLayers), shadowUsage,
        [](avk::image_view_t& v) { v.create_info().viewType = vk::ImageViewType::e2DArray; });
    shadowView->get_image().set_target_layout(vk::ImageLayout::eDepthStencilReadOnlyOptimal);
    mShadowMapSamplers.push_back(avk::make_image_sampler(shadowView, target_sampler(enable_depth_compare)));
    std::vector<avk::image_view> v;
    v.push_back(shadowView);
    mShadowFramebuffers.push_back(avk::framebuffer_t{{shadowAttachment}, std::move(v)});
}

void glimmerhold_app::add_bloom_targets(vk::Extent2D half)
{
    const auto one = vk::SampleCountFlagBits::e1;
    gvk::window* wnd = gvk::framework_context().main_window();
    // Bloom chain at half resolution.
    auto bloomSource = avk::make_attachment_view(make_target(rgba8, half, one, usage::eTransferDst | usage::eSampled));
    // Sampled in GENERAL layout; the bloom copy returns it there.
    (void)bloomSource->get_image().transition_to_layout(vk::ImageLayout::eGeneral, layout_sync(*mQueue, *wnd));
    mBloomSourceSamplers.push_back(avk::make_image_sampler(std::move(bloomSource), target_sampler()));

    auto blurTarget = [&](std::vector<avk::framebuffer>& framebuffers, std::vector<avk::image_sampler>& samplers) {
        auto view = shared_view(make_target(rgba8, half, one, colourUsage));
        view->get_image().set_target_layout(vk::ImageLayout::eShaderReadOnlyOptimal);
        std::vector<avk::image_view> v;
        v.push_back(view);
        framebuffers.push_back(
            avk::framebuffer_t{{avk::attachment::declare_for(*view, {avk::color(0)})
                                    .with_layouts(std::nullopt, vk::ImageLayout::eShaderReadOnlyOptimal)},
                               std::move(v)});
        samplers.push_back(avk::make_image_sampler(view, target_sampler()));
    };
    blurTarget(mBlurVerticalFramebuffers, mBlurVerticalSamplers);
    blurTarget(mBlurHorizontalFramebuffers, mBlurHorizontalSamplers);
}

void glimmerhold_app::make_pipelines(const std::vector<avk::attachment>& main, const avk::attachment& shadowAttachment)
{
    avk::renderpass mainPass = avk::renderpass_t{main, set_internal_subpass_sync, main_pass_adjustment};
    mainPass.enable_shared_ownership();
    make_deferred_pipelines(mainPass);
    make_bloom_shadow_and_composite_pipelines(shadowAttachment);
}

void glimmerhold_app::make_deferred_pipelines(avk::renderpass& mainPass)
{
    using namespace avk::cfg;
    const vk::Extent2D mainSize = mMainFramebuffers.at(0)->extent();
    const std::vector<avk::vertex_input> meshInputs{{0, 0, vk::Format::eR32G32B32Sfloat, 12},
                                                    {1, 1, vk::Format::eR32G32Sfloat, 8},
                                                    {2, 2, vk::Format::eR32G32B32Sfloat, 12},
                                                    {3, 3, vk::Format::eR32G32B32Sfloat, 12}};
    const bool multisampled = mMsaaSamples != 1;
    auto lightingShader = [&](const std::string& single, const std::string& multi) {
        return multisampled ? avk::fragment_shader(multi, {{0, mMsaaSamples}}) : avk::fragment_shader(single);
    };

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
    // G-buffer and bulbs (subpass 0).
    mGBufferPipeline = mesh_pipeline("shaders/transform_and_pass_pos_nrm_uv.vert", "shaders/gbuffer.frag", 128,
                                     render_bindings::gbuffer(*this),
                                     {{0, static_cast<std::int32_t>(std::max<std::size_t>(mTextures.size(), 1))}});
    mBulbPipeline = mesh_pipeline("shaders/irrlicht.vert", "shaders/irrlicht.frag", 80, render_bindings::bulb(*this));

    // Stencil marking of a light volume: depth-fail counting of back and front faces.
    mLightStencilPipeline = avk::create_graphics_pipeline_for(
        mDescriptorCache, avk::vertex_shader("shaders/light_stencil.vert"),
        avk::fragment_shader("shaders/light_stencil.frag"), positionInput, culling_mode::disabled(),
        depth_test::enabled_with(vk::CompareOp::eLess), depth_write::disabled(),
        stencil_test{stencil_state(vk::StencilOp::eKeep, vk::StencilOp::eKeep, vk::StencilOp::eDecrementAndWrap,
                                   vk::CompareOp::eAlways),
                     stencil_state(vk::StencilOp::eKeep, vk::StencilOp::eKeep, vk::StencilOp::eIncrementAndWrap,
                                   vk::CompareOp::eAlways)},
        viewport_depth_scissors::from_extent(mainSize), avk::renderpass_and_subpass{mainPass, 1},
        avk::push_constant_range{vertexStage, 0, 72}, render_bindings::light_stencil(*this, 0));

    // Light volumes, shaded where the stencil marking is non-zero (and reset to zero there).
    const auto shadeMarked = stencil_test::both(
        stencil_state(vk::StencilOp::eZero, vk::StencilOp::eZero, vk::StencilOp::eZero, vk::CompareOp::eNotEqual));
    auto light_volume_pipeline = [&](const char* singleSample, const char* multisample,
                                     std::vector<avk::binding_record> bindings) {
        return avk::create_graphics_pipeline_for(
            mDescriptorCache, avk::vertex_shader("shaders/light.vert"), lightingShader(singleSample, multisample),
            positionInput, culling_mode::cull_front_faces(), depth_test::disabled(), depth_write::disabled(),
            shadeMarked, color_blending::additive(0), viewport_depth_scissors::from_extent(mainSize),
            avk::renderpass_and_subpass{mainPass, 1}, avk::push_constant_range{vertexStage, 0, 72},
            std::move(bindings));
    };
    mPointLightPipeline = light_volume_pipeline("shaders/light.frag", "shaders/lightMS.frag",
                                                render_bindings::point_light(*this, 0));
    mSpotlightPipeline = light_volume_pipeline("shaders/spotlight.frag", "shaders/spotlightMS.frag",
                                               render_bindings::spotlight(*this, 0));

    // Ambient full-screen pass.
    mAmbientPipeline = avk::create_graphics_pipeline_for(
        mDescriptorCache, avk::vertex_shader("shaders/screen.vert"),
        lightingShader("shaders/screen.frag", "shaders/screenMS.frag"), culling_mode::cull_front_faces(),
        depth_test::disabled(), depth_write::disabled(), color_blending::additive(0),
        viewport_depth_scissors::from_extent(mainSize), avk::renderpass_and_subpass{mainPass, 1},
        avk::push_constant_range{vk::ShaderStageFlagBits::eFragment, 0, 4}, render_bindings::ambient(*this, 0));
}

void glimmerhold_app::make_bloom_shadow_and_composite_pipelines(const avk::attachment& shadowAttachment)
{
    using namespace avk::cfg;
    // The two blur passes at half resolution.
    const auto blurAttachment = avk::attachment::declare(rgba8, vk::SampleCountFlagBits::e1, {avk::color(0)});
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

    // Layered shadow map, every spotlight's layer written by the geometry stage.
    mShadowPipeline = avk::create_graphics_pipeline_for(
        mDescriptorCache, avk::vertex_shader("shaders/shadow.vert"), avk::geometry_shader("shaders/shadow.geom"),
        positionInput, shadowAttachment, culling_mode::cull_front_faces(), depth_bias{1.25f, 0.0f, 1.75f},
        viewport_depth_scissors::from_extent(mShadowFramebuffers.at(0)->extent()),
        avk::push_constant_range{vertexStage, 0, 128}, render_bindings::shadow(*this, 0));

    // Composite onto the window's back buffer. Its pass takes the dependencies of the pass the
    // window made its back-buffer framebuffers with, so that the two are compatible.
    gvk::window* wnd = gvk::framework_context().main_window();
    auto& backBuffer = wnd->backbuffer_at_index(0);
    const auto backBufferDependencies = wnd->backbuffer_renderpass().desc().dependencies;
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
