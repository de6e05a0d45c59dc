#pragma once
// Read-back helpers of the model and texture gpu tests.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include "avk/buffer.hpp"
#include "avk/image.hpp"
#include "gpu_test_support.hpp"

namespace modeltest {

// Texels of one mip level (RGBA8), copied out of the image, which is left in its layout.
inline std::vector<std::uint8_t> read_level(avk::image_t& img, std::uint32_t level)
{
    const std::uint32_t w = std::max(1u, img.extent().width >> level);
    const std::uint32_t h = std::max(1u, img.extent().height >> level);
    const std::size_t bytes = std::size_t{w} * h * 4;
    avk::buffer_t staging{avk::memory_usage::host_visible, vk::BufferUsageFlagBits::eTransferDst,
                          avk::buffer_meta{bytes, 1, vk::BufferUsageFlagBits::eTransferDst}};
    auto& q = gputest::queue();
    auto cb = avk::command_pool_for_sync(q.family_index()).new_command_buffer();
    cb->begin_recording();
    const vk::ImageSubresourceRange range{vk::ImageAspectFlagBits::eColor, level, 1, 0, 1};
    const vk::ImageLayout resting = img.current_layout();
    vk::ImageMemoryBarrier toSrc{vk::AccessFlagBits::eMemoryWrite, vk::AccessFlagBits::eTransferRead, resting,
                                 vk::ImageLayout::eTransferSrcOptimal, VK_QUEUE_FAMILY_IGNORED, VK_QUEUE_FAMILY_IGNORED,
                                 img.handle(), range};
    cb->handle().pipelineBarrier(vk::PipelineStageFlagBits::eAllCommands, vk::PipelineStageFlagBits::eTransfer, {}, nullptr,
                                 nullptr, toSrc);
    vk::BufferImageCopy region{0, 0, 0, {vk::ImageAspectFlagBits::eColor, level, 0, 1}, {0, 0, 0}, {w, h, 1}};
    cb->handle().copyImageToBuffer(img.handle(), vk::ImageLayout::eTransferSrcOptimal, staging.handle(), region);
    vk::ImageMemoryBarrier back{vk::AccessFlagBits::eTransferRead, vk::AccessFlagBits::eMemoryRead,
                                vk::ImageLayout::eTransferSrcOptimal, resting, VK_QUEUE_FAMILY_IGNORED,
                                VK_QUEUE_FAMILY_IGNORED, img.handle(), range};
    vk::MemoryBarrier hostRead{vk::AccessFlagBits::eTransferWrite, vk::AccessFlagBits::eHostRead};
    cb->handle().pipelineBarrier(vk::PipelineStageFlagBits::eTransfer,
                                 vk::PipelineStageFlagBits::eAllCommands | vk::PipelineStageFlagBits::eHost, {}, hostRead,
                                 nullptr, back);
    cb->end_recording();
    q.submit(cb.get());
    q.handle().waitIdle();
    std::vector<std::uint8_t> out(bytes);
    staging.read(out.data(), q);
    return out;
}

struct file_pixels {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;  // rows top to bottom as stored in the file
};
inline file_pixels decode(const std::string& path, bool flip)
{
    file_pixels p;
    int comp = 0;
    stbi_set_flip_vertically_on_load_thread(flip ? 1 : 0);
    stbi_uc* data = stbi_load(path.c_str(), &p.w, &p.h, &comp, 4);
    EXPECT_NE(data, nullptr) << path;
    if (data) p.rgba.assign(data, data + std::size_t(p.w) * p.h * 4);
    stbi_image_free(data);
    return p;
}

}  // namespace modeltest
