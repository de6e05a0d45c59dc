#pragma once
// Model loading: each Renderable's glTF file becomes one MeshData per material group.
#include <cstddef>
#include "gvk/model.hpp"
#include "scene/renderable.hpp"

// Appends the streams of mesh `meshIndex` of `model` to the five vectors of `target`: positions,
// texture coordinates of set 0, normals and tangents (defaults where the mesh has none), and the
// mesh's indices, each plus the number of positions `target` held before.
void append_mesh_data(const gvk::model_t& model, std::size_t meshIndex, MeshData& target);
