/*
 * Turns the ini file into a settings value that starts out holding the defaults. load_settings
 * looks up each key and hands the numeric texts to the two parsers, which write their result only
 * on success, so a rejected number leaves the default standing. It is reported on the caller's
 * stream and the remaining keys are still read.
 */
#include "app/settings.hpp"
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ostream>
// Only the narrow-character reader is used, which needs no conversion library.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

bool parse_decimal_int(const char* text, int& out)
{
    if (!text) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old ERANGE would reject a good
    // number.
    errno = 0;
    long v = std::strtol(text, &end, 10);
    // Where long is wider than int, 3000000000 gets through strtol and is stopped by the INT_MAX
    // test.
    if (end == text || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

bool parse_decimal_float(const char* text, float& out)
{
    if (!text) return false;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
    // from_chars accepts no leading plus sign, so the sign is taken off first: "-1.5x" parses as
    // 1.5 and is stored as -1.5.
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // Decimal notation only: no hexadecimal floats, no inf or nan words.
    if (!((*p >= '0' && *p <= '9') || (*p == '.' && p[1] >= '0' && p[1] <= '9'))) return false;
    float v = 0.0f;
    auto [ptr, ec] = std::from_chars(p, p + std::strlen(p), v, std::chars_format::general);
    if (ec != std::errc{} || ptr == p) return false;
    out = negative ? -v : v;
    return true;
}

settings load_settings(const std::string& path, std::ostream& err)
{
    settings s;
    CSimpleIniA ini{/*isUtf8*/ true, /*multiKey*/ false, /*multiLine*/ false};
    if (ini.LoadFile(path.c_str()) < 0) {
        err << "### Could not load ini file, using defaults! ###\n";
        return s;
    }
    auto integer = [&](const char* section, const char* key, int& target) {
        const char* v = ini.GetValue(section, key, nullptr);
        if (v && !parse_decimal_int(v, target))
            err << "Settings: [" << section << "] " << key << " = \"" << v << "\" is not a whole number, using "
                << target << "\n";
    };
    integer("Screen", "width", s.width);
    integer("Screen", "height", s.height);
    // Exact match: "TRUE" or "1" gives false, without a message.
    if (const char* v = ini.GetValue("Screen", "fullscreen", nullptr)) s.fullscreen = std::strcmp(v, "true") == 0;
    integer("Shadows", "size", s.shadowMapSize);
    if (const char* v = ini.GetValue("Shading", "ambient", nullptr); v && !parse_decimal_float(v, s.ambient))
        err << "Settings: [Shading] ambient = \"" << v << "\" is not a number, using " << s.ambient << "\n";
    integer("Shading", "msaa", s.msaa);
    return s;
}
