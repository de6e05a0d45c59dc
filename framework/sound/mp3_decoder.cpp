#include "sound/mp3_decoder.hpp"
#include <memory>
#include <mpg123.h>

namespace irrklang {

namespace {
struct handle_closer {
    void operator()(mpg123_handle* handle) const
    {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};
using decoder_handle = std::unique_ptr<mpg123_handle, handle_closer>;
}  // namespace

namespace {

// A decoder for the file set to give 16-bit mono at the file's rate, or null when the file does not
// open or its format is not known. The rate goes to `rate`.
decoder_handle open_decoder(const char* path, long& rate)
{
    int error = MPG123_OK;
    decoder_handle handle{mpg123_new(nullptr, &error)};
    if (!handle) {
        return nullptr;
    }
    // Quiet: a damaged file must not write to the console. Gapless: the encoder's delay and padding
    // are cut off, so a looping track repeats with its true period.
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_MONO | MPG123_GAPLESS, 0.0);
    // Damage of any length inside the file is skipped: the decoder searches on for the next frame
    // up to the end of the file, and the audio on both sides of the damage is kept.
    mpg123_param(handle.get(), MPG123_RESYNC_LIMIT, -1, 0.0);
    if (mpg123_open(handle.get(), path) != MPG123_OK) {
        return nullptr;
    }
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle.get(), &rate, &channels, &encoding) != MPG123_OK || rate <= 0) {
        return nullptr;
    }
    mpg123_format_none(handle.get());
    if (mpg123_format(handle.get(), rate, MPG123_MONO, MPG123_ENC_SIGNED_16) != MPG123_OK) {
        return nullptr;
    }
    return handle;
}

// Reads the decoder to the end of the file into `samples`; false when the stream fails or changes
// its rate midway (the format is fixed when the decoder is opened, and a change is not supported).
bool read_all_samples(mpg123_handle* handle, long rate, std::vector<std::int16_t>& samples)
{
    std::vector<unsigned char> chunk(64 * 1024);
    for (;;) {
        std::size_t done = 0;
        const int result = mpg123_read(handle, chunk.data(), chunk.size(), &done);
        const auto* decoded = reinterpret_cast<const std::int16_t*>(chunk.data());
        samples.insert(samples.end(), decoded, decoded + done / sizeof(std::int16_t));
        if (result == MPG123_DONE) {
            return true;
        }
        if (result == MPG123_NEW_FORMAT) {
            long new_rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_getformat(handle, &new_rate, &channels, &encoding);
            if (new_rate != rate) {
                return false;
            }
            continue;
        }
        if (result != MPG123_OK) {
            return false;
        }
    }
}

}  // namespace

std::optional<mono_pcm> decode_mp3_mono(const char* path)
{
    if (path == nullptr) {
        return std::nullopt;
    }
    long rate = 0;
    const decoder_handle handle = open_decoder(path, rate);
    if (!handle) {
        return std::nullopt;
    }
    mono_pcm pcm;
    pcm.sample_rate = rate;
    const off_t length = mpg123_length(handle.get());
    if (length > 0) {
        pcm.samples.reserve(static_cast<std::size_t>(length));
    }
    if (!read_all_samples(handle.get(), rate, pcm.samples) || pcm.samples.empty()) {
        return std::nullopt;
    }
    return pcm;
}

}  // namespace irrklang
