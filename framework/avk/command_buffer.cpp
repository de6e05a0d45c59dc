#include "avk/command_buffer.hpp"
#include <array>
#include "avk/buffer.hpp"
#include "avk/image.hpp"
#include "avk/renderpass.hpp"

namespace avk {

command_buffer_t::command_buffer_t(vk::Device device, vk::CommandPool pool, vk::CommandBuffer handle,
                                   vk::CommandBufferUsageFlags usage)
    : mUsage{usage}, mHandle{handle, command_buffer_deleter{device, pool}}
{
}

void command_buffer_t::begin_recording() { mHandle->begin(vk::CommandBufferBeginInfo{mUsage}); }

void command_buffer_t::end_recording() { mHandle->end(); }

void command_buffer_t::begin_render_pass_for_framebuffer(const renderpass_t& renderpass, framebuffer_t& framebuffer,
                                                         vk::Offset2D offset, std::optional<vk::Extent2D> extent,
                                                         vk::SubpassContents contents)
{
    vk::Extent2D area = extent.value_or(framebuffer.extent());
    const auto& clears = renderpass.clear_values();
    vk::RenderPassBeginInfo info{renderpass.handle(), framebuffer.handle(), vk::Rect2D{offset, area},
                                 static_cast<std::uint32_t>(clears.size()), clears.data()};
    mHandle->beginRenderPass(info, contents);
    // After execution each attachment's image is in the pass's final layout.
    const auto& finals = renderpass.final_layouts();
    for (std::size_t i = 0; i < framebuffer.views().size() && i < finals.size(); ++i) {
        image_t* img = &framebuffer.views()[i]->get_image();
        vk::ImageLayout layout = finals[i];
        add_post_execution_handler([img, layout] { img->set_current_layout(layout); });
        set_layout_in_recording(*img, layout);
    }
}

void command_buffer_t::next_subpass() { mHandle->nextSubpass(vk::SubpassContents::eInline); }

void command_buffer_t::end_render_pass() { mHandle->endRenderPass(); }

void command_buffer_t::draw_mesh_buffers(const buffer_t& indexBuffer,
                                         std::initializer_list<const buffer_t*> vertexBuffers)
{
    // The handles go through stack storage, a few bindings per call, so that a draw allocates nothing.
    constexpr std::uint32_t perCall = 8;
    std::array<vk::Buffer, perCall> handles;
    const std::array<vk::DeviceSize, perCall> offsets{};
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    for (const buffer_t* b : vertexBuffers) {
        handles[count++] = b->handle();
        if (count == perCall) {
            mHandle->bindVertexBuffers(first, count, handles.data(), offsets.data());
            first += count;
            count = 0;
        }
    }
    if (count > 0) mHandle->bindVertexBuffers(first, count, handles.data(), offsets.data());
    vk::IndexType type = indexBuffer.meta().element_size == 2 ? vk::IndexType::eUint16 : vk::IndexType::eUint32;
    mHandle->bindIndexBuffer(indexBuffer.handle(), 0, type);
    mHandle->drawIndexed(static_cast<std::uint32_t>(indexBuffer.meta().element_count), 1, 0, 0, 0);
}

void command_buffer_t::bind_descriptors(vk::PipelineLayout layout, const std::vector<vk::DescriptorSet>& sets)
{
    if (sets.empty()) return;
    mHandle->bindDescriptorSets(vk::PipelineBindPoint::eGraphics, layout, 0, sets, nullptr);
}

std::optional<vk::ImageLayout> command_buffer_t::layout_in_recording(const image_t& img) const
{
    auto it = mRecordedLayouts.find(&img);
    if (it == mRecordedLayouts.end()) return std::nullopt;
    return it->second;
}

vk::ImageLayout command_buffer_t::recorded_layout_of(const image_t& img) const
{
    return layout_in_recording(img).value_or(img.current_layout());
}

void command_buffer_t::invoke_post_execution_handlers()
{
    auto handlers = std::move(mPostExecution);
    mPostExecution.clear();
    for (auto& h : handlers) h();
}

command_pool_t::command_pool_t(vk::Device device, std::uint32_t queueFamily, vk::CommandPoolCreateFlags flags)
    : mDevice{device}, mHandle{device.createCommandPool(vk::CommandPoolCreateInfo{flags, queueFamily}), device},
      mFamily{queueFamily}
{
}

command_buffer command_pool_t::new_command_buffer(vk::CommandBufferUsageFlags usage)
{
    vk::CommandBufferAllocateInfo info{mHandle.get(), vk::CommandBufferLevel::ePrimary, 1};
    auto handles = mDevice.allocateCommandBuffers(info);
    return command_buffer_t{mDevice, mHandle.get(), handles[0], usage};
}

}  // namespace avk
