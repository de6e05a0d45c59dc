// Render targets and render passes of the deferred renderer: after the fallbacks for what the device
// can do, the main framebuffer, the layered shadow map and the bloom chain of every frame in flight.
// The pipelines built on them are in pipelines.cpp.
#include "render/render_targets.hpp"
#include <algorithm>
#include <cmath>
#include <iostream>
#include "app/glimmerhold_app.hpp"
#include "avk/attachment.hpp"
#include "avk/log.hpp"
#include "avk/root.hpp"
#include "gvk/context_vulkan.hpp"

namespace {
using target_format::rgba32;
using target_format::rgba8;
constexpr vk::Format depthStencilFormat = target_format::depthStencil;
constexpr vk::Format shadowFormat = target_format::shadow;

using usage = vk::ImageUsageFlagBits;
const vk::ImageUsageFlags colourUsage = usage::eTransferSrc | usage::eTransferDst | usage::eSampled |
                                        usage::eColorAttachment;
// Subpass 1 reads these images as input attachments, which an image must allow when it is created.
const vk::ImageUsageFlags gBufferUsage = colourUsage | usage::eInputAttachment;
const vk::ImageUsageFlags depthStencilUsage = usage::eTransferSrc | usage::eTransferDst | usage::eSampled |
                                              usage::eDepthStencilAttachment;
// Also passed to the size query in apply_device_fallbacks, so that the limits returned there hold
// for the image that add_shadow_map makes.
const vk::ImageUsageFlags shadowUsage = usage::eTransferSrc | usage::eSampled | usage::eDepthStencilAttachment;

// Adds the stencil aspect to a depth-stencil view before it is made.
void add_stencil_aspect(avk::image_view_t& view)
{
    view.create_info().subresourceRange.aspectMask |= vk::ImageAspectFlagBits::eStencil;
}

// Depth comparison (LESS_OR_EQUAL) for the shadow-map sampler.
void enable_depth_compare(avk::sampler_t& sampler)
{
    // A lookup through this sampler compares its reference value with the stored depth instead of
    // returning that depth: against a stored 0.5, a reference of 0.4 or 0.5 gives 1 and 0.6 gives
    // 0.
    sampler.create_info().compareEnable = VK_TRUE;
    sampler.create_info().compareOp = vk::CompareOp::eLessOrEqual;
}

// Subpass 1 on itself, by region: depth-stencil writes of the late fragment tests before the
// reads of the early fragment tests (the barrier between stencil marking and shading needs it).
void add_stencil_self_dependency(avk::renderpass_t& pass)
{
    // Vulkan allows a pipeline barrier inside a subpass only if the pass declares a dependency of
    // that subpass on itself which covers the barrier's stages and accesses.
    pass.dependencies().push_back(vk::SubpassDependency{
        1, 1, vk::PipelineStageFlagBits::eLateFragmentTests, vk::PipelineStageFlagBits::eEarlyFragmentTests,
        vk::AccessFlagBits::eDepthStencilAttachmentWrite, vk::AccessFlagBits::eDepthStencilAttachmentRead,
        vk::DependencyFlagBits::eByRegion});
}

// Subpass 0 to 1: the depth written by the G-buffer pass before the depth tests and stencil
// writes of the lighting subpass.
void add_depth_order_dependency(avk::renderpass_t& pass)
{
    // The dependency that set_internal_subpass_sync fills covers colour writes and
    // input-attachment reads alone, so depth needs this entry. The destination side includes
    // writes because both the marking and the shading change the stencil.
    pass.dependencies().push_back(vk::SubpassDependency{
        0, 1, vk::PipelineStageFlagBits::eLateFragmentTests,
        vk::PipelineStageFlagBits::eEarlyFragmentTests | vk::PipelineStageFlagBits::eLateFragmentTests,
        vk::AccessFlagBits::eDepthStencilAttachmentWrite,
        vk::AccessFlagBits::eDepthStencilAttachmentRead | vk::AccessFlagBits::eDepthStencilAttachmentWrite,
        vk::DependencyFlagBits::eByRegion});
}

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

// Takes over the image and returns a view that several owners can hold, as when a framebuffer
// renders to it and a sampler reads it. Sharing must be enabled before the view is copied.
avk::image_view shared_view(avk::image img, std::optional<vk::ImageUsageFlags> viewUsage = std::nullopt,
                            std::function<void(avk::image_view_t&)> adjust = {})
{
    auto v = avk::make_attachment_view(std::move(img), viewUsage, std::move(adjust));
    v.enable_shared_ownership();
    return v;
}

avk::sampler target_sampler(std::function<void(avk::sampler_t&)> adjust = {})
{
    // Clamping keeps lookups past the border from wrapping round to the opposite edge of the
    // image.
    return avk::make_sampler(avk::filter_mode::bilinear, avk::border_handling_mode::clamp_to_edge, 20.0f,
                             std::move(adjust));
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
    // The position in the table is the attachment's index in the pass, and the braces hold one use
    // per subpass, 0 and then 1. add_main_framebuffer fills its view list by the same indices, so
    // table and views must change together.
    std::vector<attachment> table(A::count);
    table[A::litColor] = attachment::declare(rgba8, one, {unused(), unused()});
    // The number in input() is the one the binding lists use as set and binding: albedo 0,
    // position 1, normal 2, bright 3. A change here needs the same change there.
    table[A::albedo] = attachment::declare(rgba8, N, {color(0), input(0)});
    table[A::position] = attachment::declare(rgba32, N, {color(1), input(1)});
    table[A::normal] = attachment::declare(rgba32, N, {color(2), input(2)});
    table[A::brightResolved] = attachment::declare(rgba8, one, {unused(), unused()});
    // A resolve takes place at the end of its subpass, so the single-sample image is complete
    // after subpass 0, while subpass 1 still reads the unresolved samples as input 3.
    table[A::bright] = attachment::declare(rgba8, N, {color(3) + resolve_to(A::brightResolved), input(3)});
    table[A::lighting] = attachment::declare(rgba8, N, {unused(), color(0) + resolve_to(A::litColor)});
    table[A::depthStencil] = attachment::declare(depthStencilFormat, N, {depth_stencil(), depth_stencil()});
    return table;
}

}  // namespace

// Odd sizes are rounded down: 1921x1081 becomes 960x540.
vk::Extent2D half_extent(vk::Extent2D extent) { return vk::Extent2D{extent.width >> 1u, extent.height >> 1u}; }

void set_internal_subpass_sync(avk::renderpass_sync& sync)
{
    // Dependencies on work outside the pass keep the values they came with. The rest is narrowed
    // to colour writes of one subpass before input-attachment reads in the fragment shader of the
    // next.
    if (sync.is_source_external() || sync.is_destination_external()) return;
    sync.source_stages = vk::PipelineStageFlagBits::eColorAttachmentOutput;
    sync.source_access = vk::AccessFlagBits::eColorAttachmentWrite;
    sync.destination_stages = vk::PipelineStageFlagBits::eFragmentShader;
    sync.destination_access = vk::AccessFlagBits::eInputAttachmentRead;
}

void main_pass_adjustment(avk::renderpass_t& pass)
{
    add_stencil_self_dependency(pass);
    add_depth_order_dependency(pass);
}

// Returns a valid request unchanged if the device supports it, otherwise the largest supported
// count below it: 8 requested with 1, 2 and 4 supported gives 4. A request that is not 1, 2, 4 or
// 8, such as 3, gives 1 whatever the device can do. The text in why is written only on a fallback,
// so it says nothing when the request is returned.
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

// A request above the limit falls to 2048 and not to the limit itself: with 8192 allowed, 10000
// gives 2048. The limit is returned only where it is below 2048, so 3000 with 1500 allowed gives
// 1500.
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
    // The colour, depth and stencil attachments share one sample count, so it must be in all three
    // masks: colour with 1, 2, 4, 8 and depth and stencil with 1, 2, 4 leave 1, 2, 4.
    vk::SampleCountFlags counts = limits.framebufferColorSampleCounts & limits.framebufferDepthSampleCounts &
                                  limits.framebufferStencilSampleCounts;
    // The formats and usages of the multisampled targets (add_main_framebuffer makes them).
    const std::pair<vk::Format, vk::ImageUsageFlags> targets[] = {
        {rgba8, gBufferUsage}, {rgba32, gBufferUsage}, {depthStencilFormat, depthStencilUsage}};
    // The lighting accumulation image needs no entry of its own, being rgba8 with a subset of
    // gBufferUsage.
    for (const auto& [format, usage] : targets) {
        try {
            counts &=
                pd.getImageFormatProperties(format, vk::ImageType::e2D, vk::ImageTiling::eOptimal, usage).sampleCounts;
        } catch (const vk::SystemError&) {
            // Vulkan-Hpp throws when the device does not support the combination of format, tiling
            // and usage; multisampling is then given up for the whole pass.
            return vk::SampleCountFlagBits::e1;
        }
    }
    // The bit for one sample is added in every case, so choose_msaa always has a count to fall
    // back to and to list.
    return counts | vk::SampleCountFlagBits::e1;
}

// The order of the steps matters. The fallbacks come first because they may change mSampleCount
// and mShadowMapSize, which the table and the targets are made from. The pipelines come last
// because they take extents and bound views from the targets of frame 0. The buffers named in the
// binding lists must exist before this is called.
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
        // Indices count from 0, so those up to shadowLayerCapacity - 1 keep their layer. The
        // others get -1, as they would name a layer the map does not have.
        for (auto& light : mLights)
            if (light->mShadowMapIndex >= shadowLayerCapacity) light->mShadowMapIndex = -1;
    }
    // One layer is made even for a scene without spotlights, because an image needs at least one
    // and the spotlight pipeline binds the map regardless.
    const std::uint32_t shadowLayers = static_cast<std::uint32_t>(
        std::clamp(mShadowLayerCount, 1, shadowLayerCapacity));
    // A shadow-map size the device cannot make falls back to the default size.
    const auto& limits = ctx.physical_device_properties().limits;
    std::uint32_t largestShadowMap = std::min(
        {limits.maxFramebufferWidth, limits.maxFramebufferHeight, limits.maxImageDimension2D});
    {
        // The whole layered map must also fit in one resource of the device.
        const auto props = ctx.physical_device().getImageFormatProperties(shadowFormat, vk::ImageType::e2D,
                                                                          vk::ImageTiling::eOptimal, shadowUsage, {});
        // Solves side * side * 4 * layers <= maxResourceSize for the side, counting 4 bytes per
        // texel. With 2147483648 bytes and 4 layers that is the square root of 134217728, cut to
        // 11585; the cast rounds down, so the map still fits.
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
    // Each turn appends one entry to every framebuffer and sampler vector, which is how index i
    // comes to mean frame in flight i. Nothing is cleared beforehand, so the vectors have to be
    // empty at the start.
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
    // The view is narrowed to attachment use although the image also allows sampling: a descriptor
    // may name just one of the depth and stencil aspects, and this view has both.
    auto depth = avk::make_attachment_view(make_target(depthStencilFormat, size, N, depthStencilUsage),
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
    litView->get_image().transition_to_layout(vk::ImageLayout::eShaderReadOnlyOptimal,
                                              gvk::sync_kept_by_window(*mQueue, *wnd));
    mLitColorSamplers.push_back(avk::make_image_sampler(litView, target_sampler()));
}

void glimmerhold_app::add_shadow_map(const avk::attachment& shadowAttachment, vk::Extent2D shadowSize,
                                     std::uint32_t shadowLayers)
{
    // Layered shadow map (A8), one layer per spotlight.
    // Always an array view: the spotlight shaders sample it as a layered texture, also when
    // there is a single layer.
    auto shadowView = shared_view(
        make_target(shadowFormat, shadowSize, vk::SampleCountFlagBits::e1, shadowUsage, shadowLayers), shadowUsage,
        [](avk::image_view_t& v) { v.create_info().viewType = vk::ImageViewType::e2DArray; });
    shadowView->get_image().set_target_layout(vk::ImageLayout::eDepthStencilReadOnlyOptimal);
    mShadowMapSamplers.push_back(avk::make_image_sampler(shadowView, target_sampler(enable_depth_compare)));
    std::vector<avk::image_view> v;
    v.push_back(shadowView);
    // One framebuffer spans every layer, so a single pass can fill the whole map while the
    // geometry stage picks the layer of each primitive.
    mShadowFramebuffers.push_back(avk::framebuffer_t{{shadowAttachment}, std::move(v)});
}

void glimmerhold_app::add_bloom_targets(vk::Extent2D half)
{
    const auto one = vk::SampleCountFlagBits::e1;
    gvk::window* wnd = gvk::framework_context().main_window();
    // Bloom chain at half resolution.
    auto bloomSource = avk::make_attachment_view(make_target(rgba8, half, one, usage::eTransferDst | usage::eSampled));
    // Sampled in GENERAL layout; the bloom copy returns it there.
    bloomSource->get_image().transition_to_layout(vk::ImageLayout::eGeneral, gvk::sync_kept_by_window(*mQueue, *wnd));
    // No framebuffer is made for this image: its usages allow transfers and sampling but no
    // rendering, so its content has to arrive by a copy. The sampler takes over the view, which
    // nothing else here needs.
    mBloomSourceSamplers.push_back(avk::make_image_sampler(std::move(bloomSource), target_sampler()));

    auto blurTarget = [&](std::vector<avk::framebuffer>& framebuffers, std::vector<avk::image_sampler>& samplers) {
        auto view = shared_view(make_target(rgba8, half, one, colourUsage));
        view->get_image().set_target_layout(vk::ImageLayout::eShaderReadOnlyOptimal);
        std::vector<avk::image_view> v;
        v.push_back(view);
        // The pass itself ends by moving the image to shader-read-only layout, so the pass that
        // samples it next needs no layout change of its own.
        framebuffers.push_back(
            avk::framebuffer_t{{avk::attachment::declare_for(*view, {avk::color(0)})
                                    .with_layouts(std::nullopt, vk::ImageLayout::eShaderReadOnlyOptimal)},
                               std::move(v)});
        samplers.push_back(avk::make_image_sampler(view, target_sampler()));
    };
    // The horizontal blur samples what the vertical one wrote, so each needs its own target: an
    // image cannot be rendered to and sampled in the same pass here.
    blurTarget(mBlurVerticalFramebuffers, mBlurVerticalSamplers);
    blurTarget(mBlurHorizontalFramebuffers, mBlurHorizontalSamplers);
}
