/*
 * Builds the scene application for GPU tests, drives single frames through it and turns the
 * results into CPU data that can be checked. A test gets its application from one of two
 * factories: both set up the shared main window first, and the second adds the state of a first
 * update. Each frame ends with the device idle, so its images can be read back directly
 * afterwards. Separate geometry helpers work on the CPU alone, giving expectations about shadows
 * and pixel distances that don't depend on the shaders. As the window is shared, building another
 * application replaces the back buffers of the one before.
 */
#include "render_scene.hpp"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <glm/gtc/quaternion.hpp>
#include "avk/image_readback.hpp"
#include "gpu_test_support.hpp"
#include "gvk/context_vulkan.hpp"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace rendertest {

void use_back_buffers(vk::Extent2D extent)
{
    auto& wnd = gputest::main_window();
    // The old back buffers may still be in use by submitted work, so this wait has to come before
    // they are destroyed.
    gputest::finish_gpu_work();
    wnd.destroy_vulkan_objects(gputest::context().vulkan_instance());
    wnd.create_offscreen_back_buffers(extent, vk::Format::eR8G8B8A8Unorm, 2);
}

scene_app make_started_app(const scene_options& o)
{
    use_back_buffers(o.extent);
    scene_app app{new glimmerhold_app(gputest::queue(), o.ambient, o.shadowMapSize, o.msaa)};
    app->build_scene();
    // Has to run between these two steps: the lights exist only once the scene is built, and the
    // shadow map made in the next step takes its layer count from them.
    if (o.adjustLights) o.adjustLights(*app);
    app->setup_rendering();
    gputest::finish_gpu_work();
    return app;
}

scene_app make_scene_app(const scene_options& o)
{
    auto app = make_started_app(o);
    app->mCamera->set_translation(glm::vec3{0.0f, 1.5f, 0.0f});
    // As the first update: the ceiling is hidden while the camera is at z >= -2.
    app->mCeiling->mVisible = false;
    for (auto& a : app->mAnimations) a->animate(0.0);
    app->mLightShow->update(0.0, 0.5f);
    return app;
}

std::size_t run_frame(glimmerhold_app& app)
{
    auto& wnd = gputest::main_window();
    wnd.sync_before_render();
    // Taken after the sync and before the closing submission, while it still names the image this
    // frame renders to.
    const std::size_t index = wnd.current_image_index();
    app.render();
    wnd.render_frame_end();
    gputest::context().device().waitIdle();
    return index;
}

std::vector<std::uint8_t> pixels_of(avk::image_t& image) { return avk::read_back(image, gputest::queue()); }

std::vector<std::uint8_t> back_buffer_pixels(std::size_t index)
{
    return pixels_of(gputest::main_window().backbuffer_at_index(index).image_view_at(0).get_image());
}

std::string save_png(const std::string& name, const std::vector<std::uint8_t>& rgba, vk::Extent2D extent)
{
    // Into the test's working directory (the run folder), for looking at them.
    std::filesystem::create_directories("render_shots");
    std::string path = "render_shots/" + name + ".png";
    stbi_write_png(path.c_str(), static_cast<int>(extent.width), static_cast<int>(extent.height), 4, rgba.data(),
                   static_cast<int>(extent.width * 4));
    return path;
}

std::vector<caster_triangle> shadow_casters(const glimmerhold_app& app)
{
    std::vector<caster_triangle> out;
    for (const auto& r : app.mRenderables) {
        // The same two flags decide what the shadow pass draws, so the CPU's occluders match the
        // shadow map's.
        if (!r->mVisible || !r->mCastsShadow) continue;
        const glm::mat4 m = r->global_matrix();
        // Vertices are transformed now, so the list is a snapshot: moving a model or changing its
        // flags later calls for a new one. An incomplete last triple is dropped, so 7 indices give
        // two triangles.
        for (const auto& mesh : r->mMeshes)
            for (std::size_t k = 0; k + 2 < mesh.indices.size(); k += 3) {
                caster_triangle t;
                t.a = glm::vec3{m * glm::vec4{mesh.positions[mesh.indices[k]], 1.0f}};
                t.b = glm::vec3{m * glm::vec4{mesh.positions[mesh.indices[k + 1]], 1.0f}};
                t.c = glm::vec3{m * glm::vec4{mesh.positions[mesh.indices[k + 2]], 1.0f}};
                t.lo = glm::min(t.a, glm::min(t.b, t.c));
                t.hi = glm::max(t.a, glm::max(t.b, t.c));
                out.push_back(t);
            }
    }
    return out;
}

bool segment_blocked(const std::vector<caster_triangle>& tris, glm::vec3 p, glm::vec3 q)
{
    const glm::vec3 lo = glm::min(p, q), hi = glm::max(p, q), d = q - p;
    for (const auto& t : tris) {
        // Cheap rejection by bounding boxes; boxes that merely touch go on to the exact test.
        if (t.hi.x < lo.x || t.lo.x > hi.x || t.hi.y < lo.y || t.lo.y > hi.y || t.hi.z < lo.z || t.lo.z > hi.z)
            continue;
        // Möller-Trumbore intersection. Testing the determinant by magnitude lets a triangle block
        // from either side.
        const glm::vec3 e1 = t.b - t.a, e2 = t.c - t.a, h = glm::cross(d, e2);
        const float det = glm::dot(e1, h);
        // Near zero the segment runs parallel to the triangle, or the triangle has no area, and
        // the divisions below would blow up.
        if (std::abs(det) < 1e-9f) continue;
        const glm::vec3 s = p - t.a;
        const float u = glm::dot(s, h) / det;
        if (u < 0.0f || u > 1.0f) continue;
        const glm::vec3 qv = glm::cross(s, e1);
        const float v = glm::dot(d, qv) / det;
        if (v < 0.0f || u + v > 1.0f) continue;
        const float along = glm::dot(e2, qv) / det;
        // `d` is not normalised, so this is a fraction of the segment: 0 at `p`, 1 at `q`. The
        // margins keep a surface that an endpoint lies on from counting; on a 4 m segment they are
        // 0.4 mm.
        if (along > 1e-4f && along < 1.0f - 1e-4f) return true;
    }
    return false;
}

std::vector<glm::vec4> float_pixels_of(avk::image_t& image)
{
    const auto bytes = pixels_of(image);
    std::vector<glm::vec4> out(bytes.size() / sizeof(glm::vec4));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(glm::vec4));
    return out;
}

std::vector<int> chessboard_distance(const std::vector<bool>& mask, vk::Extent2D e)
{
    // `none` exceeds every real distance, which is at most the longer side minus one: 960 against
    // 479 for 480 x 480. The mask must hold width times height entries, row by row.
    const int w = static_cast<int>(e.width), h = static_cast<int>(e.height), none = w + h;
    std::vector<int> d(mask.size());
    for (std::size_t p = 0; p < mask.size(); ++p) d[p] = mask[p] ? 0 : none;
    auto at = [&](int x, int y) {
        return x < 0 || y < 0 || x >= w || y >= h ? none : d[static_cast<std::size_t>(y * w + x)];
    };
    // Two sweeps suffice, each using only neighbours it has already settled. In a single row of
    // four with the mask at x = 2, this one gives 5 5 0 1 and the reverse one 2 1 0 1.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int& v = d[static_cast<std::size_t>(y * w + x)];
            v = std::min({v, at(x - 1, y) + 1, at(x - 1, y - 1) + 1, at(x, y - 1) + 1, at(x + 1, y - 1) + 1});
        }
    for (int y = h - 1; y >= 0; --y)
        for (int x = w - 1; x >= 0; --x) {
            int& v = d[static_cast<std::size_t>(y * w + x)];
            v = std::min({v, at(x + 1, y) + 1, at(x + 1, y + 1) + 1, at(x, y + 1) + 1, at(x - 1, y + 1) + 1});
        }
    return d;
}

void aim_spotlight(glimmerhold_app& app, std::size_t k, glm::vec3 position, glm::vec3 target)
{
    // `target` must differ from `position`, and the direction must not be vertical, since the up
    // vector then fixes no roll.
    const glm::quat r = glm::quatLookAt(glm::normalize(target - position), glm::vec3{0.0f, 1.0f, 0.0f});
    for (gvk::transform* t : {static_cast<gvk::transform*>(app.mSpotlights[k].get()),
                              static_cast<gvk::transform*>(app.mSpotlightModels[k].get())}) {
        t->set_translation(position);
        t->set_rotation(r);
    }
}

}  // namespace rendertest
