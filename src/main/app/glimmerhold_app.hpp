#pragma once
// The application object: the invokee that the main loop drives. It owns every scene object, GPU
// resource, animation and sound object of the program.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <glm/glm.hpp>
#include "avk/attachment.hpp"
#include "avk/buffer.hpp"
#include "avk/command_buffer.hpp"
#include "avk/descriptor_cache.hpp"
#include "avk/graphics_pipeline.hpp"
#include "avk/image.hpp"
#include "avk/queue.hpp"
#include "avk/renderpass.hpp"
#include "gvk/invokee.hpp"
#include "gvk/quake_camera.hpp"
#include "render/frame_data.hpp"
#include "scene/animation.hpp"
#include "scene/light.hpp"
#include "scene/light_show.hpp"
#include "scene/light_sphere.hpp"
#include "scene/renderable.hpp"
#include "sound/irrklang.hpp"

// Sample-count bit for an msaa setting of 1, 2, 4 or 8; no bit (0) for any other value.
vk::SampleCountFlagBits sample_count_for_msaa(int msaa);

// Music beat from a play position: 0 at the start of every 500 ms period, 1 in its middle.
float beat_from_play_position(std::uint32_t positionMs);

// The start-up timing line (with its line end) for the time from start-up to the fourth frame.
std::string startup_timing_line(std::int64_t elapsedNanoseconds);

class glimmerhold_app : public gvk::invokee {
public:
    glimmerhold_app(avk::queue& queue, float ambient, int shadowMapSize, int msaa);
    ~glimmerhold_app() override;

    // Defined in app/glimmerhold_app.cpp unless said otherwise.
    // Start-up: build_scene, setup_rendering and hook_up_loop_and_sound, in this order.
    void initialize() override;
    // The per-frame update: update_frame with the loop's frame delta.
    void update() override;
    // The frame (render/frame_recording.cpp): its GPU data, then one command buffer, submitted.
    void render() override;
    // Drops the music and the sound engine.
    void finalize() override;

    // The per-frame step with the frame delta the loop gives (the first call uses 0 instead).
    void update_frame(double frameDelta);

    // Steps of the start-up. The scene: start time, descriptor cache, then build_scene_objects and
    // upload_scene (no loop or sound needed).
    void build_scene();
    // The scene's objects, without the GPU: camera, the fourteen models (not yet loaded) with their
    // time lines, light show, lights with their animations, and the camera flight.
    void build_scene_objects();
    // Render targets, passes and pipelines; the camera's placement and projection.
    void setup_rendering();
    // The camera joins the loop, the settings panel is registered, the flight starts, sound and music.
    void hook_up_loop_and_sound();

    // Pieces of the start-up steps. The six scene time lines appended to the animations; the models'
    // meshes, material buffer and textures (needs the main window); the scene lights into the light
    // lists and animations (no GPU); the lights' buffers for those lists, one pair per frame in
    // flight.
    void add_scene_time_lines();
    void load_models();
    void setup_lights();
    void setup_light_buffers();
    // The render targets, passes and pipelines (render/render_targets.cpp; the pipelines in
    // render/pipelines.cpp).
    void setup_framebuffers();
    // The settings panel, drawn by the UI pass while it is shown (app/settings_panel.cpp).
    void draw_settings_panel();

    // Members in declaration order (the destructor releases them in reverse).
    bool mFirstFrame = true;
    double mTotalTime = 0.0;
    // The msaa setting and its sample-count bit, both after the device fallbacks. The renderer asks
    // mSampleCount whether its targets are multisampled.
    std::int32_t mMsaaSamples;
    vk::SampleCountFlagBits mSampleCount{};
    std::int32_t mShadowMapSize;
    float mAmbient;
    AmbientPushConstants mAmbientPushConstants{};
    std::int64_t mInitTimestamp = 0;
    avk::queue* mQueue;
    avk::descriptor_cache mDescriptorCache{"descriptor cache"};
    avk::buffer mCameraBuffer;
    avk::buffer mMaterialBuffer;
    std::vector<avk::image_sampler> mTextures;
    avk::graphics_pipeline mGBufferPipeline;
    avk::graphics_pipeline mAmbientPipeline;
    avk::graphics_pipeline mPointLightPipeline;
    avk::graphics_pipeline mSpotlightPipeline;
    avk::graphics_pipeline mLightStencilPipeline;
    avk::graphics_pipeline mBulbPipeline;
    avk::graphics_pipeline mBlurVerticalPipeline;
    avk::graphics_pipeline mBlurHorizontalPipeline;
    avk::graphics_pipeline mCompositePipeline;
    std::shared_ptr<gvk::quake_camera> mCamera;
    std::vector<avk::framebuffer> mMainFramebuffers;
    std::vector<avk::image_sampler> mLitColorSamplers;
    std::vector<avk::framebuffer> mBlurVerticalFramebuffers;
    std::vector<avk::framebuffer> mBlurHorizontalFramebuffers;
    std::vector<avk::image_sampler> mBloomSourceSamplers;
    std::vector<avk::image_sampler> mBlurVerticalSamplers;
    std::vector<avk::image_sampler> mBlurHorizontalSamplers;
    avk::buffer mBlurParamsBuffer;
    BlurParams mBlurParams{1.0f, 1.0f};
    std::vector<std::shared_ptr<Renderable>> mRenderables;
    std::unique_ptr<LightSphere> mLightSphere;
    bool mSingleLight = false;
    std::int32_t mSingleLightIndex = 0;
    std::vector<LightRecord> mLightRecords;
    std::int32_t mShadowLayerCount = 0;
    std::vector<std::shared_ptr<Light>> mLights;
    std::vector<avk::buffer> mLightBuffers;
    std::vector<GpuLight> mGpuLights;
    std::vector<avk::framebuffer> mShadowFramebuffers;
    avk::graphics_pipeline mShadowPipeline;
    std::vector<glm::mat4> mShadowMatrices;
    std::vector<avk::buffer> mShadowMatrixBuffers;
    std::vector<avk::image_sampler> mShadowMapSamplers;
    std::vector<std::unique_ptr<Animateable>> mAnimations;
    bool mPaused = false;
    std::shared_ptr<Renderable> mCeiling;
    std::shared_ptr<Renderable> mWallRight;
    std::shared_ptr<Renderable> mWallLeft;
    std::shared_ptr<Renderable> mWallFront;
    std::shared_ptr<Renderable> mWallBack;
    std::shared_ptr<Renderable> mDoor;
    std::shared_ptr<Renderable> mSky;
    std::array<std::shared_ptr<Renderable>, 4> mSpotlightModels;
    std::shared_ptr<Renderable> mSpeakers;
    std::array<std::shared_ptr<Light>, 4> mSpotlights;
    std::vector<std::shared_ptr<Light>> mFadingLights;
    std::unique_ptr<LightShow> mLightShow;
    std::shared_ptr<Renderable> mBulbModel;
    std::int32_t mGBufferAttachmentIndex = 0;
    bool mShowGBufferAttachment = false;
    irrklang::ISoundEngine* mSoundEngine = nullptr;
    irrklang::sound* mMusic = nullptr;
    bool mCameraPathActive = false;
    std::unique_ptr<AnimateableTransform> mCameraPath;

private:
    // ---- app/glimmerhold_app.cpp ----
    // build_scene_objects: the Renderables of the scene-model table, with the members that name them.
    void add_scene_models();
    // build_scene: the scene's GPU data (models, light volume, uniform buffers, light buffers).
    void upload_scene();
    // update_frame: the loudspeakers and spotlights pulse with the beat, the fixtures glow with them.
    void show_beat(float beat);
    // update_frame: F1 to F4, H, C and Escape.
    void handle_keys();
    // update_frame: the sound listener takes the camera's place and direction.
    void place_listener();

    // ---- render/render_targets.cpp: the steps of setup_framebuffers, in its order ----
    // The msaa and shadow-map fallbacks for what the device can do; returns the shadow map's layer count.
    std::uint32_t apply_device_fallbacks();
    // The render targets of every frame in flight: the three below, once per frame.
    void make_render_targets(std::vector<avk::attachment>& main, const avk::attachment& shadowAttachment,
                             std::uint32_t shadowLayers);
    // One main framebuffer (A0 to A7) with the lit-colour sampler.
    void add_main_framebuffer(std::vector<avk::attachment>& main, vk::Extent2D size);
    // One layered shadow map (A8) with its framebuffer and comparison sampler.
    void add_shadow_map(const avk::attachment& shadowAttachment, vk::Extent2D shadowSize, std::uint32_t shadowLayers);
    // One half-size bloom chain: the bloom source and the vertical and horizontal blur targets.
    void add_bloom_targets(vk::Extent2D half);

    // ---- render/pipelines.cpp: the steps of make_pipelines, in the order of the pipeline table ----
    // The main render pass, then the ten pipelines through the steps below.
    void make_pipelines(const std::vector<avk::attachment>& main, const avk::attachment& shadowAttachment);
    // Subpass 0: the G-buffer and bulb pipelines.
    void make_mesh_pipelines(avk::renderpass& mainPass);
    // Subpass 1: the stencil marking of a light volume.
    void make_light_stencil_pipeline(avk::renderpass& mainPass);
    // Subpass 1: the point-light and spotlight volumes, shaded where the stencil is marked.
    void make_light_volume_pipelines(avk::renderpass& mainPass);
    // Subpass 1: the full-screen ambient term.
    void make_ambient_pipeline(avk::renderpass& mainPass);
    // The vertical and horizontal blur at half size, each with a pass of its own.
    void make_blur_pipelines();
    // The layered shadow map, with the pass of the shadow attachment.
    void make_shadow_pipeline(const avk::attachment& shadowAttachment);
    // The composite onto the window's back buffer, with a pass compatible with the window's.
    void make_composite_pipeline();

    // ---- render/frame_recording.cpp: the steps of render, in its order, for frame in flight i ----
    // The camera block, light records and shadow matrices, with their uploads.
    void write_frame_data(std::size_t i);
    // Into the frame's command buffer: the shadow pass.
    void record_shadow_pass(avk::command_buffer& cmd, std::size_t i);
    // The deferred pass: G-buffer and bulbs, then ambient and one stencil-masked volume per light.
    void record_deferred_pass(avk::command_buffer& cmd, std::size_t i);
    // The output: the chosen G-buffer attachment, or bloom and composite.
    void record_output(avk::command_buffer& cmd, std::size_t i);
};
