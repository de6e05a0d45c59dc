// Merging the meshes of one material group into one MeshData, without a GPU.
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "gvk/model.hpp"
#include "scene/load_models.hpp"

namespace {
const std::string fixtures = MODEL_FIXTURES_DIR;

std::vector<MeshData> merged_groups(const gvk::model_t& m)
{
    std::vector<MeshData> out;
    for (auto& [material, meshes] : gvk::materials_with_meshes(m)) {
        auto& target = out.emplace_back();
        for (std::size_t k : meshes) append_mesh_data(m, k, target);
    }
    return out;
}
}  // namespace

TEST(AppendMeshData, MeshesOfOneGroupMergeWithOffsetIndices)
{
    auto m = gvk::import_model_file(fixtures + "/merge.gltf", gvk::model_import_flags);
    auto groups = merged_groups(*m);
    ASSERT_EQ(groups.size(), 2u);  // red (two meshes, materials differing only in name) and blue
    const MeshData& red = groups[0];
    ASSERT_EQ(red.positions.size(), 7u);
    EXPECT_EQ(red.texCoords.size(), 7u);
    EXPECT_EQ(red.normals.size(), 7u);
    EXPECT_EQ(red.tangents.size(), 7u);
    // The triangle's three vertices, then the translated quad's four; the quad's indices start at 3.
    EXPECT_EQ(red.indices, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 3, 5, 6}));
    EXPECT_EQ(red.positions[2], glm::vec3(0, 1, 0));
    EXPECT_EQ(red.positions[3], glm::vec3(10, 0, 0));
    EXPECT_EQ(red.positions[5], glm::vec3(11, 1, 0));
    const MeshData& blue = groups[1];
    EXPECT_EQ(blue.positions.size(), 4u);
    EXPECT_EQ(blue.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
}

TEST(AppendMeshData, DefaultsFillTheStreamsOfMeshesThatLackThem)
{
    auto m = gvk::import_model_file(fixtures + "/bare.gltf", gvk::model_import_flags);
    testing::internal::CaptureStdout();
    auto groups = merged_groups(*m);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(groups.size(), 1u);  // all three meshes use one material
    const MeshData& g = groups[0];
    ASSERT_EQ(g.positions.size(), 11u);
    ASSERT_EQ(g.texCoords.size(), 11u);
    ASSERT_EQ(g.normals.size(), 11u);
    ASSERT_EQ(g.tangents.size(), 11u);
    ASSERT_EQ(g.indices.size(), 15u);
    for (std::uint32_t i : g.indices) EXPECT_LT(i, 11u);
    // The three meshes in file order: 3, 4 and 4 vertices; indices offset by 0, 3 and 7.
    EXPECT_EQ(std::vector<std::uint32_t>(g.indices.begin() + 3, g.indices.begin() + 9),
              (std::vector<std::uint32_t>{3, 4, 5, 3, 5, 6}));
    EXPECT_EQ(g.indices.back(), 10u);
    for (int v = 0; v < 3; ++v) EXPECT_EQ(g.normals[v], glm::vec3(0, 0, 1));
    for (int v = 0; v < 7; ++v) {
        EXPECT_EQ(g.texCoords[v], glm::vec2(0, 0));
        EXPECT_EQ(g.tangents[v], glm::vec3(1, 0, 0));
    }
    for (int v = 7; v < 11; ++v) EXPECT_NEAR(g.tangents[v].y, 1.0f, 1e-5f);
    // positions_only: three warnings; without_uv: two (texture coordinates, tangents).
    int warnings = 0;
    for (auto p = out.find("WARN: "); p != std::string::npos; p = out.find("WARN: ", p + 1)) ++warnings;
    EXPECT_EQ(warnings, 5) << out;
}
