#pragma once
// The program's sound engine: MP3 decoding with libmpg123, mixing, 3-D positioning and output with
// OpenAL Soft. Objects are reference counted: grab() adds a reference, drop() releases one and
// deletes the object when none is left. Call it from one thread (playback runs on OpenAL's mixer
// thread).
//
// Coordinates: a listener at the origin looking along +z with up +y hears a source at +x on its
// right (x right, y up, z forward).
#include <cstdint>

namespace irrklang {

// Choice of the output driver; only automatic choice is offered (OpenAL Soft's default device, or
// the back end that ALSOFT_DRIVERS names).
enum E_SOUND_OUTPUT_DRIVER : int {
    automatic_driver = 0,
};

// Option bits of engine creation.
namespace option {
inline constexpr int multi_threaded = 0x01;           // mixing always runs on OpenAL's own thread
inline constexpr int mute_without_focus = 0x02;       // accepted, has no effect here
inline constexpr int load_plugins = 0x04;             // accepted, there are no plug-ins
inline constexpr int use_3d_buffers = 0x08;           // every sound is a 3-D source
inline constexpr int diagnostics_to_debugger = 0x10;  // accepted, Linux has no debugger channel
inline constexpr int diagnostics_to_stdout = 0x20;    // one line on standard output at creation
inline constexpr int linear_rolloff = 0x40;           // accepted, has no effect here
inline constexpr int defaults = 0x3D;
}  // namespace option

// The version text the engine answers to.
inline constexpr const char* version_text = "1.6.0";

struct vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

class reference_counted {
public:
    reference_counted(const reference_counted&) = delete;
    reference_counted& operator=(const reference_counted&) = delete;

    void grab() { ++mReferences; }
    // Releases one reference; returns true when that deleted the object.
    bool drop()
    {
        if (--mReferences <= 0) {
            delete this;
            return true;
        }
        return false;
    }
    int reference_count() const { return mReferences; }

protected:
    reference_counted() = default;
    virtual ~reference_counted() = default;

private:
    int mReferences = 1;
};

// One playing (or paused) sound. The engine keeps a reference of its own while the sound plays; when
// the engine is deleted it stops the sound, and a sound the program still holds stays safe to query
// and to drop (its play position then stays where the sound stopped).
class sound : public reference_counted {
public:
    // Milliseconds from the start of the track; starts again at 0 when a looping track restarts.
    virtual std::uint32_t play_position_ms() = 0;
};

class ISoundEngine : public reference_counted {
public:
    // Plays a file at a position in the scene. Returns a sound object (one reference for the caller)
    // only when `track` is set; null when the file is missing or holds nothing decodable (nothing is
    // written then). Damaged stretches of a file are skipped and the rest is played. The whole file
    // is decoded before playback starts, whatever `streamMode` says; this engine has no sound
    // effects, so `soundEffects` has no effect. A sound started paused stays at position 0.
    virtual sound* play_3d(const char* file, vec3 position, bool looped = false, bool startPaused = false,
                           bool track = false, int streamMode = 0, bool soundEffects = false) = 0;
    // Places the listener: position, look direction, velocity per second, up vector. A look
    // direction that is zero or parallel to `up` keeps the previous orientation.
    virtual void place_listener(vec3 position, vec3 lookDirection, vec3 velocity = {}, vec3 up = {0, 1, 0}) = 0;
    // Name of the output device that was opened.
    virtual const char* output_device_name() const = 0;
};

// Creates the engine on the default output device (or the one `deviceId` names). Null when no
// output can be opened, when `driver` is not a known driver or when `version` is not version_text.
// What the sound libraries log on standard error while the device is opened is not shown.
ISoundEngine* createIrrKlangDevice(E_SOUND_OUTPUT_DRIVER driver = automatic_driver, int options = option::defaults,
                                   const char* deviceId = nullptr, const char* version = version_text);

}  // namespace irrklang
