#pragma once
// Descriptors: binding records (set, binding, type, count, stages and the resources bound), and the
// descriptor cache, which makes set layouts and descriptor sets once per distinct list and hands the
// same ones out again on every later request.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>
#include <vulkan/vulkan.hpp>
#include "avk/unique_handle.hpp"

namespace avk {

class buffer_t;
class image_view_t;
class image_sampler_t;

// All shader stages, vertex to callable.
inline constexpr vk::ShaderStageFlags all_shader_stages{static_cast<vk::ShaderStageFlags::MaskType>(0x3FFF)};

struct binding_record {
    std::uint32_t set = 0;
    std::uint32_t binding = 0;
    vk::DescriptorType type = vk::DescriptorType::eUniformBuffer;
    std::uint32_t count = 1;
    vk::ShaderStageFlags stages;
    std::vector<vk::DescriptorBufferInfo> buffers;
    std::vector<vk::DescriptorImageInfo> images;
};

// A uniform or storage buffer (the type follows the buffer's kind), the whole buffer.
binding_record descriptor_binding(std::uint32_t set, std::uint32_t binding, const buffer_t& buffer,
                                  vk::ShaderStageFlags stages);
// One combined image sampler.
binding_record descriptor_binding(std::uint32_t set, std::uint32_t binding, const image_sampler_t& sampler,
                                  vk::ShaderStageFlags stages);
// An array of combined image samplers, in order.
binding_record descriptor_binding(std::uint32_t set, std::uint32_t binding,
                                  const std::vector<const image_sampler_t*>& samplers, vk::ShaderStageFlags stages);
// An input attachment (the view in shader-read-only-optimal layout).
binding_record input_attachment_binding(std::uint32_t set, std::uint32_t binding, const image_view_t& view,
                                        vk::ShaderStageFlags stages);

class descriptor_cache {
public:
    explicit descriptor_cache(std::string name = "descriptor cache") : mName{std::move(name)} {}

    const std::string& name() const { return mName; }

    // One set layout per set number 0..max (sets without bindings get an empty layout).
    std::vector<vk::DescriptorSetLayout> layouts_for(const std::vector<binding_record>& bindings);
    // Descriptor sets matching the records, written with their resources; set k at position k.
    std::vector<vk::DescriptorSet> descriptor_sets_for(const std::vector<binding_record>& bindings);

    std::size_t number_of_layouts() const { return mLayouts.size(); }
    std::size_t number_of_sets() const { return mSets.size(); }

private:
    using layout_key = std::vector<std::tuple<std::uint32_t, int, std::uint32_t, std::uint32_t>>;
    vk::DescriptorSetLayout layout_for(const layout_key& key);
    vk::DescriptorSet allocate(vk::DescriptorSetLayout layout, const layout_key& key);

    std::string mName;
    vk::Device mDevice;
    // The pools are declared first so that the layouts are destroyed before them.
    std::vector<unique_handle<vk::DescriptorPool>> mPools;
    std::map<layout_key, unique_handle<vk::DescriptorSetLayout>> mLayouts;
    std::map<std::vector<std::uint64_t>, vk::DescriptorSet> mSets;
};

// Descriptor sets for a list of binding records from a cache.
inline std::vector<vk::DescriptorSet> descriptor_sets_for(descriptor_cache& cache,
                                                          const std::vector<binding_record>& bindings)
{
    return cache.descriptor_sets_for(bindings);
}

}  // namespace avk
