#pragma once
// Whole-image copies between two images: the source goes to TRANSFER_SRC_OPTIMAL and the
// destination to TRANSFER_DST_OPTIMAL (each only when not already there), one region covers
// both images whole, and both return to the layouts recorded for them (an image whose contents
// were undefined stays in its transfer layout). The sync's after-handler runs last.
#include <optional>
#include "avk/command_buffer.hpp"
#include "avk/image.hpp"
#include "avk/sync.hpp"

namespace avk {

// vkCmdBlitImage of mip level 0, layer 0 of the whole source onto the whole destination.
std::optional<command_buffer> blit_whole_image(image_t& source, image_t& destination, sync s,
                                               vk::Filter filter = vk::Filter::eNearest);
// vkCmdCopyImage of mip level 0, layer 0 (same format class and extent).
std::optional<command_buffer> copy_whole_image(image_t& source, image_t& destination, sync s);

// Whether vkCmdBlitImage can copy `source` onto `destination` on this device: single-sampled
// source, both formats colour or both the same depth format, with the blit format features.
bool can_blit(const image_t& source, const image_t& destination);

}  // namespace avk
