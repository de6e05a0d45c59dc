// The last start-up step, hook_up_loop_and_sound, run by a loop of its own on the real scene: the
// camera joins the loop (free flight after F3 moves the picture), the settings panel is registered
// and hidden, and the sound engine and the music are started with the program's own arguments.
//
// This program defines the sound layer's creation function itself, so the linker takes it instead
// of the one in the sound library: the application's call reaches a recording engine behind the
// same interface.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <gtest/gtest.h>
#include "gvk/composition.hpp"
#include "gvk/imgui_manager.hpp"
#include "render_scene.hpp"
#include "sound/irrklang.hpp"

namespace {

struct engine_creation {
    int driver;
    int options;
    bool defaultDevice;
    std::string version;
};

struct play_call {
    std::string file;
    irrklang::vec3 position;
    bool looped, startPaused, track;
    int streamMode;
    bool soundEffects;
};

std::vector<engine_creation> gCreations;
std::vector<play_call> gPlays;

class still_sound : public irrklang::sound {
public:
    std::uint32_t play_position_ms() override { return 250; }
};

class recording_engine : public irrklang::ISoundEngine {
public:
    irrklang::sound* play_3d(const char* file, irrklang::vec3 position, bool looped, bool startPaused, bool track,
                             int streamMode, bool soundEffects) override
    {
        gPlays.push_back({file ? file : "", position, looped, startPaused, track, streamMode, soundEffects});
        return track ? new still_sound : nullptr;
    }
    void place_listener(irrklang::vec3, irrklang::vec3, irrklang::vec3, irrklang::vec3) override {}
    const char* output_device_name() const override { return "recording"; }
};

}  // namespace

namespace irrklang {
ISoundEngine* createIrrKlangDevice(E_SOUND_OUTPUT_DRIVER driver, int options, const char* deviceId, const char* version)
{
    gCreations.push_back({driver, options, deviceId == nullptr, version ? version : ""});
    return new recording_engine;
}
}  // namespace irrklang

namespace {

// Runs the last start-up step as the loop's initialisation, and the application's update every
// frame; the rendering is done by the test, on the offscreen window.
struct start_up_driver : gvk::invokee {
    glimmerhold_app* app = nullptr;
    void initialize() override { app->hook_up_loop_and_sound(); }
    void update() override { app->update(); }
};

struct start_up_fixture {
    rendertest::scene_app app;
    start_up_driver driver;
    std::optional<gvk::imgui_manager> ui;
    std::optional<gvk::composition> loop;

    explicit start_up_fixture(bool withUi)
    {
        gCreations.clear();
        gPlays.clear();
        app = rendertest::make_started_app({});
        driver.app = app.get();
        std::vector<gvk::invokee*> invokees{&driver};
        if (withUi) {
            ui.emplace(gputest::queue(), "imgui");
            invokees.push_back(&*ui);
        }
        loop.emplace(&gputest::main_window(), invokees);
        loop->run_one_frame_without_window();
    }
    ~start_up_fixture()
    {
        if (app) app->finalize();
    }

    void frames(int n, bool holdW)
    {
        const int w = static_cast<int>(gvk::key_code::w);
        if (holdW) loop->pending_input().on_key(w, 1);
        for (int i = 0; i < n; ++i) {
            // Each frame covers some time, so that a held key moves the camera by a visible step.
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            loop->run_one_frame_without_window();
        }
        if (holdW) {
            loop->pending_input().on_key(w, 0);
            loop->run_one_frame_without_window();
        }
    }
    void press(gvk::key_code k)
    {
        loop->pending_input().on_key(static_cast<int>(k), 1);
        loop->pending_input().on_key(static_cast<int>(k), 0);
        loop->run_one_frame_without_window();  // taken at the end of this frame
        loop->run_one_frame_without_window();  // acted on in this one
    }
    std::vector<std::uint8_t> picture() { return rendertest::back_buffer_pixels(rendertest::run_frame(*app)); }
};

std::size_t differing_pixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (a[i + c] != b[i + c]) {
                ++n;
                break;
            }
    return n;
}

}  // namespace

TEST(AppStartUp, SoundEngineAndLoopedMusicWithTheProgramsArguments)
{
    start_up_fixture f{true};
    ASSERT_EQ(gCreations.size(), 1u);
    EXPECT_EQ(gCreations[0].driver, 0);
    EXPECT_EQ(gCreations[0].options, 0x3D);
    EXPECT_TRUE(gCreations[0].defaultDevice);
    EXPECT_EQ(gCreations[0].version, "1.6.0");
    ASSERT_EQ(gPlays.size(), 1u);
    const play_call& p = gPlays[0];
    EXPECT_EQ(p.file, "assets/bgmusic.mp3");
    EXPECT_EQ(p.position.x, 0.0f);
    EXPECT_EQ(p.position.y, 1.5f);
    EXPECT_EQ(p.position.z, -12.0f);
    EXPECT_TRUE(p.looped);
    EXPECT_FALSE(p.startPaused);
    EXPECT_TRUE(p.track);
    EXPECT_EQ(p.streamMode, 0);
    EXPECT_FALSE(p.soundEffects);
    EXPECT_NE(f.app->mSoundEngine, nullptr);
    EXPECT_NE(f.app->mMusic, nullptr);
    EXPECT_TRUE(f.app->mCameraPathActive);
}

// The panel is registered and the UI manager disabled with its rendering; without a UI manager the
// start-up goes on and the loop runs.
TEST(AppStartUp, PanelRegisteredAndHiddenOrLeftOutWithoutAUiManager)
{
    {
        start_up_fixture f{true};
        EXPECT_EQ(f.ui->number_of_ui_callbacks(), 1u);
        EXPECT_FALSE(f.ui->is_enabled());
        EXPECT_FALSE(f.ui->is_render_enabled());
    }
    start_up_fixture f{false};
    EXPECT_EQ(gCreations.size(), 1u);
    EXPECT_EQ(gPlays.size(), 1u);
    EXPECT_TRUE(f.app->mCameraPathActive);
    f.press(gvk::key_code::f2);  // finds no UI manager: nothing happens
    f.frames(2, false);
    EXPECT_FALSE(f.loop->stop_requested());
}

// The camera runs in the loop before the application; after F3 (free flight) and F4 (pause) the
// picture stands still until W is held, and then the camera and the picture move.
TEST(AppStartUp, CameraJoinsTheLoopAndFliesFreelyAfterF3)
{
    start_up_fixture f{true};
    const auto order = f.loop->ordered_elements();
    const auto camera = std::find(order.begin(), order.end(), static_cast<gvk::invokee*>(f.app->mCamera.get()));
    const auto app = std::find(order.begin(), order.end(), static_cast<gvk::invokee*>(&f.driver));
    ASSERT_NE(camera, order.end()) << "the camera did not join the loop";
    EXPECT_LT(camera, app);

    f.frames(3, false);  // the flight moves on
    f.press(gvk::key_code::f3);
    f.press(gvk::key_code::f4);
    ASSERT_FALSE(f.app->mCameraPathActive);
    ASSERT_TRUE(f.app->mPaused);
    ASSERT_TRUE(f.app->mCamera->is_enabled());
    const glm::vec3 start = f.app->mCamera->translation();
    const auto still = f.picture();
    f.frames(4, false);
    EXPECT_EQ(f.app->mCamera->translation(), start);
    EXPECT_EQ(differing_pixels(still, f.picture()), 0u) << "the picture moved without a key";

    f.frames(4, true);
    const glm::vec3 moved = f.app->mCamera->translation();
    EXPECT_GT(glm::length(moved - start), 0.5f);
    const auto after = f.picture();
    rendertest::save_png("start_up_before_w", still, {480, 270});
    rendertest::save_png("start_up_after_w", after, {480, 270});
    EXPECT_GT(differing_pixels(still, after), still.size() / 4 / 10) << "holding W changed too few pixels";
}
