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

void glimmerhold_app::render()
{
    auto* wnd = gvk::framework_context().main_window();
    auto& pool = gvk::framework_context().command_pool_for(mQueue->family_index(), vk::CommandPoolCreateFlagBits::eTransient);
    auto cmd = pool.new_command_buffer(vk::CommandBufferUsageFlagBits::eOneTimeSubmit);
    cmd.enable_shared_ownership();
    cmd->begin_recording();
    // Clears the back buffer through the window's back-buffer render pass.
    cmd->begin_render_pass_for_framebuffer(wnd->backbuffer_renderpass(), wnd->current_backbuffer());
    cmd->end_render_pass();
    cmd->end_recording();
    auto& imageAvailable = wnd->consume_current_image_available_semaphore();
    mQueue->submit_waiting_on(*cmd, imageAvailable);
    wnd->handle_command_buffer_lifetime(std::move(cmd));
}

void glimmerhold_app::finalize()
{
    if (mMusic) mMusic->drop();
    if (mSoundEngine) mSoundEngine->drop();
}
