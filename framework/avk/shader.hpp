#pragma once
// Shader programs: SPIR-V loaded from a file (a path that does not load is tried again with ".spv"
// appended), the check of a module against the place in a pipeline it is loaded for, and the
// shader module made from it.
#include <cstdint>
#include <string>
#include <vector>
#include <vulkan/vulkan.hpp>
#include "avk/descriptor_cache.hpp"
#include "avk/unique_handle.hpp"

namespace avk {

struct specialization_constant {
    std::uint32_t id = 0;
    std::int32_t value = 0;
};

// One 32-bit component of a stage's user-defined input or output: location, component (0 to 3)
// and the SPIR-V reflection's base type of the variable.
struct interface_component {
    std::uint32_t location = 0;
    std::uint32_t component = 0;
    int baseType = 0;
    friend bool operator==(const interface_component&, const interface_component&) = default;
};

// What a pipeline offers the shader of one of its stages.
struct shader_slot {
    vk::ShaderStageFlagBits stage = vk::ShaderStageFlagBits::eVertex;
    std::vector<specialization_constant> constants;
    // The pipeline's descriptor bindings; their set, binding, type, count and stages are checked.
    std::vector<binding_record> bindings;
    std::vector<vk::PushConstantRange> pushConstantRanges;
    // Vertex stage: the pipeline's vertex attributes. Later stages: the outputs of the stage before.
    std::vector<vk::VertexInputAttributeDescription> vertexAttributes;
    std::vector<interface_component> previousOutputs;
    std::string previousFile;  // the file the stage before was loaded from, for messages
    // Fragment stage: the subpass's colour attachment count and the sample count of each of its
    // input attachments (by input attachment index; e1 for an unused one).
    std::uint32_t colorAttachments = 0;
    std::vector<vk::SampleCountFlagBits> inputAttachmentSamples;
};

// A module checked against its slot.
struct fitting_module {
    std::string path;  // the file it was loaded from
    std::vector<std::uint32_t> words;
    // The user-defined outputs of its "main", for the slot of the stage after it.
    std::vector<interface_component> outputs;
};

// Why the module's entry point "main" does not fit `slot`, or an empty string when it does: it must
// be of the slot's stage; every descriptor it declares must be in the slot's bindings with the same type,
// visible to the stage, with no more elements than the binding has; its push-constant block must lie
// within a range of the stage; every input must be written by the stage before (or given by a vertex
// attribute of the same numeric type); every output of a fragment stage must have a colour
// attachment, and every input attachment must be one of the subpass's with the same sample count.
// `outputs` receives the module's outputs when it fits.
std::string shader_misfit(const std::vector<std::uint32_t>& words, const shader_slot& slot,
                          std::vector<interface_component>* outputs = nullptr);

// The SPIR-V words of `path`, or of `path` + ".spv" when `path` does not load. A file loads when it
// holds a valid SPIR-V module for Vulkan 1.2. Throws avk::runtime_error when neither does.
std::vector<std::uint32_t> load_spirv(const std::string& path);
// As load_spirv, and a file loads only when its module also fits `slot`; a file that does not fit is
// reported on a warning line that names it and says why.
fitting_module load_spirv_for(const std::string& path, const shader_slot& slot);

class shader_module_t {
public:
    explicit shader_module_t(const std::string& path);
    explicit shader_module_t(const std::vector<std::uint32_t>& words);
    vk::ShaderModule handle() const { return mHandle.get(); }

private:
    unique_handle<vk::ShaderModule> mHandle;
};

}  // namespace avk
