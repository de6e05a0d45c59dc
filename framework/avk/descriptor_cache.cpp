#include "avk/descriptor_cache.hpp"
#include <algorithm>
#include "avk/buffer.hpp"
#include "avk/errors.hpp"
#include "avk/image.hpp"
#include "avk/root.hpp"

namespace avk {

binding_record descriptor_binding(std::uint32_t set, std::uint32_t binding, const buffer_t& buffer,
                                  vk::ShaderStageFlags stages)
{
    binding_record r{set, binding, buffer.descriptor_type(), 1, stages, {}, {}};
    r.buffers.push_back(vk::DescriptorBufferInfo{buffer.handle(), 0, VK_WHOLE_SIZE});
    return r;
}

binding_record descriptor_binding(std::uint32_t set, std::uint32_t binding, const image_sampler_t& sampler,
                                  vk::ShaderStageFlags stages)
{
    binding_record r{set, binding, vk::DescriptorType::eCombinedImageSampler, 1, stages, {}, {}};
    r.images.push_back(sampler.descriptor_info());
    return r;
}

binding_record descriptor_binding(std::uint32_t set, std::uint32_t binding,
                                  const std::vector<const image_sampler_t*>& samplers, vk::ShaderStageFlags stages)
{
    binding_record r{
        set, binding, vk::DescriptorType::eCombinedImageSampler, static_cast<std::uint32_t>(samplers.size()), stages,
        {},  {}};
    for (auto* s : samplers) r.images.push_back(s->descriptor_info());
    return r;
}

binding_record input_attachment_binding(std::uint32_t set, std::uint32_t binding, const image_view_t& view,
                                        vk::ShaderStageFlags stages)
{
    binding_record r{set, binding, vk::DescriptorType::eInputAttachment, 1, stages, {}, {}};
    r.images.push_back(vk::DescriptorImageInfo{nullptr, view.handle(), vk::ImageLayout::eShaderReadOnlyOptimal});
    return r;
}

namespace {
std::vector<std::vector<const binding_record*>> by_set(const std::vector<binding_record>& bindings)
{
    std::uint32_t maxSet = 0;
    for (auto& b : bindings) maxSet = std::max(maxSet, b.set);
    std::vector<std::vector<const binding_record*>> sets(bindings.empty() ? 0 : maxSet + 1);
    for (auto& b : bindings) sets[b.set].push_back(&b);
    for (auto& s : sets) std::sort(s.begin(), s.end(), [](auto* a, auto* b) { return a->binding < b->binding; });
    return sets;
}
}  // namespace

vk::DescriptorSetLayout descriptor_cache::layout_for(const layout_key& key)
{
    if (!mDevice) mDevice = current_root().device();
    auto it = mLayouts.find(key);
    if (it != mLayouts.end()) return it->second.get();
    std::vector<vk::DescriptorSetLayoutBinding> lb;
    for (auto& [binding, type, count, stages] : key)
        lb.push_back(vk::DescriptorSetLayoutBinding{binding, static_cast<vk::DescriptorType>(type), count,
                                                    static_cast<vk::ShaderStageFlags>(stages)});
    auto layout = mDevice.createDescriptorSetLayout(
        vk::DescriptorSetLayoutCreateInfo{{}, static_cast<std::uint32_t>(lb.size()), lb.data()});
    mLayouts.emplace(key, unique_handle<vk::DescriptorSetLayout>{layout, mDevice});
    return layout;
}

std::vector<vk::DescriptorSetLayout> descriptor_cache::layouts_for(const std::vector<binding_record>& bindings)
{
    std::vector<vk::DescriptorSetLayout> out;
    for (auto& set : by_set(bindings)) {
        layout_key key;
        for (auto* b : set)
            key.emplace_back(b->binding, static_cast<int>(b->type), b->count, static_cast<std::uint32_t>(b->stages));
        out.push_back(layout_for(key));
    }
    return out;
}

vk::DescriptorSet descriptor_cache::allocate(vk::DescriptorSetLayout layout, const layout_key& key)
{
    // A pool of its own for every set keeps this simple; the number of distinct sets is small and fixed.
    std::vector<vk::DescriptorPoolSize> sizes;
    for (auto& [binding, type, count, stages] : key)
        sizes.push_back(vk::DescriptorPoolSize{static_cast<vk::DescriptorType>(type), std::max(count, 1u)});
    if (sizes.empty()) sizes.push_back(vk::DescriptorPoolSize{vk::DescriptorType::eUniformBuffer, 1});
    auto pool = mDevice.createDescriptorPool(
        vk::DescriptorPoolCreateInfo{{}, 1, static_cast<std::uint32_t>(sizes.size()), sizes.data()});
    mPools.emplace_back(pool, mDevice);
    return mDevice.allocateDescriptorSets(vk::DescriptorSetAllocateInfo{pool, 1, &layout})[0];
}

std::vector<vk::DescriptorSet> descriptor_cache::descriptor_sets_for(const std::vector<binding_record>& bindings)
{
    std::vector<vk::DescriptorSet> out;
    for (auto& set : by_set(bindings)) {
        layout_key key;
        std::vector<std::uint64_t> fullKey;
        for (auto* b : set) {
            key.emplace_back(b->binding, static_cast<int>(b->type), b->count, static_cast<std::uint32_t>(b->stages));
            if (b->buffers.size() + b->images.size() != b->count)
                throw logic_error("A binding record's resources do not match its descriptor count.");
            for (auto& bi : b->buffers)
                fullKey.push_back(reinterpret_cast<std::uint64_t>(static_cast<VkBuffer>(bi.buffer)));
            for (auto& ii : b->images) {
                fullKey.push_back(reinterpret_cast<std::uint64_t>(static_cast<VkImageView>(ii.imageView)));
                fullKey.push_back(reinterpret_cast<std::uint64_t>(static_cast<VkSampler>(ii.sampler)));
                fullKey.push_back(static_cast<std::uint64_t>(ii.imageLayout));
            }
        }
        auto layout = layout_for(key);
        fullKey.insert(fullKey.begin(), reinterpret_cast<std::uint64_t>(static_cast<VkDescriptorSetLayout>(layout)));
        auto it = mSets.find(fullKey);
        if (it != mSets.end()) {
            out.push_back(it->second);
            continue;
        }
        auto ds = allocate(layout, key);
        std::vector<vk::WriteDescriptorSet> writes;
        for (auto* b : set) {
            if (b->count == 0) continue;
            vk::WriteDescriptorSet w{ds, b->binding, 0, b->count, b->type};
            if (!b->buffers.empty()) w.pBufferInfo = b->buffers.data();
            else w.pImageInfo = b->images.data();
            writes.push_back(w);
        }
        mDevice.updateDescriptorSets(writes, nullptr);
        mSets.emplace(std::move(fullKey), ds);
        out.push_back(ds);
    }
    return out;
}

}  // namespace avk
