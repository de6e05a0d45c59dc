/*
 * Generates one sphere on the CPU, uploads it once and reuses it as the volume of one light after
 * another. The constructor builds the mesh and fills its device buffers; for each light,
 * fit_to_light turns the cut-off distance into a scale and stores the two indices that draw pushes
 * along with the matrix. Draw therefore shows whichever light was fitted last, so the fit has to
 * come before the draw.
 */
#include "scene/light_sphere.hpp"
#include <algorithm>
#include <cmath>

// Vertices 0 and 1 are the poles, and ring i (1 to rings - 1) starts at 2 + (i - 1) * segments; 4
// segments and 3 rings make 10 vertices and 16 triangles. Indices count from 0, so the mesh must
// come in empty. It needs at least 2 rings for valid cap indices and a radius above 0, since the
// normals divide by the length.
void create_sphere_mesh(MeshData& mesh, float radius, std::int32_t segments, std::int32_t rings)
{
    constexpr float pi = 3.1415927f;
    constexpr float twoPi = 6.2831855f;
    const std::int32_t S = segments;
    const std::int32_t R = rings;
    auto idx = [](std::int32_t v) { return static_cast<std::uint32_t>(v); };

    mesh.positions.push_back({0.0f, radius, 0.0f});
    mesh.positions.push_back({0.0f, -radius, 0.0f});
    mesh.normals.push_back({0.0f, 1.0f, 0.0f});
    mesh.normals.push_back({0.0f, -1.0f, 0.0f});
    mesh.texCoords.push_back({0.0f, 0.0f});
    mesh.texCoords.push_back({0.0f, 1.0f});

    // Caps: the first ring fans around the top pole, the last ring around the bottom pole.
    const std::int32_t last = 2 + (R - 2) * S;
    // Only index arithmetic, so it can run before the ring vertices exist. The winding is
    // counter-clockwise seen from outside, as in the ring triangles below; swapping two indices
    // would turn a face inside out.
    for (std::int32_t k = 0; k < S; ++k) {
        // The last segment closes onto the ring's first vertex, so no ring stores a duplicate seam
        // vertex.
        const std::int32_t kn = (k == S - 1) ? 0 : k + 1;
        mesh.indices.insert(mesh.indices.end(), {idx(0), idx(2 + kn), idx(2 + k)});
        mesh.indices.insert(mesh.indices.end(), {idx(last + k), idx(last + kn), idx(1)});
    }

    for (std::int32_t i = 1; i < R; ++i) {
        const float p = (static_cast<float>(i) * pi) / static_cast<float>(R);
        for (std::int32_t j = 0; j < S; ++j) {
            const float a = (static_cast<float>(2 * j) * pi) / static_cast<float>(S);
            const glm::vec3 position{std::cos(a) * (std::sin(p) * radius), std::cos(p) * radius,
                                     std::sin(a) * (std::sin(p) * radius)};
            mesh.positions.push_back(position);
            // The sphere is centred on the origin, so the position brought to length 1 is the
            // normal.
            mesh.normals.push_back(position * (1.0f / std::sqrt(glm::dot(position, position))));
            mesh.texCoords.push_back({a / twoPi, p / pi});
            // Ring 1 has only the pole above it, and the cap fan already covers that gap.
            if (i >= 2) {
                // Two triangles join this ring to the one above.
                const std::int32_t s = 2 + (i - 1) * S;
                const std::int32_t u = s - S;
                const std::int32_t jn = (j == S - 1) ? 0 : j + 1;
                mesh.indices.insert(mesh.indices.end(), {idx(s + j), idx(u + jn), idx(s + jn)});
                mesh.indices.insert(mesh.indices.end(), {idx(u + jn), idx(s + j), idx(u + j)});
            }
        }
    }
}

// Solves m / (c + l d + q d^2) = 1/256 for d. A brightest channel of 1 with attenuation (1, 0.1,
// 0.01) gives (sqrt(0.01 + 255 * 0.04) - 0.1) / 0.02, about 154.8. With a constant term alone the
// light never fades, and d stays 0.
float light_cut_off_distance(const LightRecord& record)
{
    const float m = std::max({record.color.x, record.color.y, record.color.z});
    const float c = record.attenuation.x;
    const float l = record.attenuation.y;
    const float q = record.attenuation.z;
    float d = 0.0f;
    if (q > 0.0f) {
        // Positive root of q d^2 + l d + c = 256 m; none when the light is dimmer than 1/256 at its origin.
        if (m * 256.0f > c) d = (std::sqrt(l * l - (c - m * 256.0f) * (q * 4.0f)) - l) / (q + q);
    } else if (q == 0.0f && l > 0.0f && m * 256.0f > c) {
        // Without a quadratic term the brightness falls off linearly in the denominator.
        d = (m * 256.0f - c) / l;
    }
    // A light without a positive finite cut-off gets no visible volume.
    if (!std::isfinite(d) || d < 0.0f) d = 0.0f;
    return d;
}

LightSphere::LightSphere(float radius, std::int32_t segments, std::int32_t rings, const upload_sync_maker& uploadSync)
    : gvk::transform{}
{
    update_local_matrix();
    create_sphere_mesh(mMesh, radius, segments, rings);
    // No tangent buffer is made, because draw binds only positions, texture coordinates and
    // normals, in that order.
    mMesh.positionBuffer = avk::make_vertex_buffer(avk::memory_usage::device, {},
                                                   avk::vertex_buffer_meta::create_from_data(mMesh.positions));
    mMesh.positionBuffer->fill(mMesh.positions.data(), uploadSync());
    mMesh.texCoordBuffer = avk::make_vertex_buffer(avk::memory_usage::device, {},
                                                   avk::vertex_buffer_meta::create_from_data(mMesh.texCoords));
    mMesh.texCoordBuffer->fill(mMesh.texCoords.data(), uploadSync());
    mMesh.normalBuffer = avk::make_vertex_buffer(avk::memory_usage::device, {},
                                                 avk::vertex_buffer_meta::create_from_data(mMesh.normals));
    mMesh.normalBuffer->fill(mMesh.normals.data(), uploadSync());
    mMesh.indexBuffer = avk::make_index_buffer(avk::memory_usage::device, {},
                                               avk::index_buffer_meta::create_from_data(mMesh.indices));
    mMesh.indexBuffer->fill(mMesh.indices.data(), uploadSync());
    // Here the field carries a light index, not a material; -1 stands until the first fit.
    mMesh.materialIndex = -1;
}

LightSphere::~LightSphere() = default;

void LightSphere::fit_to_light(const LightRecord& record, std::int32_t lightIndex, std::int32_t shadowMapIndex)
{
    const float d = light_cut_off_distance(record);
    // The scale multiplies the radius built into the mesh, so the vertices lie at the cut-off
    // distance only when that radius is 1. A distance of 0 shrinks the sphere to a point.
    mScale = glm::vec3{d};
    update_local_matrix();
    mTranslation = record.position;
    update_local_matrix();
    mMesh.materialIndex = lightIndex;
    mShadowMapIndex = shadowMapIndex;
}

void LightSphere::draw(avk::command_buffer& commandBuffer, vk::PipelineLayout pipelineLayout)
{
    LightVolumePushConstants block{};
    block.model = global_matrix();
    block.lightIndex = mMesh.materialIndex;
    block.shadowMapIndex = mShadowMapIndex;
    // Push constants are copied into the command buffer as they are recorded, so the sphere can be
    // refitted and drawn again in the same buffer.
    commandBuffer->handle().pushConstants(pipelineLayout, vk::ShaderStageFlagBits::eVertex, 0, sizeof(block), &block);
    commandBuffer->draw_mesh_buffers(*mMesh.indexBuffer,
                                     {&*mMesh.positionBuffer, &*mMesh.texCoordBuffer, &*mMesh.normalBuffer});
}
