/*
 * Creates semaphores and fences and hands command buffers to a Vulkan queue; each submit passes
 * one buffer and then runs that buffer's post-execution handlers.
 */
#include "avk/queue.hpp"
#include "avk/command_buffer.hpp"

namespace avk {

semaphore_t::semaphore_t(vk::Device device, vk::PipelineStageFlags waitStage)
    : mHandle{device.createSemaphore(vk::SemaphoreCreateInfo{}), device}, mWaitStage{waitStage}
{
}

fence_t::fence_t(vk::Device device, bool signalled)
    : mDevice{device}, mHandle{device.createFence(vk::FenceCreateInfo{signalled ? vk::FenceCreateFlagBits::eSignaled
                                                                                : vk::FenceCreateFlags{}}),
                               device}
{
}
// Waits with the largest timeout, in effect without limit.
void fence_t::wait_until_signalled() const { (void)mDevice.waitForFences(mHandle.get(), VK_TRUE, UINT64_MAX); }
void fence_t::reset() { mDevice.resetFences(mHandle.get()); }

void queue::submit(command_buffer_t& commandBuffer, vk::Fence fence)
{
    vk::CommandBuffer cb = commandBuffer.handle();
    vk::SubmitInfo info{0, nullptr, nullptr, 1, &cb, 0, nullptr};
    mHandle.submit(info, fence);
    // Runs as soon as the submit call returns; a submission that throws skips it.
    commandBuffer.invoke_post_execution_handlers();
}

void queue::submit_waiting_on(command_buffer_t& commandBuffer, const semaphore_t& waitSemaphore)
{
    vk::CommandBuffer cb = commandBuffer.handle();
    vk::Semaphore sem = waitSemaphore.handle();
    vk::PipelineStageFlags stage = waitSemaphore.wait_stage();
    // info points at the locals cb, sem and stage, so they must live until submit returns. The one
    // stage entry belongs to the one semaphore.
    vk::SubmitInfo info{1, &sem, &stage, 1, &cb, 0, nullptr};
    mHandle.submit(info, nullptr);
    commandBuffer.invoke_post_execution_handlers();
}

}  // namespace avk
