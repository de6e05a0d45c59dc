// The application's model loading on the offscreen device: small fixtures for the merging, the
// running material indices, the shared textures and the failures, then the real scene files.
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>
#include "app/glimmerhold_app.hpp"
#include "gpu_test_support.hpp"
#include "gvk/errors.hpp"
#include "gvk/material.hpp"
#include "gvk/model.hpp"
#include "models_readback.hpp"

namespace {
// Runs the application's load_models on the offscreen device and compares what it leaves behind
// with fixture values, host vectors or a separate Assimp import. Results are checked in the order
// of mRenderables and, within each, of mMeshes: a mesh's position in that walk is its
// materialIndex and also the place of its record in the material buffer. A record's texture
// indices in turn point into mTextures, where white is entry 0 and the flat normal entry 1. The
// failure tests expect a gvk::runtime_error and then no material buffer and no textures. Device
// contents are read back through the test queue.
const std::string fixtures = MODEL_FIXTURES_DIR;

// The application is deleted after its uploads are done (a failed load leaves some running).
gputest::finished_ptr<glimmerhold_app> app_with_models(const std::vector<std::string>& paths)
{
    // The deleter waits for the GPU before it deletes, so an ASSERT that returns early from a test
    // is covered as well as a normal end.
    gputest::finished_ptr<glimmerhold_app> app{new glimmerhold_app(gputest::queue(), 0.0f, 2048, 1)};
    // The push order matters: the tests find their results by position in paths, and the material
    // indices run on in the same order.
    for (const auto& p : paths) app->mRenderables.push_back(std::make_shared<Renderable>(p, true));
    return app;
}

// Compares a device buffer's metadata and bytes with the host vector it came from. The expected
// stride is passed as a number rather than taken from sizeof(T), so a host type that grows is
// noticed: a position has to stay at 12 bytes, three packed floats.
template <typename T>
void expect_buffer_holds(avk::buffer& buffer, const std::vector<T>& data, std::size_t elementSize, const char* what)
{
    SCOPED_TRACE(what);
    // A failed ASSERT leaves this helper alone, before the empty buffer is dereferenced; the
    // caller goes on with its next stream.
    ASSERT_TRUE(buffer.has_value());
    EXPECT_EQ(buffer->meta().element_size, elementSize);
    EXPECT_EQ(buffer->meta().element_count, data.size());
    EXPECT_EQ(buffer->memory(), avk::memory_usage::device);
    std::vector<T> back(data.size());
    buffer->read(back.data(), gputest::queue());
    // A comparison of bytes has no tolerance: the upload has to be exact, and even 0.0 and -0.0
    // would count as different.
    EXPECT_EQ(std::memcmp(back.data(), data.data(), data.size() * sizeof(T)), 0);
}

// The MeshData invariants and its five buffers read back against the host vectors.
void expect_mesh_consistent(MeshData& m)
{
    const std::size_t n = m.positions.size();
    // Fatal, because an empty mesh would pass the index loop below without checking anything.
    ASSERT_GT(n, 0u);
    EXPECT_EQ(m.texCoords.size(), n);
    EXPECT_EQ(m.normals.size(), n);
    EXPECT_EQ(m.tangents.size(), n);
    ASSERT_GT(m.indices.size(), 0u);
    // Triangle lists take three indices each; merge.gltf's first group has 9, that is 3 triangles.
    EXPECT_EQ(m.indices.size() % 3, 0u);
    // Indices are relative to this mesh's own vertices, so with 11 positions the largest valid
    // index is 10. ASSERT stops at the first bad one instead of reporting thousands.
    for (std::uint32_t i : m.indices) ASSERT_LT(i, n);
    expect_buffer_holds(m.positionBuffer, m.positions, 12, "positions");
    expect_buffer_holds(m.texCoordBuffer, m.texCoords, 8, "texture coordinates");
    expect_buffer_holds(m.normalBuffer, m.normals, 12, "normals");
    expect_buffer_holds(m.tangentBuffer, m.tangents, 12, "tangents");
    expect_buffer_holds(m.indexBuffer, m.indices, 4, "indices");
    // These two ask just for one bit each; the table below compares the whole flag set and so also
    // rejects extra usages.
    EXPECT_TRUE(m.indexBuffer->usage_flags() & vk::BufferUsageFlagBits::eIndexBuffer);
    EXPECT_TRUE(m.positionBuffer->usage_flags() & vk::BufferUsageFlagBits::eVertexBuffer);
    // Exactly: the stream's own use, and the copies in and out that device memory takes.
    using U = vk::BufferUsageFlagBits;
    const vk::BufferUsageFlags copies = U::eTransferDst | U::eTransferSrc;
    const std::pair<avk::buffer*, vk::BufferUsageFlags> usages[] = {
        {&m.positionBuffer, U::eVertexBuffer | copies}, {&m.texCoordBuffer, U::eVertexBuffer | copies},
        {&m.normalBuffer, U::eVertexBuffer | copies},   {&m.tangentBuffer, U::eVertexBuffer | copies},
        {&m.indexBuffer, U::eIndexBuffer | copies},
    };
    for (const auto& [buffer, usage] : usages)
        EXPECT_EQ((*buffer)->usage_flags(), usage) << vk::to_string((*buffer)->usage_flags());
}

// Copies the material buffer back to the host; the buffer must exist, since it is dereferenced at
// once. Element i of the result is the record of the mesh whose materialIndex is i.
std::vector<gvk::gpu_material_record> read_records(glimmerhold_app& app)
{
    std::vector<gvk::gpu_material_record> records(app.mMaterialBuffer->meta().element_count);
    app.mMaterialBuffer->read(records.data(), gputest::queue());
    return records;
}

// Walks every MeshData of every Renderable in order and checks the running material index.
std::size_t expect_running_material_indices(glimmerhold_app& app)
{
    // n runs on across Renderables and is not reset per model. EXPECT_EQ evaluates its arguments
    // once, so the n++ inside it advances by one per mesh, also when the comparison fails.
    std::size_t n = 0;
    for (auto& r : app.mRenderables)
        for (auto& m : r->mMeshes) EXPECT_EQ(m.materialIndex, static_cast<std::int32_t>(n++)) << r->mModelPath;
    return n;
}
}  // namespace

TEST(LoadModels, FixturesBecomeMergedGroupsWithRunningMaterialIndicesAndSharedTextures)
{
    // The files give 2 + 1 + 1 + 2 + 1 = 7 groups. Records 0 and 1 therefore belong to merge, 2 to
    // bare, 3 to textured_a, 4 and 5 to textured_b, and 6 to points_only.
    auto app = app_with_models({fixtures + "/merge.gltf", fixtures + "/bare.gltf", fixtures + "/textured_a.gltf",
                                fixtures + "/textured_b.gltf", fixtures + "/points_only.gltf"});
    // The capture spans just the load, whose notes about left-out groups and absent normals are
    // searched for further down.
    testing::internal::CaptureStdout();
    app->load_models();
    const std::string out = testing::internal::GetCapturedStdout();
    auto& r = app->mRenderables;
    ASSERT_EQ(r[0]->mMeshes.size(), 2u);
    // Merging appends vertices and shifts indices: after the triangle 0 1 2 comes a part whose own
    // indices 0 1 2 0 2 3 are raised by the 3 vertices before it, giving 3 4 5 3 5 6.
    EXPECT_EQ(r[0]->mMeshes[0].indices, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 3, 5, 6}));
    // Vertex 3 is the first one of the appended part, so it shows that positions are joined in the
    // same order as the indices.
    EXPECT_EQ(r[0]->mMeshes[0].positions[3], glm::vec3(10, 0, 0));
    ASSERT_EQ(r[1]->mMeshes.size(), 1u);
    EXPECT_EQ(r[1]->mMeshes[0].positions.size(), 11u);
    EXPECT_EQ(r[1]->mMeshes[0].normals[0], glm::vec3(0, 0, 1));
    EXPECT_EQ(r[2]->mMeshes.size(), 1u);
    EXPECT_EQ(r[3]->mMeshes.size(), 2u);
    // The point cloud's group has no triangle: it is left out, the triangle's group stays.
    ASSERT_EQ(r[4]->mMeshes.size(), 1u);
    EXPECT_EQ(r[4]->mMeshes[0].positions.size(), 3u);
    EXPECT_NE(out.find("points_only.gltf' has no triangles; it is left out."), std::string::npos) << out;
    EXPECT_NE(out.find("has no normals"), std::string::npos) << out;

    const std::size_t groups = expect_running_material_indices(*app);
    EXPECT_EQ(groups, 7u);
    for (auto& renderable : r)
        for (auto& m : renderable->mMeshes) expect_mesh_consistent(m);

    ASSERT_TRUE(app->mMaterialBuffer.has_value());
    // The stride a shader has to agree with; expect_record_matches_material checks the layout
    // inside these 432 bytes.
    EXPECT_EQ(app->mMaterialBuffer->meta().element_size, 432u);
    EXPECT_EQ(app->mMaterialBuffer->meta().element_count, groups);
    EXPECT_TRUE(app->mMaterialBuffer->is_host_visible());
    // The host writes this memory directly, so the usage is storage alone, without the transfer
    // bits that the mesh buffers carry.
    EXPECT_EQ(app->mMaterialBuffer->usage_flags(), vk::BufferUsageFlags{vk::BufferUsageFlagBits::eStorageBuffer});
    auto records = read_records(*app);
    // A colour that the material gives is stored with w = 0; a default has the same value in all
    // four components.
    EXPECT_EQ(records[0].diffuseColor, glm::vec4(1, 0, 0, 0));
    EXPECT_EQ(records[1].diffuseColor, glm::vec4(0, 0, 1, 0));
    // white, flat normal, checker (named by textured_a and textured_b), normal map.
    ASSERT_EQ(app->mTextures.size(), 4u);
    // Slot 5 holds the normal map and falls back to entry 1, the flat normal; the other slots fall
    // back to entry 0, white.
    const std::int32_t untextured[12] = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    for (int s = 0; s < 12; ++s) {
        EXPECT_EQ(records[2].textureIndices[s], untextured[s]) << "bare, slot " << s;
        EXPECT_EQ(records[6].textureIndices[s], untextured[s]) << "points_only, slot " << s;
        EXPECT_EQ(records[5].textureIndices[s], untextured[s]) << "textured_b untextured, slot " << s;
    }
    // textured_a uses the checker (2) and its own normal map (3). The first group of textured_b
    // reuses entry 2 for the same file and, having no normal map, takes entry 1 in slot 5.
    EXPECT_EQ(records[3].textureIndices[0], 2);
    EXPECT_EQ(records[3].textureIndices[5], 3);
    EXPECT_EQ(records[4].textureIndices[0], 2);
    EXPECT_EQ(records[4].textureIndices[5], 1);
    // The file is decoded with its rows flipped, because the loader stores images bottom row
    // first.
    EXPECT_EQ(modeltest::read_level(app->mTextures[2]->get_image_view().get_image(), 0),
              modeltest::decode(fixtures + "/textures/checker.png", true).rgba);
}

TEST(LoadModels, AModelThatCannotBeLoadedStopsTheLoadingAndKeepsTheEarlierMeshes)
{
    struct failing {
        std::string path, message;
    };
    const std::string missing = fixtures + "/missing.gltf", embedded = fixtures + "/missing_embedded.gltf";
    const failing cases[] = {
        {missing, "Loading model from '" + missing + "' failed."},
        // Its material names the embedded image "*3", which the file does not hold.
        {embedded, "Loading embedded texture '*3' of model '" + embedded + "' failed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The failing model stands in the middle, so one load shows both sides: merge.gltf before
        // it keeps its meshes, and bare.gltf after it is not reached.
        auto app = app_with_models({fixtures + "/merge.gltf", c.path, fixtures + "/bare.gltf"});
        try {
            app->load_models();
            // Reached when nothing was thrown. ADD_FAILURE does not return, so the state checks
            // below still run and tell more about what happened.
            ADD_FAILURE() << "expected an error";
        } catch (const gvk::runtime_error& e) {
            EXPECT_EQ(std::string{e.what()}, c.message);
        }
        ASSERT_EQ(app->mRenderables[0]->mMeshes.size(), 2u);
        // The kept mesh must be complete, with five readable buffers, although the load ended in
        // an exception.
        expect_mesh_consistent(app->mRenderables[0]->mMeshes[0]);
        EXPECT_TRUE(app->mRenderables[1]->mMeshes.empty());
        EXPECT_TRUE(app->mRenderables[2]->mMeshes.empty());
        // Meshes are kept model by model, but the material buffer and the textures appear for the
        // whole list or not at all.
        EXPECT_FALSE(app->mMaterialBuffer.has_value());
        EXPECT_TRUE(app->mTextures.empty());
    }
}

TEST(LoadModels, AMissingTextureFileStopsTheLoadingWithItsPath)
{
    // textured_b.gltf comes first and its checker image can be loaded, yet mTextures must end up
    // empty rather than partly filled.
    auto app = app_with_models({fixtures + "/textured_b.gltf", fixtures + "/missing_texture.gltf"});
    try {
        app->load_models();
        ADD_FAILURE() << "expected an error";
    } catch (const gvk::runtime_error& e) {
        EXPECT_NE(std::string{e.what()}.find(fixtures + "/textures/absent.png"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(app->mMaterialBuffer.has_value());
    EXPECT_TRUE(app->mTextures.empty());
}

TEST(LoadModels, ModelsWithEmbeddedImagesLoadThemOncePerModelFile)
{
    // The same file stands on both sides of another one: 2 + 1 + 2 = 5 groups. Both files name an
    // image "*0", so the name alone does not identify an image; the model file has to count too.
    auto app = app_with_models({fixtures + "/embedded.gltf", fixtures + "/embedded.glb", fixtures + "/embedded.gltf"});
    app->load_models();
    gputest::finish_gpu_work();
    EXPECT_EQ(expect_running_material_indices(*app), 5u);
    for (auto& renderable : app->mRenderables)
        for (auto& m : renderable->mMeshes) expect_mesh_consistent(m);
    // white, flat normal, embedded.gltf's "*0" and "*1", embedded.glb's "*0".
    ASSERT_EQ(app->mTextures.size(), 5u);
    auto records = read_records(*app);
    ASSERT_EQ(records.size(), 5u);
    // Records 0 and 1 share embedded.gltf's image 2, record 2 has embedded.glb's image 4, and
    // records 3 and 4, from the repeated file, come back to 2 instead of adding entries.
    const std::int32_t diffuse[5] = {2, 2, 4, 2, 2};
    for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].textureIndices[0], diffuse[i]) << i;
    // embedded.glb's 1 x 3 image, flipped on load.
    EXPECT_EQ(modeltest::read_level(app->mTextures[4]->get_image_view().get_image(), 0),
              (std::vector<std::uint8_t>{70, 80, 90, 255, 40, 50, 60, 255, 10, 20, 30, 255}));
}

namespace {
// Reads the record's expected values straight from the importer's material, independently of the
// framework's conversion: a given colour is (r, g, b, 0), else the default.
void expect_record_matches_material(const gvk::gpu_material_record& rec, const aiMaterial* mat)
{
    // The record is examined as raw bytes at fixed offsets, not through its members, so a member
    // that moves fails the test even if the C++ code still agrees with itself.
    unsigned char bytes[432];
    std::memcpy(bytes, &rec, 432);
    // Copying the four bytes out avoids reading a float through a pointer to unsigned char
    // storage.
    auto f = [&](std::size_t off) {
        float v;
        std::memcpy(&v, bytes + off, 4);
        return v;
    };
    struct colour {
        const char* key;
        std::size_t offset;
        float fallback;
    };
    // Six colours of 16 bytes each fill bytes 0 to 95. The fallback applies when the material
    // lacks the key.
    const colour colours[] = {{"$clr.diffuse", 0, 1.0f},      {"$clr.ambient", 16, 1.0f},
                              {"$clr.specular", 32, 1.0f},    {"$clr.emissive", 48, 0.0f},
                              {"$clr.transparent", 64, 0.0f}, {"$clr.reflective", 80, 0.0f}};
    for (const auto& c : colours) {
        aiColor4D v;
        if (aiGetMaterialColor(mat, c.key, 0, 0, &v) == AI_SUCCESS) {
            EXPECT_EQ(f(c.offset), v.r) << c.key;
            EXPECT_EQ(f(c.offset + 4), v.g) << c.key;
            EXPECT_EQ(f(c.offset + 8), v.b) << c.key;
            // The importer's alpha is not carried over: a given (1, 1, 1, 1) is stored as (1, 1,
            // 1, 0).
            EXPECT_EQ(f(c.offset + 12), 0.0f) << c.key;
        } else {
            // The default fills w as well, so an absent diffuse colour is (1, 1, 1, 1) and stays
            // distinct from a given white.
            for (int k = 0; k < 4; ++k) EXPECT_EQ(f(c.offset + 4 * k), c.fallback) << c.key;
        }
    }
    struct scalar {
        const char* key;
        std::size_t offset;
        float fallback;
    };
    const scalar scalars[] = {{"$mat.opacity", 112, 1.0f},   {"$mat.bumpscaling", 116, 1.0f},
                              {"$mat.shininess", 120, 0.0f}, {"$mat.shinpercent", 124, 0.0f},
                              {"$mat.refracti", 128, 0.0f},  {"$mat.reflectivity", 132, 0.0f}};
    for (const auto& s : scalars) {
        // Starts as the fallback because aiGetMaterialFloat leaves v untouched when the key is
        // absent; its return code is therefore not needed.
        float v = s.fallback;
        aiGetMaterialFloat(mat, s.key, 0, 0, &v);
        EXPECT_EQ(f(s.offset), v) << s.key;
    }
    // Ranges that no key fills must be zero, or records with the same content could differ when
    // compared with memcmp, as the spotlight check does. Bytes 192 to 239, the twelve texture
    // indices, are left to the caller.
    for (std::size_t off = 96; off < 112; ++off) EXPECT_EQ(bytes[off], 0) << off;
    for (std::size_t off = 136; off < 192; ++off) EXPECT_EQ(bytes[off], 0) << off;
    // Twelve blocks of four floats, (0, 0, 1, 1) each, start at byte 240; the last starts at 240 +
    // 16 * 11 = 416 and ends with the record at 432.
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(f(240 + 16 * k), 0.0f);
        EXPECT_EQ(f(244 + 16 * k), 0.0f);
        EXPECT_EQ(f(248 + 16 * k), 1.0f);
        EXPECT_EQ(f(252 + 16 * k), 1.0f);
    }
}

// The position in this table is the slot in textureIndices, so the order must not change; NORMALS
// at 5 is what the slot 5 checks rely on. The record has twelve slots, and the last, without a
// type here, must stay 0.
const aiTextureType slot_types[11] = {aiTextureType_DIFFUSE,    aiTextureType_SPECULAR, aiTextureType_AMBIENT,
                                      aiTextureType_EMISSIVE,   aiTextureType_HEIGHT,   aiTextureType_NORMALS,
                                      aiTextureType_SHININESS,  aiTextureType_OPACITY,  aiTextureType_DISPLACEMENT,
                                      aiTextureType_REFLECTION, aiTextureType_LIGHTMAP};
}  // namespace

TEST(LoadModels, TheRealSceneFilesLoadIntoBuffersRecordsAndTextures)
{
    // The path is relative, so the test depends on the working directory and is skipped, not
    // failed, where the assets are absent.
    if (!std::filesystem::exists("assets/scene_base.gltf")) GTEST_SKIP() << "no assets/ in the working directory";
    // The program's own scene objects, its fourteen models among them, loaded as start-up loads them.
    auto app = std::make_unique<glimmerhold_app>(gputest::queue(), 0.0f, 2048, 1);
    // Has to come first: it fills mRenderables, which load_models then works through.
    app->build_scene_objects();
    app->load_models();
    ASSERT_EQ(app->mRenderables.size(), 14u);
    for (auto& r : app->mRenderables) EXPECT_FALSE(r->mMeshes.empty()) << r->mModelPath;
    const std::size_t groups = expect_running_material_indices(*app);
    for (auto& r : app->mRenderables)
        for (auto& m : r->mMeshes) {
            SCOPED_TRACE(r->mModelPath);
            expect_mesh_consistent(m);
        }
    ASSERT_TRUE(app->mMaterialBuffer.has_value());
    EXPECT_EQ(app->mMaterialBuffer->meta().element_size, 432u);
    ASSERT_EQ(app->mMaterialBuffer->meta().element_count, groups);
    auto records = read_records(*app);

    // Each record against its group's material as the importer presents it, and each texture index
    // against the file (or default) its slot names.
    std::set<std::string> distinctPaths;
    // Set when some material lacks a normal map. That makes the flat normal necessary, and the
    // expected count of two defaults plus the files rests on it.
    bool flatNeeded = false;
    // Keyed by entry, so an image that many slots share is read back once.
    std::map<std::int32_t, std::vector<std::uint8_t>> expectedTexels;  // entry -> level-0 texels
    std::size_t n = 0;
    for (auto& r : app->mRenderables) {
        SCOPED_TRACE(r->mModelPath);
        Assimp::Importer importer;
        // The importer owns the scene, so the material pointers taken from it are valid within
        // this iteration only.
        const aiScene* scene = importer.ReadFile(r->mModelPath, 0x109);
        ASSERT_NE(scene, nullptr);
        // The framework's own import supplies the grouping, while the expected material values
        // come from Assimp's scene above.
        auto model = gvk::import_model_file(r->mModelPath, gvk::model_import_flags);
        auto grouping = gvk::materials_with_meshes(*model);
        ASSERT_EQ(grouping.size(), r->mMeshes.size());
        // Texture paths are relative to the model file: "assets/scene_base.gltf" gives "assets",
        // to which the slot's path is appended.
        const std::string dir = r->mModelPath.substr(0, r->mModelPath.rfind('/'));
        for (auto& [config, meshes] : grouping) {
            // n runs across the models just as materialIndex does, so groups have to be visited in
            // the order in which they were loaded.
            const auto& rec = records[n++];
            // The meshes of a group share one material, so the first stands for them. This needs
            // both imports to number the meshes alike.
            const aiMaterial* mat = scene->mMaterials[scene->mMeshes[meshes[0]]->mMaterialIndex];
            expect_record_matches_material(rec, mat);
            EXPECT_EQ(rec.textureIndices[11], 0);
            for (int s = 0; s < 11; ++s) {
                aiString path;
                const std::int32_t entry = rec.textureIndices[s];
                ASSERT_GE(entry, 0);
                ASSERT_LT(static_cast<std::size_t>(entry), app->mTextures.size());
                if (mat->GetTexture(slot_types[s], 0, &path) == AI_SUCCESS) {
                    const std::string full = dir + "/" + path.C_Str();
                    distinctPaths.insert(full);
                    EXPECT_GE(entry, 1);
                    expectedTexels.emplace(entry, modeltest::decode(full, true).rgba);
                } else {
                    flatNeeded |= s == 5;
                    EXPECT_EQ(entry, s == 5 ? 1 : 0) << "slot " << s;
                    expectedTexels.emplace(entry, s == 5 ? std::vector<std::uint8_t>{127, 127, 255, 0}
                                                         : std::vector<std::uint8_t>{255, 255, 255, 255});
                }
            }
        }
    }
    ASSERT_TRUE(flatNeeded);
    // Every distinct file is loaded once, after the two defaults.
    EXPECT_EQ(app->mTextures.size(), 2 + distinctPaths.size());
    for (auto& [entry, texels] : expectedTexels) {
        auto& img = app->mTextures[entry]->get_image_view().get_image();
        EXPECT_EQ(modeltest::read_level(img, 0), texels) << "texture entry " << entry;
        // The defaults are single texels and have no further levels; images from files must come
        // with a mip chain.
        if (entry >= 2) {
            EXPECT_GT(img.info().mipLevels, 1u);
        }
    }

    // The four spotlight Renderables: their own groups and records, identical in content.
    const auto& first = app->mRenderables[9]->mMeshes;
    // Renderable 9 is the reference for 10, 11 and 12.
    for (int k = 10; k <= 12; ++k) {
        const auto& other = app->mRenderables[k]->mMeshes;
        ASSERT_EQ(other.size(), first.size());
        for (std::size_t g = 0; g < first.size(); ++g) {
            // Equal content is not merged across Renderables: each keeps its own record, so
            // changing one spotlight's material would leave the others alone.
            EXPECT_NE(other[g].materialIndex, first[g].materialIndex);
            EXPECT_EQ(std::memcmp(&records[other[g].materialIndex], &records[first[g].materialIndex], 432), 0)
                << "spotlight " << k << " group " << g;
            EXPECT_EQ(other[g].positions, first[g].positions);
            EXPECT_EQ(other[g].indices, first[g].indices);
        }
    }
}
