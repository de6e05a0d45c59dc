#pragma once
// Models imported from files with Assimp: the imported scene, its material descriptions, the
// grouping of its meshes by material and the per-mesh stream readers.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>
#include <glm/glm.hpp>
#include "avk/owning_resource.hpp"
#include "gvk/material.hpp"

struct aiScene;
struct aiTexture;
namespace Assimp {
class Importer;
}

namespace gvk {

class model_t {
public:
    model_t(std::unique_ptr<Assimp::Importer> importer, std::string path);
    model_t(model_t&&) noexcept;
    model_t& operator=(model_t&&) noexcept;
    ~model_t();

    const aiScene* handle() const;
    const std::string& path() const { return mPath; }
    std::size_t num_meshes() const;

    // The description of the material of the mesh's material index. Texture paths are full paths:
    // the model path up to its last "/", then "/", then the path the material names. A texture the
    // model file holds itself comes with its image, under the path of the model file, "/", and the
    // importer's name of it ("*N"). Throws gvk::runtime_error naming the model when the material
    // names an embedded texture ("*N") that the file does not hold.
    material_config material_config_for_mesh(std::size_t meshIndex) const;

    // Per-mesh streams, one entry per vertex. A missing stream gives the default for every vertex and
    // a warning line: texture coordinates (0, 0), normals (0, 0, 1), tangents (1, 0, 0).
    std::vector<glm::vec3> positions_for_mesh(std::size_t meshIndex) const;
    // (u, v) from a channel of two or three components, (u, 0) from one of one component. Throws
    // gvk::logic_error for any other number of components.
    std::vector<glm::vec2> texture_coordinates_for_mesh(std::size_t meshIndex, unsigned int set) const;
    std::vector<glm::vec3> normals_for_mesh(std::size_t meshIndex) const;
    std::vector<glm::vec3> tangents_for_mesh(std::size_t meshIndex) const;
    // The vertex indices of the mesh's triangles, face by face in the file's order. Faces that are
    // not triangles (points and lines) are left out, with a warning.
    std::vector<std::uint32_t> indices_for_mesh(std::size_t meshIndex) const;

private:
    std::unique_ptr<Assimp::Importer> mImporter;
    std::string mPath;
    // Copies of the scene's embedded textures, shared by the descriptions that name them.
    std::vector<std::shared_ptr<const embedded_image>> mEmbeddedImages;
};
using model = avk::owning_resource<model_t>;

// The image of an embedded texture: its bytes when they are an image file (height 0), else its
// BGRA texels turned into RGBA8.
embedded_image embedded_image_from(const aiTexture& texture);

// Importer post-processing flags the program uses: tangents, triangles, node transforms baked in.
inline constexpr unsigned int model_import_flags = 0x109;

// Imports a model file with the importer's post-processing `flags`. Throws gvk::runtime_error
// "Loading model from '{path}' failed." when the file cannot be imported.
model import_model_file(const std::string& path, unsigned int flags);

// The model's meshes grouped by equal material descriptions: one entry per group, in order of each
// group's first mesh, with the mesh indices in ascending order.
std::vector<std::tuple<material_config, std::vector<std::size_t>>> materials_with_meshes(const model_t& m);

}  // namespace gvk
