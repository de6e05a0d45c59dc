#pragma once
// Images made from host pixels: the framework's image-usage value, the staging upload and the
// generation of a full mip chain by blits.
#include <cstdint>
#include <vulkan/vulkan.hpp>
#include "avk/image.hpp"
#include "avk/sync.hpp"

namespace avk {

// How an image is used. The low bits are Vulkan's own usage bits; the others are the framework's:
// read_only (the image rests in the shader-read-only layout between uses) and mip_mapped (the image
// gets a full mip chain, generated from level 0 when it is filled).
enum class image_usage : std::uint32_t {
    none = 0,
    transfer_source = 0x1,
    transfer_destination = 0x2,
    sampled = 0x4,
    read_only = 0x800,
    mip_mapped = 0x10000,
};

constexpr image_usage operator|(image_usage a, image_usage b)
{
    return static_cast<image_usage>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr image_usage operator&(image_usage a, image_usage b)
{
    return static_cast<image_usage>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr bool has_flag(image_usage value, image_usage flag) { return (value & flag) == flag; }

// The usage of a sampled texture with mip maps: transfer source and destination, sampled, read-only,
// mip-mapped (0x10807).
inline constexpr image_usage general_texture = image_usage::transfer_source | image_usage::transfer_destination |
                                               image_usage::sampled | image_usage::read_only | image_usage::mip_mapped;

// The Vulkan usage bits of an image usage. Uploading needs transfer destination and generating mip
// levels needs transfer source, so those are added where the usage asks for them.
vk::ImageUsageFlags vulkan_usage_flags(image_usage usage);
// The layout an image of this usage rests in: shader-read-only for read_only, else general.
vk::ImageLayout resting_layout(image_usage usage);
// Number of mip levels of a full chain for the extent: floor(log2(max(width, height))) + 1.
std::uint32_t full_mip_chain_length(std::uint32_t width, std::uint32_t height);

// Makes a 2-D image of `width` x `height` texels in `format` from tightly packed pixels
// (`byteCount` bytes), uploads them through a staging buffer under `s`, generates the mip chain when
// the usage is mip_mapped and leaves every level in the usage's resting layout.
image create_image_from_pixels(std::uint32_t width, std::uint32_t height, vk::Format format, const void* pixels,
                               std::size_t byteCount, image_usage usage, sync s);

// Records the blits that fill mip levels 1..n-1 from level 0, which must hold its texels in the
// transfer-destination layout; every level ends in `finalLayout`.
void record_mip_chain_generation(command_buffer_t& commandBuffer, image_t& img, vk::ImageLayout finalLayout);

}  // namespace avk
