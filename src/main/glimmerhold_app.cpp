/*
 * Sets up the application object and its life cycle: a start time is taken, Escape is polled in
 * each update, and the sound objects are released at the end. The queue is held by address, so it
 * must outlive the object.
 */
#include "glimmerhold_app.hpp"
#include <chrono>
#include "avk/command_buffer.hpp"
#include "avk/sync.hpp"
#include "gvk/composition.hpp"
#include "gvk/context_vulkan.hpp"

vk::SampleCountFlagBits sample_count_for_msaa(int msaa)
{
    switch (msaa) {
    case 1: return vk::SampleCountFlagBits::e1;
    case 2: return vk::SampleCountFlagBits::e2;
    case 4: return vk::SampleCountFlagBits::e4;
    case 8: return vk::SampleCountFlagBits::e8;
    default: return vk::SampleCountFlagBits{};
    }
}

glimmerhold_app::glimmerhold_app(avk::queue& queue, float ambient, int shadowMapSize, int msaa)
    : gvk::invokee{}, mMsaaSamples{msaa}, mSampleCount{sample_count_for_msaa(msaa)}, mShadowMapSize{shadowMapSize},
      mAmbient{ambient}, mQueue{&queue}
{
}

glimmerhold_app::~glimmerhold_app() = default;

void glimmerhold_app::initialize()
{
    mInitTimestamp = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
}

void glimmerhold_app::update()
{
    auto* loop = gvk::current_composition();
    if (!loop) return;
    if (loop->input().key_pressed(gvk::key_code::escape)) loop->stop();
}

void glimmerhold_app::finalize()
{
    // The music is released before the engine that plays it; a pointer that was never set is null
    // and skipped.
    if (mMusic) mMusic->drop();
    if (mSoundEngine) mSoundEngine->drop();
}
