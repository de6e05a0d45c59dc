#pragma once
// Error types of the framework: the same kinds as the Vulkan layer's, but types of their own.
#include "avk/errors.hpp"

namespace gvk {

struct framework_tag;
using runtime_error = avk::framework_error<framework_tag, std::runtime_error>;
using logic_error = avk::framework_error<framework_tag, std::logic_error>;

}  // namespace gvk
