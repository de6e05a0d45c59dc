#pragma once
// Error types of the framework. Each prints its error line when it is made.
#include <stdexcept>
#include <string>
#include <source_location>

namespace gvk {

class runtime_error : public std::runtime_error {
public:
    explicit runtime_error(const std::string& what, std::source_location where = std::source_location::current());
};

class logic_error : public std::logic_error {
public:
    explicit logic_error(const std::string& what, std::source_location where = std::source_location::current());
};

}  // namespace gvk
