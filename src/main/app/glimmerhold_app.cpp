#include "app/glimmerhold_app.hpp"
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include "avk/sync.hpp"
#include "gvk/composition.hpp"
#include "gvk/context_vulkan.hpp"
#include "gvk/errors.hpp"
#include "gvk/imgui_manager.hpp"
#include "gvk/log.hpp"
#include "render/render_bindings.hpp"
#include "scene/load_models.hpp"
#include "scene/scene_lights.hpp"
#include "scene/scene_models.hpp"
#include "scene/time_lines.hpp"

namespace {

std::int64_t monotonic_nanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Counts every update of the process; only the start-up timing line reads it.
std::int32_t gUpdateCounter = 0;

// Radius of the light-volume sphere. fit_to_light scales the sphere by the light's cut-off distance,
// so the volume ends at half that distance: the radius that light_constants (shaders/common.glsl,
// run by light.vert) gives the light and over whose last fifth it fades out. Both change together.
constexpr float lightVolumeRadius = 0.5f;

}  // namespace

vk::SampleCountFlagBits sample_count_for_msaa(int msaa)
{
    switch (msaa) {
    case 1: return vk::SampleCountFlagBits::e1;
    case 2: return vk::SampleCountFlagBits::e2;
    case 4: return vk::SampleCountFlagBits::e4;
    case 8: return vk::SampleCountFlagBits::e8;
    default: return vk::SampleCountFlagBits{};
    }
}

float beat_from_play_position(std::uint32_t positionMs)
{
    const float r = static_cast<float>(positionMs % 500u);
    return (std::cos((r / 500.0f - 0.5f) * 6.2831855f) + 1.0f) * 0.5f;
}

std::string startup_timing_line(std::int64_t d)
{
    const std::int32_t minutes = static_cast<std::int32_t>(d / 60000000000LL);
    const long long seconds = d / 1000000000LL - static_cast<long long>(minutes) * 60;
    const double milliseconds = static_cast<double>(d) / 1000000.0 - static_cast<double>(d / 1000000000LL) * 1000.0;
    char line[128];
    std::snprintf(line, sizeof line, "Time from init to fourth frame: %d min, %lld sec %lf ms\n", minutes, seconds,
                  milliseconds);
    return line;
}

glimmerhold_app::glimmerhold_app(avk::queue& queue, float ambient, int shadowMapSize, int msaa)
    : gvk::invokee{}, mMsaaSamples{msaa}, mSampleCount{sample_count_for_msaa(msaa)},
      mShadowMapSize{shadowMapSize}, mAmbient{ambient}, mQueue{&queue}
{
}

// A run that ends through an error leaves the loop without finalize: the sound is released here then,
// so that the engine closes its output device.
glimmerhold_app::~glimmerhold_app() { finalize(); }

void glimmerhold_app::initialize()
{
    build_scene();
    setup_rendering();
    hook_up_loop_and_sound();
}

void glimmerhold_app::build_scene()
{
    // Start time, read again at the fourth frame.
    mInitTimestamp = monotonic_nanoseconds();
    // Descriptor cache from the framework (it names it).
    mDescriptorCache = gvk::framework_context().create_descriptor_cache("");
    build_scene_objects();
    upload_scene();
}

void glimmerhold_app::build_scene_objects()
{
    // Free-fly camera with the framework's default speeds.
    mCamera = std::make_shared<gvk::quake_camera>();
    add_scene_models();
    // The six scene time lines.
    add_scene_time_lines();
    // The light show and the lights.
    mLightShow = std::make_unique<LightShow>(10, mBulbModel);
    setup_lights();
    // The camera flight, turned towards the first spotlight as it stands now.
    mCameraPath = make_camera_flight(mCamera, mSpotlights[0]->translation());
}

void glimmerhold_app::add_scene_models()
{
    for (const SceneModel& model : sceneModels)
        mRenderables.push_back(std::make_shared<Renderable>(model.path, model.castsShadow));
    namespace M = scene_model;
    mCeiling = mRenderables[M::ceiling];
    mWallRight = mRenderables[M::wallRight];
    mWallLeft = mRenderables[M::wallLeft];
    mWallFront = mRenderables[M::wallFront];
    mWallBack = mRenderables[M::wallBack];
    mDoor = mRenderables[M::door];
    mSky = mRenderables[M::sky];
    mSky->mEmissiveColor = glm::vec4{1.0f, 1.0f, 1.0f, 1.0f};
    mBulbModel = mRenderables[M::bulb];
    mBulbModel->mVisible = false;
    for (std::size_t k = 0; k < mSpotlightModels.size(); ++k) mSpotlightModels[k] = mRenderables[M::firstSpotlight + k];
    mSpeakers = mRenderables[M::speakers];
    mSpeakers->mEmissiveColor = glm::vec4{1.0f, 1.0f, 1.0f, 1.0f};
}

void glimmerhold_app::add_scene_time_lines()
{
    auto lines = make_scene_time_lines(mWallLeft, mWallRight, mWallFront, mWallBack, mDoor, mSky);
    for (auto& line : lines) mAnimations.push_back(std::move(line));
}

void glimmerhold_app::setup_lights()
{
    SceneLights built = build_scene_lights(*mLightShow, mSpotlightModels);
    mLightRecords.insert(mLightRecords.end(), built.records.begin(), built.records.end());
    mLights.insert(mLights.end(), built.lights.begin(), built.lights.end());
    mFadingLights.insert(mFadingLights.end(), built.fadingLights.begin(), built.fadingLights.end());
    mSpotlights = built.spotlights;
    // After the six scene time lines: the colour cycle, then the four swings.
    for (auto& animation : built.animations) mAnimations.push_back(std::move(animation));
    // The lists were empty before, so the records, layer count and matrices built above are the whole set.
    mGpuLights = std::move(built.gpuLights);
    mShadowLayerCount += built.shadowLayerCount;
    mShadowMatrices = std::move(built.shadowMatrices);
}

void glimmerhold_app::upload_scene()
{
    gvk::window* mainWindow = gvk::framework_context().main_window();
    // Models, materials and textures.
    load_models();

    auto uploadSync = [this, mainWindow] { return gvk::sync_kept_by_window(*mQueue, *mainWindow); };
    // The light volume.
    mLightSphere = std::make_unique<LightSphere>(lightVolumeRadius, 32, 16, uploadSync);
    // Camera uniform buffer in host-visible memory, written by every frame.
    mCameraBuffer = avk::make_uniform_buffer(
        avk::memory_usage::host_visible, {},
        avk::uniform_buffer_meta::create_from_element_size(sizeof(CameraUniforms), 1));
    // Blur parameters in device-local memory, written once through a staging copy.
    mBlurParamsBuffer = avk::make_uniform_buffer(
        avk::memory_usage::device, {}, avk::uniform_buffer_meta::create_from_element_size(sizeof(BlurParams), 1));
    mBlurParamsBuffer->fill(&mBlurParams, uploadSync());
    setup_light_buffers();
}

void glimmerhold_app::setup_light_buffers()
{
    make_light_buffers(gvk::framework_context().main_window()->number_of_frames_in_flight(), mGpuLights,
                       mShadowMatrices, mLightBuffers, mShadowMatrixBuffers);
}

void glimmerhold_app::load_models()
{
    gvk::window* mainWindow = gvk::framework_context().main_window();
    if (!mainWindow) throw gvk::logic_error("Models can not be loaded before the main window exists.");
    TextureCapacity capacity;
    capacity.count = render_bindings::gbuffer_texture_capacity(
        gvk::framework_context().physical_device_properties().limits, capacity.limit);
    ModelMaterials materials = load_renderables(mRenderables, *mQueue, *mainWindow, capacity);
    mMaterialBuffer = std::move(materials.buffer);
    mTextures = std::move(materials.textures);
}

void glimmerhold_app::setup_rendering()
{
    // Render targets, passes and pipelines.
    setup_framebuffers();
    // Camera placement and projection.
    mCamera->set_translation(glm::vec3{0.0f, 0.0f, 0.0f});
    mCamera->configure_perspective(1.0471976f, gvk::framework_context().main_window()->aspect_ratio(), 0.3f, 1000.0f);
}

void glimmerhold_app::hook_up_loop_and_sound()
{
    // The camera joins the loop at the first frame (and runs before this application).
    auto* loop = gvk::current_composition();
    if (loop) loop->add_element(*mCamera);
    // The settings panel, hidden until F2.
    if (auto* ui = loop ? loop->element_by_type<gvk::imgui_manager>() : nullptr) {
        ui->add_ui_callback([app = this] { app->draw_settings_panel(); });
        ui->disable(true);
    }
    // The flight runs from the first frame.
    mCameraPathActive = true;
    // Sound engine with the default option set.
    mSoundEngine = irrklang::createIrrKlangDevice(irrklang::automatic_driver, irrklang::option::defaults, nullptr,
                                                  "1.6.0");
    if (!mSoundEngine) {
        std::fputs("Could not initilize sound engine!", stderr);
        // The process ends here, without unwinding: the operating system takes back the window and
        // the GPU objects still alive (a normal exit would tear the device down under them).
        std::fflush(nullptr);
        std::quick_exit(-1);
    }
    // The music, looped, from the loudspeakers' place.
    mMusic = mSoundEngine->play_3d("assets/bgmusic.mp3", irrklang::vec3{0.0f, 1.5f, -12.0f}, true, false, true, 0,
                                   false);
}

void glimmerhold_app::update()
{
    auto* loop = gvk::current_composition();
    update_frame(loop ? loop->time().delta_time() : 0.0);
}

void glimmerhold_app::update_frame(double frameDelta)
{
    // Delta: the first update uses 0.
    double delta = frameDelta;
    if (mFirstFrame) {
        delta = 0.0;
        mFirstFrame = false;
    }
    // Run time.
    mTotalTime += delta;
    // Start-up timing, once, at the fourth update.
    if (++gUpdateCounter == 4) {
        std::fputs(startup_timing_line(monotonic_nanoseconds() - mInitTimestamp).c_str(), stdout);
        std::fflush(stdout);
    }
    // Two lights fade out after ten seconds and stay out.
    if (mTotalTime > 10.0) {
        for (auto& light : mFadingLights) {
            light->mIntensity = static_cast<float>(static_cast<double>(light->mIntensity) - delta * 0.1);
            if (light->mIntensity < 0.0f) {
                light->mIntensity = -0.1f;
                light->mActive = false;
            }
        }
    }
    // Beat from the music's play position; without music, from the run time at the same tempo.
    const std::uint32_t positionMs = mMusic ? mMusic->play_position_ms()
                                            : static_cast<std::uint32_t>(std::fmod(mTotalTime * 1000.0, 4294967296.0));
    const float beat = beat_from_play_position(positionMs);
    // Light show and animations, unless paused.
    if (!mPaused) {
        if (mLightShow) mLightShow->update(delta, beat);
        for (auto& animation : mAnimations) animation->animate(delta);
    }
    // Camera flight, also while paused.
    if (mCameraPathActive && mCameraPath) mCameraPath->animate(delta);
    // The ceiling shows only beyond the doorway side.
    if (mCeiling && mCamera) mCeiling->mVisible = mCamera->translation().z < -2.0f;
    // Loudspeakers, spotlights and their fixtures.
    show_beat(beat);
    // Keys.
    handle_keys();
    // The listener follows the camera.
    place_listener();
}

void glimmerhold_app::show_beat(float beat)
{
    // Loudspeakers and spotlights pulse with the beat.
    if (!mPaused) {
        if (mSpeakers) mSpeakers->mEmissiveColor = glm::vec4{beat, beat, beat, 1.0f};
        for (auto& light : mLights)
            if (light->mRecord.type == spotlightType) light->mIntensity = beat;
    }
    // The fixtures glow in their light's colour.
    for (std::size_t k = 0; k < mSpotlightModels.size(); ++k) {
        if (!mSpotlightModels[k] || !mSpotlights[k]) continue;
        const float i2 = 2.0f * mSpotlights[k]->mIntensity;
        const glm::vec3& c = mSpotlights[k]->mColor;
        mSpotlightModels[k]->mEmissiveColor = glm::vec4{i2 * c.r, i2 * c.g, i2 * c.b, 1.0f};
    }
}

void glimmerhold_app::place_listener()
{
    if (!mSoundEngine || !mCamera) return;
    const glm::vec3 p = mCamera->translation();
    const glm::vec3 look = mCamera->rotation() * glm::vec3{0.0f, 0.0f, 1.0f};
    mSoundEngine->place_listener(irrklang::vec3{p.x, p.y, p.z}, irrklang::vec3{look.x, look.y, look.z},
                                 irrklang::vec3{0.0f, 0.0f, 0.0f}, irrklang::vec3{0.0f, 1.0f, 0.0f});
}

// F1 input mode, F2 settings panel, F3 camera flight, F4 pause; H greets, C centres the cursor,
// Escape ends the loop.
void glimmerhold_app::handle_keys()
{
    auto* loop = gvk::current_composition();
    if (!loop) return;
    const auto& in = loop->input();
    if (in.key_pressed(gvk::key_code::h)) LOG_INFO_EM("Hello cg_base!");
    if (in.key_pressed(gvk::key_code::c)) {
        if (auto* wnd = gvk::framework_context().main_window()) {
            auto res = wnd->resolution();
            wnd->set_cursor_pos(glm::dvec2{static_cast<double>(res.x) * 0.5, static_cast<double>(res.y) * 0.5});
        }
    }
    if (in.key_pressed(gvk::key_code::escape)) loop->stop();
    if (in.key_pressed(gvk::key_code::f1) && mCamera) {
        auto* ui = loop->element_by_type<gvk::imgui_manager>();
        if (mCamera->is_enabled()) {
            mCamera->disable(true);
            if (ui) ui->set_accept_input(true);
        } else {
            mCamera->enable(true);
            if (ui) ui->set_accept_input(false);
        }
    }
    if (in.key_pressed(gvk::key_code::f2)) {
        if (auto* ui = loop->element_by_type<gvk::imgui_manager>()) {
            if (ui->is_enabled()) ui->disable(true);
            else ui->enable(true);
        }
    }
    if (in.key_pressed(gvk::key_code::f3) && mCamera) {
        if (mCameraPathActive) {
            mCameraPathActive = false;
            mCamera->enable(true);
        } else {
            mCameraPathActive = true;
            mCamera->disable(true);
        }
    }
    if (in.key_pressed(gvk::key_code::f4)) mPaused = !mPaused;
}

void glimmerhold_app::finalize()
{
    if (mMusic) mMusic->drop();
    mMusic = nullptr;
    if (mSoundEngine) mSoundEngine->drop();
    mSoundEngine = nullptr;
}
