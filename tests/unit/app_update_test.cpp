// The per-frame update on an application whose scene is built without the GPU.
#include <cmath>
#include <memory>
#include <vector>
#include <gtest/gtest.h>
#include "app/glimmerhold_app.hpp"
#include "gvk/composition.hpp"
#include "gvk/imgui_manager.hpp"
#include "scene/time_lines.hpp"

namespace {

class scripted_music : public irrklang::sound {
public:
    std::uint32_t position = 0;
    std::uint32_t play_position_ms() override { return position; }
};

class recording_engine : public irrklang::ISoundEngine {
public:
    irrklang::sound* play_3d(const char*, irrklang::vec3, bool, bool, bool, int, bool) override { return nullptr; }
    void place_listener(irrklang::vec3 p, irrklang::vec3 look, irrklang::vec3 v, irrklang::vec3 up) override
    {
        position = p;
        lookDirection = look;
        velocity = v;
        this->up = up;
        ++placements;
    }
    const char* output_device_name() const override { return "test"; }
    irrklang::vec3 position, lookDirection, velocity, up;
    int placements = 0;
};

// The scene as start-up builds it, minus everything that needs the GPU, and the flight running as
// from the first frame.
struct scene_fixture {
    avk::queue queue;
    glimmerhold_app app{queue, 0.0f, 2048, 1};
    recording_engine* engine = new recording_engine;
    scripted_music* music = new scripted_music;

    scene_fixture()
    {
        app.build_scene_objects();
        app.mCameraPathActive = true;
        app.mSoundEngine = engine;
        app.mMusic = music;
    }
    ~scene_fixture() { app.finalize(); }
};

}  // namespace

TEST(AppUpdate, FirstUpdateUsesDeltaZeroAndWritesTheFirstKeyframes)
{
    scene_fixture f;
    f.app.update_frame(5.0);
    EXPECT_FALSE(f.app.mFirstFrame);
    EXPECT_EQ(f.app.mTotalTime, 0.0);
    EXPECT_EQ(f.app.mCamera->translation(), glm::vec3(0.0f, 1.5f, 0.0f));
    EXPECT_EQ(f.app.mSky->translation(), glm::vec3(-1.0f, 0.0f, 0.0f));
    EXPECT_FALSE(f.app.mCeiling->mVisible);  // camera at z = 0
    f.app.update_frame(0.5);
    EXPECT_EQ(f.app.mTotalTime, 0.5);
}

TEST(AppUpdate, BeatFollowsThePlayPosition)
{
    struct row {
        std::uint32_t ms;
        float beat;
    };
    const row rows[] = {
        {0, 0.0f}, {125, 0.5f}, {250, 1.0f}, {375, 0.5f}, {500, 0.0f}, {750, 1.0f}, {4294967295u, 0.9221640f}};
    for (auto r : rows) EXPECT_NEAR(beat_from_play_position(r.ms), r.beat, 1e-5f) << r.ms;

    scene_fixture f;
    f.music->position = 250;
    f.app.update_frame(0.0);
    EXPECT_EQ(f.app.mSpeakers->mEmissiveColor, glm::vec4(1.0f, 1.0f, 1.0f, 1.0f));
    for (auto& light : f.app.mLights)
        if (light->mRecord.type == spotlightType) {
            EXPECT_FLOAT_EQ(light->mIntensity, 1.0f);
        }
    // Fixture glow: twice the spotlight's colour times its (beat) intensity; red at the start.
    EXPECT_EQ(f.app.mSpotlightModels[0]->mEmissiveColor, glm::vec4(2.0f, 0.0f, 0.0f, 1.0f));
    f.music->position = 500;  // a looping track restarted
    f.app.update_frame(0.01);
    EXPECT_EQ(f.app.mSpeakers->mEmissiveColor, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST(AppUpdate, FadingLightsDimAfterTenSecondsAndStayOut)
{
    scene_fixture f;
    f.app.update_frame(0.0);
    auto& fading = f.app.mFadingLights;
    ASSERT_EQ(fading.size(), 2u);
    for (int i = 0; i < 100; ++i) f.app.update_frame(0.1);  // 10 s: not yet strictly more than 10
    EXPECT_FLOAT_EQ(fading[0]->mIntensity, 1.0f);
    f.app.update_frame(0.1);
    EXPECT_NEAR(fading[0]->mIntensity, 0.99f, 1e-6f);
    for (int i = 0; i < 99; ++i) f.app.update_frame(0.1);
    EXPECT_NEAR(fading[1]->mIntensity, 0.0f, 1e-4f);
    for (int i = 0; i < 5; ++i) f.app.update_frame(0.1);
    EXPECT_FLOAT_EQ(fading[0]->mIntensity, -0.1f);
    EXPECT_FALSE(fading[0]->mActive);
    EXPECT_FALSE(fading[1]->mActive);
    EXPECT_TRUE(f.app.mLights[2]->mActive);  // the third point light does not fade
}

TEST(AppUpdate, PauseFreezesAnimationsButNotTheFlight)
{
    scene_fixture f;
    f.app.update_frame(0.0);
    f.app.mPaused = true;
    f.music->position = 250;
    for (int i = 0; i < 60; ++i) f.app.update_frame(0.1);                // 6 s
    EXPECT_EQ(f.app.mSky->translation(), glm::vec3(-1.0f, 0.0f, 0.0f));  // sky frozen before its move
    EXPECT_EQ(f.app.mSpeakers->mEmissiveColor, glm::vec4(0, 0, 0, 1));   // glow kept from beat 0
    EXPECT_NE(f.app.mCamera->rotation(), glm::quat(1, 0, 0, 0));         // the flight went on
    f.app.mPaused = false;
    f.app.update_frame(0.0);
    EXPECT_EQ(f.app.mSky->translation(), glm::vec3(-1.0f, 0.0f, 0.0f));  // resumes where it stood
    EXPECT_EQ(f.app.mSpeakers->mEmissiveColor, glm::vec4(1.0f, 1.0f, 1.0f, 1.0f));
}

TEST(AppUpdate, PauseHoldsTheSpotlightsBeatAndTheirFixturesGlow)
{
    scene_fixture f;
    f.music->position = 250;  // beat 1
    f.app.update_frame(0.0);
    f.app.update_frame(0.1);
    auto spotlight_intensities = [&] {
        std::vector<float> out;
        for (auto& light : f.app.mLights)
            if (light->mRecord.type == spotlightType) out.push_back(light->mIntensity);
        return out;
    };
    auto fixture_glows = [&] {
        std::vector<glm::vec4> out;
        for (auto& model : f.app.mSpotlightModels) out.push_back(model->mEmissiveColor);
        return out;
    };
    const auto intensities = spotlight_intensities();
    const auto glows = fixture_glows();
    ASSERT_EQ(intensities, std::vector<float>(4, 1.0f));
    f.app.mPaused = true;
    // The music goes on while paused: positions with beats 0, 0.5 and 0.9 in turn.
    for (std::uint32_t position : {500u, 625u, 1210u, 3000u}) {
        SCOPED_TRACE(position);
        f.music->position = position;
        f.app.update_frame(0.1);
        EXPECT_EQ(spotlight_intensities(), intensities);
        EXPECT_EQ(fixture_glows(), glows);
    }
    f.app.mPaused = false;
    f.music->position = 625;  // beat 0.5
    f.app.update_frame(0.0);
    EXPECT_EQ(spotlight_intensities(), std::vector<float>(4, beat_from_play_position(625)));
    EXPECT_NE(fixture_glows(), glows);
}

// After a minimised window the loop's first delta covers the whole pause: every time line, the
// flight and the run time jump by it, with no upper bound.
TEST(AppUpdate, ALongDeltaIsUsedAsItIs)
{
    scene_fixture f;
    f.app.update_frame(0.0);
    f.app.update_frame(30.0);
    EXPECT_EQ(f.app.mTotalTime, 30.0);
    // The same time lines and flight on objects of their own, stepped by the same 30 s.
    auto sky = std::make_shared<Renderable>("sky", true);
    std::vector<std::shared_ptr<Renderable>> walls;
    for (int i = 0; i < 5; ++i) walls.push_back(std::make_shared<Renderable>("wall", true));
    auto lines = make_scene_time_lines(walls[0], walls[1], walls[2], walls[3], walls[4], sky);
    for (auto& line : lines) {
        line->animate(0.0);
        line->animate(30.0);
    }
    auto camera = std::make_shared<gvk::quake_camera>();
    auto flight = make_camera_flight(camera, f.app.mSpotlights[0]->translation());
    flight->animate(0.0);
    flight->animate(30.0);
    EXPECT_EQ(f.app.mSky->translation(), sky->translation());
    EXPECT_EQ(f.app.mWallLeft->translation(), walls[0]->translation());
    EXPECT_EQ(f.app.mDoor->rotation(), walls[4]->rotation());
    EXPECT_EQ(f.app.mCamera->translation(), camera->translation());
    EXPECT_NE(f.app.mCamera->translation(), glm::vec3(0.0f, 1.5f, 0.0f));
}

TEST(AppUpdate, CeilingShowsBeyondTheDoorwayAndTheListenerFollowsTheCamera)
{
    scene_fixture f;
    f.app.update_frame(0.0);
    for (int i = 0; i < 130; ++i) f.app.update_frame(0.1);  // 13 s: the flight reaches (0, 1.5, -12)
    EXPECT_TRUE(f.app.mCeiling->mVisible);
    EXPECT_NEAR(f.engine->position.z, -12.0f, 1e-4f);
    EXPECT_NEAR(f.engine->position.y, 1.5f, 1e-6f);
    glm::vec3 back = f.app.mCamera->rotation() * glm::vec3(0, 0, 1);
    EXPECT_NEAR(f.engine->lookDirection.x, back.x, 1e-6f);
    EXPECT_NEAR(f.engine->lookDirection.z, back.z, 1e-6f);
    EXPECT_EQ(f.engine->velocity.x, 0.0f);
    EXPECT_EQ(f.engine->up.y, 1.0f);
    EXPECT_EQ(f.engine->placements, 131);
}

TEST(AppUpdate, WithoutMusicTheBeatFollowsTheRunTime)
{
    scene_fixture f;
    f.app.mMusic = nullptr;
    f.music->drop();
    f.app.update_frame(0.0);
    f.app.update_frame(0.25);
    EXPECT_NEAR(f.app.mSpeakers->mEmissiveColor.r, 1.0f, 1e-4f);
}

TEST(AppUpdate, KeysActOncePerPress)
{
    scene_fixture f;
    // Drives the application's update only (its start-up needs the GPU).
    struct driver : gvk::invokee {
        glimmerhold_app* app;
        void update() override { app->update(); }
    } drive;
    drive.app = &f.app;
    gvk::imgui_manager ui{f.queue, "imgui"};
    gvk::composition loop{nullptr, {&drive, &ui}};
    auto press = [&](gvk::key_code k) {
        loop.pending_input().on_key(static_cast<int>(k), 1);
        loop.pending_input().on_key(static_cast<int>(k), 0);
        loop.run_one_frame_without_window();  // the press is taken at the end of this frame
        loop.run_one_frame_without_window();  // and acted on in this one
    };
    loop.run_one_frame_without_window();
    press(gvk::key_code::f4);
    EXPECT_TRUE(f.app.mPaused);
    press(gvk::key_code::f4);
    EXPECT_FALSE(f.app.mPaused);

    ASSERT_TRUE(f.app.mCamera->is_enabled());
    press(gvk::key_code::f3);  // flight off: free camera from the current pose
    EXPECT_FALSE(f.app.mCameraPathActive);
    EXPECT_TRUE(f.app.mCamera->is_enabled());
    press(gvk::key_code::f3);  // flight on again: the camera stops reacting
    EXPECT_TRUE(f.app.mCameraPathActive);
    EXPECT_FALSE(f.app.mCamera->is_render_enabled());

    ui.set_accept_input(true);
    press(gvk::key_code::f1);  // camera was disabled: enabled again, the UI no longer takes input
    EXPECT_TRUE(f.app.mCamera->is_enabled());
    EXPECT_FALSE(ui.accepts_input());
    press(gvk::key_code::f1);  // camera off, UI takes input
    EXPECT_FALSE(f.app.mCamera->is_enabled());
    EXPECT_TRUE(ui.accepts_input());

    ASSERT_TRUE(ui.is_enabled());
    press(gvk::key_code::f2);
    EXPECT_FALSE(ui.is_enabled());
    EXPECT_FALSE(ui.is_render_enabled());
    press(gvk::key_code::f2);
    EXPECT_TRUE(ui.is_render_enabled());

    EXPECT_FALSE(loop.stop_requested());
    press(gvk::key_code::escape);
    EXPECT_TRUE(loop.stop_requested());
}

TEST(AppUpdate, TimingLineSplitsMinutesSecondsAndMilliseconds)
{
    struct row {
        std::int64_t nanoseconds;
        const char* line;
    };
    const row rows[] = {
        {123456789LL, "Time from init to fourth frame: 0 min, 0 sec 123.456789 ms\n"},
        {59999000000LL, "Time from init to fourth frame: 0 min, 59 sec 999.000000 ms\n"},
        {60000000000LL, "Time from init to fourth frame: 1 min, 0 sec 0.000000 ms\n"},
        {75500000000LL, "Time from init to fourth frame: 1 min, 15 sec 500.000000 ms\n"},
        {3725250000000LL, "Time from init to fourth frame: 62 min, 5 sec 250.000000 ms\n"},
    };
    for (const row& r : rows) EXPECT_EQ(startup_timing_line(r.nanoseconds), r.line) << r.nanoseconds;
}

TEST(AppUpdate, F3StopsTheFlightWhereItIsAndResumesItFromThere)
{
    scene_fixture f;
    constexpr double step = 0.25;
    // Every frame of the loop is one update with a fixed delta.
    struct driver : gvk::invokee {
        glimmerhold_app* app;
        void update() override { app->update_frame(step); }
    } drive;
    drive.app = &f.app;
    gvk::composition loop{nullptr, {&drive}};
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) loop.run_one_frame_without_window();
    };
    auto press_f3 = [&] {
        loop.pending_input().on_key(static_cast<int>(gvk::key_code::f3), 1);
        loop.pending_input().on_key(static_cast<int>(gvk::key_code::f3), 0);
        frames(2);  // taken at the end of the first frame, acted on in the second (after its flight step)
    };
    // The same flight on a camera of its own, stepped as far as the program's flight should have run.
    auto flight_at = [&](int steps) {
        auto camera = std::make_shared<gvk::quake_camera>();
        auto flight = make_camera_flight(camera, f.app.mSpotlights[0]->translation());
        flight->animate(0.0);
        for (int i = 0; i < steps; ++i) flight->animate(step);
        return std::pair{camera->translation(), camera->rotation()};
    };
    auto expect_pose = [&](std::pair<glm::vec3, glm::quat> pose, const char* when) {
        SCOPED_TRACE(when);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(f.app.mCamera->translation()[c], pose.first[c], 1e-5f);
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(f.app.mCamera->rotation()[c], pose.second[c], 1e-5f);
    };

    frames(1 + 37);  // the first frame (delta 0), then 9.25 s into the flight: on its way through the door
    press_f3();      // two more flight steps: stopped at 9.75 s
    ASSERT_FALSE(f.app.mCameraPathActive);
    const auto stopped = flight_at(39);
    expect_pose(stopped, "stopped");
    EXPECT_LT(stopped.first.z, -0.5f);  // in motion along the way, not at a keyframe's rest
    EXPECT_GT(stopped.first.z, -11.5f);

    frames(40);  // ten seconds of free flight: the flight does not move the camera
    expect_pose(stopped, "while switched off");

    press_f3();  // switched on after this frame's flight step: the camera is still where it stopped
    ASSERT_TRUE(f.app.mCameraPathActive);
    expect_pose(stopped, "switched on");
    frames(1);
    expect_pose(flight_at(40), "resumed");  // one step on from 9.75 s, not ten seconds later
    frames(20);
    expect_pose(flight_at(60), "five seconds later");
}
