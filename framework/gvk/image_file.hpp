#pragma once
// Images loaded from files (PNG, JPEG, TGA, BMP and the other formats stb_image reads).
#include <string>
#include "avk/image.hpp"
#include "avk/image_upload.hpp"
#include "avk/sync.hpp"

namespace gvk {

// Loads the file as four 8-bit channels (R8G8B8A8_SRGB when `srgb`, else R8G8B8A8_UNORM), flipped
// vertically when `flip`, and uploads it under `s` with `usage` (a full mip chain when the usage is
// mip-mapped). Throws gvk::runtime_error naming the path when the file cannot be read or decoded.
avk::image create_image_from_file(const std::string& path, bool srgb, bool flip, avk::image_usage usage, avk::sync s);

}  // namespace gvk
