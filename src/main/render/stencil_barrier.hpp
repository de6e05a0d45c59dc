#pragma once
// The pipeline barrier on the depth-stencil attachment that the lighting subpass records between
// marking a light volume in the stencil buffer and shading it (its self-dependency covers it).
#include <vulkan/vulkan.hpp>
#include "avk/command_buffer.hpp"
#include "avk/image.hpp"

struct stencil_barrier {
    vk::PipelineStageFlags sourceStages;
    vk::PipelineStageFlags destinationStages;
    vk::DependencyFlags dependencyFlags;
    vk::ImageMemoryBarrier image;  // the only barrier: no memory or buffer barriers
};

// The barrier for the depth-stencil image of the main framebuffer (all its aspects, levels and layers).
stencil_barrier stencil_barrier_for(const avk::image_t& depthStencil);
void record_stencil_barrier(avk::command_buffer_t& cb, const stencil_barrier& barrier);
