/*
 * Builds the full light set of the scene with build_scene_lights and checks it from the static
 * records to the running animations. The set holds seven static lights followed by the ten of a
 * LightShow, as records, Light objects and GPU elements in the same order. Animation 0 colours the
 * four spotlights together, and animations 1 to 4 each swing one spotlight with its fixture model.
 * Animations take time steps, not absolute times, and write straight into the shared lights and
 * models, so the tests advance them and read the targets.
 */
#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>
#include "avk/errors.hpp"
#include "scene/scene_lights.hpp"

namespace {

// Members are initialised in the order they are declared, so lights must stay last: its
// initialiser reads show and models. There are four separate model objects because each spotlight
// moves its own.
struct Fixture {
    LightShow show{10, nullptr};
    std::array<std::shared_ptr<Renderable>, 4> models{std::make_shared<Renderable>("assets/spotlight.gltf", false),
                                                      std::make_shared<Renderable>("assets/spotlight.gltf", false),
                                                      std::make_shared<Renderable>("assets/spotlight.gltf", false),
                                                      std::make_shared<Renderable>("assets/spotlight.gltf", false)};
    SceneLights lights = build_scene_lights(show, models);
};

// The direction a transform faces, taking -Z as its front when unrotated.
glm::vec3 pointing(const gvk::transform& t) { return t.rotation() * glm::vec3{0, 0, -1}; }

// Compares per component. The default tolerance suits directions written with a rounded 0.7071;
// callers tighten it where more precision is available.
void expect_near(const glm::vec3& a, const glm::vec3& b, float tol = 1e-3f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

TEST(SceneLights, SeventeenRecordsAndLightsIndexForIndex)
{
    Fixture f;
    const SceneLights& s = f.lights;
    ASSERT_EQ(s.records.size(), 17u);
    ASSERT_EQ(s.lights.size(), 17u);
    struct Row {
        const char* name;
        int type;
        glm::vec3 colour, position;
        int shadow;
    };
    // Lights without a shadow map carry -1, while the four spotlights use layers 0 to 3. The
    // spotlight records come in equal pairs, so the layer is what differs inside a pair.
    const Row rows[7] = {
        {"p1", 2, {0.3f, 0.3f, 0.3f}, {0, 1, 0}, -1},   {"p1", 2, {0.3f, 0.3f, 0.3f}, {0, 1, -5}, -1},
        {"p1", 2, {0.5f, 0.5f, 0.5f}, {0, 1, -12}, -1}, {"s1", 3, {1, 0, 0}, {3, 2, -15}, 0},
        {"s1", 3, {1, 0, 0}, {3, 2, -15}, 1},           {"s2", 3, {1, 0, 0}, {-3, 2, -15}, 2},
        {"s2", 3, {1, 0, 0}, {-3, 2, -15}, 3},
    };
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const LightRecord& r = s.records[i];
        EXPECT_EQ(r.name, rows[i].name);
        EXPECT_EQ(r.type, rows[i].type);
        EXPECT_EQ(r.color, rows[i].colour);
        EXPECT_EQ(r.position, rows[i].position);
        EXPECT_EQ(r.attenuation, glm::vec3(1, 0.1f, 0.01f));
        EXPECT_EQ(r.direction, rows[i].type == 3 ? glm::vec3(0, -1, 1) : glm::vec3(0));
        EXPECT_EQ(r.outerAngle, rows[i].type == 3 ? 1.5707964f : 0.0f);
        EXPECT_EQ(r.innerAngle, rows[i].type == 3 ? 0.7853982f : 0.0f);
        EXPECT_EQ(r.falloff, rows[i].type == 3 ? 1.0f : 0.0f);
        EXPECT_EQ(s.lights[i]->mRecord.name, rows[i].name);
        EXPECT_EQ(s.lights[i]->mShadowMapIndex, rows[i].shadow);
        EXPECT_EQ(s.lights[i]->translation(), rows[i].position);
        EXPECT_EQ(s.lights[i]->mPositionOffset, rows[i].type == 3 ? glm::vec3(0, 0, 1) : glm::vec3(0));
    }
    for (int i = 0; i < 10; ++i) {
        // The same pointers are expected, so an update of the show is seen through this list
        // without copying.
        EXPECT_EQ(s.lights[7 + i], f.show.mLights[i]);  // shared, not copied
        EXPECT_EQ(s.lights[7 + i]->mShadowMapIndex, -1);
        EXPECT_EQ(s.records[7 + i].type, 2);
    }
    ASSERT_EQ(s.fadingLights.size(), 2u);
    // Only the first two point lights fade; the third, at z = -12, is left out.
    EXPECT_EQ(s.fadingLights[0], s.lights[0]);
    EXPECT_EQ(s.fadingLights[1], s.lights[1]);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(s.spotlights[k], s.lights[3 + k]);
    EXPECT_EQ(s.shadowLayerCount, 4);
    ASSERT_EQ(s.shadowMatrices.size(), 4u);
    // The matrices start as all zero, not as identity.
    for (const auto& m : s.shadowMatrices) EXPECT_EQ(m, glm::mat4(0.0f));
}

TEST(SceneLights, FirstGpuRecordsAfterSetup)
{
    Fixture f;
    const auto& g = f.lights.gpuLights;
    ASSERT_EQ(g.size(), 17u);
    EXPECT_EQ(g[3].color, glm::vec4(1, 0, 0, 0));
    // The direction equals the record's, so the first conversion applies no turn or scaling to it.
    EXPECT_EQ(g[3].direction, glm::vec4(0, -1, 1, 0));
    EXPECT_EQ(g[3].position, glm::vec4(3, 2, -15, 1));
    EXPECT_FLOAT_EQ(g[3].cosHalfOuterAngle, std::cos(0.7853982f));
    EXPECT_FLOAT_EQ(g[3].cosHalfInnerAngle, std::cos(0.3926991f));
    EXPECT_EQ(g[3].falloff, 1.0f);
    EXPECT_EQ(g[3].attenuation, glm::vec3(1, 0.1f, 0.01f));
    EXPECT_EQ(g[3].type, 3);
    EXPECT_EQ(g[0].color, glm::vec4(0.3f, 0.3f, 0.3f, 0));
    EXPECT_EQ(g[0].direction, glm::vec4(0));
    EXPECT_EQ(g[0].position, glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(g[0].cosHalfOuterAngle, 1.0f);
    EXPECT_EQ(g[0].cosHalfInnerAngle, 1.0f);
    EXPECT_EQ(g[0].falloff, 0.0f);
    EXPECT_EQ(g[0].type, 2);
    // Index 16 is the last light of the show (7 + 9), which proves the conversion reached the end
    // of the list.
    EXPECT_EQ(g[16].type, 2);
}

TEST(SceneLights, AnimationOrderAndTargets)
{
    Fixture f;
    const auto& a = f.lights.animations;
    ASSERT_EQ(a.size(), 5u);
    // dynamic_cast gives null for another type, and the assertion stops the test before the
    // pointer is used.
    auto* colours = dynamic_cast<AnimateableLight*>(a[0].get());
    ASSERT_NE(colours, nullptr);
    EXPECT_TRUE(colours->mLoop);
    ASSERT_EQ(colours->mTargets.size(), 4u);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(colours->mTargets[k], f.lights.spotlights[k]);
    ASSERT_EQ(colours->mKeyframes.size(), 9u);
    // These are the single-precision values 0.9, 1.9, 2.9 and 3.9 widened to double. A plain 0.9
    // in double would fail the exact comparison.
    EXPECT_EQ(colours->mKeyframes[1].time, 0.8999999761581421);
    EXPECT_EQ(colours->mKeyframes[3].time, 1.899999976158142);
    EXPECT_EQ(colours->mKeyframes[5].time, 2.9000000953674316);
    EXPECT_EQ(colours->mKeyframes[7].time, 3.9000000953674316);

    // The swings are not stored in spotlight order: the first one drives spotlight 2, the third
    // spotlight 0. Light and model must share the index, or a fixture would turn with another
    // lamp's beam.
    const int order[4] = {2, 3, 0, 1};
    // The keyframes hold y = 3 and their own z, while the spotlight records start at y = 2 and z =
    // -15, so the first animation step moves the lights.
    const glm::vec3 translations[4] = {{-3, 3, -15}, {-3, 3, -10}, {3, 3, -15}, {3, 3, -10}};
    for (int s = 0; s < 4; ++s) {
        auto* swing = dynamic_cast<AnimateableTransform*>(a[1 + s].get());
        ASSERT_NE(swing, nullptr);
        EXPECT_TRUE(swing->mLoop);
        ASSERT_EQ(swing->mTargets.size(), 2u);
        EXPECT_EQ(swing->mTargets[0], f.lights.spotlights[order[s]]);
        EXPECT_EQ(swing->mTargets[1], f.models[order[s]]);
        ASSERT_EQ(swing->mKeyframes.size(), 9u);
        // Keys come in pairs that hold a pose for 1.5 s, with 0.5 s between pairs for the turn.
        // The ninth key, at 8.0, closes the loop.
        const double times[9] = {0, 1.5, 2.0, 3.5, 4.0, 5.5, 6.0, 7.5, 8.0};
        for (int k = 0; k < 9; ++k) {
            EXPECT_EQ(swing->mKeyframes[k].time, times[k]);
            EXPECT_FALSE(swing->mKeyframes[k].smooth);
            EXPECT_EQ(swing->mKeyframes[k].pose.translation(), translations[s]);
            EXPECT_EQ(swing->mKeyframes[k].pose.scale(), glm::vec3(1));
        }
    }
}

TEST(SceneLights, SpotlightColourCycle)
{
    Fixture f;
    auto& colours = *f.lights.animations[0];
    const Light& spot = *f.lights.spotlights[2];
    struct Case {
        double time;
        glm::vec3 colour;
    };
    // Absolute times on the looping clock (4 s period).
    const Case cases[] = {{0.0, {1, 0, 0}},     {0.5, {1, 0, 0}}, {0.95, {0.5f, 0.5f, 0}},
                          {1.5, {0, 1, 0}},     {2.5, {0, 0, 1}}, {3.5, {1, 0, 1}},
                          {3.95, {1, 0, 0.5f}}, {4.0, {1, 0, 0}}, {5.5, {0, 1, 0}}};
    double now = 0.0;
    for (const Case& c : cases) {
        // animate advances an internal clock, so the difference to the last case is passed. The
        // first call passes 0 and still applies the first key.
        colours.animate(c.time - now);
        now = c.time;
        SCOPED_TRACE(c.time);
        expect_near(spot.mColor, c.colour, 1e-4f);
        // The animation replaces the intensity of 1.0 that a light starts with.
        EXPECT_FLOAT_EQ(spot.mIntensity, 0.1f);
        EXPECT_FLOAT_EQ(spot.mOuterAngle, 1.5707964f);
        EXPECT_FLOAT_EQ(spot.mInnerAngle, 0.7853982f);
    }
    for (const auto& other : f.lights.spotlights) EXPECT_EQ(other->mColor, spot.mColor);
}

TEST(SceneLights, SwingsPointTheSpotlightAndItsFixtureAlike)
{
    Fixture f;
    // 3rd swing: spotlight 0 and fixture 0 at (3, 3, -15).
    auto& swing = *f.lights.animations[3];
    const Light& light = *f.lights.spotlights[0];
    const Renderable& fixture = *f.models[0];
    const float h = 0.70710678f;
    struct Case {
        double time;
        glm::vec3 direction;
    };
    // The beam points 45 degrees down throughout and faces +Z, +X, -X and -Z in turn. 9.0 and 10.5
    // wrap to 1.0 and 2.5.
    const Case cases[] = {{0.0, {0, -h, h}}, {0.75, {0, -h, h}}, {1.5, {0, -h, h}},  {2.0, {h, -h, 0}},
                          {3.0, {h, -h, 0}}, {4.5, {-h, -h, 0}}, {7.0, {0, -h, -h}}, {8.0, {0, -h, h}},
                          {9.0, {0, -h, h}}, {10.5, {h, -h, 0}}};
    double now = 0.0;
    for (const Case& c : cases) {
        swing.animate(c.time - now);
        now = c.time;
        SCOPED_TRACE(c.time);
        expect_near(pointing(light), c.direction);
        expect_near(pointing(fixture), c.direction);
        expect_near(light.translation(), {3, 3, -15}, 1e-5f);
        expect_near(fixture.translation(), {3, 3, -15}, 1e-5f);
    }
    // The 1st swing mirrors the 3rd across x = 0.
    auto& first = *f.lights.animations[1];
    // Each animation has its own clock, so this one still stands at 0 and a single step brings it
    // to 3.0, inside its second hold.
    first.animate(3.0);
    expect_near(pointing(*f.lights.spotlights[2]), {-h, -h, 0});
}

TEST(SceneLights, SwingsTurnAlongTheShorterArcInsideEveryTurn)
{
    Fixture f;
    // The four held rotations, built here on their own (single-precision angle-axis; in a product the
    // right factor turns first).
    const glm::quat plusZ = glm::angleAxis(2.3561945f, glm::vec3{-1, 0, 0});
    // Tilting the front by 45 degrees about -X looks down and towards -Z; 135 degrees, as for
    // plusZ, goes past straight down to face +Z. The X poses add a quarter turn about Y to plusZ.
    const glm::quat minusZ = glm::angleAxis(0.7853982f, glm::vec3{-1, 0, 0});
    const glm::quat minusX = glm::angleAxis(-1.5707964f, glm::vec3{0, 1, 0}) * plusZ;
    const glm::quat plusX = glm::angleAxis(1.5707964f, glm::vec3{0, 1, 0}) * plusZ;
    struct Swing {
        int spotlight;
        glm::quat held[4];
    };  // held from 0, 2, 4 and 6 s; back to the first at 8 s
    const Swing swings[4] = {{2, {plusZ, minusX, plusX, minusZ}},
                             {3, {minusZ, minusX, plusX, plusZ}},
                             {0, {plusZ, plusX, minusX, minusZ}},
                             {1, {minusZ, plusX, minusX, plusZ}}};
    // Spherical interpolation along the shorter arc, in double precision. The products of single-precision
    // components are exact in double, and so is their sum here: from -X to +X (3.5 to 4 s) the dot product
    // is exactly 0, so that turn is not flipped.
    auto slerp = [](glm::quat a, glm::quat b, double t) {
        const glm::dquat from{a.w, a.x, a.y, a.z};
        glm::dquat to{b.w, b.x, b.y, b.z};
        double cosine = from.x * to.x + from.y * to.y + from.z * to.z + from.w * to.w;
        // A quaternion and its negative describe the same rotation. Flipping one end when the dot
        // product is negative chooses the shorter way round.
        if (cosine < 0.0) {
            to = -to;
            cosine = -cosine;
        }
        // Rounding can push the cosine slightly above 1, where acos would return NaN.
        const double theta = std::acos(std::min(cosine, 1.0));
        // For nearly equal ends sin(theta) is close to 0, and the division below would fail.
        if (theta < 1e-9) return from;
        return (from * std::sin((1.0 - t) * theta) + to * std::sin(t * theta)) / std::sin(theta);
    };
    // Times on the looping clock inside every turn (1.5-2, 3.5-4, 5.5-6, 7.5-8 s), the last after a wrap.
    const double times[] = {1.6, 1.75, 1.9, 3.6, 3.75, 3.9, 5.6, 5.75, 5.9, 7.6, 7.75, 7.9, 11.75};
    for (int s = 0; s < 4; ++s) {
        auto& swing = *f.lights.animations[1 + s];
        const Light& light = *f.lights.spotlights[swings[s].spotlight];
        const Renderable& fixture = *f.models[swings[s].spotlight];
        double now = 0.0;
        for (double time : times) {
            swing.animate(time - now);
            now = time;
            const double local = std::fmod(time, 8.0);
            // At 11.75 s the local time is 3.75, so turn is 1 and t = (3.75 - 3.5) / 0.5 = 0.5.
            // This holds just for times inside a turn; during a hold t would be negative.
            const int turn = static_cast<int>(local / 2.0);  // the turn from held[turn] to the next one
            const double t = (local - (2.0 * turn + 1.5)) / 0.5;
            // The modulo lets the fourth turn lead back to the first pose.
            const glm::dquat expected = slerp(swings[s].held[turn], swings[s].held[(turn + 1) % 4], t);
            const glm::dvec3 direction = expected * glm::dvec3{0, 0, -1};
            SCOPED_TRACE(testing::Message() << "swing " << s + 1 << " at " << time << " s");
            for (const gvk::transform* target :
                 {static_cast<const gvk::transform*>(&light), static_cast<const gvk::transform*>(&fixture)}) {
                // Components are compared directly, so the sign of the quaternion counts: the
                // negated one would fail although it turns vectors the same way. The direction
                // check below covers the visible result.
                const glm::quat r = target->rotation();
                EXPECT_NEAR(r.x, expected.x, 1e-5);
                EXPECT_NEAR(r.y, expected.y, 1e-5);
                EXPECT_NEAR(r.z, expected.z, 1e-5);
                EXPECT_NEAR(r.w, expected.w, 1e-5);
                expect_near(pointing(*target), glm::vec3(direction), 1e-5f);
            }
        }
    }
}

TEST(SceneRenderable, ConstructionAndRecordingRules)
{
    Renderable r{"assets/door.gltf", false};
    EXPECT_EQ(r.mModelPath, "assets/door.gltf");
    EXPECT_FALSE(r.mCastsShadow);
    EXPECT_TRUE(r.mVisible);
    EXPECT_EQ(r.mEmissiveColor, glm::vec4(0));
    EXPECT_TRUE(r.mMeshes.empty());
    EXPECT_EQ(r.local_matrix(), glm::mat4(1.0f));
    // An empty command buffer throws as soon as anything is recorded: the skipped cases record nothing.
    avk::command_buffer none;
    r.mMeshes.emplace_back();
    // With the last argument true, a model that casts no shadow is skipped although it is visible.
    EXPECT_NO_THROW(r.draw(none, vk::PipelineLayout{}, true));
    r.mVisible = false;
    EXPECT_NO_THROW(r.draw(none, vk::PipelineLayout{}, false));
    r.mVisible = true;
    // The same model, visible again and drawn with false, does record. Without this case the two
    // checks above could pass for a draw that never does anything.
    EXPECT_THROW(r.draw(none, vk::PipelineLayout{}, false), avk::logic_error);
}
