/*
 * Turns model files into uploaded meshes that share one material table. The meshes of each model
 * are grouped by material, append_mesh_data merges a group's streams, and upload_mesh_data copies
 * them into device buffers. Materials collect in a single list across all models, and a mesh's
 * materialIndex is its place in that list. Only after the last model are the textures counted,
 * checked against the capacity and loaded.
 */
#include "scene/load_models.hpp"
#include <string>
#include <tuple>
#include <vector>
#include "avk/buffer.hpp"
#include "avk/image_upload.hpp"
#include "gvk/errors.hpp"
#include "gvk/log.hpp"
#include "gvk/material.hpp"

void append_mesh_data(const gvk::model_t& model, std::size_t meshIndex, MeshData& target)
{
    // Must be read before the insertions below: with 100 positions already merged, index 5 of the
    // new mesh becomes 105. Read afterwards, it would send the indices past the mesh's own
    // vertices.
    const auto offset = static_cast<std::uint32_t>(target.positions.size());
    auto positions = model.positions_for_mesh(meshIndex);
    auto texCoords = model.texture_coordinates_for_mesh(meshIndex, 0);
    auto normals = model.normals_for_mesh(meshIndex);
    auto tangents = model.tangents_for_mesh(meshIndex);
    auto indices = model.indices_for_mesh(meshIndex);
    // The four vertex streams must grow by the same count, since one index addresses all of them
    // when drawing.
    target.positions.insert(target.positions.end(), positions.begin(), positions.end());
    target.texCoords.insert(target.texCoords.end(), texCoords.begin(), texCoords.end());
    target.normals.insert(target.normals.end(), normals.begin(), normals.end());
    target.tangents.insert(target.tangents.end(), tangents.begin(), tangents.end());
    target.indices.reserve(target.indices.size() + indices.size());
    for (std::uint32_t i : indices) target.indices.push_back(i + offset);
}

namespace {
// A device-local buffer of `data`, filled under its own sync whose command buffer the main window
// keeps until its frame has passed.
template <typename Meta, typename T>
avk::buffer upload(avk::buffer (*make)(avk::memory_usage, vk::BufferUsageFlags, const Meta&),
                   const std::vector<T>& data, avk::queue& queue, gvk::window& window)
{
    // Meta is deduced from the factory passed in, so one template serves vertex and index buffers.
    // sizeof(T) sets the element size: 12 for a vec3, 8 for a vec2, 4 for an index.
    auto buffer = make(avk::memory_usage::device, {}, Meta::create_from_element_size(sizeof(T), data.size()));
    buffer->fill(data.data(), gvk::sync_kept_by_window(queue, window));
    return buffer;
}
}  // namespace

void upload_mesh_data(MeshData& mesh, avk::queue& queue, gvk::window& window)
{
    mesh.positionBuffer = upload(&avk::make_vertex_buffer, mesh.positions, queue, window);
    mesh.texCoordBuffer = upload(&avk::make_vertex_buffer, mesh.texCoords, queue, window);
    mesh.normalBuffer = upload(&avk::make_vertex_buffer, mesh.normals, queue, window);
    mesh.tangentBuffer = upload(&avk::make_vertex_buffer, mesh.tangents, queue, window);
    mesh.indexBuffer = upload(&avk::make_index_buffer, mesh.indices, queue, window);
}

ModelMaterials load_renderables(std::vector<std::shared_ptr<Renderable>>& renderables, avk::queue& queue,
                                gvk::window& window, const TextureCapacity& capacity)
{
    std::vector<gvk::material_config> materials;

    // Renderables with the same path are each imported and uploaded separately, and their
    // materials get entries of their own.
    for (auto& renderable : renderables) {
        const std::string path = renderable->mModelPath;
        gvk::model model = gvk::import_model_file(path, gvk::model_import_flags);
        for (auto& [material, meshIndices] : gvk::materials_with_meshes(*model)) {
            MeshData m{};
            for (std::size_t k : meshIndices) append_mesh_data(*model, k, m);
            // Vulkan has no empty buffers, and an empty group would draw nothing anyway.
            if (m.positions.empty() || m.indices.empty()) {
                LOG_WARNING("A material group of '{}' has no {}; it is left out.", path,
                            m.positions.empty() ? "vertices" : "triangles");
                continue;
            }
            // Appended only after the emptiness check, so a skipped group leaves no gap: groups A,
            // empty and B give A index 0 and B index 1. The skipped group's textures do not count
            // toward the capacity either.
            materials.push_back(material);
            m.materialIndex = static_cast<std::int32_t>(materials.size() - 1);
            upload_mesh_data(m, queue, window);
            renderable->mMeshes.push_back(std::move(m));
        }
    }

    // The shaders sample all textures through one array: more than the device allows there make a
    // pipeline layout it cannot have.
    const gvk::texture_plan plan = gvk::plan_textures(materials);
    // The two default textures occupy places in the same array: 40 paths plus both defaults make
    // 42, which passes a capacity of 42 and fails one of 41.
    const std::size_t textureCount = plan.paths.size() + (plan.whiteNeeded ? 1u : 0u) +
                                     (plan.flatNormalNeeded ? 1u : 0u);
    if (textureCount > capacity.count)
        throw gvk::runtime_error("The models use " + std::to_string(textureCount) +
                                 " distinct textures, more than the " + std::to_string(capacity.count) +
                                 " that the device can sample in one shader (" + capacity.limit + ").");

    // The records have to stay in the order of `materials`, because the uploaded meshes already
    // hold indices into it.
    auto [records, textures] = gvk::gpu_materials_from_records(
        materials, false, true, avk::general_texture, avk::filter_mode::trilinear, avk::border_handling_mode::repeat,
        gvk::sync_kept_by_window(queue, window));

    ModelMaterials out;
    // Without records the buffer stays unset, so a caller has to check for that before binding it.
    if (!records.empty()) {
        out.buffer = avk::make_storage_buffer(
            avk::memory_usage::host_visible, {},
            avk::storage_buffer_meta::create_from_element_size(sizeof(gvk::gpu_material_record), records.size()));
        // Host-visible memory is written by the CPU directly, so this fill needs no sync, unlike
        // the device-local mesh buffers.
        out.buffer->fill(records.data(), avk::sync_not_required());
    }
    out.textures = std::move(textures);
    return out;
}
