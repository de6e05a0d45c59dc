#pragma once
// The light volume: one UV sphere fitted to each light in turn.
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <vulkan/vulkan.hpp>
#include "avk/command_buffer.hpp"
#include "avk/sync.hpp"
#include "gvk/transform.hpp"
#include "scene/light.hpp"
#include "scene/renderable.hpp"

// Push constants of the light-stencil, point-light and spotlight pipelines (vertex stage, 72 bytes).
struct LightVolumePushConstants {
    glm::mat4 model{1.0f};
    std::int32_t lightIndex = 0;
    std::int32_t shadowMapIndex = -1;
};
static_assert(sizeof(LightVolumePushConstants) == 72, "LightVolumePushConstants must be 72 bytes");
static_assert(offsetof(LightVolumePushConstants, lightIndex) == 64);
static_assert(offsetof(LightVolumePushConstants, shadowMapIndex) == 68);

// Appends a UV sphere (poles first, then the rings top to bottom) to the mesh's lists.
void create_sphere_mesh(MeshData& mesh, float radius, std::int32_t segments, std::int32_t rings);

// Distance at which the attenuated brightest colour channel of the record falls to 1/256; 0 when
// the light has no positive finite cut-off.
float light_cut_off_distance(const LightRecord& record);

class LightSphere : public gvk::transform {
public:
    // Makes the sync under which each of the four buffer uploads runs.
    using upload_sync_maker = std::function<avk::sync()>;

    LightSphere(float radius, std::int32_t segments, std::int32_t rings, const upload_sync_maker& uploadSync);
    ~LightSphere() override;

    // Moves the sphere to the light and scales it by the light's cut-off distance.
    void fit_to_light(const LightRecord& record, std::int32_t lightIndex, std::int32_t shadowMapIndex);
    // Records the push constants and one indexed draw of the sphere.
    void draw(avk::command_buffer& commandBuffer, vk::PipelineLayout pipelineLayout);

    MeshData mMesh;
    std::int32_t mShadowMapIndex = -1;
};
