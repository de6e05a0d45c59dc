// Render targets, render passes and pipelines of the deferred renderer, made by setup_framebuffers
// on the offscreen device for the real scene.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include "avk/shader.hpp"
#include "gpu_test_support.hpp"
#include "render/render_targets.hpp"
#include "render_scene.hpp"

using namespace rendertest;
using F = vk::Format;
using L = vk::ImageLayout;
using U = vk::ImageUsageFlagBits;
using S = vk::PipelineStageFlagBits;
using A = vk::AccessFlagBits;

namespace {

// Usage is compared for equality, not as a subset, so a flag added to or dropped from an image
// fails the test until this set is changed too. The two blur targets use this set as well as A0
// and A6.
const vk::ImageUsageFlags colourUsage = U::eTransferSrc | U::eTransferDst | U::eSampled | U::eColorAttachment;
// A1, A2, A3 and A5 need the input-attachment flag because the lighting subpass reads them as
// inputs; A4 carries it too, though it is not among those inputs.
const vk::ImageUsageFlags gUsage = colourUsage | U::eInputAttachment;

// One expected attachment. multisampled says whether the image takes the sample count of the msaa
// setting or stays at one sample, as A0 and A4 do because they receive the resolves. The row's
// index is the attachment number in the framebuffer and in the render pass, so reordering rows
// breaks both tests that index the table.
struct target_row {
    F format;
    bool multisampled;
    vk::ImageUsageFlags usage;
};
// A0 to A7 in framebuffer order.
const target_row mainTargets[] = {
    {F::eR8G8B8A8Unorm, false, colourUsage},
    {F::eR8G8B8A8Unorm, true, gUsage},
    {F::eR32G32B32A32Sfloat, true, gUsage},
    {F::eR32G32B32A32Sfloat, true, gUsage},
    {F::eR8G8B8A8Unorm, false, gUsage},
    {F::eR8G8B8A8Unorm, true, gUsage},
    {F::eR8G8B8A8Unorm, true, colourUsage},
    {F::eD32SfloatS8Uint, true, U::eTransferSrc | U::eTransferDst | U::eSampled | U::eDepthStencilAttachment}};

// Checks with EXPECT rather than ASSERT, so one run reports each property that differs. what
// appears in the failure trace and is the only clue to which image was being checked.
void expect_image(avk::image_t& img, F format, vk::SampleCountFlagBits samples, vk::ImageUsageFlags usage,
                  vk::Extent2D extent, std::uint32_t layers, const std::string& what)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(img.format(), format);
    EXPECT_EQ(img.info().samples, samples);
    EXPECT_EQ(img.info().usage, usage);
    EXPECT_EQ(img.extent().width, extent.width);
    EXPECT_EQ(img.extent().height, extent.height);
    EXPECT_EQ(img.info().layers, layers);
    EXPECT_EQ(img.info().mipLevels, 1u);
}

}  // namespace

// Formats, samples, usages, extents and layers of every target for msaa 1 and 4, at an odd size.
TEST(RenderTargets, TargetsFollowTheTableForMsaa1And4AtAnOddSize)
{
    for (int msaa : {1, 4}) {
        SCOPED_TRACE("msaa " + std::to_string(msaa));
        // Both sides are odd so that the half-size bloom chain has to round: 1601 / 2 gives 800
        // and 901 / 2 gives 450.
        const vk::Extent2D size{1601, 901};
        // The third value, 512, is the side of the shadow map, checked below as 512 x 512
        // independently of the window size.
        auto app = make_scene_app({msaa, size, 512, 0.0f});
        const auto N = msaa == 4 ? vk::SampleCountFlagBits::e4 : vk::SampleCountFlagBits::e1;
        // ASSERT stops the test here, since the next line indexes the list. The count of eight
        // views below guards the loop in the same way.
        ASSERT_EQ(app->mMainFramebuffers.size(), 1u);
        auto& fb = *app->mMainFramebuffers[0];
        ASSERT_EQ(fb.views().size(), 8u);
        EXPECT_EQ(fb.extent().width, 1601u);
        for (std::size_t k = 0; k < 8; ++k) {
            const auto& r = mainTargets[k];
            // At msaa 4 this expects e4 for A1, A2, A3, A5, A6 and A7, and e1 for A0 and A4. At
            // msaa 1 both branches give e1.
            expect_image(fb.image_view_at(k).get_image(), r.format, r.multisampled ? N : vk::SampleCountFlagBits::e1,
                         r.usage, size, 1, "A" + std::to_string(k));
        }
        // The depth-stencil view shows both aspects; the image records both for its barriers.
        auto& depthView = fb.image_view_at(main_attachment::depthStencil);
        EXPECT_EQ(depthView.create_info().subresourceRange.aspectMask,
                  vk::ImageAspectFlagBits::eDepth | vk::ImageAspectFlagBits::eStencil);
        EXPECT_EQ(depthView.get_image().aspects(), vk::ImageAspectFlagBits::eDepth | vk::ImageAspectFlagBits::eStencil);
        // The next check dereferences pNext, so null must end the test. The cast also relies on
        // the usage struct being first in the chain; another struct chained ahead of it would be
        // read as the wrong type.
        ASSERT_NE(depthView.create_info().pNext, nullptr);
        // The view's usage is narrower than its image's: the image may also be copied and sampled,
        // while this view serves only as a depth-stencil attachment.
        EXPECT_EQ(static_cast<const vk::ImageViewUsageCreateInfo*>(depthView.create_info().pNext)->usage,
                  vk::ImageUsageFlags{U::eDepthStencilAttachment});

        // Shadow map: four spotlights give four layers, a 2D-array view and a four-layer framebuffer.
        EXPECT_EQ(app->mShadowLayerCount, 4);
        auto& shadowFb = *app->mShadowFramebuffers.at(0);
        auto& shadowView = shadowFb.image_view_at(0);
        // Unlike A7, the shadow map has no transfer-destination flag, and its format has no
        // stencil, which is why the view below expects the depth aspect alone.
        expect_image(shadowView.get_image(), F::eD32Sfloat, vk::SampleCountFlagBits::e1,
                     U::eTransferSrc | U::eSampled | U::eDepthStencilAttachment, {512, 512}, 4, "shadow map");
        EXPECT_EQ(shadowView.create_info().viewType, vk::ImageViewType::e2DArray);
        EXPECT_EQ(shadowView.create_info().subresourceRange.layerCount, 4u);
        EXPECT_EQ(shadowView.create_info().subresourceRange.aspectMask,
                  vk::ImageAspectFlags{vk::ImageAspectFlagBits::eDepth});
        auto& shadowSampler = *app->mShadowMapSamplers.at(0);
        // Addresses are compared, not contents: the sampler must hold the very view the shadow
        // framebuffer renders into, otherwise lighting would read a different image.
        EXPECT_EQ(&shadowSampler.get_image_view(), &shadowView);
        // With comparison enabled a lookup returns the result of a depth test instead of the
        // depth. Under eLessOrEqual a reference of 0.4 against a stored 0.5 passes and counts as
        // lit, while 0.6 fails.
        EXPECT_TRUE(shadowSampler.get_sampler().create_info().compareEnable);
        EXPECT_EQ(shadowSampler.get_sampler().create_info().compareOp, vk::CompareOp::eLessOrEqual);
        EXPECT_EQ(shadowSampler.descriptor_layout(), L::eDepthStencilReadOnlyOptimal);

        // Bloom chain at half size, 800 x 450.
        const vk::Extent2D half{800, 450};
        // The usage has no colour-attachment flag, so this image can be filled by a transfer but
        // not rendered to, unlike the blur targets.
        expect_image(app->mBloomSourceSamplers.at(0)->get_image_view().get_image(), F::eR8G8B8A8Unorm,
                     vk::SampleCountFlagBits::e1, U::eTransferDst | U::eSampled, half, 1, "bloom source");
        // eGeneral is valid both for transfer writes and for sampling; the blur targets, which are
        // rendered and then sampled, use the read-only layout instead.
        EXPECT_EQ(app->mBloomSourceSamplers.at(0)->descriptor_layout(), L::eGeneral);
        for (auto* s : {&app->mBlurVerticalSamplers, &app->mBlurHorizontalSamplers}) {
            expect_image(s->at(0)->get_image_view().get_image(), F::eR8G8B8A8Unorm, vk::SampleCountFlagBits::e1,
                         colourUsage, half, 1, "blur target");
            EXPECT_EQ(s->at(0)->descriptor_layout(), L::eShaderReadOnlyOptimal);
        }
        EXPECT_EQ(app->mBlurVerticalFramebuffers.at(0)->extent().width, 800u);
        EXPECT_EQ(app->mBlurHorizontalFramebuffers.at(0)->extent().height, 450u);
        // Each blur framebuffer and its sampler must share one view, so that what a blur pass
        // draws is what the sampler reads.
        EXPECT_EQ(&app->mBlurVerticalFramebuffers.at(0)->image_view_at(0),
                  &app->mBlurVerticalSamplers.at(0)->get_image_view());
        EXPECT_EQ(&app->mBlurHorizontalFramebuffers.at(0)->image_view_at(0),
                  &app->mBlurHorizontalSamplers.at(0)->get_image_view());

        // The composite reads the framebuffer's own A0; the bloom copy reads A4 and the A0 image is
        // ready for the first frame's pass.
        EXPECT_EQ(&app->mLitColorSamplers.at(0)->get_image_view(), &fb.image_view_at(main_attachment::litColor));
        EXPECT_EQ(app->mLitColorSamplers.at(0)->descriptor_layout(), L::eShaderReadOnlyOptimal);
        // No frame has run yet. The main pass declares this same layout as A0's initial layout, so
        // set-up must already have moved the image there; left in eUndefined it would not match at
        // the first pass.
        EXPECT_EQ(fb.image_view_at(main_attachment::litColor).get_image().current_layout(), L::eShaderReadOnlyOptimal);
        // Five samplers, all linear, clamp to edge, max LOD 20.
        for (avk::image_sampler_t* s :
             {&app->mLitColorSamplers[0].get(), &app->mShadowMapSamplers[0].get(), &app->mBloomSourceSamplers[0].get(),
              &app->mBlurVerticalSamplers[0].get(), &app->mBlurHorizontalSamplers[0].get()}) {
            // Linear here means magnification and minification. Selection between mip levels is
            // nearest, and the images checked above have a single level.
            const auto& ci = s->get_sampler().create_info();
            EXPECT_EQ(ci.magFilter, vk::Filter::eLinear);
            EXPECT_EQ(ci.minFilter, vk::Filter::eLinear);
            EXPECT_EQ(ci.mipmapMode, vk::SamplerMipmapMode::eNearest);
            EXPECT_EQ(ci.addressModeU, vk::SamplerAddressMode::eClampToEdge);
            EXPECT_EQ(ci.addressModeW, vk::SamplerAddressMode::eClampToEdge);
            EXPECT_FLOAT_EQ(ci.maxLod, 20.0f);
        }
    }
}

// Attachments, subpasses, resolves and dependencies of the main render pass.
TEST(RenderTargets, MainRenderPassHasTheDeclaredSubpassesResolvesAndDependencies)
{
    for (int msaa : {1, 4}) {
        SCOPED_TRACE("msaa " + std::to_string(msaa));
        // A small window is enough, because this test reads render pass descriptions rather than
        // image sizes.
        auto app = make_scene_app({msaa, {320, 180}, 256, 0.0f});
        // The five pipelines below must refer to this same object, not to an equal copy, hence the
        // comparison of addresses.
        const auto& pass = app->mGBufferPipeline->get_renderpass();
        for (auto* p : {&app->mBulbPipeline, &app->mAmbientPipeline, &app->mPointLightPipeline,
                        &app->mSpotlightPipeline, &app->mLightStencilPipeline})
            EXPECT_EQ(&(*p)->get_renderpass(), &pass);
        const auto& d = pass.desc();
        ASSERT_EQ(d.attachments.size(), 8u);
        // clang-format off
        const L initial[] = {L::eShaderReadOnlyOptimal, L::eUndefined, L::eUndefined, L::eUndefined,
                             L::eUndefined,             L::eUndefined, L::eUndefined, L::eUndefined};
        // A6 ends in the colour-attachment layout while the other colour targets end ready for
        // sampling. A7 ends read-only.
        const L final[] = {L::eShaderReadOnlyOptimal, L::eShaderReadOnlyOptimal, L::eShaderReadOnlyOptimal, L::eShaderReadOnlyOptimal,
                           L::eShaderReadOnlyOptimal, L::eShaderReadOnlyOptimal, L::eColorAttachmentOptimal, L::eDepthStencilReadOnlyOptimal};
        // clang-format on
        for (std::size_t k = 0; k < 8; ++k) {
            SCOPED_TRACE("A" + std::to_string(k));
            const auto& a = d.attachments[k];
            EXPECT_EQ(a.format, mainTargets[k].format);
            // eUndefined lets the old contents be discarded, which costs nothing because each
            // attachment is cleared on load. A0 alone names a real layout, the one it is left in
            // at the end of the pass.
            EXPECT_EQ(a.initialLayout, initial[k]);
            EXPECT_EQ(a.finalLayout, final[k]);
            EXPECT_EQ(a.loadOp, vk::AttachmentLoadOp::eClear);
            EXPECT_EQ(a.storeOp, vk::AttachmentStoreOp::eStore);
            // Stencil operations take effect only for A7, the one format with a stencil part, but
            // the description sets them alike on all eight.
            EXPECT_EQ(a.stencilLoadOp, vk::AttachmentLoadOp::eClear);
            EXPECT_EQ(a.stencilStoreOp, vk::AttachmentStoreOp::eStore);
        }
        ASSERT_EQ(d.subpasses.size(), 2u);
        // Keeps just the attachment indices, in order. Order matters: a position in the colour
        // list is the fragment output location, and a position in the input list is the input
        // attachment index.
        auto refs = [](const std::vector<vk::AttachmentReference>& v) {
            std::vector<std::uint32_t> out;
            for (auto& r : v) out.push_back(r.attachment);
            return out;
        };
        // Marks a colour attachment that has no resolve target.
        const std::uint32_t U_ = VK_ATTACHMENT_UNUSED;
        EXPECT_EQ(refs(d.subpasses[0].colors), (std::vector<std::uint32_t>{1, 2, 3, 5}));
        EXPECT_TRUE(d.subpasses[0].inputs.empty());
        EXPECT_EQ(refs(d.subpasses[1].colors), (std::vector<std::uint32_t>{6}));
        // These are the first subpass's colour outputs in the same order, so output location 0
        // comes back as input 0 (A1) and location 3 as input 3 (A5).
        EXPECT_EQ(refs(d.subpasses[1].inputs), (std::vector<std::uint32_t>{1, 2, 3, 5}));
        // The same images are colour attachments in subpass 0 and read-only here; the differing
        // layouts make the render pass do the transition between the subpasses.
        for (auto& r : d.subpasses[1].inputs) EXPECT_EQ(r.layout, L::eShaderReadOnlyOptimal);
        for (auto& r : d.subpasses[0].colors) EXPECT_EQ(r.layout, L::eColorAttachmentOptimal);
        for (int s = 0; s < 2; ++s) {
            // Both subpasses use A7 in a writable layout, so lighting tests against the G-buffer's
            // depth and can still write stencil.
            ASSERT_TRUE(d.subpasses[s].depthStencil.has_value());
            EXPECT_EQ(d.subpasses[s].depthStencil->attachment, 7u);
            EXPECT_EQ(d.subpasses[s].depthStencil->layout, L::eDepthStencilAttachmentOptimal);
        }
        if (msaa == 4) {
            // Resolves run parallel to the colours. Against {1, 2, 3, 5}, the list {unused,
            // unused, unused, 4} resolves A5 into A4 and skips the rest; in the second subpass A6
            // resolves into A0.
            EXPECT_EQ(refs(d.subpasses[0].resolves), (std::vector<std::uint32_t>{U_, U_, U_, 4}));
            EXPECT_EQ(refs(d.subpasses[1].resolves), (std::vector<std::uint32_t>{0}));
        } else {
            // Single-sampled outputs cannot be resolved; the frame copies them instead.
            EXPECT_TRUE(d.subpasses[0].resolves.empty());
            EXPECT_TRUE(d.subpasses[1].resolves.empty());
        }

        // Despite its name the mask also holds the colour and depth-stencil write bits. It is the
        // destination access of the first dependency, so earlier writes are made available to
        // whatever the first subpass reads or writes.
        const vk::AccessFlags reads = A::eIndirectCommandRead | A::eIndexRead | A::eVertexAttributeRead |
                                      A::eUniformRead | A::eInputAttachmentRead | A::eShaderRead |
                                      A::eColorAttachmentRead | A::eColorAttachmentWrite |
                                      A::eDepthStencilAttachmentRead | A::eDepthStencilAttachmentWrite |
                                      A::eColorAttachmentReadNoncoherentEXT;
        // clang-format off
        const std::vector<vk::SubpassDependency> expected{
            {VK_SUBPASS_EXTERNAL, 0, S::eAllCommands, S::eAllGraphics, A::eMemoryWrite, reads, {}},
            {0, 1, S::eColorAttachmentOutput, S::eFragmentShader, A::eColorAttachmentWrite, A::eInputAttachmentRead, {}},
            {1, VK_SUBPASS_EXTERNAL, S::eAllGraphics, S::eAllCommands, A::eColorAttachmentWrite | A::eDepthStencilAttachmentWrite,
             A::eMemoryRead, {}},
            {1, 1, S::eLateFragmentTests, S::eEarlyFragmentTests, A::eDepthStencilAttachmentWrite, A::eDepthStencilAttachmentRead,
             vk::DependencyFlagBits::eByRegion},
            // Depth of the G-buffer pass before the lighting subpass's depth tests and stencil writes.
            {0, 1, S::eLateFragmentTests, S::eEarlyFragmentTests | S::eLateFragmentTests, A::eDepthStencilAttachmentWrite,
             A::eDepthStencilAttachmentRead | A::eDepthStencilAttachmentWrite, vk::DependencyFlagBits::eByRegion}};
        // clang-format on
        ASSERT_EQ(d.dependencies.size(), expected.size());
        // Whole structs are compared in order, and the trace counts from 1. Dependency 4 runs from
        // subpass 1 to itself: Vulkan allows a pipeline barrier inside a subpass only if such a
        // self-dependency was declared, here from late depth-stencil writes to early reads.
        for (std::size_t k = 0; k < expected.size(); ++k) {
            SCOPED_TRACE("dependency " + std::to_string(k + 1));
            EXPECT_EQ(d.dependencies[k], expected[k]);
        }
        // The main framebuffer's own pass carries the same dependencies (compatibility).
        EXPECT_EQ(app->mMainFramebuffers[0]->get_renderpass().desc().dependencies, d.dependencies);

        // Own passes: shadow (A8 copy), blur and composite.
        const auto& shadow = app->mShadowPipeline->get_renderpass().desc();
        // Depth is the only attachment. Its final layout is the one the shadow sampler's
        // descriptor names, so lighting can sample the map without a further transition.
        ASSERT_EQ(shadow.attachments.size(), 1u);
        EXPECT_EQ(shadow.attachments[0].format, F::eD32Sfloat);
        EXPECT_EQ(shadow.attachments[0].finalLayout, L::eDepthStencilReadOnlyOptimal);
        EXPECT_TRUE(shadow.subpasses[0].depthStencil.has_value());
        const auto& blur = app->mBlurVerticalFramebuffers[0]->get_renderpass().desc();
        // The previous blur result is discarded on entry, and the final layout below matches the
        // blur samplers' descriptors.
        EXPECT_EQ(blur.attachments[0].initialLayout, L::eUndefined);
        EXPECT_EQ(blur.attachments[0].finalLayout, L::eShaderReadOnlyOptimal);
        EXPECT_EQ(app->mCompositePipeline->get_renderpass().desc().attachments[0].format,
                  gputest::main_window().swap_chain_format());
    }
}

// The ten pipelines build against the real SPIR-V; the lighting and ambient passes take the
// multisample shaders with specialization constant 0 = msaa when msaa is not 1, and the G-buffer
// pass sets its texture array's length (constant 0) to the number of loaded textures.
TEST(RenderTargets, PipelinesLoadTheSingleOrMultisampleShaders)
{
    // The fragment shader paths expected for one msaa setting.
    struct row {
        int msaa;
        const char* light;
        const char* spot;
        const char* ambient;
    };
    for (const row& r : {row{1, "shaders/light.frag", "shaders/spotlight.frag", "shaders/screen.frag"},
                         row{4, "shaders/lightMS.frag", "shaders/spotlightMS.frag", "shaders/screenMS.frag"}}) {
        SCOPED_TRACE("msaa " + std::to_string(r.msaa));
        auto app = make_scene_app({r.msaa, {320, 180}, 256, 0.0f});
        for (auto* p :
             {&app->mGBufferPipeline, &app->mAmbientPipeline, &app->mPointLightPipeline, &app->mSpotlightPipeline,
              &app->mLightStencilPipeline, &app->mBulbPipeline, &app->mBlurVerticalPipeline,
              &app->mBlurHorizontalPipeline, &app->mCompositePipeline, &app->mShadowPipeline}) {
            // A null handle is reported without ending the loop, so one run shows each of the ten
            // pipelines that failed to build.
            EXPECT_TRUE((*p)->handle());
            EXPECT_TRUE((*p)->layout_handle());
        }
        // Relies on the fragment stage being second in the shader list. This holds for the
        // pipelines passed in below but not for the shadow pipeline, whose second stage is a
        // geometry shader.
        auto fragment = [](avk::graphics_pipeline& p) { return p->shaders().at(1); };
        const std::pair<avk::graphics_pipeline*, const char*> lit[] = {{&app->mPointLightPipeline, r.light},
                                                                       {&app->mSpotlightPipeline, r.spot},
                                                                       {&app->mAmbientPipeline, r.ambient}};
        for (auto& [p, path] : lit) {
            auto f = fragment(*p);
            EXPECT_EQ(f.path, path);
            // The single-sample shaders take no constants, so an empty list is expected rather
            // than a constant of value 1.
            if (r.msaa == 1) {
                EXPECT_TRUE(f.constants.empty());
            } else {
                ASSERT_EQ(f.constants.size(), 1u);
                EXPECT_EQ(f.constants[0].id, 0u);
                // The literal matches the one row that is not msaa 1; a further multisample row
                // would need r.msaa here.
                EXPECT_EQ(f.constants[0].value, 4);
            }
        }
        const auto gbuffer = fragment(app->mGBufferPipeline);
        EXPECT_EQ(gbuffer.path, "shaders/gbuffer.frag");
        ASSERT_EQ(gbuffer.constants.size(), 1u);
        EXPECT_EQ(gbuffer.constants[0].id, 0u);
        EXPECT_EQ(gbuffer.constants[0].value, static_cast<std::int32_t>(app->mTextures.size()));
        // The length belongs to the fragment stage alone; the vertex stage of the same pipeline
        // gets no constant.
        EXPECT_TRUE(app->mGBufferPipeline->shaders().at(0).constants.empty());
        for (auto* p :
             {&app->mBulbPipeline, &app->mLightStencilPipeline, &app->mBlurVerticalPipeline, &app->mCompositePipeline})
            for (auto& s : (*p)->shaders()) EXPECT_TRUE(s.constants.empty()) << s.path;
        // The shadow framebuffer has four layers, and a geometry stage can choose the layer each
        // primitive is drawn to.
        EXPECT_EQ(app->mShadowPipeline->shaders().at(1).stage, vk::ShaderStageFlagBits::eGeometry);
        EXPECT_EQ(app->mShadowPipeline->shaders().at(1).path, "shaders/shadow.geom");
    }
}

// With models that load fewer textures than the scene's (the array's default length), the G-buffer
// pipeline's texture array is as long as the loaded list, no longer than its binding, and a frame
// draws them (validation on).
TEST(RenderTargets, TheTextureArrayIsAsLongAsTheLoadedTextures)
{
    // The adjustLights hook serves here to swap the models. The swap has to happen before the
    // G-buffer pipeline is built, since a specialization constant is fixed at pipeline creation.
    scene_options o{1, {320, 180}, 256, 0.0f};
    o.adjustLights = [](glimmerhold_app& app) {
        // The scene's textures and buffers go once their uploads have finished.
        gputest::finish_gpu_work();
        // Each renderable is pointed at the same small model, with its old meshes dropped before
        // load_models runs again.
        for (auto& r : app.mRenderables) {
            r->mMeshes.clear();
            r->mModelPath = "assets/spotlight.gltf";
        }
        app.load_models();
    };
    auto app = make_scene_app(o);
    const auto count = app->mTextures.size();
    // An empty list would leave no array to size, and 13 or more would not show that the length
    // follows the list, so either one ends the test.
    ASSERT_GE(count, 1u);
    ASSERT_LT(count, 13u) << "the model set is meant to load fewer textures than the scene";
    const auto constants = app->mGBufferPipeline->shaders().at(1).constants;
    ASSERT_EQ(constants.size(), 1u);
    EXPECT_EQ(constants[0].value, static_cast<std::int32_t>(count));
    // Drawing a frame lets the validation layers check the shortened array against its binding,
    // which building the pipeline alone does not exercise.
    run_frame(*app);
    // Destroyed here rather than at the end of the scope, so that the wait for the GPU comes after
    // the teardown and still within the test.
    app.reset();
    gputest::finish_gpu_work();
}

// An msaa value the device cannot do gives a WARN line and a supported sample count; the two
// console lines carry the setting and the window size.
TEST(RenderTargets, UnsupportedMsaaFallsBackWithAWarning)
{
    // A mask with one bit for each sample count the device can use.
    const auto supported = supported_target_sample_counts();
    // expected is the result on a device that lacks the requested count; the loop replaces it
    // where the device has that count.
    struct row {
        int msaa;
        int expected;
    };
    // Valid but unsupported counts step down to a lower one, 8 to 4 and 2 to 1. Values that are no
    // sample count at all, 3, 0 and -4, become 1.
    for (const row& r : {row{2, 1}, row{8, 4}, row{3, 1}, row{0, 1}, row{-4, 1}}) {
        SCOPED_TRACE("msaa " + std::to_string(r.msaa));
        int expected = r.expected;
        // The mask test alone would mislead: 3 is binary 11, so it shares bits with the counts 1
        // and 2 and would look supported. Only real sample counts may reach the cast.
        const bool valid = r.msaa == 2 || r.msaa == 8;
        if (valid && (supported & static_cast<vk::SampleCountFlagBits>(r.msaa)))
            expected = r.msaa;  // a device that can
        // Capture must start before the app is made, because the lines are printed during set-up.
        testing::internal::CaptureStdout();
        auto app = make_scene_app({r.msaa, {160, 90}, 128, 0.0f});
        const std::string out = testing::internal::GetCapturedStdout();
        // The line reports the requested value, not the one chosen: a setting of 3 prints 3
        // although one sample is used. The newline in the pattern stops a longer number from
        // matching.
        EXPECT_NE(out.find("MSAA samples: " + std::to_string(r.msaa) + "\n"), std::string::npos) << out;
        EXPECT_NE(out.find("Swapchain size 160x90\n"), std::string::npos) << out;
        EXPECT_EQ(app->mMsaaSamples, expected);
        // The sample-count enumerators equal their counts, e4 being 4, so the casts here and below
        // need no table.
        EXPECT_EQ(static_cast<int>(app->mSampleCount), expected);
        EXPECT_EQ(app->mMainFramebuffers[0]->image_view_at(main_attachment::albedo).get_image().info().samples,
                  static_cast<vk::SampleCountFlagBits>(expected));
        // The warning is required only when the setting was not honoured; otherwise its absence is
        // not checked.
        if (expected != r.msaa) {
            EXPECT_NE(out.find("WARN: "), std::string::npos) << out;
        }
    }
}

// A shader path that does not load is retried with ".spv" appended.
TEST(RenderShaders, PathsAreRetriedWithSpvAppended)
{
    namespace fs = std::filesystem;
    // The name is fixed, so leftovers of an interrupted run are removed first; copy_file reports
    // an error when its target already exists.
    const fs::path dir = fs::temp_directory_path() / "render_shader_retry";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The path is relative, so the test has to run from the directory that holds the compiled
    // shaders.
    const auto compiled = avk::load_spirv("shaders/screen.vert.spv");
    // SPIR-V opens with a five-word header. An empty result here would make the equality checks
    // below prove nothing.
    ASSERT_GT(compiled.size(), 5u);
    fs::copy_file("shaders/screen.vert.spv", dir / "only_suffixed.vert.spv");
    // No suffixed twin is made for this one, so it loads only if the path is first tried as given.
    fs::copy_file("shaders/screen.vert.spv", dir / "plain.vert");
    {
        // This file exists but holds no SPIR-V, so the retry must follow a failed load, not just a
        // missing file. The temporary stream closes at the end of the statement, before anything
        // reads the file.
        std::ofstream{dir / "broken.vert"} << "not spir-v";
    }
    fs::copy_file("shaders/screen.vert.spv", dir / "broken.vert.spv");

    EXPECT_EQ(avk::load_spirv((dir / "only_suffixed.vert").string()), compiled);
    EXPECT_EQ(avk::load_spirv((dir / "plain.vert").string()), compiled);
    EXPECT_EQ(avk::load_spirv((dir / "broken.vert").string()), compiled);
    // Neither the plain nor the suffixed file exists, so the failure must reach the caller as an
    // exception once the retry has failed too.
    EXPECT_THROW(avk::load_spirv((dir / "missing.vert").string()), avk::runtime_error);
    // The program's own way: "shaders/NAME" finds the compiled build/shaders/NAME.spv.
    EXPECT_FALSE(fs::exists("shaders/screen.vert"));
    // The check above shows that no unsuffixed file exists, so a valid handle can only come from
    // the suffixed one.
    avk::shader_module_t module{"shaders/screen.vert"};
    EXPECT_TRUE(module.handle());
    fs::remove_all(dir);
}
