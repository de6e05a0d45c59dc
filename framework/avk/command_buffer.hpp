#pragma once
// Command pools and command buffers with the recording helpers the program uses.
#include <any>
#include <functional>
#include <map>
#include <optional>
#include <vector>
#include <vulkan/vulkan.hpp>
#include "avk/owning_resource.hpp"
#include "avk/unique_handle.hpp"

namespace avk {

class buffer_t;
class image_t;
class renderpass_t;
class framebuffer_t;
class command_buffer_t;
using command_buffer = owning_resource<command_buffer_t>;

class command_buffer_t {
public:
    command_buffer_t(vk::Device device, vk::CommandPool pool, vk::CommandBuffer handle,
                     vk::CommandBufferUsageFlags usage);

    vk::CommandBuffer handle() const { return mHandle.get(); }
    // vkBeginCommandBuffer with the stored usage; throws vk::SystemError "vk::CommandBuffer::begin".
    void begin_recording();
    // vkEndCommandBuffer; throws vk::SystemError "vk::CommandBuffer::end".
    void end_recording();

    // Begins the render pass on the framebuffer: offset, and the whole framebuffer when no extent is
    // given; clear values are those of the render pass. After submission the framebuffer's images
    // count as being in the pass's final layouts.
    void begin_render_pass_for_framebuffer(const renderpass_t& renderpass, framebuffer_t& framebuffer,
                                           vk::Offset2D offset = {0, 0},
                                           std::optional<vk::Extent2D> extent = std::nullopt,
                                           vk::SubpassContents contents = vk::SubpassContents::eInline);
    void next_subpass();
    void end_render_pass();

    // Binds the index buffer and the vertex buffers 0..n-1 (offsets 0) and draws all indices once;
    // allocates nothing.
    void draw_mesh_buffers(const buffer_t& indexBuffer, std::initializer_list<const buffer_t*> vertexBuffers);

    // Binds descriptor sets 0..n-1 at the graphics bind point with the given layout.
    void bind_descriptors(vk::PipelineLayout layout, const std::vector<vk::DescriptorSet>& sets);

    // Keeps an object alive until the command buffer is destroyed (staging buffers and the like).
    void keep_alive(std::any object) { mKeepAlive.push_back(std::move(object)); }
    // Runs after the command buffer has been submitted (layout bookkeeping).
    void add_post_execution_handler(std::function<void()> handler) { mPostExecution.push_back(std::move(handler)); }
    void invoke_post_execution_handlers();

    // Layout an image is in at the current point of recording, as far as this command buffer changed
    // it (render passes begun here, blits); the images' own bookkeeping follows at submission.
    std::optional<vk::ImageLayout> layout_in_recording(const image_t& img) const;
    void set_layout_in_recording(const image_t& img, vk::ImageLayout layout) { mRecordedLayouts[&img] = layout; }
    // The layout in recording if this command buffer changed it, else the image's current layout.
    vk::ImageLayout recorded_layout_of(const image_t& img) const;

private:
    vk::CommandBufferUsageFlags mUsage;
    std::vector<std::function<void()>> mPostExecution;
    std::map<const image_t*, vk::ImageLayout> mRecordedLayouts;
    std::vector<std::any> mKeepAlive;
    // Declared last: the command buffer is freed before the objects it keeps alive go.
    unique_handle<vk::CommandBuffer, command_buffer_deleter> mHandle;
};

class command_pool_t {
public:
    command_pool_t(vk::Device device, std::uint32_t queueFamily, vk::CommandPoolCreateFlags flags);

    vk::CommandPool handle() const { return mHandle.get(); }
    std::uint32_t queue_family_index() const { return mFamily; }
    // One primary command buffer with the given usage (one-time submit by default).
    command_buffer
    new_command_buffer(vk::CommandBufferUsageFlags usage = vk::CommandBufferUsageFlagBits::eOneTimeSubmit);

private:
    vk::Device mDevice;
    unique_handle<vk::CommandPool> mHandle;
    std::uint32_t mFamily;
};

}  // namespace avk
