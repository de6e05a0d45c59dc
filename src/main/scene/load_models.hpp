#pragma once
// Model loading: each Renderable's glTF file becomes one MeshData per material group.
#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <vector>
#include "avk/buffer.hpp"
#include "avk/image.hpp"
#include "avk/queue.hpp"
#include "gvk/model.hpp"
#include "gvk/window.hpp"
#include "scene/renderable.hpp"

// Appends the streams of mesh `meshIndex` of `model` to the five vectors of `target`: positions,
// texture coordinates of set 0, normals and tangents (defaults where the mesh has none), and the
// mesh's indices, each plus the number of positions `target` held before.
void append_mesh_data(const gvk::model_t& model, std::size_t meshIndex, MeshData& target);

// Device-local buffers of the mesh's five streams, each filled under its own sync whose command
// buffer `window` keeps until its frame has passed. The streams must not be empty.
void upload_mesh_data(MeshData& mesh, avk::queue& queue, gvk::window& window);

// The materials of loaded models: their GPU records in one host-visible storage buffer (none when
// no model has a drawable group) and the textures the records index.
struct ModelMaterials {
    avk::buffer buffer;
    std::vector<avk::image_sampler> textures;
};

// The most textures (the defaults among them) that the models may use, and the name of the device
// limit that sets it.
struct TextureCapacity {
    std::size_t count = std::numeric_limits<std::size_t>::max();
    std::string limit;
};

// Loads each renderable's model file: one uploaded MeshData per material group with vertices and
// triangles (empty groups are left out with a warning), appended to the renderable's meshes. The
// uploads' command buffers are kept by `window` until its frame has passed. Throws on a file or
// texture that cannot be loaded, and, before any texture is loaded, when the models use more
// distinct textures than `capacity` allows; the renderables loaded before keep their meshes.
ModelMaterials load_renderables(std::vector<std::shared_ptr<Renderable>>& renderables, avk::queue& queue,
                                gvk::window& window, const TextureCapacity& capacity = {});
