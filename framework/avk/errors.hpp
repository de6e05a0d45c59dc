#pragma once
// Error types of the Vulkan layer and of the framework above it. Each prints its error line when it
// is made.
#include <source_location>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace avk {

namespace detail {
// Writes "{prefix}{what}" as an error line of the place the error was made.
void write_error_line(const char* prefix, const std::string& what, const std::source_location& where);
}  // namespace detail

// A `Base` (std::runtime_error or std::logic_error) of one layer; `Tag` keeps the layers' types apart,
// so that each can be caught on its own.
template <typename Tag, typename Base>
class framework_error : public Base {
public:
    explicit framework_error(const std::string& what, std::source_location where = std::source_location::current())
        : Base(what)
    {
        detail::write_error_line(std::is_same_v<Base, std::logic_error> ? "!LOGIC ERROR! " : "!RUNTIME ERROR! ", what,
                                 where);
    }
};

struct vulkan_layer_tag;
using runtime_error = framework_error<vulkan_layer_tag, std::runtime_error>;
using logic_error = framework_error<vulkan_layer_tag, std::logic_error>;

}  // namespace avk
