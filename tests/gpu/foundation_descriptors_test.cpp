/*
 * Checks that a descriptor cache reuses sets and layouts when binding records repeat, and how it
 * numbers sets and refuses bad counts. Small helpers make the buffers, records point at them, and
 * the cache turns the records into sets. Each test creates its own cache, so the expected totals
 * count only what that test requested.
 */
#include <vector>
#include <gtest/gtest.h>
#include "avk/buffer.hpp"
#include "avk/descriptor_cache.hpp"
#include "avk/errors.hpp"
#include "gpu_test_support.hpp"

namespace {
// The buffers are never filled: the tests compare descriptor handles and counts, not contents.
avk::buffer uniform(std::size_t size)
{
    return avk::make_uniform_buffer(avk::memory_usage::host_visible, {},
                                    avk::uniform_buffer_meta::create_from_size(size));
}
avk::buffer storage(std::size_t size)
{
    return avk::make_storage_buffer(avk::memory_usage::host_visible, {},
                                    avk::storage_buffer_meta::create_from_size(size));
}
}  // namespace

TEST(DescriptorCache, SameRecordsGiveTheSameSetsAndOtherResourcesNewOnes)
{
    auto cache = gputest::context().create_descriptor_cache();
    EXPECT_EQ(cache.name().rfind("descriptor cache #", 0), 0u);
    auto camera = uniform(80);
    auto lightsA = storage(96 * 17);
    auto lightsB = storage(96 * 17);
    // Builds a fresh vector on each call, so a repeated request can match only by what the records
    // hold. Both light buffers have the same size, 96 * 17 = 1632 bytes, leaving the buffer itself
    // as the difference.
    auto records = [&](const avk::buffer& lights) {
        return std::vector<avk::binding_record>{avk::descriptor_binding(0, 1, *camera, avk::all_shader_stages),
                                                avk::descriptor_binding(1, 0, *lights, avk::all_shader_stages)};
    };
    auto first = cache.descriptor_sets_for(records(lightsA));
    auto again = cache.descriptor_sets_for(records(lightsA));
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first, again);
    EXPECT_EQ(cache.number_of_sets(), 2u);
    auto other = cache.descriptor_sets_for(records(lightsB));
    EXPECT_EQ(other[0], first[0]);  // set 0 holds the same camera buffer
    EXPECT_NE(other[1], first[1]);
    // Swapping the light buffer needs a new set but no new layout, since types, bindings and
    // stages are unchanged.
    EXPECT_EQ(cache.number_of_layouts(), 2u);
    EXPECT_EQ(records(lightsA)[0].type, vk::DescriptorType::eUniformBuffer);
    EXPECT_EQ(records(lightsA)[1].type, vk::DescriptorType::eStorageBuffer);
}

TEST(DescriptorCache, SetsWithoutBindingsGetEmptyLayoutsAndCountsMustMatch)
{
    auto cache = gputest::context().create_descriptor_cache("named");
    EXPECT_EQ(cache.name(), "named");
    auto matrices = storage(256);
    std::vector<avk::binding_record> onlySetTwo{
        avk::descriptor_binding(2, 0, *matrices, vk::ShaderStageFlagBits::eGeometry)};
    // The highest set index is 2, so sets 0 and 1 are filled in as empty ones: 3 in all.
    EXPECT_EQ(cache.layouts_for(onlySetTwo).size(), 3u);
    EXPECT_EQ(cache.descriptor_sets_for(onlySetTwo).size(), 3u);
    auto bad = onlySetTwo;
    // The record still carries one buffer, so a count of 2 contradicts it.
    bad[0].count = 2;
    EXPECT_THROW(cache.descriptor_sets_for(bad), avk::logic_error);
}
