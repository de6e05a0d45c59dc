#pragma once
// Descriptor binding lists of the renderer's pipelines. The pipelines are built from these lists
// (with the resources of frame in flight 0) and the frame recording fetches its descriptor sets
// from the same lists for frame in flight i, so layouts and sets always agree.
#include <cstddef>
#include <string>
#include <vector>
#include "avk/descriptor_cache.hpp"

class glimmerhold_app;

namespace render_bindings {

// How many textures the G-buffer pipeline's layout can hold on a device with `limits`: its texture
// array (combined image samplers, visible to every stage) beside its camera uniform buffer and
// material storage buffer, with the subpass's four colour attachments counting as fragment-stage
// resources. `limit` receives the name of the limit that sets the count.
std::size_t gbuffer_texture_capacity(const vk::PhysicalDeviceLimits& limits, std::string& limit);

std::vector<avk::binding_record> shadow(glimmerhold_app& app, std::size_t i);
std::vector<avk::binding_record> gbuffer(glimmerhold_app& app);
std::vector<avk::binding_record> bulb(glimmerhold_app& app);
std::vector<avk::binding_record> ambient(glimmerhold_app& app, std::size_t i);
std::vector<avk::binding_record> light_stencil(glimmerhold_app& app, std::size_t i);
std::vector<avk::binding_record> point_light(glimmerhold_app& app, std::size_t i);
std::vector<avk::binding_record> spotlight(glimmerhold_app& app, std::size_t i);
std::vector<avk::binding_record> blur_vertical(glimmerhold_app& app, std::size_t i);
std::vector<avk::binding_record> blur_horizontal(glimmerhold_app& app, std::size_t i);
std::vector<avk::binding_record> composite(glimmerhold_app& app, std::size_t i);

}  // namespace render_bindings
