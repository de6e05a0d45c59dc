// Textures on the offscreen device: images from files with their mip chains read back level by
// level, and the material conversion's texture list with its defaults and samplers.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include "avk/buffer.hpp"
#include "avk/image_upload.hpp"
#include "gpu_test_support.hpp"
#include "models_readback.hpp"
#include "gvk/errors.hpp"
#include "gvk/image_file.hpp"
#include "gvk/material.hpp"
#include "gvk/model.hpp"

namespace {
const std::string fixtures = MODEL_FIXTURES_DIR;

avk::sync upload_sync()
{
    return avk::sync_with_handlers(gputest::queue(), gputest::main_window().command_buffer_lifetime_handler());
}

// Box average of the 2x2 texels of `src` (w x h) that make texel (x, y) of the next level.
std::vector<int> halve(const std::vector<int>& src, int w, int h, int& nw, int& nh)
{
    nw = std::max(1, w / 2);
    nh = std::max(1, h / 2);
    std::vector<int> out(std::size_t(nw) * nh * 4);
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0, n = 0;
                for (int dy = 0; dy < 2 && 2 * y + dy < h; ++dy)
                    for (int dx = 0; dx < 2 && 2 * x + dx < w; ++dx, ++n) sum += src[((2 * y + dy) * w + 2 * x + dx) * 4 + c];
                out[(y * nw + x) * 4 + c] = sum / n;
            }
    return out;
}
}  // namespace

TEST(ImageFromFile, LevelZeroHoldsTheFileFlippedOrNotAndTheMipChainAveragesIt)
{
    const std::string path = fixtures + "/textures/checker.png";
    const modeltest::file_pixels file = modeltest::decode(path, false);
    ASSERT_EQ(file.w, 4);
    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip ? "flipped" : "as stored");
        auto img = gvk::create_image_from_file(path, false, flip, avk::general_texture, upload_sync());
        EXPECT_EQ(img->format(), vk::Format::eR8G8B8A8Unorm);
        EXPECT_EQ(img->info().mipLevels, 3u);
        EXPECT_EQ(img->current_layout(), vk::ImageLayout::eShaderReadOnlyOptimal);
        EXPECT_EQ(img->target_layout(), vk::ImageLayout::eShaderReadOnlyOptimal);
        auto level0 = modeltest::read_level(*img, 0);
        std::vector<int> expected(level0.size());
        for (int y = 0; y < 4; ++y) {
            const int srcRow = flip ? 3 - y : y;
            for (int i = 0; i < 16; ++i) expected[y * 16 + i] = file.rgba[srcRow * 16 + i];
        }
        EXPECT_EQ(std::vector<int>(level0.begin(), level0.end()), expected);
        int w = 4, h = 4;
        for (std::uint32_t level = 1; level < 3; ++level) {
            int nw, nh;
            expected = halve(expected, w, h, nw, nh);
            w = nw;
            h = nh;
            auto got = modeltest::read_level(*img, level);
            ASSERT_EQ(got.size(), expected.size());
            for (std::size_t i = 0; i < got.size(); ++i)
                EXPECT_NEAR(int(got[i]), expected[i], 1) << "level " << level << " byte " << i;
        }
    }
    gputest::finish_gpu_work();
}

TEST(ImageFromFile, UsageDecidesFormatLevelsAndLayout)
{
    const std::string path = fixtures + "/textures/normal.png";  // 5 x 3
    auto mipped = gvk::create_image_from_file(path, true, true, avk::general_texture, upload_sync());
    EXPECT_EQ(mipped->format(), vk::Format::eR8G8B8A8Srgb);
    EXPECT_EQ(mipped->info().mipLevels, 3u);  // 5x3, 2x1, 1x1
    EXPECT_EQ(modeltest::read_level(*mipped, 2).size(), 4u);
    const auto plainUsage = avk::image_usage::transfer_source | avk::image_usage::sampled | avk::image_usage::read_only;
    auto plain = gvk::create_image_from_file(path, false, false, plainUsage, upload_sync());
    EXPECT_EQ(plain->info().mipLevels, 1u);
    EXPECT_EQ(plain->current_layout(), vk::ImageLayout::eShaderReadOnlyOptimal);
    const modeltest::file_pixels file = modeltest::decode(path, false);
    auto level0 = modeltest::read_level(*plain, 0);
    EXPECT_EQ(level0, file.rgba);
    EXPECT_EQ(static_cast<std::uint32_t>(avk::general_texture), 0x10807u);
    gputest::finish_gpu_work();
}

TEST(ImageFromFile, AFileThatCannotBeLoadedNamesItsPath)
{
    for (std::string path : {fixtures + "/textures/absent.png", fixtures + "/merge.gltf"}) {
        try {
            (void)gvk::create_image_from_file(path, false, true, avk::general_texture, upload_sync());
            ADD_FAILURE() << "expected an error for " << path;
        } catch (const gvk::runtime_error& e) {
            EXPECT_NE(std::string{e.what()}.find("'" + path + "'"), std::string::npos) << e.what();
        }
    }
}

TEST(MaterialConversion, TextureListHasTheDefaultsFirstAndEachFileOnce)
{
    auto a = gvk::import_model_file(fixtures + "/textured_a.gltf", gvk::model_import_flags);
    auto b = gvk::import_model_file(fixtures + "/textured_b.gltf", gvk::model_import_flags);
    std::vector<gvk::material_config> list;
    for (auto* m : {&a.get(), &b.get()})
        for (auto& g : gvk::materials_with_meshes(*m)) list.push_back(std::get<0>(g));
    ASSERT_EQ(list.size(), 3u);
    auto [records, textures] =
        gvk::gpu_materials_from_records(list, false, true, avk::general_texture, avk::filter_mode::trilinear,
                                        avk::border_handling_mode::repeat, upload_sync());
    ASSERT_EQ(records.size(), 3u);
    // white, flat normal, checker (named by both models), normal map.
    ASSERT_EQ(textures.size(), 4u);
    EXPECT_EQ(modeltest::read_level(textures[0]->get_image_view().get_image(), 0), (std::vector<std::uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(modeltest::read_level(textures[1]->get_image_view().get_image(), 0), (std::vector<std::uint8_t>{127, 127, 255, 0}));
    EXPECT_EQ(textures[2]->get_image_view().get_image().extent().width, 4u);
    EXPECT_EQ(textures[3]->get_image_view().get_image().extent().width, 5u);
    EXPECT_EQ(textures[2]->get_image_view().get_image().info().mipLevels, 3u);

    const std::int32_t bumpy[12] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0};
    const std::int32_t checker[12] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    const std::int32_t untextured[12] = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    for (int s = 0; s < 12; ++s) {
        EXPECT_EQ(records[0].textureIndices[s], bumpy[s]) << s;
        EXPECT_EQ(records[1].textureIndices[s], checker[s]) << s;
        EXPECT_EQ(records[2].textureIndices[s], untextured[s]) << s;
    }
    EXPECT_EQ(records[2].diffuseColor, glm::vec4(0.2f, 0.4f, 0.6f, 0.0f));

    for (std::size_t t = 0; t < textures.size(); ++t) {
        SCOPED_TRACE(t);
        const auto& ci = textures[t]->get_sampler().create_info();
        const bool isDefault = t < 2;
        EXPECT_EQ(ci.magFilter, isDefault ? vk::Filter::eNearest : vk::Filter::eLinear);
        EXPECT_EQ(ci.minFilter, isDefault ? vk::Filter::eNearest : vk::Filter::eLinear);
        EXPECT_EQ(ci.mipmapMode, isDefault ? vk::SamplerMipmapMode::eNearest : vk::SamplerMipmapMode::eLinear);
        EXPECT_EQ(ci.addressModeU, vk::SamplerAddressMode::eRepeat);
        EXPECT_EQ(ci.addressModeV, vk::SamplerAddressMode::eRepeat);
        EXPECT_EQ(ci.addressModeW, vk::SamplerAddressMode::eRepeat);
        EXPECT_EQ(ci.maxLod, 20.0f);
        EXPECT_EQ(textures[t]->descriptor_layout(), vk::ImageLayout::eShaderReadOnlyOptimal);
    }
    gputest::finish_gpu_work();
}

TEST(MaterialConversion, AMissingTextureFileStopsTheConversionWithItsPath)
{
    auto m = gvk::import_model_file(fixtures + "/missing_texture.gltf", gvk::model_import_flags);
    std::vector<gvk::material_config> list{std::get<0>(gvk::materials_with_meshes(*m).at(0))};
    try {
        (void)gvk::gpu_materials_from_records(list, false, true, avk::general_texture, avk::filter_mode::trilinear,
                                              avk::border_handling_mode::repeat, upload_sync());
        ADD_FAILURE() << "expected an error";
    } catch (const gvk::runtime_error& e) {
        EXPECT_NE(std::string{e.what()}.find(fixtures + "/textures/absent.png"), std::string::npos) << e.what();
    }
    gputest::finish_gpu_work();
}
