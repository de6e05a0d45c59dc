// Per-frame rendering: the frame's GPU data, then one command buffer with the shadow pass, the
// two-subpass deferred pass and either the attachment view or bloom and composite.
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include "app/glimmerhold_app.hpp"
#include "avk/blit.hpp"
#include "avk/command_buffer.hpp"
#include "gvk/context_vulkan.hpp"
#include "render/render_bindings.hpp"
#include "render/render_targets.hpp"
#include "render/stencil_barrier.hpp"

namespace {

// Right-handed perspective, depth 0 to 1, vertical field of view 2 * innerAngle, aspect 1,
// near 0.1, far 75.
glm::mat4 shadow_projection(float innerAngle)
{
    const float n = 0.1f;
    const float f = 75.0f;
    // The angle must lie strictly between 0 and a quarter turn: 0 would divide by zero below. An
    // inner angle of 45 degrees gives t = 1, a 90 degree field of view.
    const float t = std::tan(innerAngle);
    glm::mat4 p{0.0f};
    p[0][0] = 1.0f / t;
    p[1][1] = 1.0f / t;
    // Together with p[3][2] this maps view z = -0.1 to depth 0 and z = -75 to depth 1; p[2][3] =
    // -1 puts the positive distance into w for the perspective division.
    p[2][2] = f / (n - f);
    p[2][3] = -1.0f;
    p[3][2] = -(f * n) / (f - n);
    return p;
}

// Makes a pipeline current together with its descriptor sets, which the cache supplies for the
// given bindings. Call it before each draw that changes pipeline or bindings; the sets are bound
// against this pipeline's own layout.
void bind_with_sets(avk::command_buffer_t& cb, avk::descriptor_cache& cache, const avk::graphics_pipeline& pipeline,
                    const std::vector<avk::binding_record>& bindings)
{
    cb.handle().bindPipeline(vk::PipelineBindPoint::eGraphics, pipeline->handle());
    cb.bind_descriptors(pipeline->layout_handle(), avk::descriptor_sets_for(cache, bindings));
}

}  // namespace

// Describes the dependency between two draws of the same subpass: stencil writes of the earlier
// draw become visible to the stencil test of the later one. Old and new layout are equal and the
// queue families are ignored, so neither a layout transition nor an ownership transfer takes
// place.
stencil_barrier stencil_barrier_for(const avk::image_t& depthStencil)
{
    const auto& info = depthStencil.info();
    return {vk::PipelineStageFlagBits::eLateFragmentTests, vk::PipelineStageFlagBits::eEarlyFragmentTests,
            vk::DependencyFlagBits::eByRegion,
            vk::ImageMemoryBarrier{
                vk::AccessFlagBits::eDepthStencilAttachmentWrite, vk::AccessFlagBits::eDepthStencilAttachmentRead,
                vk::ImageLayout::eDepthStencilAttachmentOptimal, vk::ImageLayout::eDepthStencilAttachmentOptimal,
                VK_QUEUE_FAMILY_IGNORED, VK_QUEUE_FAMILY_IGNORED, depthStencil.handle(),
                vk::ImageSubresourceRange{depthStencil.aspects(), 0, info.mipLevels, 0, info.layers}}};
}

// Recorded inside a render pass, so Vulkan requires the subpass to declare a self-dependency that
// covers these stages and accesses.
void record_stencil_barrier(avk::command_buffer_t& cb, const stencil_barrier& barrier)
{
    cb.handle().pipelineBarrier(barrier.sourceStages, barrier.destinationStages, barrier.dependencyFlags, nullptr,
                                nullptr, barrier.image);
}

void glimmerhold_app::render()
{
    // Window and frame-in-flight index.
    gvk::window* wnd = gvk::framework_context().main_window();
    // Selects the per-frame resources: with three frames in flight, frame 7 uses set 1.
    const std::size_t i = static_cast<std::size_t>(wnd->current_frame() % wnd->number_of_frames_in_flight());
    write_frame_data(i);

    // The frame's command buffer.
    auto& pool = gvk::framework_context().command_pool_for(mQueue->family_index(),
                                                           vk::CommandPoolCreateFlagBits::eTransient);
    avk::command_buffer cmd = pool.new_command_buffer(vk::CommandBufferUsageFlagBits::eOneTimeSubmit);
    // Ownership is shared before recording starts, as the draw calls below receive the owning
    // handle and not just the buffer behind it.
    cmd.enable_shared_ownership();
    cmd->begin_recording();
    // The order matters: the shadow maps are drawn before the lights are shaded, and the output
    // reads the images that the deferred pass leaves behind.
    record_shadow_pass(cmd, i);
    record_deferred_pass(cmd, i);
    record_output(cmd, i);

    // Submission, waiting on the image-available semaphore, taken exactly once.
    avk::command_buffer_t& cb = *cmd;
    cb.end_recording();
    auto& imageAvailable = wnd->consume_current_image_available_semaphore();
    mQueue->submit_waiting_on(cb, imageAvailable);
    // The GPU may still be executing the buffer when render returns, so the window takes it over
    // instead of letting it die with this scope. Both cmd and cb are finished with after the move.
    wnd->handle_command_buffer_lifetime(std::move(cmd));
}

void glimmerhold_app::write_frame_data(std::size_t i)
{
    gvk::window* wnd = gvk::framework_context().main_window();
    // Camera block.
    CameraUniforms camera{};
    camera.viewProjection = mCamera->projection_matrix() * gvk::camera_view_transform(*mCamera);
    camera.position = glm::vec4{mCamera->translation(), 1.0f};
    mCameraBuffer->fill(&camera, avk::sync_not_required());

    // Light records and shadow matrices, for every light, active or not.
    std::size_t shadowIndex = 0;
    // The records are written by index and not added here, so mLightRecords must already be at
    // least as long as mLights.
    for (std::size_t j = 0; j < mLights.size(); ++j) {
        const Light& light = *mLights[j];
        LightRecord& r = mLightRecords[j];
        // An unrotated light points along negative z. At the origin, with a position offset of
        // 0.5, its record gets the position (0, 0, -0.5).
        glm::vec3 d = light.rotation() * glm::vec3{0.0f, 0.0f, -1.0f};
        d *= 1.0f / std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        r.direction = d;
        r.position = light.translation() + d * light.mPositionOffset;
        r.color = light.mColor * light.mIntensity;
        r.outerAngle = light.mOuterAngle;
        r.innerAngle = light.mInnerAngle;
        r.type = light.mRecord.type;
        r.falloff = light.mRecord.falloff;
        r.attenuation = light.mAttenuation;
        if (light.mRecord.type == spotlightType) {
            // Inverting the light's global matrix takes world space into the light's view, which
            // the projection then maps to shadow clip space.
            const glm::mat4 m = shadow_projection(light.mInnerAngle) * glm::inverse(light.global_matrix());
            // Matrices are packed by spotlight, not by light: for the lights point, spot, spot
            // they land in slots 0 and 1. Existing slots are overwritten, so the list does not
            // grow from frame to frame.
            if (shadowIndex < mShadowMatrices.size()) mShadowMatrices[shadowIndex] = m;
            else mShadowMatrices.push_back(m);
            ++shadowIndex;
        }
    }

    // GPU records, written over last frame's (same count, so no new list), and uploads
    // (host-visible buffers: plain copies).
    mGpuLights.resize(mLightRecords.size());
    write_gpu_lights(mLightRecords, mGpuLights.size(), glm::mat4{1.0f}, mGpuLights);
    mLightBuffers[i]->fill(mGpuLights.data(), gvk::sync_kept_by_window(*mQueue, *wnd));
    mShadowMatrixBuffers[i]->fill(mShadowMatrices.data(), gvk::sync_kept_by_window(*mQueue, *wnd));
}

void glimmerhold_app::record_shadow_pass(avk::command_buffer& cmd, std::size_t i)
{
    avk::command_buffer_t& cb = *cmd;
    // The scene is recorded once for the whole layered framebuffer, not once per spotlight.
    cb.begin_render_pass_for_framebuffer(mShadowPipeline->get_renderpass(), *mShadowFramebuffers[i]);
    bind_with_sets(cb, mDescriptorCache, mShadowPipeline, render_bindings::shadow(*this, i));
    // The model matrices are pushed through the G-buffer pipeline's layout, not the shadow pipeline's.
    // That is right: both layouts have the same push-constant range (vertex stage, bytes 0 to 128),
    // and layouts with identical push-constant ranges are compatible for push constants.
    for (auto& r : mRenderables) r->draw(cmd, mGBufferPipeline->layout_handle(), true);
    cb.end_render_pass();
}

void glimmerhold_app::record_deferred_pass(avk::command_buffer& cmd, std::size_t i)
{
    avk::command_buffer_t& cb = *cmd;
    // Subpass 0: G-buffer and bulbs.
    avk::framebuffer_t& mainFramebuffer = *mMainFramebuffers[i];
    cb.begin_render_pass_for_framebuffer(mGBufferPipeline->get_renderpass(), mainFramebuffer);
    bind_with_sets(cb, mDescriptorCache, mGBufferPipeline, render_bindings::gbuffer(*this));
    for (auto& r : mRenderables) r->draw(cmd, mGBufferPipeline->layout_handle(), false);
    bind_with_sets(cb, mDescriptorCache, mBulbPipeline, render_bindings::bulb(*this));
    mLightShow->draw(cmd, mBulbPipeline->layout_handle());
    // From here on only pipelines built for subpass 1 may be used, until the pass ends.
    cb.next_subpass();

    // Subpass 1: ambient term.
    bind_with_sets(cb, mDescriptorCache, mAmbientPipeline, render_bindings::ambient(*this, i));
    // Push constants are copied at recording time, so a value edited in the settings panel shows
    // in the next frame that is recorded.
    mAmbientPushConstants.ambient = mAmbient;
    cb.handle().pushConstants(mAmbientPipeline->layout_handle(), vk::ShaderStageFlagBits::eFragment, 0,
                              sizeof(AmbientPushConstants), &mAmbientPushConstants);
    // Three vertices make one triangle that covers the screen; no vertex buffer is bound for it
    // here.
    cb.handle().draw(3, 1, 0, 0);

    // Subpass 1: one stencil-masked light volume per light.
    const stencil_barrier barrier = stencil_barrier_for(
        mainFramebuffer.image_view_at(main_attachment::depthStencil).get_image());
    for (std::size_t j = 0; j < mLightRecords.size(); ++j) {
        // Both filters apply: the single light that was chosen is still skipped when it is
        // inactive. Comparing as signed 64-bit keeps a negative index from matching any light.
        if (mSingleLight && static_cast<std::int64_t>(j) != mSingleLightIndex) continue;
        if (!mLights[j]->mActive) continue;
        // The stencil is shared by all volumes, so the previous light's writes must be finished
        // before this light tests it.
        record_stencil_barrier(cb, barrier);
        // The one sphere is refitted for each light, before both of its draws, so that marking and
        // shading cover the same volume.
        mLightSphere->fit_to_light(mLightRecords[j], static_cast<std::int32_t>(j), mLights[j]->mShadowMapIndex);
        bind_with_sets(cb, mDescriptorCache, mLightStencilPipeline, render_bindings::light_stencil(*this, i));
        mLightSphere->draw(cmd, mLightStencilPipeline->layout_handle());
        // The marks just written must be visible before the shading draw tests them.
        record_stencil_barrier(cb, barrier);
        // A record of any other type gets its stencil marked but is not shaded.
        if (mLightRecords[j].type == pointLightType) {
            bind_with_sets(cb, mDescriptorCache, mPointLightPipeline, render_bindings::point_light(*this, i));
            mLightSphere->draw(cmd, mPointLightPipeline->layout_handle());
        } else if (mLightRecords[j].type == spotlightType) {
            bind_with_sets(cb, mDescriptorCache, mSpotlightPipeline, render_bindings::spotlight(*this, i));
            mLightSphere->draw(cmd, mSpotlightPipeline->layout_handle());
        }
    }

    // End of the deferred pass. Single-sampled targets are not resolved by the pass: their
    // results are copied into the resolved attachments instead.
    cb.end_render_pass();
    namespace A = main_attachment;
    auto image = [&](std::uint32_t attachment) -> avk::image_t& {
        return mainFramebuffer.image_view_at(attachment).get_image();
    };
    // The copies have to follow end_render_pass, because Vulkan allows no image copy inside a
    // render pass. With more than one sample the pass has already resolved both images.
    if (mSampleCount == vk::SampleCountFlagBits::e1) {
        avk::copy_whole_image(image(A::lighting), image(A::litColor),
                              avk::sync_into_command_buffer(cb, {}, avk::global_barrier_after_operation));
        avk::copy_whole_image(image(A::bright), image(A::brightResolved),
                              avk::sync_into_command_buffer(cb, {}, avk::global_barrier_after_operation));
    }
}

void glimmerhold_app::record_output(avk::command_buffer& cmd, std::size_t i)
{
    avk::command_buffer_t& cb = *cmd;
    avk::framebuffer_t& mainFramebuffer = *mMainFramebuffers[i];
    // The chosen attachment, when it can be copied onto the back buffer, or the final image.
    avk::framebuffer_t& backBuffer = gvk::framework_context().main_window()->current_backbuffer();
    avk::image_t& backImage = backBuffer.image_view_at(0).get_image();
    // The tests run left to right and the range is checked before the view is fetched. With the
    // eight attachments A0 to A7, index 7 goes on to the blit test, while -1 and 8 fall through to
    // the final image.
    const bool showAttachment = mShowGBufferAttachment && mGBufferAttachmentIndex >= 0 &&
                                static_cast<std::size_t>(mGBufferAttachmentIndex) < mainFramebuffer.views().size() &&
                                avk::can_blit(mainFramebuffer.image_view_at(mGBufferAttachmentIndex).get_image(),
                                              backImage);
    if (showAttachment) {
        avk::blit_whole_image(mainFramebuffer.image_view_at(mGBufferAttachmentIndex).get_image(), backImage,
                              avk::sync_into_command_buffer(cb, {}, avk::global_barrier_after_operation));
        // The blit has filled the back buffer, so the bloom chain and the composite are left out
        // for this frame.
        return;
    }
    // Bloom: the bright colour at half size, blurred vertically and horizontally, then the composite.
    avk::blit_whole_image(mainFramebuffer.image_view_at(main_attachment::brightResolved).get_image(),
                          mBloomSourceSamplers[i]->get_image_view().get_image(),
                          avk::sync_into_command_buffer(cb, {}, avk::global_barrier_after_operation));

    // Each blur has its own target and render pass, and the vertical one must end before the
    // horizontal one begins, as the second works on the result of the first.
    avk::framebuffer_t& vertical = *mBlurVerticalFramebuffers[i];
    cb.begin_render_pass_for_framebuffer(vertical.get_renderpass(), vertical);
    bind_with_sets(cb, mDescriptorCache, mBlurVerticalPipeline, render_bindings::blur_vertical(*this, i));
    cb.handle().draw(3, 1, 0, 0);
    cb.end_render_pass();

    avk::framebuffer_t& horizontal = *mBlurHorizontalFramebuffers[i];
    cb.begin_render_pass_for_framebuffer(horizontal.get_renderpass(), horizontal);
    bind_with_sets(cb, mDescriptorCache, mBlurHorizontalPipeline, render_bindings::blur_horizontal(*this, i));
    cb.handle().draw(3, 1, 0, 0);
    cb.end_render_pass();

    // The composite comes last and is the only draw of this path that goes to the back buffer.
    cb.begin_render_pass_for_framebuffer(mCompositePipeline->get_renderpass(), backBuffer);
    bind_with_sets(cb, mDescriptorCache, mCompositePipeline, render_bindings::composite(*this, i));
    cb.handle().draw(3, 1, 0, 0);
    cb.end_render_pass();
}
