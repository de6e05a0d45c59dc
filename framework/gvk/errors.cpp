/*
 * Logs an error as soon as one of the framework's two exception types is constructed, with the
 * caller's file and line, so the message is written even if a handler discards it.
 */
#include "gvk/errors.hpp"
#include "avk/log.hpp"

namespace gvk {

runtime_error::runtime_error(const std::string& what, std::source_location where) : std::runtime_error(what)
{
    avk::log::write(avk::log::level::error, "!RUNTIME ERROR! " + what, where.file_name(), static_cast<int>(where.line()));
}

logic_error::logic_error(const std::string& what, std::source_location where) : std::logic_error(what)
{
    avk::log::write(avk::log::level::error, "!LOGIC ERROR! " + what, where.file_name(), static_cast<int>(where.line()));
}

}  // namespace gvk
