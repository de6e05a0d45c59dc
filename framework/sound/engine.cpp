// Sound engine on OpenAL Soft: one device and context per engine, one mono buffer and one source per
// playing sound. OpenAL mixes on its own thread; every call here comes from the program's thread.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <AL/al.h>
#include <AL/alc.h>
#include <fcntl.h>
#include <unistd.h>
#include "sound/irrklang.hpp"
#include "sound/mp3_decoder.hpp"

namespace irrklang {

namespace {

// OpenAL's coordinates are right-handed; the engine's are left-handed (see irrklang.hpp), so z is
// mirrored on the way in.
void to_al(vec3 v, ALfloat out[3])
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

// While a device is opened, OpenAL Soft and the system's sound libraries it loads (ALSA, a sound
// server's client) log every back end that fails to standard error. Those lines are not the
// program's: standard error points at /dev/null for that time and is given back afterwards.
class quiet_standard_error {
public:
    quiet_standard_error()
    {
        std::fflush(stderr);
        mSaved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        const int nullFd = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (mSaved >= 0 && nullFd >= 0) {
            dup2(nullFd, STDERR_FILENO);
        }
        if (nullFd >= 0) {
            close(nullFd);
        }
    }
    ~quiet_standard_error()
    {
        if (mSaved < 0) {
            return;
        }
        std::fflush(stderr);
        dup2(mSaved, STDERR_FILENO);
        close(mSaved);
    }
    quiet_standard_error(const quiet_standard_error&) = delete;
    quiet_standard_error& operator=(const quiet_standard_error&) = delete;

private:
    int mSaved = -1;
};

vec3 cross(vec3 a, vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float length(vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

class openal_sound final : public sound {
public:
    openal_sound(ALCcontext* context, ALuint source, ALuint buffer, long sampleRate)
        : mContext(context), mSource(source), mBuffer(buffer), mSampleRate(sampleRate)
    {
    }

    std::uint32_t play_position_ms() override
    {
        if (mSource == 0) {
            return mLastPosition;
        }
        alcMakeContextCurrent(mContext);
        ALint offset = 0;
        alGetSourcei(mSource, AL_SAMPLE_OFFSET, &offset);
        mLastPosition = static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::max<ALint>(offset, 0)) * 1000u /
                                                   static_cast<std::uint64_t>(mSampleRate));
        return mLastPosition;
    }

    bool stopped() const
    {
        ALint state = AL_STOPPED;
        alGetSourcei(mSource, AL_SOURCE_STATE, &state);
        return state == AL_STOPPED;
    }

    // Stops the sound and gives its source and buffer back to OpenAL; called by the engine (with its
    // context current) before it drops its own reference. The position read last is kept.
    void release_al()
    {
        if (mSource == 0) {
            return;
        }
        play_position_ms();
        alSourceStop(mSource);
        alDeleteSources(1, &mSource);
        alDeleteBuffers(1, &mBuffer);
        mSource = 0;
        mBuffer = 0;
    }

private:
    ALCcontext* mContext;
    ALuint mSource;
    ALuint mBuffer;
    long mSampleRate;
    std::uint32_t mLastPosition = 0;
};

class openal_engine final : public ISoundEngine {
public:
    openal_engine(ALCdevice* device, ALCcontext* context) : mDevice(device), mContext(context)
    {
        const ALCchar* name = alcGetString(device, ALC_ALL_DEVICES_SPECIFIER);
        if (name == nullptr || *name == '\0') {
            name = alcGetString(device, ALC_DEVICE_SPECIFIER);
        }
        mDeviceName = name != nullptr ? name : "";
        make_current();
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        place_listener({}, {0, 0, 1}, {}, {0, 1, 0});
    }

    ~openal_engine() override
    {
        make_current();
        for (openal_sound* s : mSounds) {
            s->release_al();
            s->drop();
        }
        mSounds.clear();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(mContext);
        alcCloseDevice(mDevice);
    }

    sound* play_3d(const char* file, vec3 position, bool looped, bool startPaused, bool track, int streamMode,
                   bool soundEffects) override
    {
        make_current();
        release_finished();
        std::optional<mono_pcm> pcm = decode_mp3_mono(file);
        if (!pcm) {
            return nullptr;
        }
        alGetError();
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, AL_FORMAT_MONO16, pcm->samples.data(),
                     static_cast<ALsizei>(pcm->samples.size() * sizeof(std::int16_t)),
                     static_cast<ALsizei>(pcm->sampleRate));
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) {
            if (source != 0) {
                alDeleteSources(1, &source);
            }
            alDeleteBuffers(1, &buffer);
            return nullptr;
        }
        ALfloat at[3];
        to_al(position, at);
        alSourcefv(source, AL_POSITION, at);
        alSourcei(source, AL_LOOPING, looped ? AL_TRUE : AL_FALSE);
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        if (!startPaused) {
            alSourcePlay(source);
        }

        auto* s = new openal_sound(mContext, source, buffer, pcm->sampleRate);
        mSounds.push_back(s);  // the engine's reference
        if (!track) {
            return nullptr;
        }
        s->grab();  // the caller's reference
        return s;
    }

    void place_listener(vec3 position, vec3 lookDirection, vec3 velocity, vec3 up) override
    {
        make_current();
        release_finished();
        ALfloat at[3];
        to_al(position, at);
        alListenerfv(AL_POSITION, at);
        to_al(velocity, at);
        alListenerfv(AL_VELOCITY, at);
        const float lookLength = length(lookDirection);
        if (lookLength > 0.0f && length(cross(lookDirection, up)) > 1e-6f * lookLength * length(up)) {
            ALfloat orientation[6];
            to_al(lookDirection, orientation);
            to_al(up, orientation + 3);
            alListenerfv(AL_ORIENTATION, orientation);
        }
    }

    const char* output_device_name() const override { return mDeviceName.c_str(); }

private:
    void make_current() { alcMakeContextCurrent(mContext); }

    // Sounds that have ended and that nobody but the engine holds are given back.
    void release_finished()
    {
        std::erase_if(mSounds, [](openal_sound* s) {
            if (s->reference_count() > 1 || !s->stopped()) {
                return false;
            }
            s->release_al();
            s->drop();
            return true;
        });
    }

    ALCdevice* mDevice;
    ALCcontext* mContext;
    std::string mDeviceName;
    std::vector<openal_sound*> mSounds;
};

}  // namespace

ISoundEngine* createIrrKlangDevice(E_SOUND_OUTPUT_DRIVER driver, int options, const char* deviceId, const char* version)
{
    const bool diagnostics = (options & option::diagnostics_to_stdout) != 0;
    if (driver != automatic_driver || version == nullptr || std::strcmp(version, version_text) != 0) {
        if (diagnostics) {
            std::printf("Sound engine %s: unknown driver or version requested\n", version_text);
            std::fflush(stdout);
        }
        return nullptr;
    }
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    {
        quiet_standard_error quiet;
        device = alcOpenDevice(deviceId);
        context = device != nullptr ? alcCreateContext(device, nullptr) : nullptr;
        if (context == nullptr && device != nullptr) {
            alcCloseDevice(device);
        }
    }
    if (context == nullptr) {
        if (diagnostics) {
            std::printf("Sound engine %s: no sound output device could be opened\n", version_text);
            std::fflush(stdout);
        }
        return nullptr;
    }
    auto* engine = new openal_engine(device, context);
    if (diagnostics) {
        std::printf("Sound engine %s: using output device \"%s\"\n", version_text, engine->output_device_name());
        std::fflush(stdout);
    }
    return engine;
}

}  // namespace irrklang
