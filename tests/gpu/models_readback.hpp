#pragma once
// Read-back helpers of the model and texture gpu tests.
#include <cstdint>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include "avk/image.hpp"
#include "avk/image_readback.hpp"
#include "gpu_test_support.hpp"

namespace modeltest {

// Texels of one mip level (RGBA8), copied out of the image, which is left in its layout.
inline std::vector<std::uint8_t> read_level(avk::image_t& img, std::uint32_t level)
{
    return avk::read_back(img, gputest::queue(), 0, vk::ImageAspectFlagBits::eColor, level);
}

struct file_pixels {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;  // rows top to bottom as stored in the file
};
inline file_pixels decode(const std::string& path, bool flip)
{
    file_pixels p;
    int comp = 0;
    stbi_set_flip_vertically_on_load_thread(flip ? 1 : 0);
    stbi_uc* data = stbi_load(path.c_str(), &p.w, &p.h, &comp, 4);
    EXPECT_NE(data, nullptr) << path;
    if (data) p.rgba.assign(data, data + std::size_t(p.w) * p.h * 4);
    stbi_image_free(data);
    return p;
}

}  // namespace modeltest
