/*
 * Checks how a LightRecord becomes a Light, with its rotation, defaults and local matrix, and how
 * records become GpuLight elements. The Light tests look at the values right after construction.
 * The GPU tests run convert_lights_for_gpu, which returns a new list, and write_gpu_lights, which
 * fills an existing one, and check byte layout, matrix handling and the count limit.
 */
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include "scene/light.hpp"

namespace {

// A spotlight with values that reveal mistakes: the direction has length sqrt(2), so normalising
// it would show, and the angles are full cone angles of 90 and 45 degrees, so a missing halving
// would show too.
LightRecord spot_record()
{
    LightRecord r;
    r.name = "s1";
    r.type = 3;
    r.color = {1, 0, 0};
    r.direction = {0, -1, 1};
    r.position = {3, 2, -15};
    r.outerAngle = 1.5707964f;
    r.innerAngle = 0.7853982f;
    r.falloff = 1.0f;
    r.attenuation = {1, 0.1f, 0.01f};
    return r;
}

// Reads a T at a byte offset by copying, which avoids alignment and aliasing trouble. T must be
// trivially copyable, and offset + sizeof(T) must lie inside the buffer.
template <typename T>
T at(const unsigned char* bytes, std::size_t offset)
{
    T v;
    std::memcpy(&v, bytes + offset, sizeof(T));
    return v;
}

}  // namespace

TEST(SceneLight, RotationFromZeroDirectionIsHalfWAndTurnsNothing)
{
    LightRecord r;
    r.type = 2;
    r.position = {0, 1, -5};
    Light light{r, -1};
    // With a zero vector part, turning a vector adds only cross products with zero. Any w then
    // leaves the vector as it is, so 0.5 works although the quaternion is not of unit length.
    EXPECT_FLOAT_EQ(light.rotation().w, 0.5f);
    EXPECT_FLOAT_EQ(light.rotation().x, 0.0f);
    EXPECT_FLOAT_EQ(light.rotation().y, 0.0f);
    EXPECT_FLOAT_EQ(light.rotation().z, 0.0f);
    glm::vec3 turned = light.rotation() * glm::vec3{1, 2, 3};
    EXPECT_NEAR(turned.x, 1.0f, 1e-6f);
    EXPECT_NEAR(turned.y, 2.0f, 1e-6f);
    EXPECT_NEAR(turned.z, 3.0f, 1e-6f);
    // The local matrix holds the translation and no rotation.
    EXPECT_EQ(light.local_matrix(), glm::translate(glm::mat4{1.0f}, glm::vec3{0, 1, -5}));
}

TEST(SceneLight, RotationFromUnnormalisedSpotDirection)
{
    Light light{spot_record(), 2};
    EXPECT_NEAR(light.rotation().w, 0.0f, 1e-6f);
    EXPECT_NEAR(light.rotation().x, 0.0f, 1e-6f);
    EXPECT_NEAR(light.rotation().y, 1.0f, 1e-6f);
    EXPECT_NEAR(light.rotation().z, 0.5f, 1e-6f);
    // The quaternion (w 0, y 1, z 0.5) is not of unit length either, and turning (0, 0, -1) with
    // it gives (0, -1, 1): the direction as stored, length included.
    glm::vec3 front = light.rotation() * glm::vec3{0, 0, -1};
    EXPECT_NEAR(front.x, 0.0f, 1e-6f);
    EXPECT_NEAR(front.y, -1.0f, 1e-6f);
    EXPECT_NEAR(front.z, 1.0f, 1e-6f);
}

TEST(SceneLight, ConstructionCopiesRecordAndStartsWithFixedDefaults)
{
    LightRecord r = spot_record();
    r.attenuation = {1, 1, 1};
    Light light{r, 2};
    EXPECT_EQ(light.mRecord.name, "s1");
    EXPECT_EQ(light.mShadowMapIndex, 2);
    EXPECT_EQ(light.translation(), glm::vec3(3, 2, -15));
    EXPECT_EQ(light.scale(), glm::vec3(1.0f));
    EXPECT_EQ(light.mColor, glm::vec3(1, 0, 0));
    EXPECT_FLOAT_EQ(light.mOuterAngle, 1.5707964f);
    EXPECT_FLOAT_EQ(light.mInnerAngle, 0.7853982f);
    EXPECT_FLOAT_EQ(light.mIntensity, 1.0f);
    // The record asked for (1, 1, 1), yet the light starts with the fixed attenuation. The
    // record's own value does reach the GPU element, as the byte test shows.
    EXPECT_EQ(light.mAttenuation, glm::vec3(1.0f, 0.1f, 0.01f));
    EXPECT_TRUE(light.mActive);
    EXPECT_EQ(light.mPositionOffset, glm::vec3(0.0f));
    EXPECT_FALSE(light.has_parent());
}

TEST(SceneGpuLight, BytesOfSpotAndPointRecordsUnderIdentity)
{
    LightRecord point;
    point.type = 2;
    point.color = {0.3f, 0.3f, 0.3f};
    point.position = {0, 1, 0};
    point.attenuation = {1, 0.1f, 0.01f};
    auto gpu = convert_lights_for_gpu({point, spot_record()}, 2, glm::mat4{1.0f});
    ASSERT_EQ(gpu.size(), 2u);
    // Reading by raw offset pins the layout itself: a reordered or resized member would still pass
    // a test by name. One element takes 96 bytes.
    const auto* bytes = reinterpret_cast<const unsigned char*>(gpu.data());

    const unsigned char* p = bytes;
    EXPECT_EQ(at<glm::vec4>(p, 0), glm::vec4(0.3f, 0.3f, 0.3f, 0));
    EXPECT_EQ(at<glm::vec4>(p, 16), glm::vec4(0, 0, 0, 0));
    EXPECT_EQ(at<glm::vec4>(p, 32), glm::vec4(0, 1, 0, 1));
    // The record leaves both angles at 0, and the cosine of 0 is 1.
    EXPECT_EQ(at<float>(p, 48), 1.0f);
    EXPECT_EQ(at<float>(p, 52), 1.0f);
    EXPECT_EQ(at<float>(p, 56), 0.0f);
    EXPECT_EQ(at<std::int32_t>(p, 80), 2);

    const unsigned char* s = bytes + 96;
    EXPECT_EQ(at<glm::vec4>(s, 0), glm::vec4(1, 0, 0, 0));
    EXPECT_EQ(at<glm::vec4>(s, 16), glm::vec4(0, -1, 1, 0));  // copied, not normalised
    EXPECT_EQ(at<glm::vec4>(s, 32), glm::vec4(3, 2, -15, 1));
    // The cosine is taken of half the cone angle: 90 degrees gives cos(45) = 0.707, and the inner
    // 45 degrees gives cos(22.5) = 0.924.
    EXPECT_FLOAT_EQ(at<float>(s, 48), std::cos(0.7853982f));
    EXPECT_FLOAT_EQ(at<float>(s, 52), std::cos(0.3926991f));
    EXPECT_EQ(at<float>(s, 56), 1.0f);
    EXPECT_EQ(at<glm::vec3>(s, 64), glm::vec3(1, 0.1f, 0.01f));
    EXPECT_EQ(at<std::int32_t>(s, 80), 3);

    for (int e = 0; e < 2; ++e) {
        const unsigned char* g = bytes + 96 * e;
        // These bytes are the gaps after falloff (56 to 59), attenuation (64 to 75) and type (80
        // to 83). They must be zero, not left undefined.
        for (std::size_t b : {60, 61, 62, 63, 76, 77, 78, 79}) EXPECT_EQ(g[b], 0) << "element " << e << " byte " << b;
        for (std::size_t b = 84; b < 96; ++b) EXPECT_EQ(g[b], 0) << "element " << e << " byte " << b;
    }
}

TEST(SceneGpuLight, MatrixMovesPositionAndTurnsDirectionByInverseTranspose)
{
    // A non-uniform scale shows the difference between M and inverse(transpose(M)) for directions.
    glm::mat4 m = glm::translate(glm::mat4{1.0f}, glm::vec3{10, 0, 0}) *
                  glm::scale(glm::mat4{1.0f}, glm::vec3{2, 4, 1});
    // The scale applies before the translation: (3, 2, -15) becomes (6, 8, -15), then (16, 8,
    // -15). The direction is multiplied by 1/2, 1/4 and 1, so y is -0.25; the matrix itself would
    // give -4.
    auto gpu = convert_lights_for_gpu({spot_record()}, 1, m);
    ASSERT_EQ(gpu.size(), 1u);
    EXPECT_EQ(gpu[0].position, glm::vec4(16, 8, -15, 1));
    EXPECT_NEAR(gpu[0].direction.x, 0.0f, 1e-6f);
    EXPECT_NEAR(gpu[0].direction.y, -0.25f, 1e-6f);
    EXPECT_NEAR(gpu[0].direction.z, 1.0f, 1e-6f);
    EXPECT_EQ(gpu[0].direction.w, 0.0f);
}

TEST(SceneGpuLight, CountLimitsTheConversion)
{
    EXPECT_TRUE(convert_lights_for_gpu({spot_record()}, 0, glm::mat4{1.0f}).empty());

    // Only the first `count` elements are written; the rest of the destination is left alone.
    std::vector<GpuLight> dest(3);
    // A marker that a write past the count would destroy.
    dest[2].type = 77;
    write_gpu_lights({spot_record(), spot_record(), spot_record()}, 2, glm::mat4{1.0f}, dest);
    EXPECT_EQ(dest[0].type, 3);
    EXPECT_EQ(dest[1].type, 3);
    EXPECT_EQ(dest[2].type, 77);

    // A count beyond either list touches nothing outside them.
    std::vector<GpuLight> small(1);
    // The smallest of count, records and destination decides: of 5, 2 and 1 a single element is
    // written.
    write_gpu_lights({spot_record(), spot_record()}, 5, glm::mat4{1.0f}, small);
    EXPECT_EQ(small.size(), 1u);
    EXPECT_EQ(small[0].type, 3);
    // Here the list has the requested length, and elements without a record keep type 0.
    auto longer = convert_lights_for_gpu({spot_record()}, 3, glm::mat4{1.0f});
    ASSERT_EQ(longer.size(), 3u);
    EXPECT_EQ(longer[0].type, 3);
    EXPECT_EQ(longer[1].type, 0);
}
