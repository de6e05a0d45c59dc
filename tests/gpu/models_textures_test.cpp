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
#include "gvk/errors.hpp"
#include "gvk/image_file.hpp"
#include "gvk/material.hpp"
#include "gvk/model.hpp"
#include "models_readback.hpp"

namespace {
// Checks image creation and material conversion directly, without the application. The image tests
// upload a file or embedded image, read its mip levels back and compare them with texels decoded
// or computed on the host. The conversion tests import models, collect one material per mesh group
// into a list and turn that list into records and textures. A record's place follows the list, and
// textures follow two defaults in order of first use, so the expected indices depend on the order
// of the models. Uploads go through upload_sync, whose command buffers the main window holds until
// finish_gpu_work.
const std::string fixtures = MODEL_FIXTURES_DIR;

// Box average of the 2x2 texels of `src` (w x h) that make texel (x, y) of the next level.
std::vector<int> halve(const std::vector<int>& src, int w, int h, int& nw, int& nh)
{
    // Sizes halve rounding down but never below 1, as Vulkan mip levels do: 5 x 3 becomes 2 x 1,
    // then 1 x 1.
    nw = std::max(1, w / 2);
    nh = std::max(1, h / 2);
    std::vector<int> out(std::size_t(nw) * nh * 4);
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0, n = 0;
                // The bounds matter once a side is 1: a 2 x 1 source gives two texels rather than
                // four, and n counts those really added. With an odd width such as 5, the last
                // column is not read.
                for (int dy = 0; dy < 2 && 2 * y + dy < h; ++dy)
                    for (int dx = 0; dx < 2 && 2 * x + dx < w; ++dx, ++n)
                        sum += src[((2 * y + dy) * w + 2 * x + dx) * 4 + c];
                // The division truncates, for example 10 / 4 = 2, while the device may round; the
                // caller allows a difference of 1 for this.
                out[(y * nw + x) * 4 + c] = sum / n;
            }
    return out;
}
}  // namespace

TEST(ImageFromFile, LevelZeroHoldsTheFileFlippedOrNotAndTheMipChainAveragesIt)
{
    const std::string path = fixtures + "/textures/checker.png";
    const modeltest::file_pixels file = modeltest::decode(path, false);
    // The literals below rest on this width: rows of 16 bytes and the three levels 4, 2 and 1.
    ASSERT_EQ(file.w, 4);
    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip ? "flipped" : "as stored");
        // The first flag selects sRGB and is off here, hence the Unorm format; the second flips
        // the rows.
        auto img = gvk::create_image_from_file(path, false, flip, avk::general_texture, gputest::upload_sync());
        EXPECT_EQ(img->format(), vk::Format::eR8G8B8A8Unorm);
        EXPECT_EQ(img->info().mipLevels, 3u);
        EXPECT_EQ(img->current_layout(), vk::ImageLayout::eShaderReadOnlyOptimal);
        EXPECT_EQ(img->target_layout(), vk::ImageLayout::eShaderReadOnlyOptimal);
        auto level0 = modeltest::read_level(*img, 0);
        // Held as int, the type halve takes, so the same vector can be carried down the mip chain.
        std::vector<int> expected(level0.size());
        for (int y = 0; y < 4; ++y) {
            // Flipped, row 0 comes from the file's row 3 and row 3 from its row 0.
            const int srcRow = flip ? 3 - y : y;
            for (int i = 0; i < 16; ++i) expected[y * 16 + i] = file.rgba[srcRow * 16 + i];
        }
        EXPECT_EQ(std::vector<int>(level0.begin(), level0.end()), expected);
        int w = 4, h = 4;
        for (std::uint32_t level = 1; level < 3; ++level) {
            int nw, nh;
            // Each level is computed from the expected level above it, not from the one read back,
            // so an error in one level does not hide in the next.
            expected = halve(expected, w, h, nw, nh);
            w = nw;
            h = nh;
            auto got = modeltest::read_level(*img, level);
            // Fatal, because the loop below indexes both vectors with the same i.
            ASSERT_EQ(got.size(), expected.size());
            for (std::size_t i = 0; i < got.size(); ++i)
                EXPECT_NEAR(int(got[i]), expected[i], 1) << "level " << level << " byte " << i;
        }
    }
}

TEST(ImageFromFile, UsageDecidesFormatLevelsAndLayout)
{
    const std::string path = fixtures + "/textures/normal.png";  // 5 x 3
    auto mipped = gvk::create_image_from_file(path, true, true, avk::general_texture, gputest::upload_sync());
    EXPECT_EQ(mipped->format(), vk::Format::eR8G8B8A8Srgb);
    EXPECT_EQ(mipped->info().mipLevels, 3u);  // 5x3, 2x1, 1x1
    // The last level is one RGBA8 texel, 4 bytes.
    EXPECT_EQ(modeltest::read_level(*mipped, 2).size(), 4u);
    // Lacks what makes general_texture build mip levels, so one level is expected. transfer_source
    // is needed for the test itself, which copies the texels out.
    const auto plainUsage = avk::image_usage::transfer_source | avk::image_usage::sampled | avk::image_usage::read_only;
    auto plain = gvk::create_image_from_file(path, false, false, plainUsage, gputest::upload_sync());
    EXPECT_EQ(plain->info().mipLevels, 1u);
    EXPECT_EQ(plain->current_layout(), vk::ImageLayout::eShaderReadOnlyOptimal);
    const modeltest::file_pixels file = modeltest::decode(path, false);
    auto level0 = modeltest::read_level(*plain, 0);
    EXPECT_EQ(level0, file.rgba);
    // Pins the number behind general_texture, so that a change to the usage flags is noticed here.
    EXPECT_EQ(static_cast<std::uint32_t>(avk::general_texture), 0x10807u);
}

TEST(ImageFromFile, AFileThatCannotBeLoadedNamesItsPath)
{
    // Two different failures: a file that does not exist, and one that exists but is not an image.
    // Both have to name the path in quotes.
    for (std::string path : {fixtures + "/textures/absent.png", fixtures + "/merge.gltf"}) {
        try {
            gvk::create_image_from_file(path, false, true, avk::general_texture, gputest::upload_sync());
            ADD_FAILURE() << "expected an error for " << path;
        } catch (const gvk::runtime_error& e) {
            EXPECT_NE(std::string{e.what()}.find("'" + path + "'"), std::string::npos) << e.what();
        }
    }
}

TEST(ImageFromEmbedded, RawTexelsAreUploadedFlippedOrNotAndUndecodableBytesNameTheImage)
{
    gvk::embedded_image raw;
    raw.width = 2;
    raw.height = 3;
    // 2 x 3 texels of 4 bytes make 24 values. Steps of 10 end at 230, so nothing wraps and no two
    // bytes are equal, which lets a misplaced row show up.
    for (std::uint8_t i = 0; i < 24; ++i) raw.data.push_back(static_cast<std::uint8_t>(10 * i));
    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip ? "flipped" : "as stored");
        auto img = gvk::create_image_from_embedded(raw, "m.gltf/*0", false, flip, avk::general_texture,
                                                   gputest::upload_sync());
        EXPECT_EQ(img->format(), vk::Format::eR8G8B8A8Unorm);
        EXPECT_EQ(img->extent().width, 2u);
        EXPECT_EQ(img->extent().height, 3u);
        // 2 x 3 halves to 1 x 1, which gives two levels.
        EXPECT_EQ(img->info().mipLevels, 2u);
        std::vector<std::uint8_t> expected(raw.data.size());
        for (int y = 0; y < 3; ++y) {
            const int srcRow = flip ? 2 - y : y;
            // A row is 2 texels or 8 bytes; flipped, row 0 is copied from offset 16.
            std::copy_n(raw.data.begin() + srcRow * 8, 8, expected.begin() + y * 8);
        }
        EXPECT_EQ(modeltest::read_level(*img, 0), expected);
    }
    // Has bytes but no width or height, so it is handled as an encoded image and fails in
    // decoding. The name passed with it exists for the message, as there is no file path to
    // report.
    gvk::embedded_image broken;
    broken.data = {0x89, 'P', 'N', 'G', 1, 2, 3};
    try {
        gvk::create_image_from_embedded(broken, "models/broken.glb/*2", false, true, avk::general_texture,
                                        gputest::upload_sync());
        ADD_FAILURE() << "expected an error";
    } catch (const gvk::runtime_error& e) {
        EXPECT_NE(std::string{e.what()}.find("Loading image from 'models/broken.glb/*2' failed"), std::string::npos)
            << e.what();
    }
}

// The images embedded.gltf and embedded.glb hold (see make_fixtures.py), rows top to bottom.
namespace {
using texels = std::vector<std::uint8_t>;
// Two rows of two texels, so 8 bytes per row when flipped.
const texels gltf_base = {255, 0, 0, 255, 0, 255, 0, 255, /* next row */ 0, 0, 255, 255, 255, 255, 0, 128};
// A single row of three texels: flipping changes nothing, so the test compares it as it stands.
const texels gltf_normal = {128, 128, 255, 255, 100, 150, 250, 255, 90, 160, 240, 255};
const texels glb_view = {10, 20, 30, 255, /* */ 40, 50, 60, 255, /* */ 70, 80, 90, 255};

// Reverses the order of the rows and leaves each row's bytes alone; rowBytes must divide the size.
texels flipped(const texels& t, std::size_t rowBytes)
{
    texels out;
    // Counts down in the condition because row is unsigned and could not go below 0. For glb_view,
    // 12 / 4 = 3 rows are visited as 2, 1, 0.
    for (std::size_t row = t.size() / rowBytes; row-- > 0;)
        out.insert(out.end(), t.begin() + row * rowBytes, t.begin() + (row + 1) * rowBytes);
    return out;
}
}  // namespace

TEST(MaterialConversion, EmbeddedImagesAreLoadedOncePerModelFileAndKeptApartAcrossModels)
{
    auto a = gvk::import_model_file(fixtures + "/embedded.gltf", gvk::model_import_flags);
    auto b = gvk::import_model_file(fixtures + "/embedded.glb", gvk::model_import_flags);
    // A second import of the first file, as a separate model object: its images have to be
    // recognised as those already loaded.
    auto c = gvk::import_model_file(fixtures + "/embedded.gltf", gvk::model_import_flags);
    auto d = gvk::import_model_file(fixtures + "/textured_b.gltf", gvk::model_import_flags);
    std::vector<gvk::material_config> list;
    // The models' order fixes the record numbers: 0 and 1 from a, 2 from b, 3 and 4 from c, 5 and
    // 6 from d.
    for (auto* m : {&a.get(), &b.get(), &c.get(), &d.get()})
        for (auto& g : gvk::materials_with_meshes(*m)) list.push_back(std::get<0>(g));
    ASSERT_EQ(list.size(), 7u);  // bumpy, base; view; bumpy, base; checker, untextured
    auto [records, textures] = gvk::gpu_materials_from_records(
        list, false, true, avk::general_texture, avk::filter_mode::trilinear, avk::border_handling_mode::repeat,
        gputest::upload_sync());
    gputest::finish_gpu_work();
    // white, flat normal, the three embedded images, the checker file.
    ASSERT_EQ(textures.size(), 6u);
    // Indexed like textures, so this also fixes the order of first use: the first material brings
    // in entries 2 and 3, embedded.glb entry 4, and the checker file entry 5.
    const texels expected[6] = {
        {255, 255, 255, 255}, {127, 127, 255, 0},   flipped(gltf_base, 8),
        gltf_normal,          flipped(glb_view, 4), modeltest::decode(fixtures + "/textures/checker.png", true).rgba};
    for (std::size_t t = 0; t < textures.size(); ++t) {
        auto& img = textures[t]->get_image_view().get_image();
        EXPECT_EQ(modeltest::read_level(img, 0), expected[t]) << "texture " << t;
        if (t >= 2) {
            EXPECT_GT(img.info().mipLevels, 1u) << "texture " << t;
            EXPECT_EQ(textures[t]->get_sampler().create_info().mipmapMode, vk::SamplerMipmapMode::eLinear);
        }
    }
    // Read per record: record 0 has image 2 with normal map 3, record 1 the same image with the
    // flat normal 1, and the untextured record 6 has the two defaults 0 and 1.
    const std::int32_t diffuse[7] = {2, 2, 4, 2, 2, 5, 0};
    const std::int32_t normals[7] = {3, 1, 1, 3, 1, 1, 1};
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].textureIndices[0], diffuse[i]) << "record " << i;
        EXPECT_EQ(records[i].textureIndices[5], normals[i]) << "record " << i;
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
    auto [records, textures] = gvk::gpu_materials_from_records(
        list, false, true, avk::general_texture, avk::filter_mode::trilinear, avk::border_handling_mode::repeat,
        gputest::upload_sync());
    ASSERT_EQ(records.size(), 3u);
    // white, flat normal, checker (named by both models), normal map.
    ASSERT_EQ(textures.size(), 4u);
    EXPECT_EQ(modeltest::read_level(textures[0]->get_image_view().get_image(), 0),
              (std::vector<std::uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(modeltest::read_level(textures[1]->get_image_view().get_image(), 0),
              (std::vector<std::uint8_t>{127, 127, 255, 0}));
    // The width tells the files apart: checker.png is 4 wide and normal.png 5.
    EXPECT_EQ(textures[2]->get_image_view().get_image().extent().width, 4u);
    EXPECT_EQ(textures[3]->get_image_view().get_image().extent().width, 5u);
    EXPECT_EQ(textures[2]->get_image_view().get_image().info().mipLevels, 3u);

    // The three expected rows differ in slots 0 and 5 alone; the remaining slots point to white.
    const std::int32_t bumpy[12] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0};
    const std::int32_t checker[12] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    const std::int32_t untextured[12] = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    for (int s = 0; s < 12; ++s) {
        EXPECT_EQ(records[0].textureIndices[s], bumpy[s]) << s;
        EXPECT_EQ(records[1].textureIndices[s], checker[s]) << s;
        EXPECT_EQ(records[2].textureIndices[s], untextured[s]) << s;
    }
    // The colour must arrive as exactly these floats, again with w = 0 for a given colour.
    EXPECT_EQ(records[2].diffuseColor, glm::vec4(0.2f, 0.4f, 0.6f, 0.0f));

    for (std::size_t t = 0; t < textures.size(); ++t) {
        SCOPED_TRACE(t);
        const auto& ci = textures[t]->get_sampler().create_info();
        // The requested trilinear filter is for the loaded images; the defaults keep nearest
        // sampling. The repeat mode is expected of both.
        const bool isDefault = t < 2;
        EXPECT_EQ(ci.magFilter, isDefault ? vk::Filter::eNearest : vk::Filter::eLinear);
        EXPECT_EQ(ci.minFilter, isDefault ? vk::Filter::eNearest : vk::Filter::eLinear);
        EXPECT_EQ(ci.mipmapMode, isDefault ? vk::SamplerMipmapMode::eNearest : vk::SamplerMipmapMode::eLinear);
        EXPECT_EQ(ci.addressModeU, vk::SamplerAddressMode::eRepeat);
        EXPECT_EQ(ci.addressModeV, vk::SamplerAddressMode::eRepeat);
        EXPECT_EQ(ci.addressModeW, vk::SamplerAddressMode::eRepeat);
        // Far above the three levels the largest image here has, so the sampler does not cut off
        // the mip chain.
        EXPECT_EQ(ci.maxLod, 20.0f);
        // The layout written into descriptors has to match the one the images are left in after
        // their upload.
        EXPECT_EQ(textures[t]->descriptor_layout(), vk::ImageLayout::eShaderReadOnlyOptimal);
    }
}

TEST(MaterialConversion, AMissingTextureFileStopsTheConversionWithItsPath)
{
    auto m = gvk::import_model_file(fixtures + "/missing_texture.gltf", gvk::model_import_flags);
    // One material is enough to reach the absent file; at(0) throws if the import gave no group,
    // instead of reading past the end.
    std::vector<gvk::material_config> list{std::get<0>(gvk::materials_with_meshes(*m).at(0))};
    try {
        // The result is dropped on purpose, since the call is expected to throw before it returns
        // one.
        gvk::gpu_materials_from_records(list, false, true, avk::general_texture, avk::filter_mode::trilinear,
                                        avk::border_handling_mode::repeat, gputest::upload_sync());
        ADD_FAILURE() << "expected an error";
    } catch (const gvk::runtime_error& e) {
        EXPECT_NE(std::string{e.what()}.find(fixtures + "/textures/absent.png"), std::string::npos) << e.what();
    }
}
