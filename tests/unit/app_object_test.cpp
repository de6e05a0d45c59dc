/*
 * Builds glimmerhold_app on a default-constructed queue and checks its members directly: the
 * sample count chosen at construction, the initial state, and the release of the sound objects.
 * The release tests plant fake sound objects whose destructors append to one shared list, so the
 * list shows both order and number of destructions. Because that list outlives each test, it has
 * to be cleared before each scenario.
 */
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "app/glimmerhold_app.hpp"

TEST(AppObject, SampleCountFollowsTheMsaaSetting)
{
    struct row {
        int msaa;
        vk::SampleCountFlagBits bit;
    };
    // A count other than 1, 2, 4 or 8 gives an empty flag and is not rounded: 3 yields no bit
    // rather than e2. The requested number itself is still kept unchanged in mMsaaSamples.
    const row rows[] = {{1, vk::SampleCountFlagBits::e1}, {2, vk::SampleCountFlagBits::e2},
                        {4, vk::SampleCountFlagBits::e4}, {8, vk::SampleCountFlagBits::e8},
                        {0, vk::SampleCountFlagBits{}},   {3, vk::SampleCountFlagBits{}},
                        {16, vk::SampleCountFlagBits{}},  {-1, vk::SampleCountFlagBits{}}};
    avk::queue q;
    for (auto r : rows) {
        glimmerhold_app app{q, 0.25f, 1024, r.msaa};
        EXPECT_EQ(app.mSampleCount, r.bit) << "msaa " << r.msaa;
        EXPECT_EQ(app.mMsaaSamples, r.msaa);
    }
}

TEST(AppObject, ConstructorKeepsArgumentsAndStartsFromTheInitialValues)
{
    // Declared before the application, which stores the queue's address, so the queue is destroyed
    // after it.
    avk::queue q;
    glimmerhold_app app{q, 0.25f, 1024, 4};
    EXPECT_EQ(app.mQueue, &q);
    EXPECT_EQ(app.mAmbient, 0.25f);
    EXPECT_EQ(app.mShadowMapSize, 1024);
    EXPECT_TRUE(app.mFirstFrame);
    EXPECT_EQ(app.mTotalTime, 0.0);
    EXPECT_EQ(app.mBlurParams.blurFactor0, 1.0f);
    EXPECT_EQ(app.mBlurParams.blurFactor1, 1.0f);
    EXPECT_EQ(app.mDescriptorCache.name(), "descriptor cache");
    EXPECT_FALSE(app.mCameraBuffer.has_value());
    EXPECT_EQ(app.mSoundEngine, nullptr);
    EXPECT_EQ(app.mMusic, nullptr);
    EXPECT_FALSE(app.mCameraPathActive);
    EXPECT_TRUE(app.is_enabled());
    EXPECT_TRUE(app.is_render_enabled());
    EXPECT_EQ(app.execution_order(), 0);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the rest of the name open.
    EXPECT_EQ(app.name().rfind("invokee #", 0), 0u);
}

namespace {
std::vector<std::string> gReleases;

class fake_sound : public irrklang::sound {
public:
    ~fake_sound() override { gReleases.push_back("music"); }
    std::uint32_t play_position_ms() override { return 0; }
};

class fake_engine : public irrklang::ISoundEngine {
public:
    ~fake_engine() override { gReleases.push_back("engine"); }
    irrklang::sound* play_3d(const char*, irrklang::vec3, bool, bool, bool, int, bool) override { return nullptr; }
    void place_listener(irrklang::vec3, irrklang::vec3, irrklang::vec3, irrklang::vec3) override {}
    const char* output_device_name() const override { return "fake"; }
};
}  // namespace

TEST(AppObject, FinalizeDropsTheMusicThenTheEngine)
{
    gReleases.clear();
    avk::queue q;
    {
        glimmerhold_app app{q, 0.0f, 2048, 1};
        app.mSoundEngine = new fake_engine;
        // The test deletes neither fake; ownership passes to the application.
        app.mMusic = new fake_sound;
        app.finalize();
        // Compared while the application still exists, so both entries must come from finalize and
        // not from its destructor.
        EXPECT_EQ(gReleases, (std::vector<std::string>{"music", "engine"}));
    }
    // Without sound objects finalize does nothing.
    gReleases.clear();
    glimmerhold_app quiet{q, 0.0f, 2048, 1};
    quiet.finalize();
    EXPECT_TRUE(gReleases.empty());
}

// A run that ends through an error leaves the loop without finalize: destruction releases the sound
// then, in the same order; after finalize it releases nothing twice.
TEST(AppObject, DestructionReleasesTheSoundOnceWithOrWithoutFinalize)
{
    avk::queue q;
    for (bool finalized : {false, true}) {
        SCOPED_TRACE(finalized ? "finalized" : "not finalized");
        gReleases.clear();
        {
            glimmerhold_app app{q, 0.0f, 2048, 1};
            app.mSoundEngine = new fake_engine;
            app.mMusic = new fake_sound;
            if (finalized) app.finalize();
        }
        // Compared after the inner scope has destroyed the application; vector equality includes
        // the length, so a missing or an extra release fails too.
        EXPECT_EQ(gReleases, (std::vector<std::string>{"music", "engine"}));
    }
}
