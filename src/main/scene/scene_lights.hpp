#pragma once
// The scene's seventeen lights with the spotlights' colour and swing animations, and their buffers.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>
#include <glm/glm.hpp>
#include "avk/buffer.hpp"
#include "scene/animation.hpp"
#include "scene/light.hpp"
#include "scene/light_show.hpp"
#include "scene/renderable.hpp"

struct SceneLights {
    std::vector<LightRecord> records;
    std::vector<std::shared_ptr<Light>> lights;
    std::vector<std::shared_ptr<Light>> fadingLights;
    std::array<std::shared_ptr<Light>, 4> spotlights;
    // The colour animation, then the four swings in creation order.
    std::vector<std::unique_ptr<Animateable>> animations;
    std::vector<GpuLight> gpuLights;
    std::int32_t shadowLayerCount = 0;
    std::vector<glm::mat4> shadowMatrices;
};

// Three point lights, four spotlights and the light show's lights, with the spotlight animations.
SceneLights build_scene_lights(const LightShow& lightShow,
                               const std::array<std::shared_ptr<Renderable>, 4>& spotlightModels);

// One host-visible light buffer and one shadow-matrix buffer per frame in flight, sized for the lists.
void make_light_buffers(std::size_t framesInFlight, const std::vector<GpuLight>& gpuLights,
                        const std::vector<glm::mat4>& shadowMatrices, std::vector<avk::buffer>& lightBuffers,
                        std::vector<avk::buffer>& shadowMatrixBuffers);
