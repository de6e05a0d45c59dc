#pragma once
// The choreographed light-show point lights with their bulb model and time line.
#include <cstdint>
#include <memory>
#include <vector>
#include <glm/glm.hpp>
#include <vulkan/vulkan.hpp>
#include "avk/command_buffer.hpp"
#include "scene/light.hpp"
#include "scene/renderable.hpp"

// Push constants of the bulb pipeline (vertex stage, offset 0, 80 bytes).
struct BulbPushConstants {
    glm::mat4 model{1.0f};
    glm::vec4 color{0.0f};
};
static_assert(sizeof(BulbPushConstants) == 80, "BulbPushConstants must be 80 bytes");
static_assert(offsetof(BulbPushConstants, color) == 64);

// A float from [min, min + 254/255 (max - min)] built from four calls of the runtime's rand.
float random_float(float min, float max);

class LightShow {
public:
    LightShow(std::int32_t count, std::shared_ptr<Renderable> bulb);

    void update(double delta, float beat);
    // Draws the bulb at every active light.
    void draw(avk::command_buffer& commandBuffer, vk::PipelineLayout pipelineLayout);
    std::vector<LightRecord> light_records() const;

    glm::vec3 mAttenuation{1.0f, 1.0f, 1.0f};
    float mIntensity = 1.0f;
    std::vector<LightRecord> mLightRecords;
    std::vector<std::shared_ptr<Light>> mLights;
    std::vector<glm::vec3> mColors;
    std::vector<float> mRiseSpeeds;
    std::vector<float> mHeights;
    std::shared_ptr<Renderable> mBulb;
    double mTime = 0.0;
    float mRingAngle = 0.0f;
    float mRingRadius = 3.0f;
    float mColorTimer = 2.0f;
    float mRingSpeed = -30.0f;
    float mFade = 0.0f;
};
