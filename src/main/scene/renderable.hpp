#pragma once
// Drawable models and their mesh data.
#include <cstdint>
#include <string>
#include <vector>
#include <glm/glm.hpp>
#include <vulkan/vulkan.hpp>
#include "avk/buffer.hpp"
#include "avk/command_buffer.hpp"
#include "gvk/transform.hpp"

// One draw batch: one material's merged vertex streams, their indices and their GPU copies.
struct MeshData {
    MeshData() = default;
    MeshData(MeshData&&) noexcept = default;
    MeshData& operator=(MeshData&&) noexcept = default;
    MeshData(const MeshData&) = delete;
    MeshData& operator=(const MeshData&) = delete;

    std::vector<glm::vec3> positions;
    std::vector<glm::vec2> texCoords;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec3> tangents;
    std::vector<std::uint32_t> indices;
    avk::buffer positionBuffer;  // binding 0, stride 12
    avk::buffer texCoordBuffer;  // binding 1, stride 8
    avk::buffer normalBuffer;    // binding 2, stride 12
    avk::buffer tangentBuffer;   // binding 3, stride 12
    avk::buffer indexBuffer;     // 32-bit indices
    std::int32_t materialIndex = 0;
};

// Push constants of the G-buffer and shadow pipelines (vertex stage, offset 0, 128 bytes).
struct MeshPushConstants {
    glm::mat4 model{1.0f};
    std::int32_t materialIndex = 0;
    std::int32_t padding0[3] = {0, 0, 0};
    glm::vec4 emissiveColor{0.0f};
    float padding1[8] = {};
};
static_assert(sizeof(MeshPushConstants) == 128, "MeshPushConstants must be 128 bytes");
static_assert(offsetof(MeshPushConstants, materialIndex) == 64);
static_assert(offsetof(MeshPushConstants, emissiveColor) == 80);

// A drawable glTF model placed by its transform.
class Renderable : public gvk::transform {
public:
    Renderable(const std::string& modelPath, bool castsShadow);
    ~Renderable() override;

    // Records one push and one indexed draw per mesh; nothing when invisible, nor in the shadow
    // pass when the model casts no shadow.
    void draw(avk::command_buffer& commandBuffer, vk::PipelineLayout pipelineLayout, bool shadowPass);

    std::vector<MeshData> mMeshes;
    std::string mModelPath;
    bool mVisible = true;
    bool mCastsShadow = true;
    glm::vec4 mEmissiveColor{0.0f};
};
