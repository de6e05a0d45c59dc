/*
 * Carries out the synchronisation strategy chosen for one recorded operation. A factory fills a
 * sync object, the operation calls begin_operation to learn where to record, and end_operation
 * closes it. With handlers, the object allocates its own one-time buffer from the provider's pool
 * and submits it; otherwise it borrows the caller's buffer, which stays open for the caller to end
 * and submit. The pool provider is shared by the whole process and has to be set before a sync
 * with handlers begins.
 */
#include "avk/sync.hpp"
#include "avk/errors.hpp"
#include "avk/queue.hpp"

namespace avk {

namespace {
command_pool_provider gPoolProvider;
}

void set_command_pool_provider(command_pool_provider provider) { gPoolProvider = std::move(provider); }

command_pool_t& command_pool_for_sync(std::uint32_t family)
{
    if (!gPoolProvider) throw logic_error("No command pool provider is set.");
    return gPoolProvider(family, vk::CommandPoolCreateFlagBits::eTransient);
}

void global_barrier_after_operation(command_buffer_t& commandBuffer)
{
    // Only transfer writes are covered, so an operation that writes in another stage needs its own
    // after-handler.
    vk::MemoryBarrier barrier{vk::AccessFlagBits::eTransferWrite, vk::AccessFlagBits::eMemoryRead};
    commandBuffer.handle().pipelineBarrier(vk::PipelineStageFlagBits::eTransfer,
                                           vk::PipelineStageFlagBits::eAllCommands, vk::DependencyFlags{}, barrier,
                                           nullptr, nullptr);
}

void barrier_before_host_read(command_buffer_t& commandBuffer)
{
    // The barrier makes the writes visible to the host, but the host must still wait for the
    // submission to finish before it reads.
    vk::MemoryBarrier barrier{vk::AccessFlagBits::eTransferWrite, vk::AccessFlagBits::eHostRead};
    commandBuffer.handle().pipelineBarrier(vk::PipelineStageFlagBits::eTransfer, vk::PipelineStageFlagBits::eHost, {},
                                           barrier, nullptr, nullptr);
}

sync sync::not_required() { return sync{}; }

sync sync::with_handlers(queue& q, lifetime_handler lifetime, barrier_handler before, barrier_handler after)
{
    sync s;
    s.mKind = kind::with_handlers;
    s.mQueue = &q;
    s.mLifetime = std::move(lifetime);
    s.mBefore = std::move(before);
    s.mAfter = std::move(after);
    return s;
}

sync sync::into_command_buffer(command_buffer_t& commandBuffer, barrier_handler before, barrier_handler after)
{
    sync s;
    s.mKind = kind::into_command_buffer;
    s.mTarget = &commandBuffer;
    s.mBefore = std::move(before);
    s.mAfter = std::move(after);
    return s;
}

command_buffer_t& sync::begin_operation()
{
    switch (mKind) {
    // Reaching this means the operation does have commands to record although its caller chose no
    // sync.
    case kind::not_required:
        throw runtime_error(
            "You were wrong with your assumption that there was no sync required! => Provide a concrete sync strategy!");
    case kind::with_handlers:
        mOwn = command_pool_for_sync(mQueue->family_index())
                   .new_command_buffer(vk::CommandBufferUsageFlagBits::eOneTimeSubmit);
        mOwn->begin_recording();
        mTarget = &mOwn.get();
        break;
    case kind::into_command_buffer: break;
    }
    if (mBefore) mBefore(*mTarget);
    return *mTarget;
}

std::optional<command_buffer> sync::end_operation()
{
    if (mKind == kind::not_required) return std::nullopt;
    if (mAfter) mAfter(*mTarget);
    if (mKind == kind::with_handlers) {
        mOwn->end_recording();
        if (mLifetime) {
            // Submission comes before the move, because afterwards the handler owns the buffer and
            // decides how long it lives.
            mQueue->submit(mOwn.get());
            mLifetime(std::move(mOwn));
        } else {
            mQueue->submit(mOwn.get());
            // A command buffer must not be freed while the GPU may still execute it.
            mQueue->handle().waitIdle();
            mOwn.reset();
        }
        mTarget = nullptr;
    }
    return std::nullopt;
}

}  // namespace avk
