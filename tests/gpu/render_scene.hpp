#pragma once
// The real scene on the offscreen device, set up by the program's own start-up steps (everything
// but the loop and the sound), with back buffers of the size under test, and whole frames run as
// the main loop runs them.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <glm/glm.hpp>
#include "app/glimmerhold_app.hpp"
#include "avk/image.hpp"
#include "gpu_test_support.hpp"

namespace rendertest {

// Replaces the main window's offscreen back buffers by two of `extent` (RGBA8); the window's
// resolution follows.
void use_back_buffers(vk::Extent2D extent);

struct scene_options {
    int msaa = 1;
    vk::Extent2D extent{480, 270};
    int shadowMapSize = 1024;
    float ambient = 0.0f;
    // Runs after the lights are set up and before the render targets and pipelines are made.
    std::function<void(glimmerhold_app&)> adjustLights;
};

// Waits for the device and frees the command buffers the main window still holds, then deletes the
// application.
using scene_app = gputest::finished_ptr<glimmerhold_app>;

// The application after the program's own start-up steps up to the loop and the sound, which a
// test has neither of: scene built, render targets and pipelines made, no update run yet.
scene_app make_started_app(const scene_options& options);

// The started application as its first update leaves it: camera at the flight's first pose
// (0, 1.5, 0) looking along -z, every animation stepped once with delta 0.
scene_app make_scene_app(const scene_options& options);

// One frame: fence and back buffer, the application's render, the framework's closing submission;
// waits for the device. Returns the index of the back buffer the frame went to.
std::size_t run_frame(glimmerhold_app& app);

// RGBA8 bytes of an image (layer 0) and of a back buffer.
std::vector<std::uint8_t> pixels_of(avk::image_t& image);
std::vector<std::uint8_t> back_buffer_pixels(std::size_t index);

// RGBA32F pixels of an image (layer 0).
std::vector<glm::vec4> float_pixels_of(avk::image_t& image);

// World-space triangles of every visible Renderable that casts a shadow, each with its bounds.
struct caster_triangle {
    glm::vec3 a, b, c, lo, hi;
};
std::vector<caster_triangle> shadow_casters(const glimmerhold_app& app);

// Whether the open segment from `p` to `q` passes through one of the triangles.
bool segment_blocked(const std::vector<caster_triangle>& tris, glm::vec3 p, glm::vec3 q);

// Chessboard distance of every pixel to the nearest pixel of `mask` (a large value when there is none).
std::vector<int> chessboard_distance(const std::vector<bool>& mask, vk::Extent2D e);

// Places spotlight k and its fixture, as the swing animations do, at `position` facing `target`.
void aim_spotlight(glimmerhold_app& app, std::size_t k, glm::vec3 position, glm::vec3 target);

// Writes RGBA8 pixels as a PNG into render_shots/NAME.png below the working directory; returns the path.
std::string save_png(const std::string& name, const std::vector<std::uint8_t>& rgba, vk::Extent2D extent);

}  // namespace rendertest
