#pragma once
// Material descriptions as read from model files, their GPU record and the conversion of a list of
// descriptions into records and the textures they name.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>
#include <glm/glm.hpp>
#include "avk/image.hpp"
#include "avk/image_upload.hpp"
#include "avk/sync.hpp"
#include "gvk/image_file.hpp"

namespace gvk {

// Texture slots of a material record, in index order.
inline constexpr std::size_t material_texture_slot_count = 12;
inline constexpr std::size_t normals_texture_slot = 5;

// One material as the model services describe it. Two descriptions are equal when every value that
// reaches the GPU record and every texture path are equal; the name, shading model, wireframe,
// two-sided and blending settings take no part. An embedded image is not compared: its path, which
// names the model file and the image's number in it, identifies it.
struct material_config {
    // Descriptive settings, not part of equality.
    std::string mName;
    int mShadingModel = 0;
    bool mWireframe = false;
    bool mTwoSided = false;
    int mBlendMode = 0;

    // Values of the record. A colour given by the material has its fourth component 0.
    glm::vec4 mDiffuseColor{1.0f};
    glm::vec4 mAmbientColor{1.0f};
    glm::vec4 mSpecularColor{1.0f};
    glm::vec4 mEmissiveColor{0.0f};
    glm::vec4 mTransparentColor{0.0f};
    glm::vec4 mReflectiveColor{0.0f};
    glm::vec4 mReservedColor{0.0f};
    float mOpacity = 1.0f;
    float mBumpScaling = 1.0f;
    float mShininess = 0.0f;
    float mShininessStrength = 0.0f;
    float mRefractionIndex = 0.0f;
    float mReflectivity = 0.0f;
    std::array<std::uint32_t, 6> mReservedValues{};
    std::array<std::uint8_t, 32> mReservedBytes{};
    // Full path of each slot's texture file; empty = the slot's default texture. For an image the
    // model file holds, the model path, "/", then the importer's name of the image ("*0", "*1", ...).
    std::array<std::string, material_texture_slot_count> mTexturePaths{};
    // Each slot's image when the model file holds it; null for a texture file and for a default.
    std::array<std::shared_ptr<const embedded_image>, material_texture_slot_count> mEmbeddedImages{};
    std::array<glm::vec4, material_texture_slot_count> mTextureTransforms = default_texture_transforms();

    static std::array<glm::vec4, material_texture_slot_count> default_texture_transforms()
    {
        std::array<glm::vec4, material_texture_slot_count> t;
        t.fill(glm::vec4{0.0f, 0.0f, 1.0f, 1.0f});
        return t;
    }

    bool operator==(const material_config& other) const;
    bool operator!=(const material_config& other) const { return !(*this == other); }
};

// The GPU record of one material (432 bytes, read by the G-buffer shader; no padding between records).
struct gpu_material_record {
    glm::vec4 diffuseColor;
    glm::vec4 ambientColor;
    glm::vec4 specularColor;
    glm::vec4 emissiveColor;
    glm::vec4 transparentColor;
    glm::vec4 reflectiveColor;
    glm::vec4 reservedColor;
    float opacity;
    float bumpScaling;
    float shininess;
    float shininessStrength;
    float refractionIndex;
    float reflectivity;
    std::uint32_t reservedValues[6];
    std::uint8_t reservedBytes[32];
    std::int32_t textureIndices[material_texture_slot_count];
    glm::vec4 textureTransforms[material_texture_slot_count];
};
static_assert(sizeof(gpu_material_record) == 432, "gpu_material_record must be 432 bytes");
static_assert(offsetof(gpu_material_record, opacity) == 112);
static_assert(offsetof(gpu_material_record, reflectivity) == 132);
static_assert(offsetof(gpu_material_record, reservedValues) == 136);
static_assert(offsetof(gpu_material_record, reservedBytes) == 160);
static_assert(offsetof(gpu_material_record, textureIndices) == 192);
static_assert(offsetof(gpu_material_record, textureTransforms) == 240);

// Pixels of the one-texel default textures (RGBA8).
inline constexpr std::array<std::uint8_t, 4> white_texel{255, 255, 255, 255};
inline constexpr std::array<std::uint8_t, 4> flat_normal_texel{127, 127, 255, 0};

// Where each record slot's texture comes from (the texture-list plan of a conversion), without
// touching the GPU: entry 0 is the white texture when any slot needs it, then the flat-normal
// texture when any slot needs it, then one entry per distinct path in order of first use.
struct texture_plan {
    bool whiteNeeded = false;
    bool flatNormalNeeded = false;
    std::vector<std::string> paths;  // distinct texture paths, in their entry order
    // Per path: the image a model file holds under it, null for a texture file.
    std::vector<std::shared_ptr<const embedded_image>> embeddedImages;
    // Per material, per slot: the position in the texture list.
    std::vector<std::array<std::int32_t, material_texture_slot_count>> slotEntries;
};
texture_plan plan_textures(const std::vector<material_config>& materials);

// The record of one material with the given texture indices.
gpu_material_record
make_gpu_material_record(const material_config& material,
                         const std::array<std::int32_t, material_texture_slot_count>& textureIndices);

// Converts the materials into records (entry i for material i) and the texture list their indices
// point into. Textures are loaded with `gvk::create_image_from_file`, or `create_image_from_embedded`
// for images the model files hold (sRGB format when `srgb`, flipped vertically when `flip`) with
// `usage`, and sampled with `filter`, `border` and a maximum level of detail of 20; the one-texel
// defaults are sampled nearest with repeat. Each upload is recorded under a copy of `s`.
std::tuple<std::vector<gpu_material_record>, std::vector<avk::image_sampler>>
gpu_materials_from_records(const std::vector<material_config>& materials, bool srgb, bool flip, avk::image_usage usage,
                           avk::filter_mode filter, avk::border_handling_mode border, avk::sync s);

}  // namespace gvk
