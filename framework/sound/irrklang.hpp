#pragma once
// The program's sound engine: MP3 decoding with libmpg123, mixing, 3-D positioning and output with
// OpenAL Soft. Objects are reference counted: grab() adds a reference, drop() releases one and
// deletes the object when none is left. Call it from one thread (playback runs on its own threads).
#include <cstdint>

namespace irrklang {

// Choice of the output driver; only automatic choice is offered.
enum E_SOUND_OUTPUT_DRIVER : int {
    automatic_driver = 0,
};

// Option bits of engine creation.
namespace option {
inline constexpr int multi_threaded = 0x01;
inline constexpr int mute_without_focus = 0x02;  // accepted, has no effect here
inline constexpr int load_plugins = 0x04;       // accepted, has no effect here
inline constexpr int use_3d_buffers = 0x08;
inline constexpr int diagnostics_to_debugger = 0x10;
inline constexpr int diagnostics_to_stdout = 0x20;
inline constexpr int linear_rolloff = 0x40;
inline constexpr int defaults = 0x3D;
}  // namespace option

struct vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

class reference_counted {
public:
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

// One playing (or paused) sound.
class sound : public reference_counted {
public:
    // Milliseconds from the start of the track; starts again at 0 when a looping track restarts.
    virtual std::uint32_t play_position_ms() = 0;
    virtual bool is_finished() = 0;
    virtual void stop() = 0;
};

class ISoundEngine : public reference_counted {
public:
    // Plays a file at a position in the scene. Returns a sound object (one reference for the caller)
    // only when `track` is set; null when the file is missing or cannot be decoded.
    // stream_mode 0 lets the engine choose between streaming and decoding the whole file.
    virtual sound* play_3d(const char* file, vec3 position, bool looped = false, bool start_paused = false,
                           bool track = false, int stream_mode = 0, bool sound_effects = false) = 0;
    // Places the listener: position, look direction, velocity per second, up vector.
    virtual void place_listener(vec3 position, vec3 look_direction, vec3 velocity = {}, vec3 up = {0, 1, 0}) = 0;
    // Name of the output device that was opened.
    virtual const char* output_device_name() const = 0;
};

// Creates the engine on the default output device (or the named one). Null when no output can be opened.
ISoundEngine* createIrrKlangDevice(E_SOUND_OUTPUT_DRIVER driver = automatic_driver, int options = option::defaults,
                                   const char* device_id = nullptr, const char* version = "1.6.0");

}  // namespace irrklang
