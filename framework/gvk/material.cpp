/*
 * Converts material descriptions into GPU records plus one texture list that the records index.
 * plan_textures settles the position of every texture without the GPU, and
 * gpu_materials_from_records then creates the textures in that same order. The two must stay in
 * step, since the records carry only positions. Paths that occur more than once share one entry.
 */
#include "gvk/material.hpp"
#include <cstring>
#include <unordered_map>
#include "avk/root.hpp"
#include "gvk/image_file.hpp"

namespace gvk {

// Floats are compared exactly. A new field that reaches the GPU record must be added here too, or
// materials differing only in it would compare equal.
bool material_config::operator==(const material_config& o) const
{
    return mDiffuseColor == o.mDiffuseColor && mAmbientColor == o.mAmbientColor && mSpecularColor == o.mSpecularColor &&
           mEmissiveColor == o.mEmissiveColor && mTransparentColor == o.mTransparentColor &&
           mReflectiveColor == o.mReflectiveColor && mReservedColor == o.mReservedColor && mOpacity == o.mOpacity &&
           mBumpScaling == o.mBumpScaling && mShininess == o.mShininess && mShininessStrength == o.mShininessStrength &&
           mRefractionIndex == o.mRefractionIndex && mReflectivity == o.mReflectivity &&
           mReservedValues == o.mReservedValues && mReservedBytes == o.mReservedBytes &&
           mTexturePaths == o.mTexturePaths && mTextureTransforms == o.mTextureTransforms;
}

texture_plan plan_textures(const std::vector<material_config>& materials)
{
    texture_plan plan;
    // A pass of its own, because the defaults sit at the front of the list and the first path's
    // position depends on how many are needed. An empty material list needs neither.
    for (const auto& m : materials) {
        for (std::size_t slot = 0; slot < material_texture_slot_count; ++slot) {
            if (!m.mTexturePaths[slot].empty()) continue;
            if (slot == normals_texture_slot) plan.flatNormalNeeded = true;
            else plan.whiteNeeded = true;
        }
    }
    const std::int32_t whiteEntry = 0;
    const std::int32_t flatEntry = plan.whiteNeeded ? 1 : 0;
    // With both defaults needed, white is 0, flat normal 1 and the first path 2. If only normals
    // slots are empty, flat normal is 0 and paths start at 1.
    std::int32_t next = (plan.whiteNeeded ? 1 : 0) + (plan.flatNormalNeeded ? 1 : 0);
    std::unordered_map<std::string, std::int32_t> entryOfPath;
    for (const auto& m : materials) {
        auto& entries = plan.slotEntries.emplace_back();
        for (std::size_t slot = 0; slot < material_texture_slot_count; ++slot) {
            const std::string& path = m.mTexturePaths[slot];
            if (path.empty()) {
                entries[slot] = slot == normals_texture_slot ? flatEntry : whiteEntry;
                continue;
            }
            // A known path keeps its earlier entry, and next advances only on insertion. Paths are
            // matched as plain strings, so two spellings of one file give two entries. The
            // embedded image is taken from the first use.
            auto [it, inserted] = entryOfPath.try_emplace(path, next);
            if (inserted) {
                plan.paths.push_back(path);
                plan.embeddedImages.push_back(m.mEmbeddedImages[slot]);
                ++next;
            }
            entries[slot] = it->second;
        }
    }
    return plan;
}

gpu_material_record
make_gpu_material_record(const material_config& m,
                         const std::array<std::int32_t, material_texture_slot_count>& textureIndices)
{
    gpu_material_record r;
    std::memset(&r, 0, sizeof(r));
    r.diffuseColor = m.mDiffuseColor;
    r.ambientColor = m.mAmbientColor;
    r.specularColor = m.mSpecularColor;
    r.emissiveColor = m.mEmissiveColor;
    r.transparentColor = m.mTransparentColor;
    r.reflectiveColor = m.mReflectiveColor;
    r.reservedColor = m.mReservedColor;
    r.opacity = m.mOpacity;
    r.bumpScaling = m.mBumpScaling;
    r.shininess = m.mShininess;
    r.shininessStrength = m.mShininessStrength;
    r.refractionIndex = m.mRefractionIndex;
    r.reflectivity = m.mReflectivity;
    // The destination's size sets the byte count, so the arrays on both sides must stay equally
    // long: 6 x 4 = 24 bytes here and 32 below.
    std::memcpy(r.reservedValues, m.mReservedValues.data(), sizeof(r.reservedValues));
    std::memcpy(r.reservedBytes, m.mReservedBytes.data(), sizeof(r.reservedBytes));
    for (std::size_t slot = 0; slot < material_texture_slot_count; ++slot) {
        r.textureIndices[slot] = textureIndices[slot];
        r.textureTransforms[slot] = m.mTextureTransforms[slot];
    }
    return r;
}

std::tuple<std::vector<gpu_material_record>, std::vector<avk::image_sampler>>
gpu_materials_from_records(const std::vector<material_config>& materials, bool srgb, bool flip, avk::image_usage usage,
                           avk::filter_mode filter, avk::border_handling_mode border, avk::sync s)
{
    constexpr float maxLod = 20.0f;
    texture_plan plan = plan_textures(materials);

    // Declared outside the try block, so the textures made so far still exist while the handler
    // waits and are released only after it rethrows.
    std::vector<avk::image_sampler> textures;
    try {
        // Always UNORM, whatever srgb says, so the texel values are read linearly: 127 becomes
        // about 0.498. The sync is copied for each upload because later ones need it again.
        auto addDefault = [&](const std::array<std::uint8_t, 4>& texel) {
            auto img = avk::create_image_from_pixels(1, 1, vk::Format::eR8G8B8A8Unorm, texel.data(), texel.size(),
                                                     usage, s);
            textures.push_back(avk::make_image_sampler(
                avk::make_image_view(std::move(img)),
                avk::make_sampler(avk::filter_mode::nearest_neighbor, avk::border_handling_mode::repeat, maxLod)));
        };
        // White, flat normal, then the paths: this order has to match the numbering in
        // plan_textures, or records would point at the wrong textures.
        if (plan.whiteNeeded) addDefault(white_texel);
        if (plan.flatNormalNeeded) addDefault(flat_normal_texel);
        for (std::size_t t = 0; t < plan.paths.size(); ++t) {
            const std::string& path = plan.paths[t];
            // Null means the path is a real file to open; otherwise the path only names the image
            // in an error message.
            const embedded_image* embedded = plan.embeddedImages[t].get();
            auto img = embedded ? create_image_from_embedded(*embedded, path, srgb, flip, usage, s)
                                : create_image_from_file(path, srgb, flip, usage, s);
            textures.push_back(avk::make_image_sampler(avk::make_image_view(std::move(img)),
                                                       avk::make_sampler(filter, border, maxLod)));
        }
    } catch (...) {
        // Uploads of the textures made so far may still be running; let them finish before the
        // textures are released.
        avk::current_root().device().waitIdle();
        throw;
    }

    std::vector<gpu_material_record> records;
    records.reserve(materials.size());
    // Record i pairs material i with slotEntries[i], which plan_textures filled in the same order.
    for (std::size_t i = 0; i < materials.size(); ++i)
        records.push_back(make_gpu_material_record(materials[i], plan.slotEntries[i]));
    return {std::move(records), std::move(textures)};
}

}  // namespace gvk
