#pragma once
// Images with layout bookkeeping, image views, samplers and combined image samplers.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vulkan/vulkan.hpp>
#include "avk/owning_resource.hpp"
#include "avk/sync.hpp"
#include "avk/unique_handle.hpp"

namespace avk {

class image_t {
public:
    struct config {
        vk::Format format = vk::Format::eR8G8B8A8Unorm;
        vk::Extent3D extent{1, 1, 1};
        std::uint32_t mipLevels = 1;
        std::uint32_t layers = 1;
        vk::SampleCountFlagBits samples = vk::SampleCountFlagBits::e1;
        vk::ImageUsageFlags usage;
        vk::ImageAspectFlags aspect = vk::ImageAspectFlagBits::eColor;
    };
    explicit image_t(const config& c);
    // Wraps an image owned elsewhere (a swap-chain image); it is not destroyed here.
    image_t(vk::Image foreign, const config& c);

    vk::Image handle() const { return mHandle; }
    const config& info() const { return mConfig; }
    vk::Format format() const { return mConfig.format; }
    vk::Extent3D extent() const { return mConfig.extent; }
    vk::ImageAspectFlags aspects() const { return mConfig.aspect; }
    vk::ImageSubresourceRange whole_range() const { return {mConfig.aspect, 0, mConfig.mipLevels, 0, mConfig.layers}; }

    // The layout the image is in once all submitted work is done (bookkeeping, not a query).
    vk::ImageLayout current_layout() const { return mCurrentLayout; }
    void set_current_layout(vk::ImageLayout l) { mCurrentLayout = l; }
    // The layout the image is meant to rest in between uses (e.g. shader-read-only for sampled images).
    std::optional<vk::ImageLayout> target_layout() const { return mTargetLayout; }
    void set_target_layout(vk::ImageLayout l) { mTargetLayout = l; }

    // Records a layout change of the whole image from the current layout (no-op when equal).
    void transition_to(vk::ImageLayout layout, command_buffer_t& commandBuffer);
    // Changes the layout under a sync and remembers it as the resting layout.
    std::optional<command_buffer> transition_to_layout(vk::ImageLayout layout, sync s);

private:
    // Refuses (with the layer's runtime error) an image the device cannot make.
    static void check_limits(const config& c);
    // The memory is declared first so that the image is destroyed before its memory is freed.
    unique_handle<vk::DeviceMemory> mMemory;
    // Empty for a foreign image.
    unique_handle<vk::Image> mOwnedHandle;
    vk::Image mHandle;
    config mConfig;
    vk::ImageLayout mCurrentLayout = vk::ImageLayout::eUndefined;
    std::optional<vk::ImageLayout> mTargetLayout;
};
using image = owning_resource<image_t>;

image make_image(const image_t::config& c);

// Records one image memory barrier between two layouts over the whole image.
void record_layout_change(command_buffer_t& commandBuffer, const image_t& img, vk::ImageLayout from,
                          vk::ImageLayout to);

class image_view_t {
public:
    // The view's create info is passed to `adjust` before the view is made.
    image_view_t(image img, std::optional<vk::ImageUsageFlags> viewUsage = std::nullopt,
                 std::function<void(image_view_t&)> adjust = {});

    vk::ImageView handle() const { return mHandle.get(); }
    image_t& get_image() { return *mImage; }
    const image_t& get_image() const { return *mImage; }
    image& image_handle() { return mImage; }
    vk::ImageViewCreateInfo& create_info() { return mCreateInfo; }

private:
    image mImage;
    vk::ImageViewCreateInfo mCreateInfo;
    // The create info's pNext points at the usage info when a view usage is given; it lives on the
    // heap so that the pointer stays right when the view is moved.
    std::unique_ptr<vk::ImageViewUsageCreateInfo> mUsageInfo;
    unique_handle<vk::ImageView> mHandle;
};
using image_view = owning_resource<image_view_t>;

image_view make_image_view(image img, std::optional<vk::ImageUsageFlags> viewUsage = std::nullopt,
                           std::function<void(image_view_t&)> adjust = {});

enum class filter_mode { nearest_neighbor = 0, bilinear = 1, trilinear = 2 };
enum class border_handling_mode { clamp_to_edge = 0, clamp_to_border = 1, mirrored_repeat = 2, repeat = 3 };

class sampler_t {
public:
    sampler_t(filter_mode filter, border_handling_mode border, float maxLod = VK_LOD_CLAMP_NONE,
              std::function<void(sampler_t&)> adjust = {});
    vk::Sampler handle() const { return mHandle.get(); }
    vk::SamplerCreateInfo& create_info() { return mCreateInfo; }

private:
    vk::SamplerCreateInfo mCreateInfo;
    unique_handle<vk::Sampler> mHandle;
};
using sampler = owning_resource<sampler_t>;

sampler make_sampler(filter_mode filter, border_handling_mode border, float maxLod = VK_LOD_CLAMP_NONE,
                     std::function<void(sampler_t&)> adjust = {});

// A view with its sampler, as one combined-image-sampler descriptor. The layout recorded in the
// descriptor is the view's image's resting layout when the pair is made.
class image_sampler_t {
public:
    image_sampler_t(image_view view, sampler smp);
    image_view_t& get_image_view() { return *mView; }
    const image_view_t& get_image_view() const { return *mView; }
    sampler_t& get_sampler() { return *mSampler; }
    const sampler_t& get_sampler() const { return *mSampler; }
    vk::ImageLayout descriptor_layout() const { return mLayout; }
    vk::DescriptorImageInfo descriptor_info() const { return {mSampler->handle(), mView->handle(), mLayout}; }

private:
    image_view mView;
    sampler mSampler;
    vk::ImageLayout mLayout;
};
using image_sampler = owning_resource<image_sampler_t>;

image_sampler make_image_sampler(image_view view, sampler smp);

}  // namespace avk
