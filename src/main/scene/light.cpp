/*
 * Builds placed lights from plain records, and converts records into the array the light shaders
 * read. The conversion works on the records alone, so it does not see a Light's current mColor or
 * mIntensity.
 */
#include "scene/light.hpp"
#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/quaternion.hpp>

Light::Light(const LightRecord& record, std::int32_t shadowMapIndex)
    : gvk::transform{}, mRecord{record}, mShadowMapIndex{shadowMapIndex}
{
    mTranslation = record.position;
    update_local_matrix();
    // The record's direction is used as stored (not normalised), as the look-at rotation expects.
    mRotation = glm::quatLookAt(record.direction, glm::vec3{0.0f, 1.0f, 0.0f});
    update_local_matrix();
    mColor = record.color;
    mOuterAngle = record.outerAngle;
    mInnerAngle = record.innerAngle;
    // Intensity and attenuation start from fixed values; the record's own attenuation stays in
    // mRecord.
    mIntensity = 1.0f;
    mAttenuation = glm::vec3{1.0f, 0.1f, 0.01f};
    mActive = true;
    mPositionOffset = glm::vec3{0.0f};
}

Light::~Light() = default;

void write_gpu_lights(const std::vector<LightRecord>& records, std::size_t count, const glm::mat4& matrix,
                      std::vector<GpuLight>& destination)
{
    // The inverse needs an invertible matrix. Directions come out unnormalised: a uniform scale of
    // 2 turns (0, 0, -1) into (0, 0, -0.5).
    const glm::mat4 normalMatrix = glm::inverse(glm::transpose(matrix));
    const glm::mat3 n3{normalMatrix};
    // Never read or write outside either list.
    const std::size_t n = std::min({count, records.size(), destination.size()});
    for (std::size_t k = 0; k < n; ++k) {
        const LightRecord& r = records[k];
        GpuLight& g = destination[k];
        g.color = glm::vec4{r.color, 0.0f};
        g.direction = glm::vec4{n3 * r.direction, 0.0f};
        g.position = matrix * glm::vec4{r.position, 1.0f};
        g.cosHalfOuterAngle = std::cos(r.outerAngle * 0.5f);
        g.cosHalfInnerAngle = std::cos(r.innerAngle * 0.5f);
        g.falloff = r.falloff;
        g.attenuation = r.attenuation;
        g.type = r.type;
    }
}

std::vector<GpuLight> convert_lights_for_gpu(const std::vector<LightRecord>& records, std::size_t count,
                                             glm::mat4 matrix)
{
    std::vector<GpuLight> result;
    // Sized before the call, which is bounded by the destination: 3 records with count 5 give 5
    // elements, the last two left zero.
    result.resize(count);
    write_gpu_lights(records, count, matrix, result);
    return result;
}
