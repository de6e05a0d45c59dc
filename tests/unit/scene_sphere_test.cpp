/*
 * Checks the sphere mesh that stands for a light's volume and the distance at which a light fades
 * out. The mesh tests build spheres through create_sphere_mesh and examine counts, vertex
 * positions, index order and winding. The distance tests pass small records to
 * light_cut_off_distance and compare the result with the root of the attenuation equation,
 * including records for which no usable root exists.
 */
#include <cmath>
#include <map>
#include <utility>
#include <gtest/gtest.h>
#include "scene/light_sphere.hpp"

namespace {

// Builds into an empty MeshData. s is the number of columns around the axis and rings the number
// of steps from pole to pole, so rings - 1 circles of vertices lie between the two poles.
MeshData sphere(float r, int s, int rings)
{
    MeshData m;
    create_sphere_mesh(m, r, s, rings);
    return m;
}

// Sets just the two fields these cases vary; the others keep their defaults.
LightRecord lit(glm::vec3 colour, glm::vec3 attenuation)
{
    LightRecord r;
    r.color = colour;
    r.attenuation = attenuation;
    return r;
}

}  // namespace

TEST(SceneSphere, ProgramSphereCountsPolesAndFirstRingVertex)
{
    MeshData m = sphere(0.5f, 32, 16);
    // Two poles and 15 circles of 32 vertices make 482. The 2880 indices are 6 * 32 * 15: one pair
    // of cap triangles per column and 14 bands of quads.
    ASSERT_EQ(m.positions.size(), 482u);
    EXPECT_EQ(m.normals.size(), 482u);
    EXPECT_EQ(m.texCoords.size(), 482u);
    EXPECT_TRUE(m.tangents.empty());
    EXPECT_EQ(m.indices.size(), 2880u);
    EXPECT_EQ(m.positions[0], glm::vec3(0, 0.5f, 0));
    EXPECT_EQ(m.positions[1], glm::vec3(0, -0.5f, 0));
    EXPECT_EQ(m.normals[0], glm::vec3(0, 1, 0));
    EXPECT_EQ(m.normals[1], glm::vec3(0, -1, 0));
    EXPECT_EQ(m.texCoords[0], glm::vec2(0, 0));
    EXPECT_EQ(m.texCoords[1], glm::vec2(0, 1));
    // The polar angle between neighbouring rings. It is measured from +Y, so the height uses the
    // cosine and the radius of the circle the sine.
    const float p = 3.1415927f / 16.0f;
    EXPECT_NEAR(m.positions[2].x, 0.5f * std::sin(p), 1e-6f);
    EXPECT_NEAR(m.positions[2].y, 0.5f * std::cos(p), 1e-6f);
    EXPECT_NEAR(m.positions[2].z, 0.0f, 1e-6f);
    // Ring i, column j is vertex 2 + (i - 1) S + j, at azimuth 2 pi j / S.
    const glm::vec3 v = m.positions[2 + 4 * 32 + 8];  // ring 5, column 8: a quarter turn
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, 0.5f * std::cos(5 * p), 1e-6f);
    EXPECT_NEAR(v.z, 0.5f * std::sin(5 * p), 1e-6f);
    EXPECT_NEAR(m.texCoords[2 + 4 * 32 + 8].x, 0.25f, 1e-6f);
    EXPECT_NEAR(m.texCoords[2 + 4 * 32 + 8].y, 5.0f / 16.0f, 1e-6f);
    for (std::size_t i = 0; i < m.positions.size(); ++i) {
        EXPECT_NEAR(glm::length(m.positions[i]), 0.5f, 1e-6f);
        EXPECT_NEAR(glm::length(m.normals[i]), 1.0f, 1e-6f);
        EXPECT_NEAR(glm::dot(m.normals[i], glm::normalize(m.positions[i])), 1.0f, 1e-6f);
    }
}

TEST(SceneSphere, IndexOrderCapsFirstWithWrappingLastColumn)
{
    MeshData m = sphere(0.5f, 32, 16);
    // L = 450 is the first vertex of the last circle, the one joined to the bottom pole, vertex 1.
    const std::uint32_t S = 32, L = 2 + 14 * 32;
    // Caps of column 0, then column 1 ...
    EXPECT_EQ(std::vector<std::uint32_t>(m.indices.begin(), m.indices.begin() + 12),
              (std::vector<std::uint32_t>{0, 3, 2, L, L + 1, 1, 0, 4, 3, L + 1, L + 2, 1}));
    // ... the last column wraps to column 0.
    const std::size_t lastCaps = 6 * (S - 1);
    EXPECT_EQ(std::vector<std::uint32_t>(m.indices.begin() + lastCaps, m.indices.begin() + lastCaps + 6),
              (std::vector<std::uint32_t>{0, 2, 2 + S - 1, L + S - 1, L, 1}));
    // Then the quads of ring 2, column 0: s = 2 + S, u = 2.
    const std::uint32_t s = 2 + S, u = 2;
    // The quads follow the 6 * S cap indices. Both triangles run through the diagonal from s to u
    // + 1, in opposite directions, as consistent winding needs.
    EXPECT_EQ(std::vector<std::uint32_t>(m.indices.begin() + 6 * S, m.indices.begin() + 6 * S + 6),
              (std::vector<std::uint32_t>{s, u + 1, s + 1, u + 1, s, u}));
}

TEST(SceneSphere, ClosedOutwardWindingForSeveralSizes)
{
    struct Size {
        int segments, rings;
        std::size_t vertices, indices;
    };
    // 3 by 2 is the smallest case: one circle of three vertices between the poles, caps and no
    // quads.
    const Size sizes[] = {{3, 2, 5, 18}, {4, 3, 10, 48}, {32, 16, 482, 2880}, {7, 5, 30, 168}};
    for (const Size& size : sizes) {
        MeshData m = sphere(0.5f, size.segments, size.rings);
        ASSERT_EQ(m.positions.size(), size.vertices) << size.segments << "x" << size.rings;
        ASSERT_EQ(m.indices.size(), size.indices) << size.segments << "x" << size.rings;
        std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed;
        for (std::size_t t = 0; t < m.indices.size(); t += 3) {
            const std::uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
            // Stops before the positions are read with an index outside the list.
            ASSERT_LT(std::max({a, b, c}), m.positions.size());
            const glm::vec3 pa = m.positions[a], pb = m.positions[b], pc = m.positions[c];
            const glm::vec3 n = glm::cross(pb - pa, pc - pa);
            // The sphere is centred on the origin, so the centroid of a triangle points outwards.
            // A positive dot product means that its normal does too.
            EXPECT_GT(glm::dot(n, (pa + pb + pc) / 3.0f), 0.0f) << "triangle " << t / 3;
            ++directed[{a, b}];
            ++directed[{b, c}];
            ++directed[{c, a}];
        }
        // Closed and consistently wound: each directed edge once, and its reverse once.
        for (const auto& [edge, count] : directed) {
            // An edge used twice in one direction means a flipped or doubled triangle, and one
            // without its reverse means a hole.
            EXPECT_EQ(count, 1);
            EXPECT_EQ(directed.count({edge.second, edge.first}), 1u);
        }
    }
}

TEST(SceneSphere, CutOffDistanceFromTheBrightestChannel)
{
    struct Case {
        glm::vec3 colour, attenuation;
        float d;
    };
    const Case cases[] = {
        {{1, 0, 0}, {1, 0.1f, 0.01f}, 154.77f},
        {{0.3f, 0.3f, 0.3f}, {1, 0.1f, 0.01f}, 82.21f},
        {{0, 1, 0}, {1, 1, 1}, 15.48f},
    };
    // The distance solves c + l * d + q * d^2 = 256 * brightest channel. For red with (1, 0.1,
    // 0.01) that is 0.01 d^2 + 0.1 d - 255 = 0, so d = (-0.1 + sqrt(10.21)) / 0.02 = 154.77.
    for (const Case& c : cases) EXPECT_NEAR(light_cut_off_distance(lit(c.colour, c.attenuation)), c.d, 0.01f);
    // Both colours peak at 0.9, and the weaker channels must not change the result, hence the
    // exact comparison.
    EXPECT_EQ(light_cut_off_distance(lit({0.2f, 0.9f, 0.1f}, {1, 0.1f, 0.01f})),
              light_cut_off_distance(lit({0.9f, 0.9f, 0.9f}, {1, 0.1f, 0.01f})));
    // The factor is 256: at d the attenuated channel is exactly 1/256.
    const float d = light_cut_off_distance(lit({1, 0, 0}, {1, 0.1f, 0.01f}));
    EXPECT_NEAR(1.0f / (1.0f + 0.1f * d + 0.01f * d * d), 1.0f / 256.0f, 1e-7f);
}

TEST(SceneSphere, LightsWithoutPositiveFiniteCutOffGetFiniteVolumes)
{
    struct Case {
        glm::vec3 colour, attenuation;
        float d;
    };
    // A plain quadratic formula would divide by zero where the last term is 0 and take the root of
    // a negative number for (1, 1, -1). The linear case still has an answer, 1 + d = 256, so d =
    // 255; the others must give 0.
    const Case cases[] = {
        {{1, 1, 1}, {1, 1, 0}, 255.0f},            // no quadratic term: the linear root
        {{0, 0, 0}, {1, 0.1f, 0.01f}, 0.0f},       // black: never brighter than 1/256
        {{0.001f, 0, 0}, {1, 0.1f, 0.01f}, 0.0f},  // below 1/256 at its own position
        {{1, 1, 1}, {0, 0, 0}, 0.0f},              // no attenuation at all
        {{1, 1, 1}, {1, 0, 0}, 0.0f},              // constant only
        {{1, 1, 1}, {1, 1, -1}, 0.0f},             // negative quadratic term
    };
    for (const Case& c : cases) {
        const float d = light_cut_off_distance(lit(c.colour, c.attenuation));
        // Checked apart from the value, so that an infinite or NaN result is named as such in the
        // output.
        EXPECT_TRUE(std::isfinite(d));
        EXPECT_FLOAT_EQ(d, c.d) << c.attenuation.x << " " << c.attenuation.y << " " << c.attenuation.z;
    }
}
