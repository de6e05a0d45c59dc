/*
 * Turns image files, and images held inside model files, into uploaded RGBA8 images. Encoded data
 * goes through stb_image first, while raw texels skip the decoder. Both routes end in
 * upload_rgba8, which chooses the format.
 */
#include "gvk/image_file.hpp"
#include <algorithm>
#include <fmt/format.h>
#include "gvk/errors.hpp"

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace gvk {

namespace {
avk::image upload_rgba8(std::uint32_t width, std::uint32_t height, const std::uint8_t* pixels, bool srgb,
                        avk::image_usage usage, avk::sync s)
{
    const vk::Format format = srgb ? vk::Format::eR8G8B8A8Srgb : vk::Format::eR8G8B8A8Unorm;
    // Widened before multiplying, so the product does not wrap at 32 bits: 40000 x 40000 x 4 is
    // 6,400,000,000 bytes.
    const std::size_t bytes = std::size_t{width} * std::size_t{height} * 4;
    return avk::create_image_from_pixels(width, height, format, pixels, bytes, usage, std::move(s));
}

// Decodes with stb_image, which has been given the flip for this thread, and uploads the texels.
template <typename Decode>
avk::image decode_and_upload(Decode decode, const std::string& name, bool srgb, bool flip, avk::image_usage usage,
                             avk::sync s)
{
    // stb_image keeps this setting for later loads on the thread, so it is written before each
    // decode, also when no flip is wanted.
    stbi_set_flip_vertically_on_load_thread(flip ? 1 : 0);
    int width = 0, height = 0, channelsInFile = 0;
    // Both callers ask for 4 channels, so the buffer has four bytes per texel whatever
    // channelsInFile reports.
    stbi_uc* pixels = decode(&width, &height, &channelsInFile);
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        throw runtime_error(
            fmt::format("Loading image from '{}' failed: {}.", name, reason ? reason : "unknown reason"));
    }
    // Frees the pixels on return and also when the upload throws. The return value is built before
    // the guard is destroyed, so the pixels outlive the upload call.
    struct release {
        stbi_uc* p;
        ~release() { stbi_image_free(p); }
    } guard{pixels};
    return upload_rgba8(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), pixels, srgb, usage,
                        std::move(s));
}
}  // namespace

avk::image create_image_from_file(const std::string& path, bool srgb, bool flip, avk::image_usage usage, avk::sync s)
{
    return decode_and_upload([&](int* w, int* h, int* c) { return stbi_load(path.c_str(), w, h, c, 4); }, path, srgb,
                             flip, usage, std::move(s));
}

avk::image create_image_from_embedded(const embedded_image& image, const std::string& name, bool srgb, bool flip,
                                      avk::image_usage usage, avk::sync s)
{
    if (image.height == 0) {
        const int length = static_cast<int>(image.data.size());
        return decode_and_upload(
            [&](int* w, int* h, int* c) { return stbi_load_from_memory(image.data.data(), length, w, h, c, 4); }, name,
            srgb, flip, usage, std::move(s));
    }
    if (!flip) return upload_rgba8(image.width, image.height, image.data.data(), srgb, usage, std::move(s));
    const std::size_t row = std::size_t{image.width} * 4;
    std::vector<std::uint8_t> flipped(image.data.size());
    // With 3 rows, output rows 0, 1, 2 take source rows 2, 1, 0. The data must hold at least
    // height * row bytes.
    for (std::uint32_t y = 0; y < image.height; ++y)
        std::copy_n(image.data.data() + (image.height - 1 - y) * row, row, flipped.data() + y * row);
    return upload_rgba8(image.width, image.height, flipped.data(), srgb, usage, std::move(s));
}

}  // namespace gvk
