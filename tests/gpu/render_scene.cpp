#include "render_scene.hpp"
#include <filesystem>
#include "avk/image_readback.hpp"
#include "gpu_test_support.hpp"
#include "gvk/context_vulkan.hpp"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace rendertest {

void use_back_buffers(vk::Extent2D extent)
{
    auto& wnd = gputest::main_window();
    gputest::finish_gpu_work();
    wnd.destroy_vulkan_objects(gputest::context().vulkan_instance());
    wnd.create_offscreen_back_buffers(extent, vk::Format::eR8G8B8A8Unorm, 2);
}

scene_app make_started_app(const scene_options& o)
{
    use_back_buffers(o.extent);
    scene_app app{new glimmerhold_app(gputest::queue(), o.ambient, o.shadowMapSize, o.msaa)};
    app->build_scene();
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

}  // namespace rendertest
