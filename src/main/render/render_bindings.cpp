/*
 * Lists, for each pipeline, which resource sits at which set and binding, and computes how many
 * textures a device can take in one such list. Followed in order, the lists trace a frame: the
 * lighting lists read the G-buffer views of the main framebuffer as input attachments, the
 * vertical blur samples the bloom source, the horizontal blur samples the vertical result, and the
 * composite samples the lit colour with the horizontal result. The resources must exist before a
 * list is asked for, since the lists look them up with at() and dereference them.
 */
#include "render/render_bindings.hpp"
#include "app/glimmerhold_app.hpp"
#include "render/render_targets.hpp"

namespace render_bindings {

namespace {
constexpr vk::ShaderStageFlags all = avk::all_shader_stages;
constexpr vk::ShaderStageFlags fragment = vk::ShaderStageFlagBits::eFragment;

namespace A = main_attachment;

// Input attachment k of the lighting subpass at set k, binding k, from view `view` of the main framebuffer.
avk::binding_record input(glimmerhold_app& app, std::size_t i, std::uint32_t k, std::size_t view)
{
    // Using k for both set and binding spreads the inputs over the sets, which leaves binding 1 of
    // set 0 and binding 0 of sets 1 and 2 free for the buffers of the light pipelines.
    return avk::input_attachment_binding(k, k, app.mMainFramebuffers.at(i)->image_view_at(view), fragment);
}
}  // namespace

std::size_t gbuffer_texture_capacity(const vk::PhysicalDeviceLimits& limits, std::string& limit)
{
    // Besides the textures: one uniform and one storage buffer in every stage, and in the fragment
    // stage the colour attachments of subpass 0 (albedo, position, normal, bright).
    constexpr std::uint32_t otherResources = 2 + 4;
    const std::pair<std::uint32_t, const char*> bounds[] = {
        {limits.maxPerStageDescriptorSamplers, "maxPerStageDescriptorSamplers"},
        {limits.maxPerStageDescriptorSampledImages, "maxPerStageDescriptorSampledImages"},
        {limits.maxPerStageResources > otherResources ? limits.maxPerStageResources - otherResources : 0,
         "maxPerStageResources"},
        {limits.maxDescriptorSetSamplers, "maxDescriptorSetSamplers"},
        {limits.maxDescriptorSetSampledImages, "maxDescriptorSetSampledImages"},
    };
    const auto* smallest = &bounds[0];
    // The strict comparison keeps the first of equal bounds: with 16 for samplers and 16 for
    // sampled images the reported name is maxPerStageDescriptorSamplers.
    for (const auto& b : bounds)
        if (b.first < smallest->first) smallest = &b;
    limit = smallest->second;
    return smallest->first;
}

std::vector<avk::binding_record> shadow(glimmerhold_app& app, std::size_t i)
{
    return {avk::descriptor_binding(0, 0, *app.mShadowMatrixBuffers.at(i), vk::ShaderStageFlagBits::eGeometry)};
}

std::vector<avk::binding_record> gbuffer(glimmerhold_app& app)
{
    std::vector<const avk::image_sampler_t*> textures;
    // The order of mTextures becomes the order of the descriptor array, so a texture's position in
    // the vector is its array index in the shader.
    for (auto& t : app.mTextures) textures.push_back(&t.get());
    return {avk::descriptor_binding(0, 0, textures, all), avk::descriptor_binding(0, 1, *app.mCameraBuffer, all),
            avk::descriptor_binding(1, 0, *app.mMaterialBuffer, all)};
}

std::vector<avk::binding_record> bulb(glimmerhold_app& app)
{
    return {avk::descriptor_binding(0, 1, *app.mCameraBuffer, all)};
}

std::vector<avk::binding_record> ambient(glimmerhold_app& app, std::size_t i)
{
    return {input(app, i, 0, A::albedo), input(app, i, 1, A::position), input(app, i, 2, A::normal),
            input(app, i, 3, A::bright)};
}

std::vector<avk::binding_record> light_stencil(glimmerhold_app& app, std::size_t i)
{
    return {avk::descriptor_binding(0, 1, *app.mCameraBuffer, all),
            avk::descriptor_binding(1, 0, *app.mLightBuffers.at(i), all)};
}

std::vector<avk::binding_record> point_light(glimmerhold_app& app, std::size_t i)
{
    return {avk::descriptor_binding(0, 1, *app.mCameraBuffer, all),
            avk::descriptor_binding(1, 0, *app.mLightBuffers.at(i), all), input(app, i, 0, A::albedo),
            input(app, i, 1, A::position), input(app, i, 2, A::normal)};
}

std::vector<avk::binding_record> spotlight(glimmerhold_app& app, std::size_t i)
{
    // The shadow map takes set 3, binding 3, the slot that the bright input has in the ambient
    // list; this pipeline does not read bright, so the two never meet in one layout.
    return {avk::descriptor_binding(0, 1, *app.mCameraBuffer, all),
            avk::descriptor_binding(1, 0, *app.mLightBuffers.at(i), all),
            avk::descriptor_binding(2, 0, *app.mShadowMatrixBuffers.at(i), all),
            input(app, i, 0, A::albedo),
            input(app, i, 1, A::position),
            input(app, i, 2, A::normal),
            avk::descriptor_binding(3, 3, *app.mShadowMapSamplers.at(i), all)};
}

std::vector<avk::binding_record> blur_vertical(glimmerhold_app& app, std::size_t i)
{
    return {avk::descriptor_binding(0, 0, *app.mBlurParamsBuffer, all),
            avk::descriptor_binding(0, 1, *app.mBloomSourceSamplers.at(i), fragment)};
}

std::vector<avk::binding_record> blur_horizontal(glimmerhold_app& app, std::size_t i)
{
    return {avk::descriptor_binding(0, 0, *app.mBlurParamsBuffer, all),
            avk::descriptor_binding(0, 1, *app.mBlurVerticalSamplers.at(i), fragment)};
}

std::vector<avk::binding_record> composite(glimmerhold_app& app, std::size_t i)
{
    return {avk::descriptor_binding(0, 1, *app.mLitColorSamplers.at(i), fragment),
            avk::descriptor_binding(0, 2, *app.mBlurHorizontalSamplers.at(i), fragment)};
}

}  // namespace render_bindings
