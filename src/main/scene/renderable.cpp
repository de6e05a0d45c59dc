/*
 * Sets up a model's transform and draws its meshes one by one, each with the material index it
 * carries. The meshes come from a separate loading step; until that has run, draw records nothing.
 */
#include "scene/renderable.hpp"

Renderable::Renderable(const std::string& modelPath, bool castsShadow)
    : gvk::transform{}, mModelPath{modelPath}, mVisible{true}, mCastsShadow{castsShadow}, mEmissiveColor{0.0f}
{
    update_local_matrix();
}

Renderable::~Renderable() = default;

void Renderable::draw(avk::command_buffer& commandBuffer, vk::PipelineLayout pipelineLayout, bool shadowPass)
{
    if (!mVisible) return;
    if (shadowPass && !mCastsShadow) return;
    for (MeshData& mesh : mMeshes) {
        // Pushed again for every mesh because materialIndex differs between them; the matrix and
        // emissive colour stay the same.
        MeshPushConstants block{};
        block.model = global_matrix();
        block.materialIndex = mesh.materialIndex;
        block.emissiveColor = mEmissiveColor;
        vk::CommandBuffer cb = commandBuffer->handle();
        cb.pushConstants(pipelineLayout, vk::ShaderStageFlagBits::eVertex, 0, sizeof(block), &block);
        commandBuffer->draw_mesh_buffers(*mesh.indexBuffer, {&*mesh.positionBuffer, &*mesh.texCoordBuffer,
                                                             &*mesh.normalBuffer, &*mesh.tangentBuffer});
    }
}
