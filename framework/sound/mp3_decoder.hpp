#pragma once
// Whole-file MP3 decoding to mono 16-bit samples (libmpg123).
#include <cstdint>
#include <optional>
#include <vector>

namespace irrklang {

struct mono_pcm {
    std::vector<std::int16_t> samples;
    long sampleRate = 0;
};

// The longest stretch of a file without a frame of its stream that decoding crosses: past it, the
// rest of the file is taken for garbage and left unread.
constexpr long mp3_longest_gap = 64 * 1024;

// Decodes the whole file, mixing its channels down to one. Damaged stretches up to mp3_longest_gap
// bytes are skipped and the audio around them kept; at a longer one decoding ends, keeping what came
// before. Empty when the file cannot be opened or holds no decodable audio. Writes nothing to the
// console. When `bytesRead` is given, it receives how many bytes were read from the file.
std::optional<mono_pcm> decode_mp3_mono(const char* path, std::uint64_t* bytesRead = nullptr);

}  // namespace irrklang
