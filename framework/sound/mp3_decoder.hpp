#pragma once
// Whole-file MP3 decoding to mono 16-bit samples (libmpg123).
#include <cstdint>
#include <optional>
#include <vector>

namespace irrklang {

struct mono_pcm {
    std::vector<std::int16_t> samples;
    long sample_rate = 0;
};

// Decodes the whole file, mixing its channels down to one. Damaged stretches are skipped and the
// audio around them kept. Empty when the file cannot be opened or holds no decodable audio. Writes
// nothing to the console.
std::optional<mono_pcm> decode_mp3_mono(const char* path);

}  // namespace irrklang
