#pragma once
// The six values of the settings file, with their defaults.
#include <iosfwd>
#include <string>

struct settings {
    int width = 1600;
    int height = 900;
    bool fullscreen = false;
    int shadowMapSize = 2048;
    float ambient = 0.0f;
    int msaa = 1;
};

// Reads the settings file at `path`. A file that cannot be loaded writes one line to `err` and
// leaves every default; a missing key keeps its default; a value that does not start with a number
// keeps its default and is reported on `err`.
settings load_settings(const std::string& path, std::ostream& err);

// "Decimal integer" and "decimal floating point" conversions: leading white space skipped, then an
// optional sign and the number; whatever follows is ignored. False when no number starts the text
// or it does not fit the type.
bool parse_decimal_int(const char* text, int& out);
bool parse_decimal_float(const char* text, float& out);
