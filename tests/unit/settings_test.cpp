/*
 * Writes small ini texts to temporary files, loads them with load_settings and compares every
 * field and the exact text sent to the error stream. The stream is passed in, so a string stream
 * can collect the messages for each case. A path that cannot be opened is tested apart from the
 * table, and the two number parsers are called directly for inputs that need no file.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <gtest/gtest.h>
#include "app/settings.hpp"

namespace {

// One row of the table: the bytes of a file and everything that loading it must produce. The error
// text is compared whole, so an additional message fails the row as well.
struct settings_case {
    const char* name;
    std::string fileContent;  // written as raw bytes
    int width, height;
    bool fullscreen;
    int shadowMapSize;
    float ambient;
    int msaa;
    std::string errorText;  // expected text on the error stream
};

// The case name is part of the file name, so rows with different names do not share a file, while
// a repeated run overwrites its old one. Binary mode keeps the bytes unchanged, such as the byte
// order mark. The stream closes when the function returns, so the content is on file before the
// caller opens the path.
std::string write_temp(const std::string& name, const std::string& content)
{
    auto path = std::filesystem::temp_directory_path() / ("glimmerhold_settings_" + name + ".ini");
    std::ofstream f{path, std::ios::binary};
    f << content;
    return path.string();
}

const char* const couldNotLoad = "### Could not load ini file, using defaults! ###\n";

}  // namespace

TEST(Settings, TableOfFiles)
{
    // Values a file does not set keep the defaults 1600, 900, false, 2048, 0 and 1. Section and
    // key names ignore case, but only the lower-case value true turns fullscreen on. Numbers are
    // read as far as they go: 1280px gives 1280, and 0x10 gives 0 because reading stops at the x.
    // Without a leading number, or out of range, the default stays and a message names the key.
    const settings_case cases[] = {
        {"empty", "", 1600, 900, false, 2048, 0.0f, 1, ""},
        {"only_width", "[Screen]\nwidth=1280\n", 1280, 900, false, 2048, 0.0f, 1, ""},
        {"unit_and_spaces", "[Screen]\nwidth  =  1280px  \n", 1280, 900, false, 2048, 0.0f, 1, ""},
        {"case_insensitive", "[SCREEN]\nWidth=1024\nHEIGHT=768\n", 1024, 768, false, 2048, 0.0f, 1, ""},
        {"fullscreen_true", "[Screen]\nfullscreen=true\n", 1600, 900, true, 2048, 0.0f, 1, ""},
        {"fullscreen_True", "[Screen]\nfullscreen=True\n", 1600, 900, false, 2048, 0.0f, 1, ""},
        {"fullscreen_1", "[Screen]\nfullscreen=1\n", 1600, 900, false, 2048, 0.0f, 1, ""},
        {"bom", "\xEF\xBB\xBF[Screen]\nwidth=800\n", 800, 900, false, 2048, 0.0f, 1, ""},
        {"twice_last_wins", "[Screen]\nwidth=800\nwidth=640\n", 640, 900, false, 2048, 0.0f, 1, ""},
        {"comments", "; width=1\n# [Screen]\n[Screen]\n;height=2\nheight=700\n", 1600, 700, false, 2048, 0.0f, 1, ""},
        {"hex_is_zero", "[Shadows]\nsize=0x10\n", 1600, 900, false, 0, 0.0f, 1, ""},
        {"all_keys",
         "[Screen]\nwidth=1920\nheight=1080\nfullscreen=true\n[Shadows]\nsize=1024\n[Shading]\nambient=0.25\nmsaa=4\n",
         1920, 1080, true, 1024, 0.25f, 4, ""},
        {"float_forms", "[Shading]\nambient= -1.5e-1xyz\n", 1600, 900, false, 2048, -0.15f, 1, ""},
        {"negative_int", "[Screen]\nwidth=-5\n", -5, 900, false, 2048, 0.0f, 1, ""},
        {"wrong_section_ignored", "[Other]\nwidth=10\n[Screen]\nunknown=3\n", 1600, 900, false, 2048, 0.0f, 1, ""},
        {"not_a_number_keeps_default", "[Screen]\nwidth=abc\n", 1600, 900, false, 2048, 0.0f, 1,
         "Settings: [Screen] width = \"abc\" is not a whole number, using 1600\n"},
        {"out_of_range_keeps_default", "[Screen]\nheight=99999999999\n", 1600, 900, false, 2048, 0.0f, 1,
         "Settings: [Screen] height = \"99999999999\" is not a whole number, using 900\n"},
        {"hex_float_not_decimal", "[Shading]\nambient=0x10\n", 1600, 900, false, 2048, 0.0f, 1, ""},
    };
    for (const auto& c : cases) {
        // A new stream for each row, so that a message from one cannot show up in the next.
        std::ostringstream err;
        settings s = load_settings(write_temp(c.name, c.fileContent), err);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        EXPECT_EQ(s.fullscreen, c.fullscreen);
        EXPECT_EQ(s.shadowMapSize, c.shadowMapSize);
        EXPECT_FLOAT_EQ(s.ambient, c.ambient);
        EXPECT_EQ(s.msaa, c.msaa);
        EXPECT_EQ(err.str(), c.errorText);
    }
}

TEST(Settings, MissingFileWritesErrorLineAndKeepsDefaults)
{
    std::ostringstream err;
    // The directory does not exist either, so opening must fail. An empty file, by contrast, loads
    // with the same defaults but without this message.
    settings s = load_settings("/nonexistent/dir/settings.ini", err);
    EXPECT_EQ(err.str(), couldNotLoad);
    EXPECT_EQ(s.width, 1600);
    EXPECT_EQ(s.height, 900);
    EXPECT_FALSE(s.fullscreen);
    EXPECT_EQ(s.shadowMapSize, 2048);
    EXPECT_EQ(s.ambient, 0.0f);
    EXPECT_EQ(s.msaa, 1);
}

TEST(Settings, DecimalConversions)
{
    struct int_case {
        const char* text;
        bool ok;
        int value;
    };
    // Leading white space and a sign are accepted and trailing text is ignored, but at least one
    // digit is needed. 2147483648 is one more than a 32-bit int can hold, so it must be refused,
    // not wrapped or clamped.
    const int_case ints[] = {{"  42", true, 42}, {"+7", true, 7},  {"-3x", true, -3},        {"0x10", true, 0},
                             {"", false, 0},     {"x1", false, 0}, {"2147483648", false, 0}, {"\t\n12", true, 12}};
    for (auto& c : ints) {
        int v = 0;
        EXPECT_EQ(parse_decimal_int(c.text, v), c.ok) << c.text;
        // After a failure only the return value is checked; what the output then holds is left
        // open.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    struct float_case {
        const char* text;
        bool ok;
        float value;
    };
    // Digits may be missing before or after the point, but not on both sides. The words inf and
    // nan are refused, although the C library's strtof would accept them.
    const float_case floats[] = {{"2.5", true, 2.5f}, {" -.5", true, -0.5f}, {"1e2", true, 100.0f},
                                 {"+3.", true, 3.0f}, {"inf", false, 0},     {"nan", false, 0},
                                 {".", false, 0},     {"7abc", true, 7.0f}};
    for (auto& c : floats) {
        float v = 0;
        EXPECT_EQ(parse_decimal_float(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_FLOAT_EQ(v, c.value) << c.text;
        }
    }
}
