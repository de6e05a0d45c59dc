/*
 * Imports a model file through Assimp and turns its scene into plain data: material descriptions,
 * vertex streams and indices. The model owns the importer, and the importer owns the scene, so the
 * readers below work on scene memory that lives as long as the model. Every per-mesh reader first
 * goes through the same index check and then copies, so its result does not depend on the model
 * afterwards. Embedded textures are copied once at construction and shared by the material
 * descriptions. Grouping by material builds on those descriptions, one per mesh.
 */
#include "gvk/model.hpp"
#include <algorithm>
#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <fmt/format.h>
#include "gvk/errors.hpp"
#include "gvk/log.hpp"

namespace gvk {

// The header writes the flags as a plain number, so it needs no Assimp include. This check ties
// that number to the enumerators: 0x1 + 0x8 + 0x100 = 0x109.
static_assert(model_import_flags ==
              (aiProcess_CalcTangentSpace | aiProcess_Triangulate | aiProcess_PreTransformVertices));

// The importer must already hold a scene, because the scene is read here without a null check;
// import_model_file throws before it gets this far otherwise.
model_t::model_t(std::unique_ptr<Assimp::Importer> importer, std::string path)
    : mImporter{std::move(importer)}, mPath{std::move(path)}
{
    const aiScene* scene = handle();
    // The images keep the scene's texture order, so a texture index from the scene is also an
    // index into mEmbeddedImages.
    for (unsigned int t = 0; t < scene->mNumTextures; ++t)
        mEmbeddedImages.push_back(std::make_shared<const embedded_image>(embedded_image_from(*scene->mTextures[t])));
}
// The move operations and the destructor are defined here because Importer is only
// forward-declared in the header, and unique_ptr needs the complete type to delete it. A
// moved-from model has no importer, so its scene must not be asked for.
model_t::model_t(model_t&&) noexcept = default;
model_t& model_t::operator=(model_t&&) noexcept = default;
model_t::~model_t() = default;

const aiScene* model_t::handle() const { return mImporter->GetScene(); }

std::size_t model_t::num_meshes() const { return handle()->mNumMeshes; }

namespace {
// The returned reference points into the scene and is valid only while the model lives. In a model
// of 3 meshes, index 2 is the last one accepted and 3 throws.
const aiMesh& mesh_at(const model_t& m, std::size_t meshIndex)
{
    const aiScene* scene = m.handle();
    if (meshIndex >= scene->mNumMeshes)
        throw logic_error(fmt::format("There is no mesh at index {} in model '{}'.", meshIndex, m.path()));
    return *scene->mMeshes[meshIndex];
}

// The importer's texture type of each record slot (slot 11 is never taken from a material).
constexpr aiTextureType slot_texture_types[material_texture_slot_count - 1] = {
    aiTextureType_DIFFUSE,      aiTextureType_SPECULAR,   aiTextureType_AMBIENT,   aiTextureType_EMISSIVE,
    aiTextureType_HEIGHT,       aiTextureType_NORMALS,    aiTextureType_SHININESS, aiTextureType_OPACITY,
    aiTextureType_DISPLACEMENT, aiTextureType_REFLECTION, aiTextureType_LIGHTMAP,
};

// Each AI_MATKEY macro expands to the key, type and index arguments together. A property the
// material lacks leaves the target at its default; one that is found gets 0 as its fourth
// component, whatever alpha was read.
void read_colour(const aiMaterial* mat, const char* key, unsigned int type, unsigned int index, glm::vec4& target)
{
    aiColor4D c;
    if (aiGetMaterialColor(mat, key, type, index, &c) == AI_SUCCESS) target = glm::vec4{c.r, c.g, c.b, 0.0f};
}

void read_float(const aiMaterial* mat, const char* key, unsigned int type, unsigned int index, float& target)
{
    // ai_real is double in double-precision builds of Assimp, hence the cast below.
    ai_real v;
    if (aiGetMaterialFloat(mat, key, type, index, &v) == AI_SUCCESS) target = static_cast<float>(v);
}

std::vector<glm::vec3> vec3_stream(const aiVector3D* values, unsigned int count)
{
    std::vector<glm::vec3> out;
    out.reserve(count);
    for (unsigned int v = 0; v < count; ++v) out.emplace_back(values[v].x, values[v].y, values[v].z);
    return out;
}

std::string model_directory_prefix(const std::string& modelPath)
{
    // "assets/car/car.obj" gives "assets/car/", and "/car.obj" gives "/". Only "/" counts as a
    // separator.
    auto slash = modelPath.find_last_of('/');
    // A model path without a directory names a file in the working directory, and so do its textures.
    return slash == std::string::npos ? std::string{} : modelPath.substr(0, slash) + "/";
}
}  // namespace

material_config model_t::material_config_for_mesh(std::size_t meshIndex) const
{
    const aiMesh& mesh = mesh_at(*this, meshIndex);
    const aiMaterial* mat = handle()->mMaterials[mesh.mMaterialIndex];
    material_config c;

    aiString name;
    if (mat->Get(AI_MATKEY_NAME, name) == AI_SUCCESS) c.mName = name.C_Str();
    // One variable serves all the integer properties; it is read only after a successful Get, so a
    // value left from an earlier property is not taken for a missing one.
    int i = 0;
    if (mat->Get(AI_MATKEY_SHADING_MODEL, i) == AI_SUCCESS) c.mShadingModel = i;
    if (mat->Get(AI_MATKEY_ENABLE_WIREFRAME, i) == AI_SUCCESS) c.mWireframe = i != 0;
    if (mat->Get(AI_MATKEY_TWOSIDED, i) == AI_SUCCESS) c.mTwoSided = i != 0;
    if (mat->Get(AI_MATKEY_BLEND_FUNC, i) == AI_SUCCESS) c.mBlendMode = i;

    read_colour(mat, AI_MATKEY_COLOR_DIFFUSE, c.mDiffuseColor);
    read_colour(mat, AI_MATKEY_COLOR_AMBIENT, c.mAmbientColor);
    read_colour(mat, AI_MATKEY_COLOR_SPECULAR, c.mSpecularColor);
    read_colour(mat, AI_MATKEY_COLOR_EMISSIVE, c.mEmissiveColor);
    read_colour(mat, AI_MATKEY_COLOR_TRANSPARENT, c.mTransparentColor);
    read_colour(mat, AI_MATKEY_COLOR_REFLECTIVE, c.mReflectiveColor);
    read_float(mat, AI_MATKEY_OPACITY, c.mOpacity);
    read_float(mat, AI_MATKEY_BUMPSCALING, c.mBumpScaling);
    read_float(mat, AI_MATKEY_SHININESS, c.mShininess);
    read_float(mat, AI_MATKEY_SHININESS_STRENGTH, c.mShininessStrength);
    read_float(mat, AI_MATKEY_REFRACTI, c.mRefractionIndex);
    read_float(mat, AI_MATKEY_REFLECTIVITY, c.mReflectivity);

    const std::string prefix = model_directory_prefix(mPath);
    for (std::size_t slot = 0; slot < material_texture_slot_count - 1; ++slot) {
        aiString texPath;
        // Only the first texture of each type is used. A slot without one, or with an empty path,
        // keeps its defaults.
        if (mat->GetTextureCount(slot_texture_types[slot]) == 0 ||
            mat->GetTexture(slot_texture_types[slot], 0, &texPath) != AI_SUCCESS || texPath.length == 0)
            continue;
        // The importer names embedded textures "*N"; some formats name them by their original file.
        const auto [texture, index] = handle()->GetEmbeddedTextureAndIndex(texPath.C_Str());
        if (texture) {
            c.mTexturePaths[slot] = fmt::format("{}/*{}", mPath, index);
            c.mEmbeddedImages[slot] = mEmbeddedImages[static_cast<std::size_t>(index)];
        } else if (texPath.data[0] == '*') {
            throw runtime_error(
                fmt::format("Loading embedded texture '{}' of model '{}' failed.", texPath.C_Str(), mPath));
        } else {
            c.mTexturePaths[slot] = prefix + texPath.C_Str();
        }
    }
    return c;
}

std::vector<glm::vec3> model_t::positions_for_mesh(std::size_t meshIndex) const
{
    const aiMesh& mesh = mesh_at(*this, meshIndex);
    return vec3_stream(mesh.mVertices, mesh.mNumVertices);
}

std::vector<glm::vec2> model_t::texture_coordinates_for_mesh(std::size_t meshIndex, unsigned int set) const
{
    const aiMesh& mesh = mesh_at(*this, meshIndex);
    // A set number beyond Assimp's limit is treated like a missing set. After this check, `set` is
    // a valid index into the per-set arrays below.
    if (set >= AI_MAX_NUMBER_OF_TEXTURECOORDS || !mesh.HasTextureCoords(set)) {
        LOG_WARNING(
            "The mesh at index {} of model '{}' has no texture coordinates of set {}; (0, 0) is used for every vertex.",
            meshIndex, mPath, set);
        // The default stream still has one entry per vertex, so it stays aligned with the
        // positions and can be indexed by the same indices.
        return std::vector<glm::vec2>(mesh.mNumVertices, glm::vec2{0.0f, 0.0f});
    }
    const unsigned int components = mesh.mNumUVComponents[set];
    if (components < 1 || components > 3)
        throw logic_error(fmt::format("Can't handle a number of {} uv components for mesh at index {}, set {}.",
                                      components, meshIndex, set));
    std::vector<glm::vec2> out;
    out.reserve(mesh.mNumVertices);
    for (unsigned int v = 0; v < mesh.mNumVertices; ++v) {
        const aiVector3D& t = mesh.mTextureCoords[set][v];
        // A third component is dropped. With one component, v is set to 0 here instead of being
        // read from the channel.
        out.emplace_back(t.x, components == 1 ? 0.0f : t.y);
    }
    return out;
}

std::vector<glm::vec3> model_t::normals_for_mesh(std::size_t meshIndex) const
{
    const aiMesh& mesh = mesh_at(*this, meshIndex);
    if (mesh.HasNormals()) return vec3_stream(mesh.mNormals, mesh.mNumVertices);
    LOG_WARNING("The mesh at index {} of model '{}' has no normals; (0, 0, 1) is used for every vertex.", meshIndex,
                mPath);
    return std::vector<glm::vec3>(mesh.mNumVertices, glm::vec3{0.0f, 0.0f, 1.0f});
}

std::vector<glm::vec3> model_t::tangents_for_mesh(std::size_t meshIndex) const
{
    const aiMesh& mesh = mesh_at(*this, meshIndex);
    // Assimp computes tangents from normals and texture coordinates, so a mesh without either
    // usually ends up with the default below.
    if (mesh.HasTangentsAndBitangents()) return vec3_stream(mesh.mTangents, mesh.mNumVertices);
    LOG_WARNING("The mesh at index {} of model '{}' has no tangents; (1, 0, 0) is used for every vertex.", meshIndex,
                mPath);
    return std::vector<glm::vec3>(mesh.mNumVertices, glm::vec3{1.0f, 0.0f, 0.0f});
}

std::vector<std::uint32_t> model_t::indices_for_mesh(std::size_t meshIndex) const
{
    const aiMesh& mesh = mesh_at(*this, meshIndex);
    std::vector<std::uint32_t> out;
    // This is an upper bound, since skipped faces add nothing: 12 faces reserve 36 entries, and if
    // 2 of them are lines, 30 are filled. The cast comes before the multiplication so that the
    // product is not cut to 32 bits.
    out.reserve(static_cast<std::size_t>(mesh.mNumFaces) * 3);
    std::size_t skipped = 0;
    for (unsigned int f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        // Triangulation splits polygons but leaves points and lines as they are. Letting them
        // through would shift all later triangles, as the result is read in groups of three.
        if (face.mNumIndices != 3) {
            ++skipped;
            continue;
        }
        // The indices count from the mesh's own first vertex, so they fit the streams of the same
        // mesh only.
        out.insert(out.end(), face.mIndices, face.mIndices + 3);
    }
    if (skipped > 0)
        LOG_WARNING("The mesh at index {} of model '{}' has {} faces that are not triangles; they are left out.",
                    meshIndex, mPath, skipped);
    return out;
}

embedded_image embedded_image_from(const aiTexture& texture)
{
    embedded_image image;
    // With height 0, Assimp stores a whole compressed file in pcData, and mWidth is its size in
    // bytes rather than in pixels. The image's width and height are then left at their defaults.
    if (texture.mHeight == 0) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(texture.pcData);
        image.data.assign(bytes, bytes + texture.mWidth);
        return image;
    }
    image.width = texture.mWidth;
    image.height = texture.mHeight;
    // Widening one factor first makes the product a size_t. A 2x2 texture has 4 texels and yields
    // 16 bytes.
    const std::size_t count = std::size_t{texture.mWidth} * texture.mHeight;
    image.data.reserve(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        const aiTexel& t = texture.pcData[i];
        image.data.insert(image.data.end(), {t.r, t.g, t.b, t.a});
    }
    return image;
}

model import_model_file(const std::string& path, unsigned int flags)
{
    auto importer = std::make_unique<Assimp::Importer>();
    const aiScene* scene = importer->ReadFile(path, flags);
    // ReadFile can return a scene that is only partly filled, so a non-null pointer alone is not
    // enough.
    if (!scene || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) || !scene->mRootNode) {
        LOG_ERROR("The importer reports: {}", importer->GetErrorString());
        throw runtime_error(fmt::format("Loading model from '{}' failed.", path));
    }
    // Moving the unique_ptr does not move the importer itself, so the scene stays where it is.
    return model_t{std::move(importer), path};
}

// Meshes whose materials have different indices still share a group when their descriptions
// compare equal. Descriptions A, B, A give (A, {0, 2}) and (B, {1}).
std::vector<std::tuple<material_config, std::vector<std::size_t>>> materials_with_meshes(const model_t& m)
{
    std::vector<std::tuple<material_config, std::vector<std::size_t>>> groups;
    for (std::size_t k = 0; k < m.num_meshes(); ++k) {
        material_config c = m.material_config_for_mesh(k);
        // The linear search keeps the groups in order of first appearance and needs nothing but
        // equality from the description.
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return std::get<0>(g) == c; });
        if (it == groups.end()) groups.emplace_back(std::move(c), std::vector<std::size_t>{k});
        else std::get<1>(*it).push_back(k);
    }
    return groups;
}

}  // namespace gvk
