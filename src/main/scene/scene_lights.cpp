/*
 * Assembles the scene's lights, their animations and the lists that size the GPU buffers.
 * build_scene_lights fills records and lights in step, so equal positions mean the same light:
 * point lights at 0 to 2, spotlights at 3 to 6, the show's lights after them. The animations share
 * the spotlight objects with the light list instead of holding copies. make_light_buffers then
 * takes a GPU light list and the shadow matrices and reserves storage for each frame in flight.
 */
#include "scene/scene_lights.hpp"
#include <glm/gtc/quaternion.hpp>

namespace {

constexpr float halfPi = 1.5707964f;
constexpr float quarterPi = 0.7853982f;

struct SceneLightDef {
    const char* name;
    std::int32_t type;
    glm::vec3 color;
    glm::vec3 position;
    glm::vec3 direction;
    float outerAngle;
    float innerAngle;
    float falloff;
    std::int32_t shadowMapIndex;
};

// The shadow map index is not part of the record; it goes to the Light separately. The lights of
// the table share one attenuation, whose denominator at distance 10 is 1 + 0.1 * 10 + 0.01 * 100 =
// 3.
LightRecord make_record(const SceneLightDef& d)
{
    LightRecord r;
    r.name = d.name;
    r.type = d.type;
    r.color = d.color;
    r.direction = d.direction;
    r.position = d.position;
    r.outerAngle = d.outerAngle;
    r.innerAngle = d.innerAngle;
    r.falloff = d.falloff;
    r.attenuation = {1.0f, 0.1f, 0.01f};
    return r;
}

}  // namespace

SceneLights build_scene_lights(const LightShow& lightShow,
                               const std::array<std::shared_ptr<Renderable>, 4>& spotlightModels)
{
    const glm::vec3 none{0.0f};
    // Points 45 degrees below the +z axis, not straight down.
    const glm::vec3 down{0.0f, -1.0f, 1.0f};
    const SceneLightDef defs[7] = {
        {"p1", pointLightType, {0.3f, 0.3f, 0.3f}, {0, 1, 0}, none, 0.0f, 0.0f, 0.0f, -1},
        {"p1", pointLightType, {0.3f, 0.3f, 0.3f}, {0, 1, -5}, none, 0.0f, 0.0f, 0.0f, -1},
        {"p1", pointLightType, {0.5f, 0.5f, 0.5f}, {0, 1, -12}, none, 0.0f, 0.0f, 0.0f, -1},
        {"s1", spotlightType, {1, 0, 0}, {3, 2, -15}, down, halfPi, quarterPi, 1.0f, 0},
        {"s1", spotlightType, {1, 0, 0}, {3, 2, -15}, down, halfPi, quarterPi, 1.0f, 1},
        {"s2", spotlightType, {1, 0, 0}, {-3, 2, -15}, down, halfPi, quarterPi, 1.0f, 2},
        {"s2", spotlightType, {1, 0, 0}, {-3, 2, -15}, down, halfPi, quarterPi, 1.0f, 3},
    };

    SceneLights out;
    // The position in the table decides the role: 0 and 1 also join the fading lights, 2 does not,
    // and 3 to 6 become spotlights[0] to spotlights[3]. A new row therefore means changing the
    // loop bound, these tests and possibly the array size together.
    for (int index = 0; index < 7; ++index) {
        out.records.push_back(make_record(defs[index]));
        auto light = std::make_shared<Light>(out.records.back(), defs[index].shadowMapIndex);
        if (index < 2) {
            out.lights.push_back(light);
            out.fadingLights.push_back(light);
        } else if (index == 2) {
            out.lights.push_back(light);
        } else {
            out.spotlights[index - 3] = light;
            light->mPositionOffset = {0.0f, 0.0f, 1.0f};
            out.lights.push_back(light);
        }
    }

    // The light show's lights are shared, not copied, so its updates reach the light list.
    const std::vector<LightRecord> showRecords = lightShow.light_records();
    // Relies on mLights holding at least as many entries as light_records returns, in the same
    // order.
    for (std::size_t i = 0; i < showRecords.size(); ++i) {
        out.records.push_back(showRecords[i]);
        out.lights.push_back(lightShow.mLights[i]);
    }

    // Colour cycle of the spotlights: red, green, blue, magenta, every 4 seconds.
    auto colours = std::make_unique<AnimateableLight>(
        std::vector<std::shared_ptr<Light>>{out.spotlights.begin(), out.spotlights.end()}, true);
    // Each colour holds for 0.9 s and gives way to the next within 0.1 s. The key at 4.0 repeats
    // the first one, so starting over causes no jump.
    const std::pair<double, glm::vec3> colourKeys[9] = {
        {0.0, {1, 0, 0}}, {static_cast<double>(0.9f), {1, 0, 0}},
        {1.0, {0, 1, 0}}, {static_cast<double>(1.9f), {0, 1, 0}},
        {2.0, {0, 0, 1}}, {static_cast<double>(2.9f), {0, 0, 1}},
        {3.0, {1, 0, 1}}, {static_cast<double>(3.9f), {1, 0, 1}},
        {4.0, {1, 0, 0}},
    };
    for (const auto& [time, colour] : colourKeys)
        colours->mKeyframes.push_back(LightKeyframe{time, colour, 0.1f, halfPi, quarterPi});
    out.animations.push_back(std::move(colours));

    // Swings: each spotlight and its fixture hold a direction for 1.5 s and turn within 0.5 s.
    const glm::vec3 minusX{-1.0f, 0.0f, 0.0f};
    const glm::vec3 yAxis{0.0f, 1.0f, 0.0f};
    // Applied to a forward axis of -z, 135 degrees about -x gives (0, -0.71, 0.71) and 45 degrees
    // gives (0, -0.71, -0.71), so both slant downward. The sideways pair tilts first and then
    // turns about y, because the right factor of a quaternion product acts first.
    const glm::quat towardPlusZ = glm::angleAxis(2.3561945f, minusX);
    const glm::quat towardMinusZ = glm::angleAxis(quarterPi, minusX);
    const glm::quat towardMinusX = glm::angleAxis(-halfPi, yAxis) * towardPlusZ;
    const glm::quat towardPlusX = glm::angleAxis(halfPi, yAxis) * towardPlusZ;
    const double swingTimes[9] = {0.0, 1.5, 2.0, 3.5, 4.0, 5.5, 6.0, 7.5, 8.0};

    struct Swing {
        int spotlight;
        glm::vec3 translation;
        glm::quat a, b, c, d;  // held at 0, 2, 4 and 6 s
    };
    // Row order is creation order, so animations[1] to animations[4] move spotlights 2, 3, 0 and
    // 1. The two rows of one side start facing opposite ways along z, and the two sides mirror
    // each other in x.
    const Swing swings[4] = {
        {2, {-3, 3, -15}, towardPlusZ, towardMinusX, towardPlusX, towardMinusZ},
        {3, {-3, 3, -10}, towardMinusZ, towardMinusX, towardPlusX, towardPlusZ},
        {0, {3, 3, -15}, towardPlusZ, towardPlusX, towardMinusX, towardMinusZ},
        {1, {3, 3, -10}, towardMinusZ, towardPlusX, towardMinusX, towardPlusZ},
    };
    for (const Swing& s : swings) {
        std::vector<std::shared_ptr<gvk::transform>> targets{out.spotlights[s.spotlight]};
        // Without a fixture model the spotlight swings alone.
        if (spotlightModels[s.spotlight]) targets.push_back(spotlightModels[s.spotlight]);
        auto swing = std::make_unique<AnimateableTransform>(std::move(targets), true);
        // Equal neighbours make the holds: a from 0 to 1.5 s, b from 2.0 to 3.5 s, and so on. The
        // closing a at 8.0 s matches the start.
        const glm::quat rotations[9] = {s.a, s.a, s.b, s.b, s.c, s.c, s.d, s.d, s.a};
        for (int k = 0; k < 9; ++k)
            swing->add_keyframe(
                TransformKeyframe{swingTimes[k], gvk::transform{s.translation, rotations[k], glm::vec3{1.0f}}, false});
        out.animations.push_back(std::move(swing));
    }

    out.gpuLights = convert_lights_for_gpu(out.records, out.records.size(), glm::mat4{1.0f});
    // One layer per spotlight: 4 from the table plus any among the show's lights. The table's
    // shadow map indices 0 to 3 have to stay below this count.
    for (const auto& light : out.lights)
        if (light->mRecord.type == spotlightType) ++out.shadowLayerCount;
    out.shadowMatrices.resize(static_cast<std::size_t>(out.shadowLayerCount), glm::mat4{0.0f});
    return out;
}

void make_light_buffers(std::size_t framesInFlight, const std::vector<GpuLight>& gpuLights,
                        const std::vector<glm::mat4>& shadowMatrices, std::vector<avk::buffer>& lightBuffers,
                        std::vector<avk::buffer>& shadowMatrixBuffers)
{
    lightBuffers.resize(framesInFlight);
    shadowMatrixBuffers.resize(framesInFlight);
    for (std::size_t i = 0; i < framesInFlight; ++i) {
        // This only reserves storage; the contents must be written before a shader reads them.
        // Separate buffers per frame let the CPU write one while the GPU may still be reading
        // another.
        lightBuffers[i] = avk::make_storage_buffer(avk::memory_usage::host_visible, {},
                                                   avk::storage_buffer_meta::create_from_data(gpuLights));
        shadowMatrixBuffers[i] = avk::make_storage_buffer(avk::memory_usage::host_visible, {},
                                                          avk::storage_buffer_meta::create_from_data(shadowMatrices));
    }
}
