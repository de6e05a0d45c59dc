#include "avk/errors.hpp"
#include "avk/log.hpp"

namespace avk::detail {

void write_error_line(const char* prefix, const std::string& what, const std::source_location& where)
{
    log::write(log::level::error, prefix + what, where.file_name(), static_cast<int>(where.line()));
}

}  // namespace avk::detail
