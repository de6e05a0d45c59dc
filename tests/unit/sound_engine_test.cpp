// The sound engine against OpenAL Soft's wave writer: every engine of this process writes what it
// plays into one capture file of its own temporary folder, read back once the engine is deleted.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include <gtest/gtest.h>
#include "memory_cap.hpp"
#include "sound/irrklang.hpp"
#include "sound/mp3_decoder.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A 2 s mono track: a 10 ms click 240 ms into every 500 ms period (made by tests/sound/make_click_track.sh).
const std::string clickTrack = SOUND_FIXTURE_DIR "/clicks_2s.mp3";
constexpr double clickOffsetMs = 240.0;
constexpr double trackMs = 2000.0;

fs::path gCaptureDir;
fs::path gCaptureFile;

// OpenAL Soft reads its configuration once per process, before its first use: the wave back end with
// a stereo 16-bit file in this process's own folder, so tests running in parallel do not meet.
class capture_environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Damaged files are decoded here: a decoder gone wrong must not take the machine's memory.
        ASSERT_TRUE(testsupport::cap_address_space(4ull << 30));
        std::string pattern = (fs::temp_directory_path() / "sound_test_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        gCaptureDir = pattern;
        gCaptureFile = gCaptureDir / "capture.wav";
        const fs::path conf = gCaptureDir / "alsoft.conf";
        std::ofstream(conf) << "[general]\nchannels = stereo\nfrequency = 44100\nsample-type = int16\nhrtf = false\n"
                            << "[wave]\nfile = " << gCaptureFile.string() << "\n";
        setenv("ALSOFT_DRIVERS", "wave", 1);
        setenv("ALSOFT_CONF", conf.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(gCaptureDir); }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new capture_environment);

struct capture {
    int channels = 0;
    int rate = 0;
    std::vector<std::int16_t> samples;  // interleaved
    std::size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
    double ms(std::size_t frame) const { return 1000.0 * static_cast<double>(frame) / rate; }
};

std::uint32_t read_u32(const char* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

std::uint16_t read_u16(const char* p)
{
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

capture read_capture()
{
    std::ifstream in(gCaptureFile, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    capture result;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        ADD_FAILURE() << "capture is not a RIFF/WAVE file (" << bytes.size() << " bytes)";
        return result;
    }
    int bits = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const char* chunk = bytes.data() + at;
        std::size_t size = read_u32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            result.channels = read_u16(chunk + 10);
            result.rate = static_cast<int>(read_u32(chunk + 12));
            bits = read_u16(chunk + 22);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            size = std::min(size, bytes.size() - at - 8);
            result.samples.resize(size / 2);
            std::memcpy(result.samples.data(), chunk + 8, result.samples.size() * 2);
            break;
        }
        at += 8 + size + (size & 1);
    }
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(result.channels, 2);
    EXPECT_EQ(result.rate, 44100);
    return result;
}

// Creates an engine, runs `body` on it, deletes the engine and returns what it played.
capture record(const std::function<void(irrklang::ISoundEngine&)>& body)
{
    irrklang::ISoundEngine* engine = irrklang::createIrrKlangDevice(irrklang::automatic_driver, 0x1D);
    if (engine == nullptr) {
        ADD_FAILURE() << "no engine on the wave writer";
        return {};
    }
    body(*engine);
    EXPECT_TRUE(engine->drop());
    return read_capture();
}

double rms(const capture& c, int channel, std::size_t fromFrame = 0)
{
    double sum = 0.0;
    std::size_t n = 0;
    for (std::size_t f = fromFrame; f < c.frames(); ++f, ++n) {
        const double v = c.samples[f * c.channels + channel];
        sum += v * v;
    }
    return n > 0 ? std::sqrt(sum / n) : 0.0;
}

// Frames at which the loudness (either channel) rises past half of its peak, at least 100 ms apart.
std::vector<std::size_t> onsets(const capture& c)
{
    int peak = 0;
    for (std::int16_t s : c.samples) {
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    std::vector<std::size_t> result;
    const std::size_t quietFrames = static_cast<std::size_t>(c.rate / 10);
    for (std::size_t f = 0; f < c.frames(); ++f) {
        const int level = std::max(std::abs(c.samples[f * 2]), std::abs(c.samples[f * 2 + 1]));
        if (level * 2 >= peak && (result.empty() || f - result.back() > quietFrames)) {
            result.push_back(f);
        }
    }
    return result;
}

void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::vector<char> read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_file(const fs::path& path, const std::vector<char>& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Garbage to write over part of a file: random bytes, one byte value over and over, or frames of
// another stream (MPEG-1 layer II, 48 kHz, 64 kbit/s joint stereo, 192 bytes each, silent), which
// the decoder's search for the next header finds and, passed on, decodes with a line of its own on
// standard error (its stereo bound lies past the subbands it has at that rate).
enum class garbage { random, zeros, ones, layer_2_frames };

void overwrite(std::vector<char>& bytes, std::size_t at, std::size_t count, garbage kind)
{
    std::mt19937 noise(1234);
    for (std::size_t i = at; i < at + count && i < bytes.size(); ++i) {
        const std::size_t inFrame = (i - at) % 192;
        bytes[i] = kind == garbage::random  ? static_cast<char>(noise())
                   : kind == garbage::zeros ? '\0'
                   : kind == garbage::ones  ? '\xff'
                   : inFrame < 4            ? "\xff\xfd\x44\x70"[inFrame]
                                            : '\0';
    }
}

// Milliseconds at which the decoded clicks start (past a quarter of full scale, at least 100 ms apart).
std::vector<double> click_times_ms(const irrklang::mono_pcm& pcm)
{
    std::vector<double> result;
    std::size_t last = 0;
    for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
        if (std::abs(pcm.samples[i]) >= 8000 &&
            (result.empty() || i - last > static_cast<std::size_t>(pcm.sampleRate / 10))) {
            result.push_back(1000.0 * static_cast<double>(i) / static_cast<double>(pcm.sampleRate));
            last = i;
        }
    }
    return result;
}

// The click track with 4000 bytes (a sixth of it, from about 60 ms after the second click to about
// 80 ms after the middle of the track) overwritten by garbage. The frame the damage begins in decodes
// to noise, and after the damage the decoder needs up to three frames to find its way back: placed so,
// both stay clear of the clicks (at 96 kbit/s, 720 bytes are 60 ms).
fs::path damaged_click_track(garbage kind)
{
    std::vector<char> bytes = read_file(clickTrack);
    overwrite(bytes, bytes.size() / 2 - 2000 - 720, 4000, kind);
    const fs::path path = gCaptureDir / ("damaged_" + std::to_string(static_cast<int>(kind)) + ".mp3");
    write_file(path, bytes);
    return path;
}

TEST(SoundDecoder, ClickTrackDecodesToItsExactLengthAndTiming)
{
    const auto pcm = irrklang::decode_mp3_mono(clickTrack.c_str());
    ASSERT_TRUE(pcm.has_value());
    EXPECT_EQ(pcm->sampleRate, 44100);
    // Encoder delay and padding are cut off: exactly four periods of 500 ms.
    EXPECT_EQ(pcm->samples.size(), 88200u);
    std::size_t first = 0;
    while (first < pcm->samples.size() && std::abs(pcm->samples[first]) < 8000) {
        ++first;
    }
    EXPECT_NEAR(1000.0 * first / 44100, clickOffsetMs, 2.0);
}

TEST(SoundDecoder, DamageInTheMiddleLosesOnlyTheDamagedPart)
{
    const auto original = irrklang::decode_mp3_mono(clickTrack.c_str());
    ASSERT_TRUE(original.has_value());
    const std::size_t fileSize = fs::file_size(clickTrack);
    for (garbage kind : {garbage::random, garbage::zeros, garbage::ones, garbage::layer_2_frames}) {
        SCOPED_TRACE("garbage kind " + std::to_string(static_cast<int>(kind)));
        const fs::path path = damaged_click_track(kind);
        testing::internal::CaptureStderr();
        const auto pcm = irrklang::decode_mp3_mono(path.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        ASSERT_TRUE(pcm.has_value()) << "nothing kept of a track damaged in the middle";
        EXPECT_EQ(pcm->sampleRate, original->sampleRate);
        // What is lost is the damaged share of the track and at most three frames of 1152 samples
        // around it, where the decoder finds its way back into the stream.
        const std::size_t damagedShare = original->samples.size() * 4000 / fileSize;
        EXPECT_LT(pcm->samples.size(), original->samples.size());
        EXPECT_GE(pcm->samples.size() + damagedShare + 3 * 1152, original->samples.size())
            << pcm->samples.size() << " of " << original->samples.size() << " samples";
        // The clicks on both sides of the damage are there: two before it at their places, two after
        // it, the last one as far from the end as in the whole track. (The encoder's padding, less
        // than a frame, may stay at the end: the decoder cuts it by the sample count the file
        // announces, which no longer holds.)
        const std::vector<double> clicks = click_times_ms(*pcm);
        ASSERT_EQ(clicks.size(), 4u);
        EXPECT_NEAR(clicks[0], clickOffsetMs, 2.0);
        EXPECT_NEAR(clicks[1], clickOffsetMs + 500.0, 2.0);
        EXPECT_NEAR(clicks[3] - clicks[2], 500.0, 2.0);
        const double frameMs = 1000.0 * 1152 / pcm->sampleRate;
        const double tailMs = 1000.0 * static_cast<double>(pcm->samples.size()) / pcm->sampleRate - clicks[3];
        EXPECT_GE(tailMs, 500.0 - clickOffsetMs - 2.0);
        EXPECT_LE(tailMs, 500.0 - clickOffsetMs + frameMs);
    }
}

TEST(SoundDecoder, DamagedMusicFileWritesNothingOnStandardError)
{
    // The program's music with 112 bytes overwritten at places where the decoder, searching for the
    // next frame, runs into a false header of another layer (the first one among them).
    const std::string music = GLIMMERHOLD_SOURCE_DIR "/assets/bgmusic.mp3";
    const auto original = irrklang::decode_mp3_mono(music.c_str());
    ASSERT_TRUE(original.has_value());
    const std::vector<char> bytes = read_file(music);
    for (std::size_t at : {std::size_t{431177}, bytes.size() / 3, bytes.size() / 2, bytes.size() - 3000}) {
        for (garbage kind : {garbage::zeros, garbage::random}) {
            SCOPED_TRACE("112 bytes of garbage kind " + std::to_string(static_cast<int>(kind)) + " at " +
                         std::to_string(at));
            std::vector<char> damaged = bytes;
            overwrite(damaged, at, 112, kind);
            const fs::path path = gCaptureDir / "damaged_music.mp3";
            write_file(path, damaged);
            testing::internal::CaptureStderr();
            const auto pcm = irrklang::decode_mp3_mono(path.c_str());
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            ASSERT_TRUE(pcm.has_value());
            // At most the frames the damage touches and those the decoder needs to find its way back.
            EXPECT_LE(pcm->samples.size(), original->samples.size());
            EXPECT_GE(pcm->samples.size() + 4 * 1152, original->samples.size());
        }
    }
}

TEST(SoundDecoder, GarbageIsReadOnlyUpToTheLongestGapAndWhatDecodedIsKept)
{
    const std::vector<char> track = read_file(clickTrack);
    const auto original = irrklang::decode_mp3_mono(clickTrack.c_str());
    ASSERT_TRUE(original.has_value());
    const std::size_t gap = irrklang::mp3_longest_gap;
    const std::size_t longStretch = 4u << 20;  // 64 times the longest gap
    struct row {
        const char* name;
        std::vector<std::size_t> parts;  // 0: the click track; n > 0: n bytes of garbage
        std::size_t samples;             // decoded: 0 for nothing, else at least this many
        std::size_t mostRead;            // bytes, at most; 0 for the whole file
    };
    const std::size_t tracks = track.size();
    const row rows[] = {
        {"garbage only", {longStretch}, 0, 2 * gap},
        {"garbage before the track", {longStretch, 0}, 0, 2 * gap},
        {"the track, then garbage", {0, longStretch}, 88200, tracks + 2 * gap},
        {"the track, garbage, the track", {0, longStretch, 0}, 88200, tracks + 2 * gap},
        {"the track, a short stretch of garbage, the track", {0, gap / 2, 0}, 2 * 88200, 0},
    };
    for (garbage kind : {garbage::random, garbage::zeros}) {
        for (const row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + ", garbage kind " + std::to_string(static_cast<int>(kind)));
            std::vector<char> bytes;
            for (std::size_t part : r.parts) {
                if (part == 0) {
                    bytes.insert(bytes.end(), track.begin(), track.end());
                } else {
                    const std::size_t at = bytes.size();
                    bytes.resize(at + part);
                    overwrite(bytes, at, part, kind);
                }
            }
            const fs::path path = gCaptureDir / "garbage.mp3";
            write_file(path, bytes);
            std::uint64_t bytesRead = 0;
            testing::internal::CaptureStderr();
            const auto pcm = irrklang::decode_mp3_mono(path.c_str(), &bytesRead);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
            if (r.mostRead == 0) {
                EXPECT_GE(bytesRead, bytes.size());
            } else {
                EXPECT_LE(bytesRead, r.mostRead) << "of " << bytes.size() << " bytes";
            }
            if (r.samples == 0) {
                EXPECT_FALSE(pcm.has_value());
                continue;
            }
            ASSERT_TRUE(pcm.has_value());
            // The track's own samples, none of the garbage's: a click track decodes with its
            // true length, twice with the second track's encoder delay and padding between.
            EXPECT_GE(pcm->samples.size(), r.samples);
            EXPECT_LE(pcm->samples.size(), r.samples + (r.samples / 88200 - 1) * 3 * 1152);
            EXPECT_TRUE(std::equal(original->samples.begin(), original->samples.end(), pcm->samples.begin()));
            EXPECT_EQ(click_times_ms(*pcm).size(), 4 * r.samples / 88200);
        }
    }
}

TEST(SoundEngine, CreationChecksDriverVersionAndDevice)
{
    struct row {
        int driver;
        const char* device;
        const char* version;
        bool opens;
    };
    const row rows[] = {
        {0, nullptr, "1.6.0", true},  {0, "Wave File Writer", "1.6.0", true}, {0, "no such device", "1.6.0", false},
        {0, nullptr, "1.5.0", false}, {0, nullptr, nullptr, false},           {3, nullptr, "1.6.0", false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string("driver ") + std::to_string(r.driver) + ", device " + (r.device ? r.device : "null") +
                     ", version " + (r.version ? r.version : "null"));
        // The sound libraries write nothing on standard error, and what the program writes there
        // afterwards still arrives.
        testing::internal::CaptureStderr();
        irrklang::ISoundEngine* engine = irrklang::createIrrKlangDevice(
            static_cast<irrklang::E_SOUND_OUTPUT_DRIVER>(r.driver), 0x1D, r.device, r.version);
        std::fputs("the program's own line\n", stderr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "the program's own line\n");
        EXPECT_EQ(engine != nullptr, r.opens);
        if (engine != nullptr) {
            EXPECT_STREQ(engine->output_device_name(), "Wave File Writer");
            EXPECT_TRUE(engine->drop());
        }
    }
}

TEST(SoundEngine, DiagnosticLineNamesTheOutputDeviceOnlyWhenAsked)
{
    for (int options : {0x3D, 0x1D}) {
        SCOPED_TRACE(options);
        testing::internal::CaptureStdout();
        irrklang::ISoundEngine* engine = irrklang::createIrrKlangDevice(irrklang::automatic_driver, options);
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_NE(engine, nullptr);
        if (options & 0x20) {
            EXPECT_NE(out.find("\"Wave File Writer\""), std::string::npos) << out;
            EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        } else {
            EXPECT_EQ(out, "");
        }
        engine->drop();
    }
}

TEST(SoundEngine, LoopedMusicIsHeardWithOnsetsEvery500ms)
{
    irrklang::sound* music = nullptr;
    const capture c = record([&](irrklang::ISoundEngine& engine) {
        music = engine.play_3d(clickTrack.c_str(), {0, 0, 1}, true, false, true, 0, false);
        ASSERT_NE(music, nullptr);
        sleep_ms(3300);  // past the loop's restart at 2 s
        music->drop();
    });
    ASSERT_GT(c.frames(), 0u);
    EXPECT_GT(rms(c, 0), 100.0);
    EXPECT_GT(rms(c, 1), 100.0);
    const auto at = onsets(c);
    ASSERT_GE(at.size(), 6u) << "clicks heard";
    for (std::size_t i = 1; i < at.size(); ++i) {
        EXPECT_NEAR(c.ms(at[i]) - c.ms(at[i - 1]), 500.0, 3.0) << "between onsets " << i - 1 << " and " << i;
    }
}

TEST(SoundEngine, SoundPlaysWithoutBeingTracked)
{
    const capture c = record([&](irrklang::ISoundEngine& engine) {
        EXPECT_EQ(engine.play_3d(clickTrack.c_str(), {0, 0, 1}, false, false, false), nullptr);
        sleep_ms(700);
    });
    EXPECT_GE(onsets(c).size(), 1u);
}

TEST(SoundEngine, StartedPausedStaysSilentAtPositionZero)
{
    const capture c = record([&](irrklang::ISoundEngine& engine) {
        irrklang::sound* s = engine.play_3d(clickTrack.c_str(), {0, 0, 1}, true, true, true);
        ASSERT_NE(s, nullptr);
        sleep_ms(600);
        EXPECT_EQ(s->play_position_ms(), 0u);
        s->drop();
    });
    // Only OpenAL Soft's dither (about one step of 16 bits) is left; the clicks alone give hundreds.
    EXPECT_GT(c.ms(c.frames()), 500.0);
    EXPECT_LT(rms(c, 0) + rms(c, 1), 4.0);
}

TEST(SoundEngine, PlayPositionFollowsRealTimeAndWrapsWithTheLoop)
{
    record([&](irrklang::ISoundEngine& engine) {
        irrklang::sound* music = engine.play_3d(clickTrack.c_str(), {0, 0, 1}, true, false, true);
        ASSERT_NE(music, nullptr);
        const auto start = std::chrono::steady_clock::now();
        std::uint32_t previous = 0;
        int wraps = 0;
        while (std::chrono::steady_clock::now() - start < 2600ms) {
            const std::uint32_t p = music->play_position_ms();
            const double elapsed =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            ASSERT_LT(p, trackMs);
            if (p < previous) {
                ++wraps;
                EXPECT_GT(previous, trackMs - 150.0);
                EXPECT_LT(p, 150.0);
            }
            // The mixer moves the offset in steps of one update (about 20 ms); the start adds a little.
            const double expected = std::fmod(elapsed, trackMs);
            const double error = std::min(std::abs(p - expected), trackMs - std::abs(p - expected));
            EXPECT_LT(error, 80.0) << "position " << p << " ms after " << elapsed << " ms";
            previous = p;
            sleep_ms(15);
        }
        EXPECT_EQ(wraps, 1);
        EXPECT_GT(previous, 450u);
        music->drop();
    });
}

TEST(SoundEngine, ListenerPlacementSetsTheStereoBalance)
{
    // Source at the origin; the listener hears it on the side the table says.
    struct row {
        const char* name;
        irrklang::vec3 position, look;
        int side;  // -1 left louder, 0 balanced, +1 right louder
    };
    const row rows[] = {
        {"listener left of the source", {-4, 0, 0}, {0, 0, 1}, +1},
        {"listener right of the source", {4, 0, 0}, {0, 0, 1}, -1},
        {"source straight ahead", {0, 0, -4}, {0, 0, 1}, 0},
        {"listener turned to +x, source on its left", {0, 0, -4}, {1, 0, 0}, -1},
        {"listener turned to -x, source on its right", {0, 0, -4}, {-1, 0, 0}, +1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const capture c = record([&](irrklang::ISoundEngine& engine) {
            engine.place_listener(r.position, r.look, {0, 0, 0}, {0, 1, 0});
            irrklang::sound* s = engine.play_3d(clickTrack.c_str(), {0, 0, 0}, true, false, true);
            ASSERT_NE(s, nullptr);
            sleep_ms(600);
            s->drop();
        });
        const double left = rms(c, 0), right = rms(c, 1);
        ASSERT_GT(left + right, 20.0);
        if (r.side == 0) {
            EXPECT_NEAR(left / right, 1.0, 0.1) << left << " / " << right;
        } else if (r.side > 0) {
            EXPECT_GT(right, 2.0 * left) << left << " / " << right;
        } else {
            EXPECT_GT(left, 2.0 * right) << left << " / " << right;
        }
    }
}

TEST(SoundEngine, DistanceToTheListenerLowersTheLevel)
{
    double level[2];
    const float distance[2] = {1.0f, 8.0f};
    for (int i = 0; i < 2; ++i) {
        const capture c = record([&](irrklang::ISoundEngine& engine) {
            irrklang::sound* s = engine.play_3d(clickTrack.c_str(), {0, 0, distance[i]}, true, false, true);
            ASSERT_NE(s, nullptr);
            sleep_ms(600);
            s->drop();
        });
        level[i] = rms(c, 0) + rms(c, 1);
    }
    EXPECT_NEAR(level[1] / level[0], 1.0 / 8.0, 0.03);
}

TEST(SoundEngine, DamagedMusicStillPlaysWithItsBeat)
{
    const fs::path path = damaged_click_track(garbage::random);
    const capture c = record([&](irrklang::ISoundEngine& engine) {
        irrklang::sound* music = engine.play_3d(path.c_str(), {0, 0, 1}, true, false, true, 0, false);
        ASSERT_NE(music, nullptr);
        const auto start = std::chrono::steady_clock::now();
        sleep_ms(800);
        const std::uint32_t position = music->play_position_ms();
        const double elapsed =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        EXPECT_GT(position, 400u);
        EXPECT_LT(position, elapsed + 80.0);
        music->drop();
    });
    // The clicks at 240 and 740 ms, before the damage.
    const auto at = onsets(c);
    ASSERT_GE(at.size(), 2u);
    EXPECT_NEAR(c.ms(at[1]) - c.ms(at[0]), 500.0, 3.0);
}

TEST(SoundEngine, UnplayableFileGivesNullAndWritesNothing)
{
    const fs::path dir = gCaptureDir / "unplayable";
    fs::create_directories(dir / "folder.mp3");
    std::ofstream(dir / "empty.mp3");
    std::ofstream(dir / "text.mp3") << "This is not an MP3 file, only some words of text.\n";
    {
        // A truncated header: the first 100 bytes of a real track.
        std::vector<char> bytes = read_file(clickTrack);
        bytes.resize(100);
        write_file(dir / "cut.mp3", bytes);
        // The same 100 bytes, then garbage where every frame of the track was.
        bytes = read_file(clickTrack);
        overwrite(bytes, 100, bytes.size(), garbage::random);
        write_file(dir / "ruined.mp3", bytes);
        // A quarter of a megabyte of noise.
        bytes.assign(256 * 1024, 0);
        overwrite(bytes, 0, bytes.size(), garbage::random);
        write_file(dir / "noise.mp3", bytes);
    }
    irrklang::ISoundEngine* engine = irrklang::createIrrKlangDevice(irrklang::automatic_driver, 0x3D);
    ASSERT_NE(engine, nullptr);
    for (const char* name :
         {"missing.mp3", "empty.mp3", "text.mp3", "folder.mp3", "cut.mp3", "ruined.mp3", "noise.mp3"}) {
        SCOPED_TRACE(name);
        const std::string path = (dir / name).string();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        irrklang::sound* s = engine->play_3d(path.c_str(), {0, 1.5f, -12}, true, false, true, 0, false);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(s, nullptr);
        EXPECT_EQ(out, "");
        EXPECT_EQ(err, "");
    }
    EXPECT_EQ(engine->play_3d(nullptr, {}, true, false, true), nullptr);
    engine->drop();
}

TEST(SoundEngine, HeldSoundStaysSafeAfterTheEngineIsDeleted)
{
    irrklang::sound* music = nullptr;
    const capture c = record([&](irrklang::ISoundEngine& engine) {
        music = engine.play_3d(clickTrack.c_str(), {0, 0, 1}, true, false, true);
        ASSERT_NE(music, nullptr);
        sleep_ms(400);
    });
    ASSERT_NE(music, nullptr);
    const std::uint32_t stoppedAt = music->play_position_ms();
    EXPECT_GT(stoppedAt, 250u);
    EXPECT_LT(stoppedAt, 600u);
    sleep_ms(100);
    EXPECT_EQ(music->play_position_ms(), stoppedAt);
    EXPECT_TRUE(music->drop());
    // The capture ends when the engine was deleted: the one click at 240 ms, no more.
    EXPECT_EQ(onsets(c).size(), 1u);
}

}  // namespace
