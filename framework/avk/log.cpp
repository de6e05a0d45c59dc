/*
 * Formats each message as one line and prints it under a lock shared by all calls, so a line's
 * colour code and its text are not split by another thread's line.
 */
#include "avk/log.hpp"
#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace avk::log {

std::string_view file_name_only(const char* path)
{
    std::string_view p{path ? path : ""};
    // "src/avk/log.cpp" gives "log.cpp"; a null path gives an empty name.
    auto slash = p.find_last_of("/\\");
    return slash == std::string_view::npos ? p : p.substr(slash + 1);
}

void write(level lvl, std::string_view message, const char* file, int line, bool emphasised)
{
    static std::mutex m;
    std::lock_guard lock{m};
    const char* prefix = lvl == level::info ? "INFO: " : (lvl == level::warning ? "WARN: " : "ERR:  ");
    // Colours only on a terminal: a redirected stream gets the plain text.
    static const bool tty = isatty(fileno(stdout)) != 0;
    const char* colour = "";
    if (tty) {
        if (emphasised) colour = "\x1b[30;47m";
        else if (lvl == level::warning) colour = "\x1b[33m";
        else if (lvl == level::error) colour = "\x1b[31m";
    }
    std::string text = fmt::format("{}{}{}\n", prefix, message,
                                   fmt::format(" | file[{}] line[{}]", file_name_only(file), line));
    if (tty && *colour) {
        std::fputs(colour, stdout);
        // size() - 1 is the place of the final newline, so the colour is reset before the line
        // ends.
        text.insert(text.size() - 1, "\x1b[0m");
    }
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace avk::log
