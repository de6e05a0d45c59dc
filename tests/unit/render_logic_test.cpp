// Pure logic of the renderer's set-up: half extents, msaa choice, the subpass-sync callback, the
// G-buffer layout's room for textures.
#include <gtest/gtest.h>
#include "render/render_bindings.hpp"
#include "render/render_targets.hpp"

TEST(RenderLogic, HalfExtentShiftsBothComponents)
{
    struct row {
        vk::Extent2D in, out;
    };
    // Odd sizes round down, so 1601 gives 800, and an extent of 1 becomes 0. The largest 32-bit
    // value must give 0x7FFFFFFF: adding 1 before halving would overflow, and a signed type could
    // not hold it.
    for (const row& r : {row{{1600, 900}, {800, 450}}, row{{1601, 901}, {800, 450}}, row{{1, 1}, {0, 0}},
                         row{{0xFFFFFFFFu, 3}, {0x7FFFFFFFu, 1}}}) {
        EXPECT_EQ(half_extent(r.in), r.out) << r.in.width << "x" << r.in.height;
    }
}

TEST(RenderLogic, MsaaFallsBackToTheLargestSupportedCountBelow)
{
    using B = vk::SampleCountFlagBits;
    const vk::SampleCountFlags device = B::e1 | B::e4;  // this machine's device
    const vk::SampleCountFlags all = B::e1 | B::e2 | B::e4 | B::e8;
    struct row {
        int requested;
        vk::SampleCountFlags supported;
        int expected;
        bool changed;
    };
    // With counts 1 and 4 supported, a request for 8 falls to 4 and one for 2 falls to 1. A
    // request for 16 gives 1 and not 8 even when 8 is supported, so a number outside 1, 2, 4 and 8
    // does not get the nearest lower count.
    const row rows[] = {{1, device, 1, false}, {4, device, 4, false}, {2, device, 1, true}, {8, device, 4, true},
                        {8, all, 8, false},    {2, all, 2, false},    {3, device, 1, true}, {0, device, 1, true},
                        {-1, all, 1, true},    {16, all, 1, true},    {4, B::e1, 1, true}};
    for (const auto& r : rows) {
        std::string why;
        EXPECT_EQ(choose_msaa(r.requested, r.supported, why), r.expected) << r.requested;
        // The text doubles as the signal for a change: it stays empty when the request is granted.
        EXPECT_EQ(!why.empty(), r.changed) << r.requested << ": " << why;
        if (r.changed) {
            EXPECT_NE(why.find("using msaa " + std::to_string(r.expected)), std::string::npos) << why;
        }
    }
}

TEST(RenderLogic, ShadowMapSizeOutsideTheDeviceLimitsFallsBackToTheDefault)
{
    struct row {
        int requested;
        std::uint32_t largest;
        int expected;
    };
    // Both limits are inclusive: 1 and 16384 are accepted, while 0 and 16385 give the default of
    // 2048. Where the device allows less than the default, as with 1024, the limit itself is used.
    const row rows[] = {{2048, 16384, 2048}, {1, 16384, 1},     {16384, 16384, 16384}, {16385, 16384, 2048},
                        {0, 16384, 2048},    {-5, 16384, 2048}, {4096, 1024, 1024},    {100000, 16384, 2048}};
    for (const auto& r : rows) {
        std::string why;
        EXPECT_EQ(choose_shadow_map_size(r.requested, r.largest, why), r.expected) << r.requested;
        EXPECT_EQ(why.empty(), r.requested == r.expected) << r.requested << ": " << why;
    }
}

TEST(RenderLogic, InternalSubpassSyncRewritesOnlyDependenciesBetweenRealSubpasses)
{
    auto proposed = avk::default_renderpass_syncs(2);
    ASSERT_EQ(proposed.size(), 3u);
    // The rewrite changes its argument in place, so the defaults are copied first for comparison.
    auto before = proposed;
    // The function is called on all three. Entries 0 and 2 link the render pass to what lies
    // outside it, and the function itself has to leave them alone.
    for (auto& s : proposed) set_internal_subpass_sync(s);
    EXPECT_EQ(proposed[0].to_vulkan(), before[0].to_vulkan());
    EXPECT_EQ(proposed[2].to_vulkan(), before[2].to_vulkan());
    // Colour writes of subpass 0 must be finished before fragment shaders of subpass 1 read them
    // as input attachments. The dependency flags stay empty.
    EXPECT_EQ(proposed[1].to_vulkan(), (vk::SubpassDependency{0,
                                                              1,
                                                              vk::PipelineStageFlagBits::eColorAttachmentOutput,
                                                              vk::PipelineStageFlagBits::eFragmentShader,
                                                              vk::AccessFlagBits::eColorAttachmentWrite,
                                                              vk::AccessFlagBits::eInputAttachmentRead,
                                                              {}}));
    // The framework's default between consecutive subpasses, before the rewrite.
    EXPECT_EQ(before[1].source_stages, vk::PipelineStageFlags{vk::PipelineStageFlagBits::eAllGraphics});
    EXPECT_EQ(before[1].source_access,
              vk::AccessFlagBits::eColorAttachmentWrite | vk::AccessFlagBits::eDepthStencilAttachmentWrite);
}

// The G-buffer layout's texture array may be as long as the tightest of the per-stage and per-set
// limits allows; the per-stage resources are shared with its two buffers and, in the fragment stage,
// the four colour attachments.
TEST(RenderLogic, GBufferTextureCapacityIsTheTightestLimit)
{
    // The other limits stay zero, so reading one of them by mistake would give a capacity of 0.
    // The five used are roomy enough that the one lowered by a row is always the tightest.
    vk::PhysicalDeviceLimits roomy{};
    roomy.maxPerStageDescriptorSamplers = 1000;
    roomy.maxPerStageDescriptorSampledImages = 1000;
    roomy.maxPerStageResources = 1000;
    roomy.maxDescriptorSetSamplers = 1000;
    roomy.maxDescriptorSetSampledImages = 1000;
    struct row {
        // A pointer to member lets one table lower a different limit in each row.
        std::uint32_t vk::PhysicalDeviceLimits::*limit;
        std::uint32_t value;
        std::size_t expected;
        const char* name;
    };
    using L = vk::PhysicalDeviceLimits;
    // Two buffers and four attachments take 6 of the per-stage resources, so 128 leaves 122 and 6
    // leaves none. With 3 the result must stop at 0, as the unsigned subtraction 3 - 6 would wrap
    // to a huge number.
    const row rows[] = {
        {&L::maxPerStageDescriptorSamplers, 32, 32, "maxPerStageDescriptorSamplers"},
        {&L::maxPerStageDescriptorSamplers, 16, 16, "maxPerStageDescriptorSamplers"},
        {&L::maxPerStageDescriptorSampledImages, 20, 20, "maxPerStageDescriptorSampledImages"},
        {&L::maxPerStageResources, 128, 122, "maxPerStageResources"},
        {&L::maxPerStageResources, 6, 0, "maxPerStageResources"},
        {&L::maxPerStageResources, 3, 0, "maxPerStageResources"},
        {&L::maxDescriptorSetSamplers, 40, 40, "maxDescriptorSetSamplers"},
        {&L::maxDescriptorSetSampledImages, 96, 96, "maxDescriptorSetSampledImages"},
    };
    for (const auto& r : rows) {
        auto limits = roomy;
        limits.*r.limit = r.value;
        std::string name;
        EXPECT_EQ(render_bindings::gbuffer_texture_capacity(limits, name), r.expected) << r.name << " " << r.value;
        // The name of the deciding limit is reported even if no room is left.
        EXPECT_EQ(name, r.name) << r.value;
    }
}
