#pragma once
// What the render targets and the pipelines share: the names of the main framebuffer's attachments,
// the targets' formats, the half-size extent of the bloom chain, the main pass's dependencies, and
// the fallbacks to a sample count and a shadow-map size the device can do.
#include <cstdint>
#include <string>
#include <vulkan/vulkan.hpp>
#include "avk/renderpass.hpp"

// The main framebuffer's attachments in the order of its attachment table (A0 to A7 of the
// attachment view): the resolved lit colour, the three G-buffer targets, the resolved bright
// colour, the bright colour, the lighting accumulation and the depth-stencil target.
namespace main_attachment {
enum : std::uint32_t { litColor, albedo, position, normal, brightResolved, bright, lighting, depthStencil, count };
}  // namespace main_attachment

// Formats of the render targets: 8-bit colour (A0, A1, A4, A5, A6 and the bloom chain), float
// colour (A2, A3), depth-stencil (A7) and the layered shadow map (A8).
namespace target_format {
inline constexpr vk::Format rgba8 = vk::Format::eR8G8B8A8Unorm;
inline constexpr vk::Format rgba32 = vk::Format::eR32G32B32A32Sfloat;
inline constexpr vk::Format depthStencil = vk::Format::eD32SfloatS8Uint;
inline constexpr vk::Format shadow = vk::Format::eD32Sfloat;
}  // namespace target_format

// Both components shifted right by one (a 1601 x 901 window gives 800 x 450).
vk::Extent2D half_extent(vk::Extent2D extent);

// Between two real subpasses: colour-attachment writes before input-attachment reads in the
// fragment shader. Dependencies with EXTERNAL on either side stay as proposed.
void set_internal_subpass_sync(avk::renderpass_sync& sync);
// Final adjustment of the main render pass: the stencil self-dependency of subpass 1 and the depth
// order from subpass 0 to 1. The main framebuffers' own passes take it too, to be compatible with it.
void main_pass_adjustment(avk::renderpass_t& pass);

// The msaa value to use for a setting on a device that supports the sample counts `supported`:
// the setting itself when it is 1, 2, 4 or 8 and supported; else the largest supported count below
// it (1 for values that are not 1, 2, 4 or 8). `why` receives the reason when the value changes.
int choose_msaa(int requested, vk::SampleCountFlags supported, std::string& why);
// Sample counts usable for every multisampled target of the deferred pass on this device.
vk::SampleCountFlags supported_target_sample_counts();

// The shadow-map size to use for a setting: the setting when it lies in 1..`largest` (the device's
// largest framebuffer and image size); else 2048 limited to `largest`. `why` receives the reason
// when the value changes.
int choose_shadow_map_size(int requested, std::uint32_t largest, std::string& why);

// Layers the shadow pass can write: its geometry stage gives each of 32 invocations up to 8
// layers. That, and a framebuffer and image of that many layers, is within every device's
// guaranteed limits.
inline constexpr std::int32_t shadowLayerCapacity = 256;
