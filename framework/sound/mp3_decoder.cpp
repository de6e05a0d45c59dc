#include "sound/mp3_decoder.hpp"
#include <algorithm>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <mpg123.h>
#include <unistd.h>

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

// The file, read through its descriptor; every byte handed to the decoder is counted.
struct file_input {
    int fd = -1;
    std::uint64_t bytesRead = 0;
    ~file_input()
    {
        if (fd >= 0) {
            close(fd);
        }
    }

    static ssize_t read(void* self, void* buffer, std::size_t count)
    {
        auto* input = static_cast<file_input*>(self);
        const ssize_t got = ::read(input->fd, buffer, count);
        if (got > 0) {
            input->bytesRead += static_cast<std::uint64_t>(got);
        }
        return got;
    }
    static off_t seek(void* self, off_t offset, int whence)
    {
        return lseek(static_cast<file_input*>(self)->fd, offset, whence);
    }
};

// The frames kept from the file, held in memory for the decoding pass.
struct memory_input {
    const std::vector<unsigned char>* bytes = nullptr;
    std::size_t at = 0;

    static ssize_t read(void* self, void* buffer, std::size_t count)
    {
        auto* input = static_cast<memory_input*>(self);
        const std::size_t n = std::min(count, input->bytes->size() - input->at);
        std::memcpy(buffer, input->bytes->data() + input->at, n);
        input->at += n;
        return static_cast<ssize_t>(n);
    }
    static off_t seek(void* self, off_t offset, int whence)
    {
        auto* input = static_cast<memory_input*>(self);
        const off_t base = whence == SEEK_SET   ? 0
                           : whence == SEEK_CUR ? static_cast<off_t>(input->at)
                                                : static_cast<off_t>(input->bytes->size());
        const off_t to = base + offset;
        if (whence < SEEK_SET || whence > SEEK_END || to < 0 || to > static_cast<off_t>(input->bytes->size())) {
            return -1;
        }
        input->at = static_cast<std::size_t>(to);
        return to;
    }
};

// A new decoder with the settings both passes share. Quiet: a damaged file must not write to the
// console. The search for the next frame header gives up after the longest stretch without a frame.
decoder_handle new_decoder(long flags)
{
    int error = MPG123_OK;
    decoder_handle handle{mpg123_new(nullptr, &error)};
    if (handle) {
        mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_MONO | flags, 0.0);
        mpg123_param(handle.get(), MPG123_RESYNC_LIMIT, mp3_longest_gap, 0.0);
    }
    return handle;
}

// A new decoder reading `input` through its read and seek functions, or null when it does not
// open.
template <typename Input>
decoder_handle open_decoder_over(Input& input, long flags)
{
    decoder_handle handle = new_decoder(flags);
    if (!handle || mpg123_replace_reader_handle(handle.get(), Input::read, Input::seek, nullptr) != MPG123_OK ||
        mpg123_open_handle(handle.get(), &input) != MPG123_OK) {
        return nullptr;
    }
    return handle;
}

// At the first frame: the bytes before it (tags, the encoder's info frame) are kept as they are,
// read again from the file. False when they can not be read (nothing is kept then).
bool keep_bytes_before(file_input& input, off_t firstFrame, std::vector<unsigned char>& kept)
{
    kept.resize(static_cast<std::size_t>(firstFrame));
    if (pread(input.fd, kept.data(), kept.size(), 0) != static_cast<ssize_t>(kept.size())) {
        kept.clear();
        return false;
    }
    input.bytesRead += kept.size();
    return true;
}

// A frame as it stands in the file: its 4-byte header, most significant byte first, and its body.
void append_frame(std::vector<unsigned char>& to, unsigned long header, const unsigned char* body, std::size_t bodySize)
{
    to.push_back(static_cast<unsigned char>(header >> 24));
    to.push_back(static_cast<unsigned char>(header >> 16));
    to.push_back(static_cast<unsigned char>(header >> 8));
    to.push_back(static_cast<unsigned char>(header));
    to.insert(to.end(), body, body + bodySize);
}

// First pass, without decoding: the bytes before the first frame (tags, the encoder's info frame)
// and then every frame that belongs to the stream, back to back. After damage the decoder's search
// for the next header also finds false ones, inside the garbage or inside a frame's data; a false
// header passed on to the decoder makes it decode noise and, for some layers, write its own lines
// to standard error. A frame belongs to the stream when it has the first frame's layer and sample
// rate and is followed without a gap by the next frame; a frame alone between two gaps is dropped.
// The pass ends at the end of the file or at a stretch of more than mp3_longest_gap bytes without a
// frame that belongs, so that garbage costs a bounded amount of work.
std::vector<unsigned char> stream_frames(file_input& input)
{
    std::vector<unsigned char> kept;
    const decoder_handle handle = open_decoder_over(input, 0);
    if (!handle) {
        return kept;
    }
    int layer = 0;
    long rate = 0;
    off_t keptEnd = 0;  // where the last kept frame ends in the file
    off_t runEnd = 0;   // where the last frame of the stream's kind ends, kept or pending
    std::vector<unsigned char> pending;
    for (;;) {
        const int result = mpg123_framebyframe_next(handle.get());
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
            break;  // the end of the file, or the decoder's own search gave up
        }
        mpg123_frameinfo info{};
        unsigned long header = 0;
        unsigned char* body = nullptr;
        std::size_t bodySize = 0;
        const off_t at = mpg123_framepos(handle.get());
        if (mpg123_info(handle.get(), &info) != MPG123_OK || at < 0 ||
            mpg123_framedata(handle.get(), &header, &body, &bodySize) != MPG123_OK) {
            break;
        }
        if (layer == 0) {
            layer = info.layer;
            rate = info.rate;
            if (!keep_bytes_before(input, at, kept)) {
                break;
            }
            keptEnd = at;
            runEnd = at;
        }
        if (at - keptEnd > mp3_longest_gap) {
            break;
        }
        if (info.layer != layer || info.rate != rate) {
            continue;
        }
        if (at != runEnd) {
            pending.clear();  // a frame alone after a gap: not part of the stream
        }
        append_frame(pending, header, body, bodySize);
        runEnd = at + static_cast<off_t>(4 + bodySize);
        // Kept once two frames follow each other; at the stream's start the first frame is
        // kept at once (the decoder's own search checked it against the next header).
        if (at == keptEnd || pending.size() > 4 + bodySize) {
            kept.insert(kept.end(), pending.begin(), pending.end());
            pending.clear();
            keptEnd = runEnd;
        }
    }
    return kept;
}

// The first pass over the file at `path`; the bytes read from the file go to `bytesRead`.
std::vector<unsigned char> read_stream_frames(const char* path, std::uint64_t* bytesRead)
{
    file_input input;
    input.fd = open(path, O_RDONLY | O_CLOEXEC);
    if (input.fd < 0) {
        return {};
    }
    std::vector<unsigned char> frames = stream_frames(input);
    if (bytesRead != nullptr) {
        *bytesRead = input.bytesRead;
    }
    return frames;
}

// Second pass: a decoder over the kept frames, set to give 16-bit mono at the stream's rate (which
// goes to `rate`), or null when the frames do not open. Gapless: the encoder's delay and padding
// are cut off, so a looping track repeats with its true period.
decoder_handle open_decoding_pass(memory_input& input, long& rate)
{
    decoder_handle handle = open_decoder_over(input, MPG123_GAPLESS);
    if (!handle) {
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

// Decodes to the end, or to a frame that does not decode: what decoded so far is kept.
void read_samples(mpg123_handle* handle, std::vector<std::int16_t>& samples)
{
    std::vector<unsigned char> chunk(64 * 1024);
    for (;;) {
        std::size_t done = 0;
        const int result = mpg123_read(handle, chunk.data(), chunk.size(), &done);
        const auto* decoded = reinterpret_cast<const std::int16_t*>(chunk.data());
        samples.insert(samples.end(), decoded, decoded + done / sizeof(std::int16_t));
        if (result == MPG123_NEW_FORMAT) {
            continue;  // every kept frame has the first frame's sample rate
        }
        if (result != MPG123_OK) {
            return;
        }
    }
}

}  // namespace

std::optional<mono_pcm> decode_mp3_mono(const char* path, std::uint64_t* bytesRead)
{
    if (bytesRead != nullptr) {
        *bytesRead = 0;
    }
    if (path == nullptr) {
        return std::nullopt;
    }
    const std::vector<unsigned char> frames = read_stream_frames(path, bytesRead);
    if (frames.empty()) {
        return std::nullopt;
    }
    memory_input input{&frames};
    long rate = 0;
    const decoder_handle handle = open_decoding_pass(input, rate);
    if (!handle) {
        return std::nullopt;
    }
    mono_pcm pcm;
    pcm.sampleRate = rate;
    const off_t length = mpg123_length(handle.get());
    if (length > 0) {
        pcm.samples.reserve(static_cast<std::size_t>(length));
    }
    read_samples(handle.get(), pcm.samples);
    if (pcm.samples.empty()) {
        return std::nullopt;
    }
    return pcm;
}

}  // namespace irrklang
