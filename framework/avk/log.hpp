#pragma once
// Log lines of the framework: "{prefix}{message} | file[{file}] line[{line}]\n" on standard output.
#include <source_location>
#include <string>
#include <string_view>
#include <fmt/format.h>

namespace avk::log {

enum class level { info, warning, error };

// Writes one line. emphasised = INFO line shown black on white (on a terminal).
void write(level lvl, std::string_view message, const char* file, int line, bool emphasised = false);

// File name without directories.
std::string_view file_name_only(const char* path);

}  // namespace avk::log

#define GVK_LOG_AT(lvl, em, ...) ::avk::log::write(lvl, ::fmt::format(__VA_ARGS__), __FILE__, __LINE__, em)
#define LOG_INFO(...) GVK_LOG_AT(::avk::log::level::info, false, __VA_ARGS__)
#define LOG_INFO_EM(...) GVK_LOG_AT(::avk::log::level::info, true, __VA_ARGS__)
#define LOG_WARNING(...) GVK_LOG_AT(::avk::log::level::warning, false, __VA_ARGS__)
#define LOG_ERROR(...) GVK_LOG_AT(::avk::log::level::error, false, __VA_ARGS__)
