#pragma once
// Images loaded from files (PNG, JPEG, TGA, BMP and the other formats stb_image reads), and images
// that model files hold themselves.
#include <cstdint>
#include <string>
#include <vector>
#include "avk/image.hpp"
#include "avk/image_upload.hpp"
#include "avk/sync.hpp"

namespace gvk {

// An image a model file holds itself, copied out of the importer. When `height` is 0, `data` is a
// whole image file (PNG, JPEG, ...) in memory; otherwise it is `width` x `height` RGBA8 texels, rows
// in the order the model stores them.
struct embedded_image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> data;
};

// Loads the file as four 8-bit channels (R8G8B8A8_SRGB when `srgb`, else R8G8B8A8_UNORM), flipped
// vertically when `flip`, and uploads it under `s` with `usage` (a full mip chain when the usage is
// mip-mapped). Throws gvk::runtime_error naming the path when the file cannot be read or decoded.
avk::image create_image_from_file(const std::string& path, bool srgb, bool flip, avk::image_usage usage, avk::sync s);

// The same for an embedded image; `name` stands for it in the error when it cannot be decoded.
avk::image create_image_from_embedded(const embedded_image& image, const std::string& name, bool srgb, bool flip,
                                      avk::image_usage usage, avk::sync s);

}  // namespace gvk
