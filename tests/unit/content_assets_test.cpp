// Checks the scene content in assets/ as the program will load it: every model through
// Assimp with the program's post-processing flags, the textures their materials name,
// where the models stand, the length of the G-buffer shader's texture array, and the music.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>
#include <mpg123.h>

// Header-only table of the program (this test does not link the program).
#include "scene/scene_models.hpp"

namespace {

const std::string kSourceDir = GLIMMERHOLD_SOURCE_DIR;
const std::string kShaderDir = GLIMMERHOLD_SHADER_DIR;
constexpr unsigned kImportFlags = 0x109;  // CalcTangentSpace | Triangulate | PreTransformVertices

// The fourteen model loads of the program, in its order (the spotlight file four times).
std::vector<std::string> model_loads()
{
    std::vector<std::string> paths;
    for (const SceneModel& model : sceneModels) paths.push_back(model.path);
    return paths;
}
const std::vector<std::string> kModelLoads = model_loads();

// Texture kinds of the material record's slots 0 to 10; slot 11 never takes a file.
const std::array<aiTextureType, 11> kSlotKinds = {
    aiTextureType_DIFFUSE,      aiTextureType_SPECULAR,   aiTextureType_AMBIENT,   aiTextureType_EMISSIVE,
    aiTextureType_HEIGHT,       aiTextureType_NORMALS,    aiTextureType_SHININESS, aiTextureType_OPACITY,
    aiTextureType_DISPLACEMENT, aiTextureType_REFLECTION, aiTextureType_LIGHTMAP};
constexpr int kNormalsSlot = 5;

std::string full(const std::string& relative) { return kSourceDir + "/" + relative; }

struct Vec3 {
    double x, y, z;
};

Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

using Triangle = std::array<Vec3, 3>;

// A loaded model: the importer (which owns the scene) and the scene.
struct Model {
    std::unique_ptr<Assimp::Importer> importer = std::make_unique<Assimp::Importer>();
    const aiScene* scene = nullptr;

    explicit Model(const std::string& relative) { scene = importer->ReadFile(full(relative), kImportFlags); }

    std::vector<Triangle> triangles() const
    {
        std::vector<Triangle> out;
        for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
            const aiMesh* mesh = scene->mMeshes[m];
            for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
                Triangle t;
                for (int k = 0; k < 3; ++k) {
                    const aiVector3D& v = mesh->mVertices[mesh->mFaces[f].mIndices[k]];
                    t[k] = {v.x, v.y, v.z};
                }
                out.push_back(t);
            }
        }
        return out;
    }

    // Axis-aligned bounds of all vertices: {min, max}.
    std::pair<Vec3, Vec3> bounds() const
    {
        Vec3 lo{1e30, 1e30, 1e30}, hi{-1e30, -1e30, -1e30};
        for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
            const aiMesh* mesh = scene->mMeshes[m];
            for (unsigned i = 0; i < mesh->mNumVertices; ++i) {
                const aiVector3D& v = mesh->mVertices[i];
                lo = {std::min(lo.x, double(v.x)), std::min(lo.y, double(v.y)), std::min(lo.z, double(v.z))};
                hi = {std::max(hi.x, double(v.x)), std::max(hi.y, double(v.y)), std::max(hi.z, double(v.z))};
            }
        }
        return {lo, hi};
    }
};

// Does the segment from a to b cross the triangle? (Moller-Trumbore.)
bool segment_hits(Vec3 a, Vec3 b, const Triangle& t)
{
    Vec3 d = sub(b, a);
    Vec3 e1 = sub(t[1], t[0]), e2 = sub(t[2], t[0]);
    Vec3 p = cross(d, e2);
    double det = dot(e1, p);
    if (std::abs(det) < 1e-12) return false;
    Vec3 s = sub(a, t[0]);
    double u = dot(s, p) / det;
    if (u < 0 || u > 1) return false;
    Vec3 q = cross(s, e1);
    double v = dot(d, q) / det;
    if (v < 0 || u + v > 1) return false;
    double w = dot(e2, q) / det;
    return w >= 0 && w <= 1;
}

bool segment_hits_any(Vec3 a, Vec3 b, const std::vector<Triangle>& tris)
{
    return std::any_of(tris.begin(), tris.end(), [&](const Triangle& t) { return segment_hits(a, b, t); });
}

// The door's pose in the scene: turned by `degrees` about +y, then moved to its hinge.
std::vector<Triangle> placed_door(const std::vector<Triangle>& local, double degrees)
{
    const Vec3 hinge{-0.396769, 0.456482, -7.10977};
    double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    std::vector<Triangle> out = local;
    for (auto& t : out)
        for (auto& v : t) v = {c * v.x + s * v.z + hinge.x, v.y + hinge.y, -s * v.x + c * v.z + hinge.z};
    return out;
}

// Reads the length of the sampler array at (set 0, binding 0) from a SPIR-V module (for a length
// set by a specialization constant, the constant's default).
std::optional<uint32_t> sampler_array_length(const std::string& spv_path)
{
    std::ifstream in(spv_path, std::ios::binary);
    std::vector<uint32_t> words;
    uint32_t w;
    while (in.read(reinterpret_cast<char*>(&w), 4)) words.push_back(w);
    if (words.size() < 5 || words[0] != 0x07230203) return std::nullopt;
    std::map<uint32_t, uint32_t> set_of, binding_of, pointee, array_length_id, constant;
    std::set<uint32_t> variables;
    for (size_t i = 5; i < words.size();) {
        uint32_t op = words[i] & 0xFFFF, count = words[i] >> 16;
        if (count == 0 || i + count > words.size()) return std::nullopt;
        const uint32_t* a = &words[i + 1];
        switch (op) {
        case 71:  // OpDecorate target decoration literal
            if (count >= 4 && a[1] == 34) set_of[a[0]] = a[2];
            if (count >= 4 && a[1] == 33) binding_of[a[0]] = a[2];
            break;
        case 32: pointee[a[0]] = a[2]; break;          // OpTypePointer
        case 28: array_length_id[a[0]] = a[2]; break;  // OpTypeArray
        case 43:                                       // OpConstant
        case 50:
            if (count >= 4) constant[a[1]] = a[2];
            break;  // OpSpecConstant (its default)
        case 59:
            pointee[a[1]] = pointee[a[0]];
            variables.insert(a[1]);
            break;  // OpVariable
        default: break;
        }
        i += count;
    }
    for (uint32_t v : variables) {
        if (set_of.count(v) && binding_of.count(v) && set_of[v] == 0 && binding_of[v] == 0) {
            auto arr = array_length_id.find(pointee[v]);
            if (arr == array_length_id.end() || !constant.count(arr->second)) return std::nullopt;
            return constant[arr->second];
        }
    }
    return std::nullopt;
}

// The texture list the program builds from its fourteen loads: the white texture when any
// slot is empty, the flat-normal texture when a normals slot is empty, then one entry per
// distinct full texture path.
struct TextureCensus {
    bool white = false;
    bool flat_normal = false;
    std::set<std::string> paths;
    std::map<std::string, std::set<std::string>> models_of_path;
    bool any_normal_map = false;
    size_t length() const { return (white ? 1 : 0) + (flat_normal ? 1 : 0) + paths.size(); }
};

TextureCensus census()
{
    TextureCensus c;
    for (const auto& path : kModelLoads) {
        Model model(path);
        if (!model.scene) continue;
        std::string dir = path.substr(0, path.rfind('/'));
        std::set<unsigned> used;
        for (unsigned m = 0; m < model.scene->mNumMeshes; ++m) used.insert(model.scene->mMeshes[m]->mMaterialIndex);
        for (unsigned mi : used) {
            const aiMaterial* mat = model.scene->mMaterials[mi];
            c.white = true;  // slot 11 always takes the white texture
            for (int slot = 0; slot < int(kSlotKinds.size()); ++slot) {
                aiString tex;
                if (mat->GetTextureCount(kSlotKinds[slot]) == 0 ||
                    mat->GetTexture(kSlotKinds[slot], 0, &tex) != AI_SUCCESS || tex.length == 0) {
                    (slot == kNormalsSlot ? c.flat_normal : c.white) = true;
                    continue;
                }
                std::string p = dir + "/" + tex.C_Str();
                c.paths.insert(p);
                c.models_of_path[p].insert(path);
                if (slot == kNormalsSlot) c.any_normal_map = true;
            }
        }
    }
    return c;
}

}  // namespace

// Every file imports with the program's flags into triangles with the four streams the
// renderer uploads, and every texture a used material names exists.
TEST(ContentModels, ImportWithProgramFlagsAndNameExistingTextures)
{
    std::set<std::string> files(kModelLoads.begin(), kModelLoads.end());
    ASSERT_EQ(files.size(), 11u);
    for (const auto& path : files) {
        SCOPED_TRACE(path);
        Model model(path);
        ASSERT_NE(model.scene, nullptr) << model.importer->GetErrorString();
        ASSERT_GT(model.scene->mNumMeshes, 0u);
        std::string dir = path.substr(0, path.rfind('/'));
        for (unsigned m = 0; m < model.scene->mNumMeshes; ++m) {
            const aiMesh* mesh = model.scene->mMeshes[m];
            EXPECT_GT(mesh->mNumFaces, 0u);
            EXPECT_TRUE(mesh->HasNormals());
            EXPECT_TRUE(mesh->HasTangentsAndBitangents());
            EXPECT_TRUE(mesh->HasTextureCoords(0));
            EXPECT_EQ(mesh->mNumUVComponents[0], 2u);
            for (unsigned f = 0; f < mesh->mNumFaces; ++f) ASSERT_EQ(mesh->mFaces[f].mNumIndices, 3u);
            const aiMaterial* mat = model.scene->mMaterials[mesh->mMaterialIndex];
            for (aiTextureType kind : kSlotKinds) {
                for (unsigned t = 0; t < mat->GetTextureCount(kind); ++t) {
                    aiString tex;
                    ASSERT_EQ(mat->GetTexture(kind, t, &tex), AI_SUCCESS);
                    std::string p = dir + "/" + tex.C_Str();
                    EXPECT_TRUE(std::filesystem::is_regular_file(full(p))) << p;
                }
            }
        }
    }
}

// The G-buffer shader's texture array is by default (the program sets its length to the number of
// textures it loads) exactly as long as the texture list the program builds from the scene's
// materials; the scene has a normal map and a texture that two models share, so both the normals
// slot and the load-once rule are exercised.
TEST(ContentModels, TextureArrayLengthMatchesScene)
{
    TextureCensus c = census();
    EXPECT_TRUE(c.white);
    EXPECT_TRUE(c.flat_normal);
    EXPECT_TRUE(c.any_normal_map);
    bool shared = std::any_of(c.models_of_path.begin(), c.models_of_path.end(),
                              [](const auto& e) { return e.second.size() >= 2; });
    EXPECT_TRUE(shared) << "no texture file is named by two models";
    std::optional<uint32_t> declared = sampler_array_length(kShaderDir + "/gbuffer.frag.spv");
    ASSERT_TRUE(declared.has_value()) << "no sized sampler array at (0, 0) in gbuffer.frag.spv";
    EXPECT_EQ(*declared, c.length()) << "gbuffer.frag declares " << *declared << " textures, the scene yields "
                                     << c.length();
}

// The models stand where the scene's time lines and camera flight expect them.
TEST(ContentModels, LayoutFitsCameraFlightDoorAndWalls)
{
    Model base("assets/scene_base.gltf"), ceiling("assets/ceiling.gltf"), door("assets/door.gltf");
    Model left("assets/wall_left.gltf"), right("assets/wall_right.gltf"), front("assets/wall_front.gltf"),
        back("assets/wall_back.gltf"), sky("assets/sky.gltf"), speakers("assets/speakers.gltf");
    for (const Model* m : {&base, &ceiling, &door, &left, &right, &front, &back, &sky, &speakers})
        ASSERT_NE(m->scene, nullptr);

    std::vector<Triangle> fixed;
    for (const Model* m : {&base, &ceiling, &left, &right, &front, &back, &speakers}) {
        auto t = m->triangles();
        fixed.insert(fixed.end(), t.begin(), t.end());
    }
    // The flight from (0, 1.5, 0) to (0, 1.5, -12) passes nothing but the door.
    EXPECT_FALSE(segment_hits_any({0, 1.5, 0}, {0, 1.5, -12}, fixed));
    // Closed, the door fills the doorway; opened 100 degrees (and the eased swing beyond
    // it) it clears the flight path, swinging away from the camera to -z.
    auto leaf = door.triangles();
    EXPECT_TRUE(segment_hits_any({0, 1.5, 0}, {0, 1.5, -12}, placed_door(leaf, 0)));
    EXPECT_TRUE(segment_hits_any({0, 1.0, -6.5}, {0, 1.0, -7.7}, placed_door(leaf, 0)));
    for (double deg : {100.0, 110.5}) {
        auto open = placed_door(leaf, deg);
        EXPECT_FALSE(segment_hits_any({0, 1.5, 0}, {0, 1.5, -12}, open)) << deg;
        for (const auto& t : open)
            for (const auto& v : t) EXPECT_LT(v.z, -7.0) << "door swings towards the camera at " << deg;
    }
    // The floor lies at y = 0 under the whole flight.
    EXPECT_TRUE(segment_hits_any({0, 0.05, -3}, {0, -0.05, -3}, base.triangles()));
    EXPECT_TRUE(segment_hits_any({0, 0.05, -15}, {0, -0.05, -15}, base.triangles()));
    // Overhead the start area sees the sky (the ceiling is hidden there); the ceiling
    // covers the far room.
    auto ceiling_tris = ceiling.triangles();
    EXPECT_FALSE(segment_hits_any({0, 1.5, 0}, {0, 200, 0}, base.triangles()));
    EXPECT_TRUE(segment_hits_any({0, 1.5, 0}, {0, 200, 0}, sky.triangles()));
    EXPECT_TRUE(segment_hits_any({0, 1.5, -12}, {0, 200, -12}, ceiling_tris));
    // Each wall stands on the side it slides away to.
    EXPECT_LE(left.bounds().second.x, -4.99);
    EXPECT_GE(right.bounds().first.x, 4.99);
    EXPECT_LE(front.bounds().second.z, -17.99);
    EXPECT_GE(back.bounds().first.z, 2.99);
    // The loudspeakers stand near the music source at (0, 1.5, -12).
    auto [slo, shi] = speakers.bounds();
    EXPECT_NEAR((slo.z + shi.z) / 2, -12.0, 1.0);
    EXPECT_NEAR((slo.x + shi.x) / 2, 0.0, 0.5);
    // The sky dome encloses the scene even after it has moved 1 unit sideways.
    auto [klo, khi] = sky.bounds();
    EXPECT_LT(klo.x + 1, -20);
    EXPECT_GT(khi.x - 1, 20);
    EXPECT_GT(khi.y, 20);
}

// Local frames: the spotlight housing lies behind its lamp (it shines along -z), the bulb
// is a unit sphere around its origin.
TEST(ContentModels, SpotlightAndBulbFrames)
{
    Model spot("assets/spotlight.gltf"), bulb("assets/emissive_sphere.gltf");
    ASSERT_NE(spot.scene, nullptr);
    ASSERT_NE(bulb.scene, nullptr);
    auto [lo, hi] = spot.bounds();
    EXPECT_GE(lo.z, -0.02);
    EXPECT_GT(hi.z, 0.1);
    EXPECT_LT(std::max(std::abs(lo.x), std::abs(hi.x)), 0.3);
    for (const auto& t : bulb.triangles())
        for (const auto& v : t) EXPECT_NEAR(std::sqrt(dot(v, v)), 1.0, 1e-4);
}

namespace {

struct DecodedMusic {
    long rate = 0;
    int channels = 0;
    std::vector<float> mono;
};

std::optional<DecodedMusic> decode_mp3(const std::string& path)
{
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    if (!h) return std::nullopt;
    std::unique_ptr<mpg123_handle, void (*)(mpg123_handle*)> guard(h, [](mpg123_handle* p) {
        mpg123_close(p);
        mpg123_delete(p);
    });
    if (mpg123_open(h, path.c_str()) != MPG123_OK) return std::nullopt;
    DecodedMusic d;
    int encoding = 0;
    if (mpg123_getformat(h, &d.rate, &d.channels, &encoding) != MPG123_OK) return std::nullopt;
    mpg123_format_none(h);
    mpg123_format(h, d.rate, d.channels, MPG123_ENC_SIGNED_16);
    std::vector<int16_t> buf(8192);
    for (;;) {
        size_t done = 0;
        int r = mpg123_read(h, reinterpret_cast<unsigned char*>(buf.data()), buf.size() * 2, &done);
        size_t n = done / 2;
        for (size_t i = 0; i + d.channels <= n; i += d.channels) {
            float s = 0;
            for (int c = 0; c < d.channels; ++c) s += buf[i + c] / 32768.0f;
            d.mono.push_back(s / d.channels);
        }
        if (r == MPG123_DONE) break;
        if (r != MPG123_OK && r != MPG123_NEW_FORMAT) return std::nullopt;
    }
    return d;
}

}  // namespace

// The music decodes to a loop of whole 500 ms beats, at least 110 s long, whose kick sits
// 250 ms into every period (where the program's beat value peaks) and which joins its end
// to its start without a jump.
TEST(ContentMusic, DecodesToLoopWithKickMidPeriod)
{
    ASSERT_EQ(mpg123_init(), MPG123_OK);
    auto music = decode_mp3(full("assets/bgmusic.mp3"));
    ASSERT_TRUE(music.has_value());
    const auto& s = music->mono;
    const long rate = music->rate;
    ASSERT_GT(rate, 0);
    EXPECT_GE(double(s.size()) / rate, 110.0);
    EXPECT_EQ(s.size() % (rate / 2), 0u) << "not a whole number of beats: " << s.size() << " samples";

    // Energy of 5 ms windows; per period the loudest window must start 250..275 ms in, with
    // the window just before the kick far quieter (the onset is at 250 ms, not earlier).
    const long period = rate / 2, window = rate / 200;
    std::vector<double> prefix(s.size() + 1, 0.0);
    for (size_t i = 0; i < s.size(); ++i) prefix[i + 1] = prefix[i] + double(s[i]) * s[i];
    auto energy = [&](long from) {
        long a = std::clamp<long>(from, 0, long(s.size())), b = std::clamp<long>(from + window, 0, long(s.size()));
        return prefix[b] - prefix[a];
    };
    long periods = long(s.size()) / period, on_time = 0;
    for (long p = 0; p < periods; ++p) {
        long base = p * period, best = 0;
        double best_e = -1;
        for (long ms = 0; ms < 500; ++ms) {
            double e = energy(base + ms * rate / 1000);
            if (e > best_e) best_e = e, best = ms;
        }
        double before = energy(base + 240 * rate / 1000);
        if (best >= 250 && best <= 275 && before < 0.25 * best_e) ++on_time;
    }
    EXPECT_GE(on_time, periods * 98 / 100) << on_time << " of " << periods << " periods have the kick at 250 ms";

    // Seamless loop: the step from the last sample to the first is no larger than the
    // largest step inside the track's last 10 ms.
    double inner = 0;
    for (size_t i = s.size() - rate / 100; i + 1 < s.size(); ++i)
        inner = std::max(inner, double(std::abs(s[i + 1] - s[i])));
    EXPECT_LE(std::abs(s.front() - s.back()), inner + 0.01);
}
