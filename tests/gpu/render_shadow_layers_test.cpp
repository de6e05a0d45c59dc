// The layered shadow map for scenes with other spotlight counts than the real scene's four: its
// view, the layers the shadow pass writes, and the limit of layers it can write; and which of the
// real scene's Renderables the shadow pass draws into it.
#include <cstring>
#include <functional>
#include <tuple>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include "avk/image_readback.hpp"
#include "gpu_test_support.hpp"
#include "render/render_targets.hpp"
#include "render_scene.hpp"
#include "scene/scene_lights.hpp"

using namespace rendertest;

namespace {

// Leaves `count` spotlights in the scene, as if the scene had been built with them: the scene's
// own first ones, then copies of one spotlight above the middle of the room looking down onto the
// floor, each with the next shadow-map index. The light and shadow-matrix buffers are made anew.
void use_spotlights(glimmerhold_app& app, int count)
{
    std::vector<std::size_t> spotlights;
    for (std::size_t j = 0; j < app.mLights.size(); ++j)
        if (app.mLights[j]->mRecord.type == 3) spotlights.push_back(j);
    while (static_cast<int>(spotlights.size()) > count) {
        const auto j = static_cast<std::ptrdiff_t>(spotlights.back());
        spotlights.pop_back();
        app.mLights.erase(app.mLights.begin() + j);
        app.mLightRecords.erase(app.mLightRecords.begin() + j);
    }
    LightRecord r;
    r.name = "extra";
    r.type = 3;
    r.color = {1.0f, 1.0f, 1.0f};
    r.position = {0.0f, 3.0f, -12.0f};
    r.direction = {0.0f, -1.0f, 0.5f};
    r.outerAngle = 1.5707964f;
    r.innerAngle = 0.7853982f;
    r.falloff = 1.0f;
    r.attenuation = {1.0f, 0.1f, 0.01f};
    for (int k = static_cast<int>(spotlights.size()); k < count; ++k) {
        app.mLightRecords.push_back(r);
        app.mLights.push_back(std::make_shared<Light>(r, k));
    }
    app.mShadowLayerCount = count;
    app.mShadowMatrices.assign(static_cast<std::size_t>(count), glm::mat4{0.0f});
    app.mGpuLights = convert_lights_for_gpu(app.mLightRecords, app.mLightRecords.size(), glm::mat4{1.0f});
    app.mLightBuffers.clear();
    app.mShadowMatrixBuffers.clear();
    make_light_buffers(gputest::main_window().number_of_frames_in_flight(), app.mGpuLights, app.mShadowMatrices,
                       app.mLightBuffers, app.mShadowMatrixBuffers);
}

scene_options with_spotlights(int count, vk::Extent2D extent, int shadowMapSize)
{
    scene_options o;
    o.extent = extent;
    o.shadowMapSize = shadowMapSize;
    o.adjustLights = [count](glimmerhold_app& app) { use_spotlights(app, count); };
    return o;
}

// Under the spotlights, looking down at the floor between them.
void look_at_the_spotlit_floor(glimmerhold_app& app)
{
    app.mCamera->set_translation(glm::vec3{0.0f, 1.8f, -8.0f});
    app.mCamera->set_rotation(glm::angleAxis(-0.35f, glm::vec3{1.0f, 0.0f, 0.0f}));
    app.mCeiling->mVisible = true;
}

avk::image_view_t& shadow_view(glimmerhold_app& app) { return app.mShadowFramebuffers.at(0)->image_view_at(0); }

std::vector<float> shadow_layer(glimmerhold_app& app, std::uint32_t layer)
{
    const auto bytes = avk::read_back(shadow_view(app).get_image(), gputest::queue(), layer,
                                      vk::ImageAspectFlagBits::eDepth);
    std::vector<float> depths(bytes.size() / 4);
    std::memcpy(depths.data(), bytes.data(), depths.size() * 4);
    return depths;
}

std::size_t covered_texels(const std::vector<float>& depths)
{
    std::size_t n = 0;
    for (float d : depths) n += d < 1.0f ? 1 : 0;
    return n;
}

std::size_t count_of(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

}  // namespace

// A scene with a single spotlight still has an array view of its one layer, which the spotlight
// shaders sample as a layered texture; the spotlight's volume is drawn (validation on) and lights
// the floor.
TEST(RenderShadowLayers, OneSpotlightIsShadedThroughAnArrayViewOfItsOneLayer)
{
    auto app = make_scene_app(with_spotlights(1, {320, 180}, 512));
    ASSERT_EQ(app->mShadowLayerCount, 1);
    EXPECT_EQ(shadow_view(*app).get_image().info().layers, 1u);
    EXPECT_EQ(shadow_view(*app).create_info().viewType, vk::ImageViewType::e2DArray);
    EXPECT_EQ(shadow_view(*app).create_info().subresourceRange.layerCount, 1u);

    look_at_the_spotlit_floor(*app);
    std::shared_ptr<Light> spotlight;
    for (auto& l : app->mLights)
        if (l->mRecord.type == 3) spotlight = l;
    ASSERT_TRUE(spotlight);
    ASSERT_EQ(spotlight->mShadowMapIndex, 0);
    run_frame(*app);
    const auto lit = pixels_of(app->mMainFramebuffers.at(0)->image_view_at(main_attachment::litColor).get_image());
    EXPECT_GT(covered_texels(shadow_layer(*app, 0)), 0u);
    spotlight->mActive = false;
    run_frame(*app);
    EXPECT_NE(pixels_of(app->mMainFramebuffers.at(0)->image_view_at(main_attachment::litColor).get_image()), lit)
        << "the spotlight's volume adds light";
}

// Every spotlight gets a layer of its own, also past the sixteenth: the added spotlights all look
// from the same place, so each of their layers holds the same depth picture of the floor.
TEST(RenderShadowLayers, SpotlightsPastTheSixteenthCastShadowsIntoTheirOwnLayers)
{
    const int count = 20;
    auto app = make_scene_app(with_spotlights(count, {160, 90}, 128));
    ASSERT_EQ(shadow_view(*app).get_image().info().layers, static_cast<std::uint32_t>(count));
    for (auto& l : app->mLights) {
        if (l->mRecord.type == 3) {
            EXPECT_GE(l->mShadowMapIndex, 0);
        }
    }
    run_frame(*app);

    const auto first = shadow_layer(*app, 4);  // the first added spotlight
    EXPECT_GT(covered_texels(first), first.size() / 4);
    for (std::uint32_t layer = 5; layer < static_cast<std::uint32_t>(count); ++layer) {
        SCOPED_TRACE("layer " + std::to_string(layer));
        EXPECT_EQ(shadow_layer(*app, layer), first);
    }
}

// More spotlights than the shadow pass can write: one WARN line at start-up, a map of as many
// layers as it can write, and the spotlights past those light without shadows.
TEST(RenderShadowLayers, SpotlightsPastTheLayerCapacityGiveOneWarningAndNoShadowIndex)
{
    const int count = shadowLayerCapacity + 2;
    testing::internal::CaptureStdout();
    auto app = make_scene_app(with_spotlights(count, {160, 90}, 16));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(count_of(out, "WARN: "), 1u) << out;
    EXPECT_NE(out.find(std::to_string(count) + " spotlights"), std::string::npos) << out;

    EXPECT_EQ(app->mShadowLayerCount, count);
    EXPECT_EQ(shadow_view(*app).get_image().info().layers, static_cast<std::uint32_t>(shadowLayerCapacity));
    EXPECT_EQ(app->mShadowFramebuffers.at(0)->image_view_at(0).create_info().subresourceRange.layerCount,
              static_cast<std::uint32_t>(shadowLayerCapacity));
    int withLayer = 0, without = 0;
    for (auto& l : app->mLights) {
        if (l->mRecord.type != 3) continue;
        if (l->mShadowMapIndex >= 0) {
            EXPECT_LT(l->mShadowMapIndex, shadowLayerCapacity);
            ++withLayer;
        } else {
            ++without;
        }
    }
    EXPECT_EQ(withLayer, shadowLayerCapacity);
    EXPECT_EQ(without, 2);
    // The last layer the pass writes is filled (validation on).
    run_frame(*app);
    EXPECT_GT(covered_texels(shadow_layer(*app, shadowLayerCapacity - 1)), 0u);
}

namespace {

// Every layer of the shadow map as the last frame left it.
std::vector<std::vector<float>> all_shadow_layers(glimmerhold_app& app)
{
    std::vector<std::vector<float>> layers;
    for (std::uint32_t k = 0; k < shadow_view(app).get_image().info().layers; ++k)
        layers.push_back(shadow_layer(app, k));
    return layers;
}

// The layers a frame writes with the Renderables' flags set by `set`; the flags are restored after.
std::vector<std::vector<float>> layers_with(glimmerhold_app& app, const std::function<void(Renderable&)>& set)
{
    std::vector<std::pair<bool, bool>> saved;
    for (auto& r : app.mRenderables) {
        saved.emplace_back(r->mVisible, r->mCastsShadow);
        set(*r);
    }
    run_frame(app);
    for (std::size_t k = 0; k < saved.size(); ++k)
        std::tie(app.mRenderables[k]->mVisible, app.mRenderables[k]->mCastsShadow) = saved[k];
    return all_shadow_layers(app);
}

}  // namespace

// The shadow pass draws exactly the visible Renderables that cast shadows: with none of them the
// four layers stay cleared; a model that casts no shadow leaves them as if it were hidden,
// although it stands in the spotlights' view (it changes them once it casts).
TEST(RenderShadowLayers, TheShadowPassDrawsOnlyVisibleRenderablesThatCastShadows)
{
    scene_options o;
    o.extent = vk::Extent2D{160, 90};
    o.shadowMapSize = 256;
    auto app = make_scene_app(o);
    ASSERT_EQ(shadow_view(*app).get_image().info().layers, 4u);
    const auto cleared = std::vector<std::vector<float>>(4, std::vector<float>(256 * 256, 1.0f));

    // Nothing to draw: no caster, or no visible model.
    struct nothing_row {
        const char* name;
        std::function<void(Renderable&)> set;
    };
    const nothing_row nothing[] = {{"no model casts a shadow", [](Renderable& r) { r.mCastsShadow = false; }},
                                   {"no model is visible", [](Renderable& r) {
                                        r.mVisible = false;
                                        r.mCastsShadow = true;
                                    }}};
    for (const auto& row : nothing) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(layers_with(*app, row.set) == cleared) << "the shadow pass drew a model";
    }

    // One model without a shadow, the others as the scene has them: the spotlights' own fixtures
    // (as shipped), and the loudspeakers and the door.
    struct model_row {
        const char* name;
        std::shared_ptr<Renderable> model;
    };
    const model_row models[] = {{"spotlight fixture 0", app->mSpotlightModels[0]},
                                {"spotlight fixture 2", app->mSpotlightModels[2]},
                                {"loudspeakers", app->mSpeakers},
                                {"door", app->mDoor}};
    for (const auto& row : models) {
        SCOPED_TRACE(row.name);
        Renderable* model = row.model.get();
        auto only = [model](bool visible, bool casts) {
            return [=](Renderable& r) {
                if (&r != model) return;
                r.mVisible = visible;
                r.mCastsShadow = casts;
            };
        };
        const auto hidden = layers_with(*app, only(false, true));
        const auto casting = layers_with(*app, only(true, true));
        const auto notCasting = layers_with(*app, only(true, false));
        ASSERT_FALSE(casting == hidden) << "the model is in a spotlight's view";
        EXPECT_TRUE(notCasting == hidden) << "a model that casts no shadow was drawn into the shadow map";
    }
}
