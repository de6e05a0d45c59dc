#pragma once
// Reads an image's contents back to the host (mip level 0 of one layer), for tests and screenshots.
#include <cstdint>
#include <vector>
#include "avk/image.hpp"
#include "avk/queue.hpp"

namespace avk {

// Bytes of mip level 0 of `layer` of a single-sample image with a colour or depth aspect, tightly
// packed row by row. Waits for the queue. The image returns to the layout it was in.
std::vector<std::uint8_t> read_back(image_t& img, queue& q, std::uint32_t layer = 0,
                                    vk::ImageAspectFlags aspect = vk::ImageAspectFlagBits::eColor);

}  // namespace avk
