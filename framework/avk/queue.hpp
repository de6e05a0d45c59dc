#pragma once
// Queues, semaphores and fences.
#include <cstdint>
#include <vulkan/vulkan.hpp>
#include "avk/owning_resource.hpp"
#include "avk/unique_handle.hpp"

namespace avk {

class command_buffer_t;

class semaphore_t {
public:
    semaphore_t(vk::Device device, vk::PipelineStageFlags waitStage);
    vk::Semaphore handle() const { return mHandle.get(); }
    vk::PipelineStageFlags wait_stage() const { return mWaitStage; }

private:
    unique_handle<vk::Semaphore> mHandle;
    vk::PipelineStageFlags mWaitStage;
};
using semaphore = owning_resource<semaphore_t>;

class fence_t {
public:
    fence_t(vk::Device device, bool signalled);
    vk::Fence handle() const { return mHandle.get(); }
    void wait_until_signalled() const;
    void reset();

private:
    vk::Device mDevice;
    unique_handle<vk::Fence> mHandle;
};
using fence = owning_resource<fence_t>;

// Preference when choosing a queue family.
enum class queue_selection_preference {
    specialized_queue = 0,  // a family with exactly the required flags
    versatile_queue = 1,    // graphics, compute and transfer together, relaxed when no family has all three
};

class queue {
public:
    queue() = default;
    queue(vk::Queue handle, std::uint32_t family, std::uint32_t index, float priority)
        : mHandle{handle}, mFamily{family}, mIndex{index}, mPriority{priority}
    {
    }
    vk::Queue handle() const { return mHandle; }
    std::uint32_t family_index() const { return mFamily; }
    std::uint32_t queue_index() const { return mIndex; }
    float priority() const { return mPriority; }

    // One submission of one command buffer, no semaphores, optional fence.
    void submit(command_buffer_t& commandBuffer, vk::Fence fence = nullptr);
    // One submission of one command buffer waiting on one semaphore at its stored stage; no signal, no
    // fence. Throws vk::SystemError "vk::Queue::submit" on failure.
    void submit_waiting_on(command_buffer_t& commandBuffer, const semaphore_t& waitSemaphore);

    // Filled in when the device is made.
    void assign(vk::Queue handle, std::uint32_t family, std::uint32_t index, float priority)
    {
        mHandle = handle;
        mFamily = family;
        mIndex = index;
        mPriority = priority;
    }

private:
    vk::Queue mHandle;
    std::uint32_t mFamily = 0;
    std::uint32_t mIndex = 0;
    float mPriority = 0.5f;
};

}  // namespace avk
