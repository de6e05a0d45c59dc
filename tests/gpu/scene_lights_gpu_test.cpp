// The scene lights' per-frame-in-flight buffers, made by setup_light_buffers for the lists setup_lights
// fills, on the offscreen device.
#include <gtest/gtest.h>
#include "app/glimmerhold_app.hpp"
#include "gpu_test_support.hpp"
#include "scene/scene_lights.hpp"
#include "scene/time_lines.hpp"

// Runs the app's light setup without its render loop and checks the lists, then the buffers built
// from them. The order matters: models and light show first, then the scene time lines, then
// setup_lights, which appends its own animations, and last setup_light_buffers, which sizes one
// light and one matrix buffer per frame in flight from the filled lists.
TEST(SceneLightsGpu, SetupLightsFillsTheListsAndMakesHostVisibleStorageBuffers)
{
    glimmerhold_app app{gputest::queue(), 0.0f, 2048, 1};
    for (auto* m : {&app.mWallLeft, &app.mWallRight, &app.mWallFront, &app.mWallBack, &app.mDoor, &app.mSky})
        *m = std::make_shared<Renderable>("assets/test.gltf", true);
    for (auto& m : app.mSpotlightModels) m = std::make_shared<Renderable>("assets/spotlight.gltf", false);
    app.mLightShow = std::make_unique<LightShow>(10, nullptr);
    app.add_scene_time_lines();
    ASSERT_EQ(app.mAnimations.size(), 6u);
    app.setup_lights();
    app.setup_light_buffers();

    EXPECT_EQ(app.mLightRecords.size(), 17u);
    EXPECT_EQ(app.mLights.size(), 17u);
    EXPECT_EQ(app.mFadingLights.size(), 2u);
    EXPECT_EQ(app.mSpotlights[0], app.mLights[3]);
    // The show's ten lights come last: 7 lights before them and 10 of the show make 17.
    EXPECT_EQ(app.mLights[7], app.mLightShow->mLights[0]);
    ASSERT_EQ(app.mAnimations.size(), 11u);
    // The six time lines added earlier keep places 0 to 5, so the first animation from
    // setup_lights is at 6.
    EXPECT_NE(dynamic_cast<AnimateableLight*>(app.mAnimations[6].get()), nullptr);
    EXPECT_EQ(app.mGpuLights.size(), 17u);
    EXPECT_EQ(app.mGpuLights[3].type, 3);
    EXPECT_EQ(app.mShadowLayerCount, 4);
    EXPECT_EQ(app.mShadowMatrices.size(), 4u);

    const std::size_t frames = gputest::main_window().number_of_frames_in_flight();
    ASSERT_GE(frames, 1u);
    // Asserted, not just expected, because the loop below indexes both lists by frame.
    ASSERT_EQ(app.mLightBuffers.size(), frames);
    ASSERT_EQ(app.mShadowMatrixBuffers.size(), frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const auto& light = *app.mLightBuffers[i];
        // 17 lights of 96 bytes each; the shadow buffer likewise holds 4 matrices of 64 bytes, 256
        // in all.
        EXPECT_EQ(light.size(), 1632u);
        EXPECT_EQ(light.meta().element_size, 96u);
        EXPECT_EQ(light.meta().element_count, 17u);
        EXPECT_TRUE(light.is_host_visible());
        EXPECT_EQ(light.usage_flags(), vk::BufferUsageFlags{vk::BufferUsageFlagBits::eStorageBuffer});
        const auto& shadow = *app.mShadowMatrixBuffers[i];
        EXPECT_EQ(shadow.size(), 256u);
        EXPECT_EQ(shadow.meta().element_size, 64u);
        EXPECT_EQ(shadow.meta().element_count, 4u);
        EXPECT_TRUE(shadow.is_host_visible());
        EXPECT_EQ(shadow.usage_flags(), vk::BufferUsageFlags{vk::BufferUsageFlagBits::eStorageBuffer});
    }
    // The first flight keyframes read the first spotlight's place as setup_lights left it.
    auto flight = make_camera_flight(app.mCamera ? app.mCamera : std::make_shared<gvk::transform>(),
                                     app.mSpotlights[0]->translation());
    EXPECT_NEAR(flight->mKeyframes[16].pose.rotation().y, 0.3820254f, 1e-6f);
}

// Calls make_light_buffers directly with three frames, so the counts do not depend on the window:
// 3 x 96 = 288 bytes of lights and 2 x 64 = 128 of matrices.
TEST(SceneLightsGpu, OneBufferPairPerFrameInFlight)
{
    std::vector<GpuLight> lights(3);
    std::vector<glm::mat4> matrices(2, glm::mat4{0.0f});
    std::vector<avk::buffer> lightBuffers, matrixBuffers;
    make_light_buffers(3, lights, matrices, lightBuffers, matrixBuffers);
    ASSERT_EQ(lightBuffers.size(), 3u);
    ASSERT_EQ(matrixBuffers.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lightBuffers[i]->size(), 288u);
        EXPECT_EQ(matrixBuffers[i]->size(), 128u);
        // Comparing with the next index, wrapping at 3, covers the pairs 0-1, 1-2 and 2-0, so no
        // two frames share a light buffer.
        EXPECT_NE(lightBuffers[i]->handle(), lightBuffers[(i + 1) % 3]->handle());
    }
}
