// Shader loading: every compiled shader of the program loads and becomes a module; a damaged file
// never reaches the device, it is treated like one that does not load (retried with ".spv",
// then the error that names both paths).
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>
#include "avk/errors.hpp"
#include "avk/shader.hpp"
#include "gpu_test_support.hpp"
#include "memory_cap.hpp"

namespace fs = std::filesystem;

namespace {

// A damaged module can make the driver or the validation layer allocate without bound; cap this
// test program's address space at 4 GiB so that such a fault fails the test instead of the machine.
const bool gMemoryCapped = testsupport::cap_address_space(std::uint64_t{4} << 30);

using words = std::vector<std::uint32_t>;

words read_words(const fs::path& path)
{
    std::ifstream in{path, std::ios::binary};
    std::vector<char> bytes{std::istreambuf_iterator<char>{in}, {}};
    words w(bytes.size() / 4);
    std::memcpy(w.data(), bytes.data(), w.size() * 4);
    return w;
}

void write_bytes(const fs::path& path, const void* data, std::size_t size)
{
    std::ofstream out{path, std::ios::binary | std::ios::trunc};
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void write_words(const fs::path& path, const words& w) { write_bytes(path, w.data(), w.size() * 4); }

std::string both_paths_error(const std::string& path)
{
    return "Could not load the shader file '" + path + "' (nor '" + path + ".spv').";
}

// A fixed sequence of pseudo-random words.
words garbage(std::size_t count)
{
    words w(count);
    std::uint32_t x = 0x9E3779B9u;
    for (auto& v : w) {
        x = x * 1664525u + 1013904223u;
        v = x;
    }
    return w;
}

struct damage {
    const char* name;
    std::function<std::vector<char>(const words&)> make;  // bytes of the damaged file from a valid module
};

std::vector<char> as_bytes(const words& w)
{
    std::vector<char> b(w.size() * 4);
    std::memcpy(b.data(), w.data(), b.size());
    return b;
}

words first(const words& w, std::size_t n) { return words(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(n)); }

words concat(words a, const words& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<damage> damages = {
    {"zero length", [](const words&) { return std::vector<char>{}; }},
    {"header only", [](const words& w) { return as_bytes(first(w, 5)); }},
    {"truncated after 6 words", [](const words& w) { return as_bytes(first(w, 6)); }},
    {"truncated after 25 words", [](const words& w) { return as_bytes(first(w, 25)); }},
    {"truncated to half", [](const words& w) { return as_bytes(first(w, w.size() / 2)); }},
    {"last word missing", [](const words& w) { return as_bytes(first(w, w.size() - 1)); }},
    {"truncated off a 4-byte boundary",
     [](const words& w) {
         auto b = as_bytes(w);
         b.erase(b.end() - 3, b.end());
         return b;
     }},
    {"garbage words after a valid header", [](const words& w) { return as_bytes(concat(first(w, 5), garbage(64))); }},
    {"all-ones words after a valid header",
     [](const words& w) { return as_bytes(concat(first(w, 5), words(64, 0xFFFFFFFFu))); }},
    {"garbage words after a valid module", [](const words& w) { return as_bytes(concat(w, garbage(16))); }},
    {"garbage in the middle",
     [](const words& w) {
         auto d = w;
         const auto g = garbage(8);
         std::copy(g.begin(), g.end(), d.begin() + static_cast<std::ptrdiff_t>(d.size() / 2));
         return as_bytes(d);
     }},
    {"absurd id bound",
     [](const words& w) {
         auto d = w;
         d[3] = 0x7FFFFFFFu;
         return as_bytes(d);
     }},
    {"bad magic",
     [](const words& w) {
         auto d = w;
         d[0] = 0x07230204u;
         return as_bytes(d);
     }},
};

class ShaderLoading : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gMemoryCapped);
        dir = fs::temp_directory_path() / ("shader_validation_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
};

}  // namespace

// Every shader the build compiles loads and becomes a shader module, without a validation message.
TEST_F(ShaderLoading, EveryCompiledShaderLoads)
{
    int count = 0;
    for (const auto& entry : fs::directory_iterator{"shaders"}) {
        if (entry.path().extension() != ".spv") continue;
        ++count;
        const std::string path = entry.path().string();
        SCOPED_TRACE(path);
        const int messagesBefore = gputest::validation_message_count();
        EXPECT_EQ(avk::load_spirv(path), read_words(path));
        // The program's own form: the name without ".spv".
        const std::string programPath = path.substr(0, path.size() - 4);
        EXPECT_NO_THROW({
            avk::shader_module_t module{programPath};
            EXPECT_TRUE(module.handle());
        });
        EXPECT_EQ(gputest::validation_message_count(), messagesBefore);
    }
    EXPECT_EQ(count, 21);
}

// A damaged file, under either name, ends with the error naming both paths and never reaches the
// device; a damaged file next to an intact ".spv" twin gives the twin.
TEST_F(ShaderLoading, DamagedFilesEndWithTheErrorNamingBothPaths)
{
    const words valid = read_words("shaders/spotlight.frag.spv");
    ASSERT_GT(valid.size(), 100u);
    const std::string path = (dir / "shader.frag").string();
    for (const auto& d : damages) {
        SCOPED_TRACE(d.name);
        const auto bytes = d.make(valid);
        const int messagesBefore = gputest::validation_message_count();
        for (const std::string& damaged : {path, path + ".spv"}) {
            SCOPED_TRACE("only " + damaged);
            fs::remove(path);
            fs::remove(path + ".spv");
            write_bytes(damaged, bytes.data(), bytes.size());
            try {
                avk::shader_module_t module{path};
                ADD_FAILURE() << "a damaged shader became a module";
            } catch (const avk::runtime_error& e) {
                EXPECT_EQ(std::string{e.what()}, both_paths_error(path));
            }
        }
        SCOPED_TRACE("damaged " + path + " and an intact twin");
        write_bytes(path, bytes.data(), bytes.size());
        write_words(path + ".spv", valid);
        EXPECT_NO_THROW({
            EXPECT_EQ(avk::load_spirv(path), valid);
            avk::shader_module_t module{path};
            EXPECT_TRUE(module.handle());
        });
        EXPECT_EQ(gputest::validation_message_count(), messagesBefore);
    }
}
