#include "avk/shader.hpp"
#include <cstring>
#include <fstream>
#include <optional>
#include <spirv-tools/libspirv.hpp>
#include "avk/errors.hpp"
#include "avk/root.hpp"

namespace avk {

namespace {
constexpr std::uint32_t spirv_magic = 0x07230203u;

std::optional<std::vector<std::uint32_t>> try_load(const std::string& path)
{
    std::ifstream in{path, std::ios::binary};
    if (!in) return std::nullopt;
    std::vector<char> bytes{std::istreambuf_iterator<char>{in}, {}};
    if (bytes.size() < 20 || bytes.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    if (words[0] != spirv_magic) return std::nullopt;
    // A truncated or otherwise damaged module must not reach the driver: a valid header in front
    // of broken instructions can make it (or the validation layer) fail without bound. The target
    // environment is the one the shaders are compiled for.
    static const spvtools::SpirvTools validator{SPV_ENV_VULKAN_1_2};
    if (!validator.Validate(words)) return std::nullopt;
    return words;
}
}  // namespace

std::vector<std::uint32_t> load_spirv(const std::string& path)
{
    if (auto words = try_load(path)) return std::move(*words);
    if (auto words = try_load(path + ".spv")) return std::move(*words);
    throw runtime_error("Could not load the shader file '" + path + "' (nor '" + path + ".spv').");
}

shader_module_t::shader_module_t(const std::string& path)
{
    const vk::Device device = current_root().device();
    auto words = load_spirv(path);
    mHandle = {device.createShaderModule(vk::ShaderModuleCreateInfo{{}, words.size() * 4, words.data()}), device};
}

}  // namespace avk
