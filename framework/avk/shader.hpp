#pragma once
// Shader programs: SPIR-V loaded from a file (a path that does not load is tried again with ".spv"
// appended) and the shader module made from it.
#include <cstdint>
#include <string>
#include <vector>
#include <vulkan/vulkan.hpp>
#include "avk/unique_handle.hpp"

namespace avk {

// The SPIR-V words of `path`, or of `path` + ".spv" when `path` does not load. A file loads when it
// holds a valid SPIR-V module for Vulkan 1.2. Throws avk::runtime_error when neither does.
std::vector<std::uint32_t> load_spirv(const std::string& path);

class shader_module_t {
public:
    explicit shader_module_t(const std::string& path);
    vk::ShaderModule handle() const { return mHandle.get(); }

private:
    unique_handle<vk::ShaderModule> mHandle;
};

}  // namespace avk
