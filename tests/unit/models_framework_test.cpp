// Model services without a GPU: import failures, grouping by material, material descriptions, the
// per-mesh stream readers with their defaults and warnings, the texture-list plan and the record.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <assimp/scene.h>
#include <gtest/gtest.h>
#include "gvk/errors.hpp"
#include "gvk/material.hpp"
#include "gvk/model.hpp"

namespace {
// The tests add "/" and a name to this text and compare whole path strings, so its spelling
// reappears unchanged in the expected texture paths and error messages.
const std::string fixtures = MODEL_FIXTURES_DIR;

// The same import flags serve the fixtures loaded here, so a mesh gets the same streams and
// grouping in whichever test reads it.
gvk::model load(const std::string& name)
{
    return gvk::import_model_file(fixtures + "/" + name, gvk::model_import_flags);
}

// Looks a mesh up by name so that tests need not rely on the order in which the importer stores
// meshes. If a name occurs twice, the first match wins.
std::size_t mesh_named(const gvk::model_t& m, const std::string& name)
{
    for (std::size_t i = 0; i < m.num_meshes(); ++i)
        if (name == m.handle()->mMeshes[i]->mName.C_Str()) return i;
    // ADD_FAILURE records the failure and carries on, which a function with a return value needs:
    // FAIL() can only be used where the function returns void. The caller then continues with mesh
    // 0, so further failures may follow this one.
    ADD_FAILURE() << "no mesh named " << name;
    return 0;
}

int count_of(const std::string& text, const std::string& part)
{
    int n = 0;
    // The search resumes one character after the last hit, not after its end, so overlapping hits
    // count too: "aa" is found twice in "aaa".
    for (auto p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
    return n;
}
}  // namespace

TEST(ModelImport, FilesThatCannotBeImportedGiveTheRuntimeErrorText)
{
    for (std::string path :
         {fixtures + "/does_not_exist.gltf", fixtures + "/broken.gltf", std::string{"no_dir.gltf"}}) {
        try {
            gvk::import_model_file(path, gvk::model_import_flags);
            // Reached only if the import returns normally. Without it the test would pass when no
            // exception is thrown at all.
            ADD_FAILURE() << "expected an error for " << path;
        } catch (const gvk::runtime_error& e) {
            // The message must quote the path exactly as the caller passed it, so "no_dir.gltf"
            // stays relative and is not expanded to an absolute path.
            EXPECT_EQ(std::string{e.what()}, "Loading model from '" + path + "' failed.");
        }
    }
}

TEST(ModelImport, NodeTransformsAreBakedIntoPositions)
{
    auto m = load("merge.gltf");
    auto positions = m->positions_for_mesh(mesh_named(*m, "red_quad"));
    // Fatal on purpose: the next lines index elements 0 and 2.
    ASSERT_EQ(positions.size(), 4u);
    // Exact comparison works because 10, 11 and 1 have exact float representations. Vertices 0 and
    // 2 are opposite corners, differing by (1, 1, 0), so the quad keeps its unit size while it
    // sits at x = 10.
    EXPECT_EQ(positions[0], glm::vec3(10, 0, 0));
    EXPECT_EQ(positions[2], glm::vec3(11, 1, 0));
}

// Each mesh of variants.gltf is named "g<N>_..." after the group it must fall into.
TEST(MaterialGrouping, EqualDescriptionsShareAGroupWhateverTheirNameTwoSidedOrBlending)
{
    auto m = load("variants.gltf");
    auto groups = gvk::materials_with_meshes(*m);
    // The label check in the loop only shows that no group mixes labels. This count is what
    // catches a label that has been split over two groups.
    ASSERT_EQ(groups.size(), 6u);
    std::vector<std::size_t> seen;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const auto& meshes = std::get<1>(groups[g]);
        // Must hold before meshes[0] is read below.
        ASSERT_FALSE(meshes.empty());
        EXPECT_TRUE(std::is_sorted(meshes.begin(), meshes.end()));
        const std::string first = m->handle()->mMeshes[meshes[0]]->mName.C_Str();
        // The label is the text before the first underscore, so "g0_base" gives "g0". A name
        // without an underscore would be used whole.
        const std::string label = first.substr(0, first.find('_'));
        for (std::size_t k : meshes) {
            std::string name = m->handle()->mMeshes[k]->mName.C_Str();
            EXPECT_EQ(name.substr(0, name.find('_')), label) << name << " grouped with " << first;
            seen.push_back(k);
        }
        // The group's description is the one of its meshes.
        EXPECT_EQ(std::get<0>(groups[g]), m->material_config_for_mesh(meshes[0]));
    }
    // Sorting puts equal indices side by side, which adjacent_find needs. As many entries as there
    // are meshes, with none repeated, means that each mesh is in exactly one group.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen.size(), m->num_meshes());
    EXPECT_TRUE(std::adjacent_find(seen.begin(), seen.end()) == seen.end()) << "a mesh is in two groups";
}

TEST(MaterialDescription, AModelPathWithoutDirectoryNamesTexturesInTheWorkingDirectory)
{
    // The working directory belongs to the whole process, so it is put back before anything is
    // checked and other tests keep resolving their relative paths as before.
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(fixtures);
    auto m = gvk::import_model_file("textured_b.gltf", gvk::model_import_flags);
    std::filesystem::current_path(before);
    // There must be no leading slash: "/textures/checker.png" would point at the file system root.
    // The description is requested after the directory was restored, so the result has to come
    // from the model's relative name and not from the current directory.
    EXPECT_EQ(m->material_config_for_mesh(0).mTexturePaths[0], "textures/checker.png");
}

TEST(MaterialGrouping, EqualityIgnoresOnlyTheDescriptiveSettings)
{
    gvk::material_config a;
    // Slot 3 starts out filled so that the path rows below can change its text or move it to
    // another slot.
    a.mTexturePaths[3] = "x/emissive.png";
    // The lambdas in the table capture nothing, so they convert to this plain function pointer.
    struct change {
        const char* what;
        void (*apply)(gvk::material_config&);
        bool stillEqual;
    };
    // The first five rows change settings that equality must ignore, and each later row must break
    // it. Array rows touch high indices, such as transform 11 of slots 0 to 11, so a comparison
    // that stops early is noticed.
    const change changes[] = {
        {"name", [](gvk::material_config& c) { c.mName = "other"; }, true},
        {"shading model", [](gvk::material_config& c) { c.mShadingModel = 11; }, true},
        {"wireframe", [](gvk::material_config& c) { c.mWireframe = true; }, true},
        {"two-sided", [](gvk::material_config& c) { c.mTwoSided = true; }, true},
        {"blend mode", [](gvk::material_config& c) { c.mBlendMode = 1; }, true},
        {"diffuse", [](gvk::material_config& c) { c.mDiffuseColor.g = 0.5f; }, false},
        {"ambient", [](gvk::material_config& c) { c.mAmbientColor.r = 0.5f; }, false},
        {"specular", [](gvk::material_config& c) { c.mSpecularColor.b = 0.5f; }, false},
        {"emissive", [](gvk::material_config& c) { c.mEmissiveColor.r = 0.5f; }, false},
        {"transparent", [](gvk::material_config& c) { c.mTransparentColor.r = 0.5f; }, false},
        {"reflective", [](gvk::material_config& c) { c.mReflectiveColor.r = 0.5f; }, false},
        {"reserved colour", [](gvk::material_config& c) { c.mReservedColor.a = 1.0f; }, false},
        {"opacity", [](gvk::material_config& c) { c.mOpacity = 0.5f; }, false},
        {"bump scaling", [](gvk::material_config& c) { c.mBumpScaling = 2.0f; }, false},
        {"shininess", [](gvk::material_config& c) { c.mShininess = 2.0f; }, false},
        {"shininess strength", [](gvk::material_config& c) { c.mShininessStrength = 2.0f; }, false},
        {"refraction index", [](gvk::material_config& c) { c.mRefractionIndex = 1.5f; }, false},
        {"reflectivity", [](gvk::material_config& c) { c.mReflectivity = 0.5f; }, false},
        {"reserved values", [](gvk::material_config& c) { c.mReservedValues[5] = 1; }, false},
        {"reserved bytes", [](gvk::material_config& c) { c.mReservedBytes[31] = 1; }, false},
        {"texture path", [](gvk::material_config& c) { c.mTexturePaths[3] = "x/other.png"; }, false},
        {"texture in another slot",
         [](gvk::material_config& c) {
             // The same path text now sits in slot 4 instead of slot 3. A comparison that only
             // looked at which paths occur, and not where, would wrongly call the two equal.
             c.mTexturePaths[3].clear();
             c.mTexturePaths[4] = "x/emissive.png";
         },
         false},
        {"texture transform", [](gvk::material_config& c) { c.mTextureTransforms[11].x = 0.5f; }, false},
    };
    for (const auto& ch : changes) {
        // A fresh copy for each row keeps changes from adding up, so a difference can only come
        // from the row being tested.
        gvk::material_config b = a;
        ch.apply(b);
        EXPECT_EQ(a == b, ch.stillEqual) << ch.what;
    }
}

TEST(MaterialDescription, ValuesComeFromTheImporterKeysWithTheirDefaults)
{
    auto m = load("variants.gltf");
    auto base = m->material_config_for_mesh(mesh_named(*m, "g0_base"));
    EXPECT_EQ(base.mName, "mat_g0_base");
    // Given colours replace the whole vector: fourth component 0.
    EXPECT_EQ(base.mDiffuseColor, glm::vec4(0.5f, 0.25f, 0.125f, 0.0f));
    EXPECT_EQ(base.mEmissiveColor, glm::vec4(0.0f));
    // Not given by glTF: the defaults.
    EXPECT_EQ(base.mAmbientColor, glm::vec4(1.0f));
    // A fourth component of 1 shows that the default was kept, because a colour given by the
    // importer would have set it to 0.
    EXPECT_EQ(base.mSpecularColor, glm::vec4(1.0f));
    EXPECT_EQ(base.mTransparentColor, glm::vec4(0.0f));
    EXPECT_EQ(base.mReflectiveColor, glm::vec4(0.0f));
    EXPECT_EQ(base.mBumpScaling, 1.0f);
    EXPECT_EQ(base.mShininessStrength, 0.0f);
    EXPECT_EQ(base.mRefractionIndex, 0.0f);
    EXPECT_EQ(base.mReflectivity, 0.0f);
    EXPECT_EQ(base.mOpacity, 1.0f);
    // The importer presents roughness 0.5 as shininess (1 - 0.5)^2 * 1000.
    EXPECT_EQ(base.mShininess, 250.0f);
    for (const auto& p : base.mTexturePaths) EXPECT_TRUE(p.empty());
    // Slots without a texture still carry (0, 0, 1, 1), the same values the record test expects in
    // the transform part of the record.
    for (const auto& t : base.mTextureTransforms) EXPECT_EQ(t, glm::vec4(0, 0, 1, 1));

    auto emissive = m->material_config_for_mesh(mesh_named(*m, "g2_emissive"));
    EXPECT_EQ(emissive.mEmissiveColor, glm::vec4(1, 0, 0, 0));

    // Texture paths are the model's directory, "/", then the material's path; slot 0 diffuse, 5 normals.
    auto textured = m->material_config_for_mesh(mesh_named(*m, "g4_textured"));
    EXPECT_EQ(textured.mTexturePaths[0], fixtures + "/textures/checker.png");
    // The same image file as in the case above, but used as a normal map. It must appear in slot 5
    // and leave slot 0 empty, so the slot follows the use of a texture and not its file.
    auto normalMapped = m->material_config_for_mesh(mesh_named(*m, "g5_texture_as_normal_map"));
    EXPECT_EQ(normalMapped.mTexturePaths[5], fixtures + "/textures/checker.png");
    EXPECT_TRUE(normalMapped.mTexturePaths[0].empty());
}

// embedded.gltf holds two images ("*0" base colour, "*1" normal map), embedded.glb one ("*0") of its own.
TEST(MaterialDescription, EmbeddedTexturesComeWithTheirImagesKeyedByTheirModelFile)
{
    auto gltf = load("embedded.gltf");
    auto glb = load("embedded.glb");
    auto bumpy = gltf->material_config_for_mesh(mesh_named(*gltf, "embedded_base_and_normal"));
    auto again = gltf->material_config_for_mesh(mesh_named(*gltf, "embedded_base_again"));
    auto view = glb->material_config_for_mesh(mesh_named(*glb, "view_image"));
    // The importer's name "*0" is only unique within one model. Putting the model's path in front
    // keeps "*0" of embedded.gltf and "*0" of embedded.glb apart when materials of both end up in
    // one list.
    EXPECT_EQ(bumpy.mTexturePaths[0], fixtures + "/embedded.gltf/*0");
    EXPECT_EQ(bumpy.mTexturePaths[5], fixtures + "/embedded.gltf/*1");
    EXPECT_EQ(again.mTexturePaths[0], fixtures + "/embedded.gltf/*0");
    EXPECT_EQ(view.mTexturePaths[0], fixtures + "/embedded.glb/*0");
    // The hex escape ends before "P", which is no hex digit, so the array holds the byte 0x89, the
    // three letters and a terminating zero. Only the first four bytes are compared.
    const char png[] = "\x89PNG";
    for (const auto* image :
         {bumpy.mEmbeddedImages[0].get(), bumpy.mEmbeddedImages[5].get(), view.mEmbeddedImages[0].get()}) {
        // Fatal because the pointer is dereferenced in the lines that follow.
        ASSERT_NE(image, nullptr);
        // Height 0 marks the data as the bytes of an image file. Any other height means raw
        // texels, as the EmbeddedImage test shows.
        EXPECT_EQ(image->height, 0u);
        ASSERT_GT(image->data.size(), 8u);
        EXPECT_EQ(std::memcmp(image->data.data(), png, 4), 0) << "the PNG file as the model holds it";
    }
    // Comparing contents shows that slot 5 did not simply receive image 0 again, and that each
    // model file supplied its own "*0".
    EXPECT_NE(bumpy.mEmbeddedImages[0]->data, bumpy.mEmbeddedImages[5]->data);
    EXPECT_NE(bumpy.mEmbeddedImages[0]->data, view.mEmbeddedImages[0]->data);
    // Both materials of embedded.gltf name "*0": one copy of its image serves both.
    EXPECT_EQ(again.mEmbeddedImages[0], bumpy.mEmbeddedImages[0]);
    // The ten slots other than 0 and 5. Path and image go together here: a slot with no path must
    // have no image either.
    for (std::size_t slot : {1, 2, 3, 4, 6, 7, 8, 9, 10, 11}) {
        EXPECT_TRUE(bumpy.mTexturePaths[slot].empty()) << slot;
        EXPECT_EQ(bumpy.mEmbeddedImages[slot], nullptr) << slot;
    }
    // Files named by a material have no embedded image.
    auto files = load("textured_a.gltf")->material_config_for_mesh(0);
    EXPECT_EQ(files.mTexturePaths[0], fixtures + "/textures/checker.png");
    // A path with a null image is how a texture on disk differs from an embedded one.
    EXPECT_EQ(files.mEmbeddedImages[0], nullptr);
    EXPECT_EQ(files.mEmbeddedImages[5], nullptr);
}

TEST(MaterialDescription, AnEmbeddedTextureTheFileDoesNotHoldGivesTheRuntimeErrorNamingTheModel)
{
    // The import is expected to succeed although a material names an image that is not there. It
    // stands outside the try block, so the error counts only if it arises while the descriptions
    // are built.
    auto m = load("missing_embedded.gltf");
    const std::string expected = "Loading embedded texture '*3' of model '" + fixtures +
                                 "/missing_embedded.gltf' failed.";
    try {
        gvk::materials_with_meshes(*m);
        ADD_FAILURE() << "expected an error";
    } catch (const gvk::runtime_error& e) {
        EXPECT_EQ(std::string{e.what()}, expected);
    }
}

TEST(EmbeddedImage, FileBytesAreKeptAndRawTexelsTurnFromBgraIntoRgba)
{
    aiTexture raw;
    raw.mWidth = 2;
    // A 2 by 3 image has six texels, and its unequal sides make a swap of width and height
    // visible.
    raw.mHeight = 3;
    // Allocated with new[] because aiTexture's destructor releases pcData with delete[].
    raw.pcData = new aiTexel[6];
    std::vector<std::uint8_t> rgba;
    for (unsigned char i = 0; i < 6; ++i) {
        // Each channel has its own range of values, so any mix-up shows. Texel 4 is stored as b 4,
        // g 14, r 24, a 34 and must come out as 24, 14, 4, 34.
        const unsigned char b = i, g = 10 + i, r = 20 + i, a = 30 + i;
        raw.pcData[i] = aiTexel{b, g, r, a};
        rgba.insert(rgba.end(), {r, g, b, a});
    }
    auto texels = gvk::embedded_image_from(raw);
    EXPECT_EQ(texels.width, 2u);
    EXPECT_EQ(texels.height, 3u);
    EXPECT_EQ(texels.data, rgba);

    // Height 0: pcData holds mWidth bytes of an image file.
    aiTexture file;
    const std::uint8_t bytes[6] = {0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10};
    file.mWidth = sizeof(bytes);
    file.mHeight = 0;
    // Two texels give 8 bytes of room for 6 bytes of data. As 6 is no multiple of 4, the result's
    // length must come from mWidth in bytes, and the two spare bytes must not appear in it.
    file.pcData = new aiTexel[2];
    std::memcpy(file.pcData, bytes, sizeof(bytes));
    auto compressed = gvk::embedded_image_from(file);
    EXPECT_EQ(compressed.height, 0u);
    // File bytes keep their order: the swap from BGRA to RGBA applies to raw texels only.
    EXPECT_EQ(compressed.data, std::vector<std::uint8_t>(bytes, bytes + sizeof(bytes)));
}

TEST(StreamReaders, MissingStreamsGiveTheDefaultsAndOneWarningEach)
{
    auto m = load("bare.gltf");
    struct expectation {
        const char* mesh;
        std::size_t vertices;
        bool hasNormals, hasUv, hasTangents;
    };
    // Each false flag stands for one stream that must be filled with a default and reported. The
    // number of vertices also fixes the expected number of indices.
    const expectation cases[] = {
        {"positions_only", 3, false, false, false},
        {"without_uv", 4, true, false, false},  // no texture coordinates, so no tangents are computed
        {"complete", 4, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mesh);
        const std::size_t k = mesh_named(*m, c.mesh);
        // The warnings go to standard output, so all readers run while it is captured. The size
        // checks wait until the capture has ended, since a fatal assertion in between would leave
        // the function with it still running.
        testing::internal::CaptureStdout();
        auto positions = m->positions_for_mesh(k);
        auto uvs = m->texture_coordinates_for_mesh(k, 0);
        auto normals = m->normals_for_mesh(k);
        auto tangents = m->tangents_for_mesh(k);
        auto indices = m->indices_for_mesh(k);
        const std::string out = testing::internal::GetCapturedStdout();
        // The size checks are fatal because the loop below indexes the streams up to c.vertices.
        // They also show that a default stream is as long as the position stream.
        ASSERT_EQ(positions.size(), c.vertices);
        ASSERT_EQ(uvs.size(), c.vertices);
        ASSERT_EQ(normals.size(), c.vertices);
        ASSERT_EQ(tangents.size(), c.vertices);
        // Three vertices form one triangle with 3 indices, while the four-vertex quads are two
        // triangles with 6.
        EXPECT_EQ(indices.size(), c.vertices == 3 ? 3u : 6u);
        // This gives 3 warnings for positions_only, 2 for without_uv and 0 for complete.
        EXPECT_EQ(count_of(out, "WARN: "), (c.hasNormals ? 0 : 1) + (c.hasUv ? 0 : 1) + (c.hasTangents ? 0 : 1)) << out;
        const std::string where = "mesh at index " + std::to_string(k);
        // Each warning must name the mesh it is about, so both texts have to occur equally often.
        EXPECT_EQ(count_of(out, where), count_of(out, "WARN: ")) << out;
        for (std::size_t v = 0; v < c.vertices; ++v) {
            if (!c.hasNormals) {
                EXPECT_EQ(normals[v], glm::vec3(0, 0, 1));
            }
            if (!c.hasUv) {
                EXPECT_EQ(uvs[v], glm::vec2(0, 0));
            }
            if (!c.hasTangents) {
                EXPECT_EQ(tangents[v], glm::vec3(1, 0, 0));
            } else {
                // A computed tangent needs a tolerance, while the defaults are constants and
                // compare exactly. (0, 1, 0) also differs from the default (1, 0, 0), so the two
                // cannot be confused.
                EXPECT_NEAR(glm::distance(tangents[v], glm::vec3(0, 1, 0)), 0.0f, 1e-5f) << "computed tangent";
            }
        }
        // The glTF importer presents v as 1 - v: the file's (0, 0), (0, 1), (1, 1), (1, 0).
        if (c.hasUv) {
            EXPECT_EQ(uvs, (std::vector<glm::vec2>{{0, 1}, {0, 0}, {1, 0}, {1, 1}}));
        } else {
            EXPECT_NE(out.find("no texture coordinates"), std::string::npos);
        }
        if (c.hasNormals) {
            // This value equals the default normal, so it cannot prove by itself that the normals
            // were read. The warning count above does that.
            EXPECT_EQ(normals[0], glm::vec3(0, 0, 1));
        } else {
            EXPECT_NE(out.find("no normals"), std::string::npos);
        }
        if (!c.hasTangents) {
            EXPECT_NE(out.find("no tangents"), std::string::npos);
        }
    }
}

TEST(StreamReaders, TextureCoordinateChannelsByComponentCount)
{
    auto m = load("bare.gltf");
    const std::size_t k = mesh_named(*m, "complete");
    // The cast allows the imported scene to be edited in place, to set component counts by hand.
    // The model was loaded for this test alone, so the edits reach no other test.
    aiMesh* mesh = const_cast<aiScene*>(m->handle())->mMeshes[k];
    // A third component is ignored; a single component gives (u, 0).
    mesh->mNumUVComponents[0] = 3;
    // 7 occurs nowhere else in the coordinates, so it would stand out if the third component
    // leaked into the result.
    mesh->mTextureCoords[0][3].z = 7.0f;
    auto three = m->texture_coordinates_for_mesh(k, 0);
    EXPECT_EQ(three[3], glm::vec2(1, 1));
    mesh->mNumUVComponents[0] = 1;
    auto one = m->texture_coordinates_for_mesh(k, 0);
    // The scene still holds the second component and the reader must drop it: vertex 3 is stored
    // as (1, 1) and has to come back as (1, 0).
    for (std::size_t v = 0; v < one.size(); ++v) EXPECT_EQ(one[v], glm::vec2(mesh->mTextureCoords[0][v].x, 0.0f));
    EXPECT_EQ(one[2], glm::vec2(1, 0));
    // 0 and 4 lie just outside the accepted counts of 1 to 3. The error is a logic_error here,
    // unlike the runtime_error for files that fail to load.
    for (unsigned int bad : {0u, 4u}) {
        mesh->mNumUVComponents[0] = bad;
        try {
            m->texture_coordinates_for_mesh(k, 0);
            ADD_FAILURE() << "expected an error for " << bad << " components";
        } catch (const gvk::logic_error& e) {
            EXPECT_EQ(std::string{e.what()}, "Can't handle a number of " + std::to_string(bad) +
                                                 " uv components for mesh at index " + std::to_string(k) + ", set 0.");
        }
    }
}

TEST(TexturePlan, DefaultsFirstThenEachDistinctPathOnce)
{
    auto a = load("textured_a.gltf");
    auto b = load("textured_b.gltf");
    std::vector<gvk::material_config> list;
    // The models are visited in this order, and the list keeps it. The order matters because plan
    // entries are numbered by first appearance.
    for (auto* m : {&a.get(), &b.get()})
        for (auto& g : gvk::materials_with_meshes(*m)) list.push_back(std::get<0>(g));
    ASSERT_EQ(list.size(), 3u);  // checker_bumpy, checker, untextured
    auto plan = gvk::plan_textures(list);
    EXPECT_TRUE(plan.whiteNeeded);
    EXPECT_TRUE(plan.flatNormalNeeded);
    const std::string checker = fixtures + "/textures/checker.png";
    const std::string normal = fixtures + "/textures/normal.png";
    // The first material names the checker in slot 0 and the normal map in slot 5, so the checker
    // comes first.
    EXPECT_EQ(plan.paths, (std::vector<std::string>{checker, normal}));
    ASSERT_EQ(plan.slotEntries.size(), 3u);
    for (std::size_t i = 0; i < list.size(); ++i) {
        for (std::size_t slot = 0; slot < 12; ++slot) {
            const std::string& path = list[i].mTexturePaths[slot];
            // White is entry 0 and the flat normal entry 1, so the paths start at 2: checker is 2
            // and normal is 3. An empty slot gets 0, except slot 5, which gets 1.
            std::int32_t expected = path.empty() ? (slot == 5 ? 1 : 0) : (path == checker ? 2 : 3);
            EXPECT_EQ(plan.slotEntries[i][slot], expected) << "material " << i << " slot " << slot;
        }
    }
    // Both models name the checker: one entry, and both records point at it.
    EXPECT_EQ(plan.slotEntries[0][0], plan.slotEntries[1][0]);
}

TEST(TexturePlan, EmbeddedImagesOfTwoModelsStayApartAndEachIsPlannedOnce)
{
    // embedded.gltf imported twice (as the scene does with one file for several Renderables).
    auto a = load("embedded.gltf");
    auto b = load("embedded.glb");
    auto c = load("embedded.gltf");
    auto d = load("textured_b.gltf");
    std::vector<gvk::material_config> list;
    for (auto* m : {&a.get(), &b.get(), &c.get(), &d.get()})
        for (auto& g : gvk::materials_with_meshes(*m)) list.push_back(std::get<0>(g));
    ASSERT_EQ(list.size(), 7u);  // bumpy, base; view; bumpy, base; checker, untextured
    auto plan = gvk::plan_textures(list);
    const std::string gltf0 = fixtures + "/embedded.gltf/*0", gltf1 = fixtures + "/embedded.gltf/*1";
    const std::string glb0 = fixtures + "/embedded.glb/*0", checker = fixtures + "/textures/checker.png";
    // Seven materials give four paths. The second import of embedded.gltf produces the same keys
    // as the first and adds nothing.
    ASSERT_EQ(plan.paths, (std::vector<std::string>{gltf0, gltf1, glb0, checker}));
    // Runs parallel to paths: entry i holds the image for path i, or null if that path names a
    // file on disk, as the last one does.
    ASSERT_EQ(plan.embeddedImages.size(), 4u);
    EXPECT_EQ(plan.embeddedImages[0], list[0].mEmbeddedImages[0]);
    EXPECT_EQ(plan.embeddedImages[1], list[0].mEmbeddedImages[5]);
    EXPECT_EQ(plan.embeddedImages[2], list[2].mEmbeddedImages[0]);
    EXPECT_NE(plan.embeddedImages[2], nullptr);
    EXPECT_EQ(plan.embeddedImages[3], nullptr);
    // With 0 and 1 taken by the defaults, the four paths become 2, 3, 4 and 5. Only the two bumpy
    // materials, 0 and 3, have a normal map and so use entry 3 in slot 5.
    const std::int32_t diffuse[7] = {2, 2, 4, 2, 2, 5, 0};
    const std::int32_t normals[7] = {3, 1, 1, 3, 1, 1, 1};
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(plan.slotEntries[i][0], diffuse[i]) << "material " << i;
        EXPECT_EQ(plan.slotEntries[i][5], normals[i]) << "material " << i;
    }
}

TEST(TexturePlan, OnlyTheDefaultsThatAreNeeded)
{
    // No materials: no textures at all.
    auto none = gvk::plan_textures({});
    EXPECT_FALSE(none.whiteNeeded);
    EXPECT_FALSE(none.flatNormalNeeded);
    EXPECT_TRUE(none.paths.empty());

    // A material without textures: eleven slots at the white texture, slot 5 at the flat normal.
    auto plain = gvk::plan_textures({gvk::material_config{}});
    ASSERT_EQ(plain.slotEntries.size(), 1u);
    for (std::size_t slot = 0; slot < 12; ++slot) EXPECT_EQ(plain.slotEntries[0][slot], slot == 5 ? 1 : 0) << slot;

    // Every material slot textured: slot 11 still needs the white texture, nothing needs the flat normal.
    gvk::material_config full;
    // Slots 0 to 10 share three paths in turn, so slot 5 gets "t/2.png" and slot 11 stays empty.
    for (std::size_t slot = 0; slot < 11; ++slot) full.mTexturePaths[slot] = "t/" + std::to_string(slot % 3) + ".png";
    // The same material twice must give two sets of slot entries but no repeated path.
    auto p = gvk::plan_textures({full, full});
    EXPECT_TRUE(p.whiteNeeded);
    EXPECT_FALSE(p.flatNormalNeeded);
    EXPECT_EQ(p.paths, (std::vector<std::string>{"t/0.png", "t/1.png", "t/2.png"}));
    for (const auto& entries : p.slotEntries) {
        EXPECT_EQ(entries[11], 0);
        // Without the flat normal the paths start at 1, not 2: slot 5 has 5 % 3 = 2 and so entry
        // 3. A plan that kept entry 1 reserved would be off by one here.
        for (std::size_t slot = 0; slot < 11; ++slot) EXPECT_EQ(entries[slot], 1 + static_cast<int>(slot % 3)) << slot;
    }
}

TEST(MaterialRecord, BytesFollowTheRecordLayout)
{
    gvk::material_config c;
    c.mDiffuseColor = {0.1f, 0.2f, 0.3f, 0.0f};
    c.mEmissiveColor = {0.4f, 0.5f, 0.6f, 0.0f};
    c.mOpacity = 0.75f;
    c.mShininess = 32.0f;
    c.mReflectivity = 0.125f;
    std::array<std::int32_t, 12> indices;
    // Distinct numbers from 100 on reveal an index written to the wrong slot.
    for (int i = 0; i < 12; ++i) indices[i] = 100 + i;
    auto r = gvk::make_gpu_material_record(c, indices);
    unsigned char bytes[432];
    // The parts add up to 432: seven colours of 16 bytes end at 112, six floats at 136, the
    // reserved bytes at 192, twelve indices at 240 and twelve transforms of 16 bytes at 432.
    static_assert(sizeof(r) == sizeof(bytes));
    std::memcpy(bytes, &r, sizeof(bytes));
    auto f = [&](std::size_t off) {
        float v;
        // Copying the bytes out avoids reading the char array through a float pointer, which the
        // aliasing rules do not allow.
        std::memcpy(&v, bytes + off, 4);
        return v;
    };
    auto i32 = [&](std::size_t off) {
        std::int32_t v;
        std::memcpy(&v, bytes + off, 4);
        return v;
    };
    // Colours 0 and 3 are the diffuse and emissive values set above. The others were left alone
    // and must show the defaults: white for 1 and 2, zero for 4 to 6.
    const float colours[7][4] = {{0.1f, 0.2f, 0.3f, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0.4f, 0.5f, 0.6f, 0},
                                 {0, 0, 0, 0},          {0, 0, 0, 0}, {0, 0, 0, 0}};
    for (int k = 0; k < 7; ++k)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(f(16 * k + 4 * j), colours[k][j]) << "colour " << k;
    // Opacity lands at byte 112, shininess at 120 and reflectivity at 132. The values between them
    // are defaults.
    const float scalars[6] = {0.75f, 1.0f, 32.0f, 0.0f, 0.0f, 0.125f};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(f(112 + 4 * k), scalars[k]) << "scalar " << k;
    // The 56 reserved bytes must be zero and not left unset.
    for (std::size_t off = 136; off < 192; ++off) EXPECT_EQ(bytes[off], 0) << "reserved byte " << off;
    for (int k = 0; k < 12; ++k) EXPECT_EQ(i32(192 + 4 * k), 100 + k);
    for (int k = 0; k < 12; ++k) {
        // The last transform starts at 240 + 16 * 11 = 416 and its fourth float ends at 432, the
        // end of the record.
        EXPECT_EQ(f(240 + 16 * k + 0), 0.0f);
        EXPECT_EQ(f(240 + 16 * k + 4), 0.0f);
        EXPECT_EQ(f(240 + 16 * k + 8), 1.0f);
        EXPECT_EQ(f(240 + 16 * k + 12), 1.0f);
    }
}
