#pragma once
// Descriptor binding lists of the renderer's pipelines. The pipelines are built from these lists
// (with the resources of frame in flight 0) and the frame recording fetches its descriptor sets
// from the same lists for frame in flight i, so layouts and sets always agree.
#include <cstddef>
#include <vector>
#include "avk/descriptor_cache.hpp"

class glimmerhold_app;

namespace render_bindings {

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
