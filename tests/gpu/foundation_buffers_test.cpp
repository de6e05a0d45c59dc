#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numeric>
#include <optional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "avk/buffer.hpp"
#include "avk/errors.hpp"
#include "gpu_test_support.hpp"

// Host-visible and device-local buffers hold exactly what was filled; a device fill records a
// staging copy that the window keeps until its frame has passed.
TEST(Buffers, FillAndReadBackInEveryMemoryUsage)
{
    std::vector<std::uint32_t> data(1000);
    std::iota(data.begin(), data.end(), 7u);
    for (auto usage : {avk::memory_usage::host_visible, avk::memory_usage::device}) {
        auto buf = avk::make_storage_buffer(usage, {}, avk::storage_buffer_meta::create_from_data(data));
        EXPECT_EQ(buf->size(), data.size() * 4);
        auto& wnd = gputest::main_window();
        buf->fill(data.data(), gvk::sync_kept_by_window(gputest::queue(), wnd));
        std::vector<std::uint32_t> back(data.size());
        buf->read(back.data(), gputest::queue());
        EXPECT_EQ(back, data) << "memory usage " << static_cast<int>(usage);
    }
}

TEST(Buffers, DeviceFillWithoutSyncIsRefused)
{
    std::vector<float> data(4, 1.0f);
    auto buf = avk::make_vertex_buffer(avk::memory_usage::device, {}, avk::vertex_buffer_meta::create_from_data(data));
    try {
        buf->fill(data.data(), avk::sync_not_required());
        FAIL() << "expected an error";
    } catch (const avk::runtime_error& e) {
        EXPECT_STREQ(
            e.what(),
            "You were wrong with your assumption that there was no sync required! => Provide a concrete sync strategy!");
    }
    // A host-visible buffer needs no sync at all.
    auto host = avk::make_vertex_buffer(avk::memory_usage::host_visible, {},
                                        avk::vertex_buffer_meta::create_from_data(data));
    host->fill(data.data(), avk::sync_not_required());
    std::vector<float> back(4);
    host->read(back.data(), gputest::queue());
    EXPECT_EQ(back, data);
}

TEST(Buffers, EmptyHandleThrowsLogicError)
{
    avk::buffer empty;
    try {
        empty->size();
        FAIL() << "expected an error";
    } catch (const avk::logic_error& e) {
        EXPECT_STREQ(e.what(), "This owning_resource is uninitialized, i.e. std::monostate.");
    }
}

#include "avk/image.hpp"
#include "avk/root.hpp"

// Images the device cannot make are refused with the layer's runtime error before Vulkan sees them.
TEST(Images, ImpossibleImagesAreRefusedWithAClearError)
{
    avk::image_t::config ok;
    ok.format = vk::Format::eR8G8B8A8Unorm;
    ok.extent = vk::Extent3D{16, 16, 1};
    ok.usage = vk::ImageUsageFlagBits::eSampled | vk::ImageUsageFlagBits::eTransferDst;
    EXPECT_NO_THROW(avk::make_image(ok));
    struct row {
        const char* what;
        avk::image_t::config c;
    };
    auto with = [&](auto change) {
        auto c = ok;
        change(c);
        return c;
    };
    const row rows[] = {
        {"zero width", with([](auto& c) { c.extent.width = 0; })},
        {"no layers", with([](auto& c) { c.layers = 0; })},
        {"wider than the device", with([](auto& c) { c.extent.width = 1u << 20; })},
        {"larger than one resource", with([](auto& c) {
             c.format = vk::Format::eD32Sfloat;
             c.usage = vk::ImageUsageFlagBits::eDepthStencilAttachment | vk::ImageUsageFlagBits::eSampled;
             c.aspect = vk::ImageAspectFlagBits::eDepth;
             c.extent = vk::Extent3D{16384, 16384, 1};
             c.layers = 4;
         })},
    };
    for (const auto& r : rows) EXPECT_THROW(avk::make_image(r.c), avk::runtime_error) << r.what;
}

// Memory larger than the heap it would come from is refused with the layer's runtime error before
// Vulkan sees the allocation: a buffer and a layered depth image (the shadow map's format and usage)
// just above the largest device-local heap, each within the device's largest single resource.
TEST(Memory, AllocationsLargerThanTheirHeapAreRefused)
{
    const auto& memory = avk::current_root().memory_properties();
    vk::DeviceSize heap = 0;
    for (std::uint32_t i = 0; i < memory.memoryHeapCount; ++i)
        if (memory.memoryHeaps[i].flags & vk::MemoryHeapFlagBits::eDeviceLocal)
            heap = std::max(heap, memory.memoryHeaps[i].size);
    ASSERT_GT(heap, 0u);

    avk::image_t::config depth;
    depth.format = vk::Format::eD32Sfloat;
    depth.usage = vk::ImageUsageFlagBits::eDepthStencilAttachment | vk::ImageUsageFlagBits::eSampled;
    depth.aspect = vk::ImageAspectFlagBits::eDepth;
    depth.layers = 4;
    const auto side = static_cast<std::uint32_t>(std::sqrt(static_cast<double>(heap) / 16.0)) + 64u;
    depth.extent = vk::Extent3D{side, side, 1};
    const auto largest = avk::current_root().physical_device().getImageFormatProperties(
        depth.format, vk::ImageType::e2D, vk::ImageTiling::eOptimal, depth.usage);
    ASSERT_GE(largest.maxResourceSize, vk::DeviceSize{side} * side * 16u) << "the image must pass the resource limit";

    struct row {
        const char* what;
        std::function<void()> make;
    };
    const row rows[] = {
        {"buffer",
         [&] {
             avk::make_storage_buffer(avk::memory_usage::device, {},
                                      avk::storage_buffer_meta::create_from_size(heap + (1u << 20)));
         }},
        {"layered depth image", [&] { avk::make_image(depth); }},
    };
    for (const auto& r : rows) {
        try {
            r.make();
            ADD_FAILURE() << r.what << ": expected an error";
        } catch (const avk::runtime_error& e) {
            EXPECT_NE(std::string{e.what()}.find("memory heap"), std::string::npos) << r.what << ": " << e.what();
        }
    }
}

// A moved image view still carries the usage its create info was given: the chained usage info
// moves with it, and a later view made in the moved-from view's place does not change it.
TEST(Images, MovedViewKeepsItsUsage)
{
    avk::image_t::config c;
    c.extent = vk::Extent3D{8, 8, 1};
    c.usage = vk::ImageUsageFlagBits::eSampled | vk::ImageUsageFlagBits::eColorAttachment;
    auto usage_of = [](avk::image_view_t& v) {
        auto* info = static_cast<const vk::ImageViewUsageCreateInfo*>(v.create_info().pNext);
        return info ? info->usage : vk::ImageUsageFlags{};
    };
    std::optional<avk::image_view_t> first{std::in_place, avk::make_image(c),
                                           vk::ImageUsageFlags{vk::ImageUsageFlagBits::eSampled}};
    avk::image_view_t moved{std::move(*first)};
    EXPECT_EQ(usage_of(moved), vk::ImageUsageFlags{vk::ImageUsageFlagBits::eSampled});
    first.emplace(avk::make_image(c), vk::ImageUsageFlags{vk::ImageUsageFlagBits::eColorAttachment});
    EXPECT_EQ(usage_of(*first), vk::ImageUsageFlags{vk::ImageUsageFlagBits::eColorAttachment});
    EXPECT_EQ(usage_of(moved), vk::ImageUsageFlags{vk::ImageUsageFlagBits::eSampled});
    EXPECT_NE(moved.handle(), first->handle());
}
