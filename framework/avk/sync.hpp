#pragma once
// How an operation that may record GPU commands (a staged buffer fill, a layout change, a blit) is
// synchronised: not at all, in a command buffer of its own that is submitted and handed to a lifetime
// handler, or recorded into a command buffer the caller gives.
#include <functional>
#include <optional>
#include "avk/command_buffer.hpp"

namespace avk {

class queue;

using barrier_handler = std::function<void(command_buffer_t&)>;
using lifetime_handler = std::function<void(command_buffer)>;

// One global memory barrier: transfer writes before all later reads.
void global_barrier_after_operation(command_buffer_t& commandBuffer);
// One global memory barrier: transfer writes before host reads (copies read back to the host).
void barrier_before_host_read(command_buffer_t& commandBuffer);

class sync {
public:
    enum class kind { not_required, with_handlers, into_command_buffer };

    static sync not_required();
    // Own one-time command buffer on `q`; after recording it is submitted and handed to `lifetime`
    // (when no lifetime handler is given, the queue is waited on and the command buffer freed).
    static sync with_handlers(queue& q, lifetime_handler lifetime, barrier_handler before = {},
                              barrier_handler after = global_barrier_after_operation);
    static sync into_command_buffer(command_buffer_t& commandBuffer, barrier_handler before = {},
                                    barrier_handler after = global_barrier_after_operation);

    kind get_kind() const { return mKind; }

    // Protocol of an operation: begin_operation gives the command buffer to record into (recording,
    // with the before-handler already run); end_operation runs the after-handler and completes the sync.
    command_buffer_t& begin_operation();
    std::optional<command_buffer> end_operation();

private:
    kind mKind = kind::not_required;
    queue* mQueue = nullptr;
    lifetime_handler mLifetime;
    barrier_handler mBefore;
    barrier_handler mAfter;
    command_buffer_t* mTarget = nullptr;
    command_buffer mOwn;
};

inline sync sync_not_required() { return sync::not_required(); }
inline sync sync_with_handlers(queue& q, lifetime_handler lifetime, barrier_handler before = {},
                               barrier_handler after = global_barrier_after_operation)
{
    return sync::with_handlers(q, std::move(lifetime), std::move(before), std::move(after));
}
inline sync sync_into_command_buffer(command_buffer_t& commandBuffer, barrier_handler before = {},
                                     barrier_handler after = global_barrier_after_operation)
{
    return sync::into_command_buffer(commandBuffer, std::move(before), std::move(after));
}

// Command pool used by own-command-buffer syncs: set by the framework context (per thread and family).
using command_pool_provider = std::function<command_pool_t&(std::uint32_t family, vk::CommandPoolCreateFlags flags)>;
void set_command_pool_provider(command_pool_provider provider);
command_pool_t& command_pool_for_sync(std::uint32_t family);

}  // namespace avk
