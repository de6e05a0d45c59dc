/*
 * Runs a timed show of point lights in a ring and draws a bulb for each active one. The
 * constructor fills parallel lists in which one index stands for the same light. Each update picks
 * one of four phases from the clock, writes position, scale, colour and intensity into the placed
 * lights, and only then advances the ring, the fade and the clocks, so all lights share one
 * moment. draw shows whatever the last update left in the lights.
 */
#include "scene/light_show.hpp"
#include <algorithm>
#include <cmath>
#include <cstdlib>

float random_float(float min, float max)
{
    // Each byte lies in 0..254, so the largest u is 4278124286, which scales to about 0.996; for
    // min < max the result stays short of max.
    const unsigned r0 = static_cast<unsigned>(std::rand()) % 255u;
    const unsigned r1 = static_cast<unsigned>(std::rand()) % 255u;
    const unsigned r2 = static_cast<unsigned>(std::rand()) % 255u;
    const unsigned r3 = static_cast<unsigned>(std::rand()) % 255u;
    const std::uint32_t u = r0 + (r1 << 8) + (r2 << 16) + (r3 << 24);
    const float range = max - min;
    return (static_cast<float>(u) * 2.3283064e-10f) * range + min;
}

LightShow::LightShow(std::int32_t count, std::shared_ptr<Renderable> bulb) : mBulb{std::move(bulb)}
{
    for (std::int32_t i = 0; i < count; ++i) {
        LightRecord record;
        record.name = "";
        record.type = pointLightType;
        record.color = {0.1f, 0.1f, 0.1f};
        record.direction = {0.0f, 0.0f, 0.0f};
        record.position = {0.0f, 0.0f, 0.0f};
        record.outerAngle = 0.0f;
        record.innerAngle = 0.0f;
        record.falloff = 0.0f;
        record.attenuation = {1.0f, 0.1f, 0.01f};
        mLightRecords.push_back(record);
        // The Light keeps its own copy of the record, so it does not depend on mLightRecords
        // staying in place as that list grows.
        mLights.push_back(std::make_shared<Light>(mLightRecords.back(), -1));
        mColors.emplace_back(0.0f);
        // Earlier lights rise faster: with count 4 the speeds are 1, 0.875, 0.75 and 0.625.
        mRiseSpeeds.push_back(static_cast<float>(count - i) / static_cast<float>(count) * 0.5f + 0.5f);
        mHeights.push_back(-3.0f);
    }
}

namespace {

// Where a light of the show stands in `phase`: at angle `theta` of its place in the ring, the ring
// turned by `ring` (radians), at `height`, swaying with `sway` (the fade-in) in phases 3 and 4.
glm::vec3 show_position(int phase, double theta, double ring, float height, float sway, double radius, double time)
{
    const double phi = theta + ring;
    const double h = height;
    switch (phase) {
    // An upright circle of radius 1 that ignores the ring's turn, height and radius.
    case 1: return {static_cast<float>(std::cos(theta)), static_cast<float>(std::sin(theta)), -5.0f};
    case 2:
        return {static_cast<float>(radius * std::cos(phi)), static_cast<float>(h),
                static_cast<float>(radius * std::sin(phi) - 12.0)};
    case 3:
        // With sway 0 this equals phase 2, so a fade that starts at 0 brings the bobbing in
        // without a jump.
        return {static_cast<float>(radius * std::cos(phi)),
                static_cast<float>(static_cast<double>(sway) * std::sin(theta + time) + h),
                static_cast<float>(radius * std::sin(phi) - 12.0)};
    default:
        return {static_cast<float>(radius * std::cos(phi)),
                static_cast<float>(static_cast<double>(sway) * std::sin(2.0 * time + theta) + h),
                static_cast<float>(radius * std::sin(phi) - 12.0)};
    }
}

// A new random colour for every light, in index order: spread over the unit sphere and folded into
// the octant of non-negative components.
void redraw_colors(std::vector<glm::vec3>& colors)
{
    for (glm::vec3& colour : colors) {
        const float a = random_float(0.0f, 6.2831855f);
        // Drawing the cosine evenly gives equal areas of the sphere equal odds; drawing the angle
        // evenly would crowd the poles.
        const float p = std::acos(random_float(-1.0f, 1.0f));
        const glm::vec3 raw{std::fabs(std::cos(a) * std::sin(p)), std::fabs(std::sin(a) * std::sin(p)),
                            std::fabs(std::cos(p))};
        colour = raw * (1.0f / std::sqrt(raw.x * raw.x + raw.y * raw.y + raw.z * raw.z));
    }
}

}  // namespace

void LightShow::update(double delta, float beat)
{
    const int phase = mTime < 20.0 ? 1 : mTime < 30.0 ? 2 : mTime < 48.0 ? 3 : 4;
    const std::size_t n = mLights.size();
    const double ring = static_cast<double>(mRingAngle * 0.017453292f);
    const float c = std::clamp(mFade, 0.0f, 1.0f);
    // Smooths the fade with zero slope at both ends: 0.25 gives 0.15625. mFade itself can grow
    // past 1, hence the clamp above.
    const float s = c * c * (3.0f - 2.0f * c);
    const double radius = mRingRadius;

    for (std::size_t j = 0; j < n; ++j) {
        Light& light = *mLights[j];
        const double theta = (6.283185307179586 / static_cast<double>(n)) * static_cast<double>(j);
        light.set_translation(show_position(phase, theta, ring, mHeights[j], s, radius, mTime));

        if (phase >= 2) {
            // Runs after the light was placed, so the new height shows in the next call. Rising
            // from -3 to the cap of 1.5 at speed 1 takes 4.5 s.
            mHeights[j] = static_cast<float>(static_cast<double>(mHeights[j]) +
                                             static_cast<double>(mRiseSpeeds[j]) * delta);
            if (mHeights[j] >= 1.5f) mHeights[j] = 1.5f;
        }

        const float scale = phase == 1 ? 0.1f : phase == 4 ? beat * 0.05f + 0.05f : 0.05f;
        light.set_scale(glm::vec3{scale});

        if (phase <= 2) light.mColor = {0.0f, beat, 0.0f};
        else if (phase == 3) light.mColor = {0.0f, beat, beat};
        else light.mColor = beat * mColors[j];

        light.mAttenuation = mAttenuation;
        light.mIntensity = beat * mIntensity;
        if (phase == 1) light.mActive = false;
        else if (phase == 2) light.mActive = true;
    }

    if (phase >= 2)
        mRingAngle = static_cast<float>(static_cast<double>(mRingAngle) + static_cast<double>(mRingSpeed) * delta);
    if (phase == 3) mFade = static_cast<float>(static_cast<double>(mFade) + 0.1 * delta);

    if (mColorTimer >= 1.0f) {
        // Subtracting instead of zeroing keeps the remainder, so the redraws do not drift: 1.02
        // becomes 0.02.
        mColorTimer -= 1.0f;
        redraw_colors(mColors);
    }

    mTime += delta;
    mColorTimer = static_cast<float>(static_cast<double>(mColorTimer) + delta);
}

void LightShow::draw(avk::command_buffer& commandBuffer, vk::PipelineLayout pipelineLayout)
{
    if (!mBulb) return;
    for (const auto& light : mLights) {
        if (!light->mActive) continue;
        for (MeshData& mesh : mBulb->mMeshes) {
            BulbPushConstants block{};
            block.model = light->global_matrix();
            block.color = glm::vec4{light->mColor, 1.0f};
            // Recording copies the values into the command buffer, so the local block may go out
            // of scope. The push must come before the draw that reads it.
            commandBuffer->handle().pushConstants(pipelineLayout, vk::ShaderStageFlagBits::eVertex, 0, sizeof(block),
                                                  &block);
            commandBuffer->draw_mesh_buffers(*mesh.indexBuffer, {&*mesh.positionBuffer, &*mesh.texCoordBuffer,
                                                                 &*mesh.normalBuffer, &*mesh.tangentBuffer});
        }
    }
}

// update writes to the placed lights and not to these records, so the show's progress does not
// appear in the returned copy.
std::vector<LightRecord> LightShow::light_records() const { return mLightRecords; }
