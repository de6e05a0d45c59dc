// Starts the sound the way the program's start-up does, plays for a while and releases it.
// Usage: start_sound MUSIC.mp3 MILLISECONDS [engine-first]
// With "engine-first" the engine is dropped before the music, whose position is then read once more.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include "sound/irrklang.hpp"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: start_sound MUSIC.mp3 MILLISECONDS [engine-first]\n", stderr);
        return 2;
    }
    irrklang::ISoundEngine* engine = irrklang::createIrrKlangDevice(static_cast<irrklang::E_SOUND_OUTPUT_DRIVER>(0),
                                                                    0x3D, nullptr, "1.6.0");
    if (engine == nullptr) {
        std::fprintf(stderr, "Could not initilize sound engine!");
        std::exit(-1);
    }
    irrklang::sound* music = engine->play_3d(argv[1], {0.0f, 1.5f, -12.0f}, true, false, true, 0, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
    engine->place_listener({0.0f, 1.5f, 0.0f}, {0.0f, 0.0f, 1.0f}, {}, {0.0f, 1.0f, 0.0f});
    const std::uint32_t position = music != nullptr ? music->play_position_ms() : 0;
    std::printf("music %s, position %u ms\n", music != nullptr ? "playing" : "missing", position);
    if (argc > 3 && std::strcmp(argv[3], "engine-first") == 0) {
        engine->drop();
        if (music != nullptr) {
            std::printf("after the engine: position %u ms\n", music->play_position_ms());
            music->drop();
        }
    } else {
        if (music != nullptr) {
            music->drop();
        }
        engine->drop();
    }
    return 0;
}
