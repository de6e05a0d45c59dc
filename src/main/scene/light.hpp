#pragma once
// Lights of the scene: the plain record, the placed light, and the 96-byte GPU record the light
// shaders read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include <glm/glm.hpp>
#include "gvk/transform.hpp"

// Light types of the records (the light shaders read the same numbers).
inline constexpr std::int32_t pointLightType = 2;
inline constexpr std::int32_t spotlightType = 3;

// Plain description of one light.
struct LightRecord {
    std::string name;
    std::int32_t type = 0;  // pointLightType or spotlightType
    glm::vec3 color{0.0f};
    glm::vec3 direction{0.0f};  // need not be of unit length; (0, 0, 0) for point lights
    glm::vec3 position{0.0f};
    float outerAngle = 0.0f;  // full aperture, radians
    float innerAngle = 0.0f;  // full aperture, radians
    float falloff = 0.0f;
    glm::vec3 attenuation{0.0f};  // constant, linear, quadratic
};

// A light in the scene. The transform holds its place; its rotation turns local -z into the
// light's pointing direction.
class Light : public gvk::transform {
public:
    Light(const LightRecord& record, std::int32_t shadowMapIndex);
    ~Light() override;

    LightRecord mRecord;
    glm::vec3 mColor{0.0f};
    float mOuterAngle = 0.0f;
    float mInnerAngle = 0.0f;
    float mIntensity = 1.0f;
    std::int32_t mShadowMapIndex = -1;  // layer in the shadow map, -1 = none
    glm::vec3 mAttenuation{1.0f, 0.1f, 0.01f};
    bool mActive = true;
    glm::vec3 mPositionOffset{0.0f};
};

// One element of a light storage buffer: six 16-byte slots; `type` sits at byte 80.
struct GpuLight {
    glm::vec4 color{0.0f};
    glm::vec4 direction{0.0f};
    glm::vec4 position{0.0f};
    float cosHalfOuterAngle = 0.0f;
    float cosHalfInnerAngle = 0.0f;
    float falloff = 0.0f;
    float padding0 = 0.0f;
    glm::vec3 attenuation{0.0f};
    float padding1 = 0.0f;
    std::int32_t type = 0;
    std::int32_t padding2[3] = {0, 0, 0};
};
static_assert(sizeof(GpuLight) == 96, "GpuLight must be 96 bytes");
static_assert(offsetof(GpuLight, direction) == 16);
static_assert(offsetof(GpuLight, position) == 32);
static_assert(offsetof(GpuLight, cosHalfOuterAngle) == 48);
static_assert(offsetof(GpuLight, cosHalfInnerAngle) == 52);
static_assert(offsetof(GpuLight, falloff) == 56);
static_assert(offsetof(GpuLight, attenuation) == 64);
static_assert(offsetof(GpuLight, type) == 80);

// Converts records 0..count-1 into destination elements 0..count-1 under the matrix; the padding
// of the destination is left as it is. Records and elements beyond either list are not touched.
void write_gpu_lights(const std::vector<LightRecord>& records, std::size_t count, const glm::mat4& matrix,
                      std::vector<GpuLight>& destination);

// A new list of `count` zero-filled GPU records, written by write_gpu_lights.
std::vector<GpuLight> convert_lights_for_gpu(const std::vector<LightRecord>& records, std::size_t count,
                                             glm::mat4 matrix);
