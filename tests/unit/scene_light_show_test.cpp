/*
 * Drives a LightShow through update and draw and checks the state it leaves in its public members.
 * An update picks one of four phases from the time stored before the delta is added, so the tests
 * set mTime directly or step over a boundary to reach a phase. Heights, ring angle, fade and
 * colour timer carry over between updates, which makes the order of calls part of what is checked.
 * Colours come from rand, so the redraw test reseeds it and relies on the exact number of calls.
 */
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include "avk/errors.hpp"
#include "scene/light_show.hpp"

namespace {

// A drawn colour must be a direction in the positive octant: length 1 and no negative channel. The
// expectations are non-fatal, so a bad colour reports all of its failing channels.
void expect_unit_non_negative(const glm::vec3& c)
{
    EXPECT_NEAR(glm::length(c), 1.0f, 1e-5f);
    EXPECT_GE(c.x, 0.0f);
    EXPECT_GE(c.y, 0.0f);
    EXPECT_GE(c.z, 0.0f);
}

}  // namespace

TEST(SceneLightShow, ConstructionBuildsRecordsLightsAndSpeeds)
{
    LightShow show{10, nullptr};
    ASSERT_EQ(show.mLightRecords.size(), 10u);
    ASSERT_EQ(show.mLights.size(), 10u);
    // Rise speeds fall by 0.05 per light, from 1.0 for light 0 to 0.55 for light 9.
    const float speeds[] = {1.0f, 0.95f, 0.9f, 0.85f, 0.8f, 0.75f, 0.7f, 0.65f, 0.6f, 0.55f};
    for (int i = 0; i < 10; ++i) {
        EXPECT_FLOAT_EQ(show.mRiseSpeeds[i], speeds[i]);
        EXPECT_EQ(show.mHeights[i], -3.0f);
        EXPECT_EQ(show.mColors[i], glm::vec3(0));
        const LightRecord& r = show.mLightRecords[i];
        EXPECT_EQ(r.name, "");
        EXPECT_EQ(r.type, 2);
        EXPECT_EQ(r.color, glm::vec3(0.1f));
        EXPECT_EQ(r.attenuation, glm::vec3(1, 0.1f, 0.01f));
        EXPECT_EQ(show.mLights[i]->mShadowMapIndex, -1);
        EXPECT_EQ(show.mLights[i]->mColor, glm::vec3(0.1f));
        EXPECT_TRUE(show.mLights[i]->mActive);
    }
    EXPECT_EQ(show.light_records().size(), 10u);
    EXPECT_EQ(show.mAttenuation, glm::vec3(1));
    EXPECT_EQ(show.mColorTimer, 2.0f);
    EXPECT_EQ(show.mRingSpeed, -30.0f);
    LightShow none{0, nullptr};
    EXPECT_TRUE(none.light_records().empty());
    none.update(25.0, 1.0f);  // no lights: clocks still run
    EXPECT_EQ(none.mTime, 25.0);
    EXPECT_EQ(none.mRingAngle, 0.0f);  // the update ran phase 1
    none.update(1.0, 1.0f);
    EXPECT_FLOAT_EQ(none.mRingAngle, -30.0f);
}

TEST(SceneLightShow, PhaseBoundariesSelectPathScaleColourAndActivity)
{
    struct Case {
        double time;
        int phase;
    };
    // The pairs sit on both sides of each limit and fix the limits as inclusive below: 20.0 is
    // already phase 2, 30.0 phase 3 and 48.0 phase 4.
    const Case cases[] = {{19.999, 1}, {20.0, 2}, {29.999, 2}, {30.0, 3}, {47.999, 3}, {48.0, 4}};
    for (const Case& c : cases) {
        // A new show per case keeps flags, heights and ring angle of one phase out of the next.
        LightShow show{10, nullptr};
        show.mTime = c.time;
        // A fade above 1 shows that its effect is capped: phase 3 expects blue 0.5 at beat 0.5,
        // where 1.8 * 0.5 would give 0.9.
        show.mFade = 1.8f;
        show.mColors[3] = {0.6f, 0.8f, 0.0f};
        // The timer starts at 2, which would redraw the colours in the next update and overwrite
        // the one set above. At 0 no redraw happens, and phase 4 can be checked against (0.6, 0.8,
        // 0) * 0.5 = (0.3, 0.4, 0).
        show.mColorTimer = 0.0f;
        // Lights start active, so the flag is cleared here to tell a phase that switches it on
        // from one that does not touch it.
        show.mLights[3]->mActive = false;
        show.update(0.0, 0.5f);
        const Light& l = *show.mLights[3];
        // Light 3 of 10 sits at 3/10 of a full circle, about 1.885 rad. The ring angle is still 0,
        // so nothing is added to it.
        const double theta = 6.283185307179586 / 10 * 3;
        SCOPED_TRACE(c.time);
        if (c.phase == 1) {
            EXPECT_NEAR(l.translation().x, std::cos(theta), 1e-6);
            EXPECT_NEAR(l.translation().y, std::sin(theta), 1e-6);
            EXPECT_EQ(l.translation().z, -5.0f);
            EXPECT_EQ(l.scale(), glm::vec3(0.1f));
        } else {
            // From phase 2 on the lights stand on a horizontal ring of radius 3 centred at z =
            // -12; phase 1 uses a vertical unit circle at z = -5.
            EXPECT_NEAR(l.translation().x, 3 * std::cos(theta), 1e-5);
            EXPECT_NEAR(l.translation().z, 3 * std::sin(theta) - 12.0, 1e-5);
        }
        switch (c.phase) {
        case 1:
            EXPECT_EQ(l.mColor, glm::vec3(0, 0.5f, 0));
            EXPECT_FALSE(l.mActive);
            break;
        case 2:
            EXPECT_EQ(l.mColor, glm::vec3(0, 0.5f, 0));
            EXPECT_TRUE(l.mActive);
            EXPECT_EQ(l.translation().y, -3.0f);
            EXPECT_EQ(l.scale(), glm::vec3(0.05f));
            break;
        case 3:
            EXPECT_EQ(l.mColor, glm::vec3(0, 0.5f, 0.5f));
            EXPECT_FALSE(l.mActive);  // phase 3 leaves the flag alone
            EXPECT_NEAR(l.translation().y, std::sin(theta + c.time) - 3.0, 1e-5);
            EXPECT_EQ(l.scale(), glm::vec3(0.05f));
            break;
        case 4:
            EXPECT_EQ(l.mColor, glm::vec3(0.3f, 0.4f, 0.0f));
            EXPECT_FALSE(l.mActive);
            EXPECT_NEAR(l.translation().y, std::sin(2 * c.time + theta) - 3.0, 1e-5);
            // Only phase 4 scales with the beat: 0.05 + 0.05 * 0.5 = 0.075.
            EXPECT_FLOAT_EQ(l.scale().x, 0.075f);
            break;
        }
        EXPECT_FLOAT_EQ(l.mIntensity, 0.5f);
        EXPECT_EQ(l.mAttenuation, glm::vec3(1));
        // The local matrix is current: translation and uniform scale only.
        EXPECT_EQ(glm::vec3(l.local_matrix()[3]), l.translation());
        EXPECT_FLOAT_EQ(l.local_matrix()[0][0], l.scale().x);
    }
}

TEST(SceneLightShow, UpdateCrossingTwentySecondsStillRunsPhaseOne)
{
    LightShow show{10, nullptr};
    // The first step starts at 19.99, so it runs phase 1 although it ends at 20.01. The second
    // starts at 20.01 and is the first to turn the ring, by -30 * 0.02 = -0.6 degrees, and to
    // raise light 0, by 1.0 * 0.02.
    show.mTime = 19.99;
    show.update(0.02, 1.0f);
    EXPECT_FALSE(show.mLights[0]->mActive);
    EXPECT_EQ(show.mRingAngle, 0.0f);
    show.update(0.02, 1.0f);
    EXPECT_TRUE(show.mLights[0]->mActive);
    EXPECT_FLOAT_EQ(show.mRingAngle, -0.6f);
    EXPECT_FLOAT_EQ(show.mHeights[0], -3.0f + 0.02f);
}

TEST(SceneLightShow, JumpingFromBelowTwentyPastThirtyNeverSwitchesTheLightsOn)
{
    LightShow show{10, nullptr};
    show.update(5.0, 1.0f);
    show.update(26.0, 1.0f);  // 5 s -> 31 s in phase 1
    EXPECT_EQ(show.mTime, 31.0);
    // These steps start at 31 s and run on through phases 3 and 4. Since no update began between
    // 20 and 30 s, the switch-on of phase 2 never ran. Light 0 needs 4.5 s to climb from -3 to
    // 1.5.
    for (int k = 0; k < 30; ++k) show.update(1.0, 1.0f);
    for (const auto& l : show.mLights) EXPECT_FALSE(l->mActive);
    EXPECT_EQ(show.mHeights[0], 1.5f);  // they keep moving
}

TEST(SceneLightShow, HeightGainIsCappedAndUsedFromTheNextUpdate)
{
    LightShow show{10, nullptr};
    show.mTime = 25.0;
    show.mHeights[0] = 1.4f;
    show.mHeights[9] = 1.0f;
    // Light 0 would reach 1.4 + 1.0 * 0.5 = 1.9 and is held at 1.5. Light 9 stays under the cap
    // with 1.0 + 0.55 * 0.5 = 1.275.
    show.update(0.5, 1.0f);
    EXPECT_EQ(show.mLights[0]->translation().y, 1.4f);  // position uses the height before the gain
    EXPECT_EQ(show.mHeights[0], 1.5f);
    EXPECT_FLOAT_EQ(show.mHeights[9], 1.275f);
    show.update(0.5, 1.0f);
    EXPECT_EQ(show.mLights[0]->translation().y, 1.5f);
    EXPECT_EQ(show.mHeights[0], 1.5f);
}

TEST(SceneLightShow, RingTurnsFromPhaseTwoAndFadeGrowsInPhaseThreeOnly)
{
    LightShow show{10, nullptr};
    show.mTime = 30.0;
    show.update(2.0, 1.0f);
    EXPECT_FLOAT_EQ(show.mRingAngle, -60.0f);
    // Fade grows by 0.1 per second in phase 3, hence 0.2 after 2 s; the phase 4 step below must
    // leave it there.
    EXPECT_FLOAT_EQ(show.mFade, 0.2f);
    show.mTime = 48.0;
    show.update(2.0, 1.0f);
    EXPECT_FLOAT_EQ(show.mRingAngle, -120.0f);
    EXPECT_FLOAT_EQ(show.mFade, 0.2f);
    // The ring angle in radians turns every light's place on the ring.
    show.update(0.0, 1.0f);
    // The angle is stored in degrees. Light 0 has no offset of its own, so -120 degrees alone puts
    // it at x = -1.5 and z = -14.6.
    const double phi = -120.0f * 0.017453292f;
    EXPECT_NEAR(show.mLights[0]->translation().x, 3 * std::cos(phi), 1e-5);
    EXPECT_NEAR(show.mLights[0]->translation().z, 3 * std::sin(phi) - 12, 1e-5);
}

TEST(SceneLightShow, ColoursAreRedrawnAtTheFirstTwoUpdatesThenEverySecond)
{
    std::srand(11);
    LightShow show{10, nullptr};
    show.update(0.0, 1.0f);
    // One re-draw is two random floats, eight rand calls, per light.
    const int afterFirst = std::rand();
    std::srand(11);
    // 10 lights * 8 calls = 80, so the value drawn after the update must be the 81st of the
    // sequence. This also shows that construction draws nothing from rand.
    for (int k = 0; k < 80; ++k) std::rand();
    EXPECT_EQ(afterFirst, std::rand());

    std::srand(11);
    LightShow fresh{10, nullptr};
    fresh.update(0.0, 1.0f);
    const std::vector<glm::vec3> first = fresh.mColors;
    // A redraw takes 1 off the timer, and the delta is added after the check. From 2 it goes to 1
    // and then 0, which gives two redraws in a row even with zero deltas.
    EXPECT_EQ(fresh.mColorTimer, 1.0f);
    for (const auto& c : first) expect_unit_non_negative(c);
    fresh.update(0.0, 1.0f);
    EXPECT_EQ(fresh.mColorTimer, 0.0f);
    EXPECT_NE(fresh.mColors, first);
    const std::vector<glm::vec3> second = fresh.mColors;
    fresh.update(0.5, 1.0f);
    EXPECT_EQ(fresh.mColors, second);
    fresh.update(0.5, 1.0f);
    EXPECT_EQ(fresh.mColors, second);  // the timer reaches 1 only after this update
    fresh.update(0.0, 1.0f);
    EXPECT_NE(fresh.mColors, second);
    // A long delta re-draws at most once per update.
    fresh.update(3.0, 1.0f);
    // The timer was 0 when this update began, so nothing was redrawn and the full 3 s are stored.
    // The next updates work them off one unit at a time.
    EXPECT_FLOAT_EQ(fresh.mColorTimer, 3.0f);
    fresh.update(0.0, 1.0f);
    EXPECT_FLOAT_EQ(fresh.mColorTimer, 2.0f);
}

TEST(SceneLightShow, BeatZeroDarkensAndBeatOneGivesFullIntensity)
{
    LightShow show{10, nullptr};
    show.mIntensity = 2.5f;
    show.mAttenuation = {1, 2, 3};
    show.mTime = 50.0;
    show.mColors[0] = {0, 0, 1};
    show.update(0.0, 0.0f);
    EXPECT_EQ(show.mLights[0]->mColor, glm::vec3(0));
    EXPECT_EQ(show.mLights[0]->mIntensity, 0.0f);
    EXPECT_EQ(show.mLights[0]->scale(), glm::vec3(0.05f));
    show.update(0.0, 1.0f);
    EXPECT_EQ(show.mLights[0]->mIntensity, 2.5f);
    EXPECT_EQ(show.mLights[0]->scale(), glm::vec3(0.1f));
    EXPECT_EQ(show.mLights[0]->mAttenuation, glm::vec3(1, 2, 3));
}

TEST(SceneRandomFloat, PacksFourReducedBytesLowFirstAndStaysBelowTheTopOfTheRange)
{
    std::srand(5);
    // Separate declarators run in order, so b0 takes the first rand value. Inside a single sum the
    // order of the four calls would be unspecified.
    const unsigned b0 = std::rand() % 255, b1 = std::rand() % 255, b2 = std::rand() % 255, b3 = std::rand() % 255;
    std::srand(5);
    const float v = random_float(-2.0f, 6.0f);
    const float u = static_cast<float>(b0 + (b1 << 8) + (b2 << 16) + (b3 << 24));
    EXPECT_EQ(v, (u * 2.3283064e-10f) * 8.0f + -2.0f);

    EXPECT_EQ(random_float(3.5f, 3.5f), 3.5f);
    float highest = 0.0f, lowest = 1.0f;
    for (int k = 0; k < 20000; ++k) {
        const float r = random_float(0.0f, 1.0f);
        highest = std::max(highest, r);
        lowest = std::min(lowest, r);
    }
    EXPECT_GE(lowest, 0.0f);
    // A byte reduced modulo 255 is at most 254. Four such bytes give 254 * 0x01010101, and divided
    // by 2^32 that is about 254/255, so 1.0 is never reached.
    EXPECT_LE(highest, 254.0f / 255.0f + 1e-6f);
    EXPECT_GT(highest, 0.9f);
}

TEST(SceneLightShow, DrawWithoutBulbOrWithoutActiveLightsRecordsNothing)
{
    // An empty command buffer throws the framework's error as soon as anything is recorded into it.
    avk::command_buffer none;
    LightShow noBulb{3, nullptr};
    EXPECT_NO_THROW(noBulb.draw(none, vk::PipelineLayout{}));
    auto bulb = std::make_shared<Renderable>("assets/emissive_sphere.gltf", true);
    bulb->mMeshes.emplace_back();
    LightShow dark{3, bulb};
    for (auto& l : dark.mLights) l->mActive = false;
    EXPECT_NO_THROW(dark.draw(none, vk::PipelineLayout{}));
    // One active light is enough to reach the command buffer. The throw proves that the quiet
    // cases above really skipped recording.
    dark.mLights[1]->mActive = true;
    EXPECT_THROW(dark.draw(none, vk::PipelineLayout{}), avk::logic_error);
}
