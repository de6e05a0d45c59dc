#pragma once
// Helpers of the deferred renderer's set-up: the names of the main framebuffer's attachments, the
// callbacks handed to the framework while the render targets are made, the half-size extent of the
// bloom chain, and the choice of a sample count the device can do.
#include <cstdint>
#include <string>
#include <vulkan/vulkan.hpp>
#include "avk/image.hpp"
#include "avk/renderpass.hpp"

// The main framebuffer's attachments in the order of its attachment table (A0 to A7 of the
// attachment view): the resolved lit colour, the three G-buffer targets, the resolved bright
// colour, the bright colour, the lighting accumulation and the depth-stencil target.
namespace main_attachment {
enum : std::uint32_t { litColor, albedo, position, normal, brightResolved, bright, lighting, depthStencil, count };
}  // namespace main_attachment

// Both components shifted right by one (a 1601 x 901 window gives 800 x 450).
vk::Extent2D half_extent(vk::Extent2D extent);

// Adds the stencil aspect to a depth-stencil view before it is made.
void add_stencil_aspect(avk::image_view_t& view);
// Depth comparison (LESS_OR_EQUAL) for the shadow-map sampler.
void enable_depth_compare(avk::sampler_t& sampler);
// Between two real subpasses: colour-attachment writes before input-attachment reads in the
// fragment shader. Dependencies with EXTERNAL on either side stay as proposed.
void set_internal_subpass_sync(avk::renderpass_sync& sync);
// Subpass 1 on itself, by region: depth-stencil writes of the late fragment tests before the
// reads of the early fragment tests (the barrier between stencil marking and shading needs it).
void add_stencil_self_dependency(avk::renderpass_t& pass);
// Subpass 0 to 1: the depth written by the G-buffer pass before the depth tests and stencil
// writes of the lighting subpass.
void add_depth_order_dependency(avk::renderpass_t& pass);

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
