#pragma once
// Reads an image's contents back to the host (one mip level of one layer), for tests and screenshots.
#include <cstdint>
#include <vector>
#include "avk/image.hpp"
#include "avk/queue.hpp"

namespace avk {

// Bytes of `mipLevel` of `layer` of a single-sample image with a colour or depth aspect, tightly
// packed row by row. Waits for the queue. The image returns to the layout it was in (general when it
// had none).
std::vector<std::uint8_t> read_back(image_t& img, queue& q, std::uint32_t layer = 0,
                                    vk::ImageAspectFlags aspect = vk::ImageAspectFlagBits::eColor,
                                    std::uint32_t mipLevel = 0);

}  // namespace avk
