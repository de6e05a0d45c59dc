#include "gvk/image_file.hpp"
#include <fmt/format.h>
#include "gvk/errors.hpp"

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace gvk {

avk::image create_image_from_file(const std::string& path, bool srgb, bool flip, avk::image_usage usage, avk::sync s)
{
    stbi_set_flip_vertically_on_load_thread(flip ? 1 : 0);
    int width = 0, height = 0, channelsInFile = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channelsInFile, 4);
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        throw runtime_error(fmt::format("Loading image from '{}' failed: {}.", path, reason ? reason : "unknown reason"));
    }
    struct release {
        stbi_uc* p;
        ~release() { stbi_image_free(p); }
    } guard{pixels};
    const vk::Format format = srgb ? vk::Format::eR8G8B8A8Srgb : vk::Format::eR8G8B8A8Unorm;
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    return avk::create_image_from_pixels(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), format,
                                         pixels, bytes, usage, std::move(s));
}

}  // namespace gvk
