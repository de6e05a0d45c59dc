/*
 * Loads SPIR-V files and decides by reflection whether a module fits the pipeline stage it is
 * meant for. A file passes the format checks in try_load first; load_spirv_for then has check()
 * compare the descriptors, push constants, inputs and outputs of "main" with the slot. Helpers
 * report a mismatch by throwing misfit, which shader_misfit turns into a text, so the first
 * mismatch found ends the check. The outputs collected for one stage are meant as previousOutputs
 * in the slot of the next, so stages have to be loaded in pipeline order.
 */
#include "avk/shader.hpp"
#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <fmt/format.h>
#include <spirv-tools/libspirv.hpp>
#include <spirv_cross/spirv_cross_c.h>
#include <vulkan/vulkan_format_traits.hpp>
#include "avk/errors.hpp"
#include "avk/log.hpp"
#include "avk/root.hpp"

namespace avk {

namespace {
constexpr std::uint32_t spirv_magic = 0x07230203u;

// Every failure, from an absent file to an invalid module, gives the same empty result, so that
// callers can simply go on to their next candidate.
std::optional<std::vector<std::uint32_t>> try_load(const std::string& path)
{
    std::ifstream in{path, std::ios::binary};
    if (!in) return std::nullopt;
    std::vector<char> bytes{std::istreambuf_iterator<char>{in}, {}};
    // A SPIR-V header is five words, hence at least 20 bytes, and a module is whole 32-bit words:
    // 22 bytes would be refused here.
    if (bytes.size() < 20 || bytes.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint32_t> words(bytes.size() / 4);
    // Copied rather than cast, because a char buffer need not be aligned for 32-bit words. The
    // words keep the file's byte order, so a module of the opposite endianness fails the magic
    // number test below.
    std::memcpy(words.data(), bytes.data(), bytes.size());
    if (words[0] != spirv_magic) return std::nullopt;
    // A truncated or otherwise damaged module must not reach the driver: a valid header in front
    // of broken instructions can make it (or the validation layer) fail without bound. The target
    // environment is the one the shaders are compiled for.
    static const spvtools::SpirvTools validator{SPV_ENV_VULKAN_1_2};
    // The validator is built on the first call and reused afterwards. It has no message consumer,
    // so the reason for a refusal is not reported.
    if (!validator.Validate(words)) return std::nullopt;
    return words;
}

const char* stage_name(vk::ShaderStageFlagBits stage)
{
    switch (stage) {
    case vk::ShaderStageFlagBits::eVertex: return "vertex";
    case vk::ShaderStageFlagBits::eTessellationControl: return "tessellation control";
    case vk::ShaderStageFlagBits::eTessellationEvaluation: return "tessellation evaluation";
    case vk::ShaderStageFlagBits::eGeometry: return "geometry";
    case vk::ShaderStageFlagBits::eFragment: return "fragment";
    default: return "other";
    }
}

SpvExecutionModel execution_model(vk::ShaderStageFlagBits stage)
{
    switch (stage) {
    case vk::ShaderStageFlagBits::eVertex: return SpvExecutionModelVertex;
    case vk::ShaderStageFlagBits::eTessellationControl: return SpvExecutionModelTessellationControl;
    case vk::ShaderStageFlagBits::eTessellationEvaluation: return SpvExecutionModelTessellationEvaluation;
    case vk::ShaderStageFlagBits::eGeometry: return SpvExecutionModelGeometry;
    case vk::ShaderStageFlagBits::eFragment: return SpvExecutionModelFragment;
    // No entry point has this model, so check() refuses a module for any stage not listed above,
    // such as compute, as having no "main" for it.
    default: return SpvExecutionModelMax;
    }
}

// The article is part of the name because check_descriptors puts two of these into one sentence,
// as in "as a sampler, but the pipeline's layout has a storage buffer there".
std::string descriptor_name(vk::DescriptorType type)
{
    switch (type) {
    case vk::DescriptorType::eUniformBuffer: return "a uniform buffer";
    case vk::DescriptorType::eUniformBufferDynamic: return "a dynamic uniform buffer";
    case vk::DescriptorType::eStorageBuffer: return "a storage buffer";
    case vk::DescriptorType::eStorageBufferDynamic: return "a dynamic storage buffer";
    case vk::DescriptorType::eCombinedImageSampler: return "a combined image sampler";
    case vk::DescriptorType::eSampledImage: return "a sampled image";
    case vk::DescriptorType::eSampler: return "a sampler";
    case vk::DescriptorType::eStorageImage: return "a storage image";
    case vk::DescriptorType::eUniformTexelBuffer: return "a uniform texel buffer";
    case vk::DescriptorType::eStorageTexelBuffer: return "a storage texel buffer";
    case vk::DescriptorType::eInputAttachment: return "an input attachment";
    default: return "a " + vk::to_string(type) + " descriptor";
    }
}

// The layout's type may be the dynamic form of the one the shader declares.
bool same_descriptor_kind(vk::DescriptorType shader, vk::DescriptorType layout)
{
    // The test is one-way: SPIR-V cannot express that a buffer is dynamic, so only the layout's
    // side may differ. Every other type has to be equal.
    if (shader == layout) return true;
    if (shader == vk::DescriptorType::eUniformBuffer) return layout == vk::DescriptorType::eUniformBufferDynamic;
    if (shader == vk::DescriptorType::eStorageBuffer) return layout == vk::DescriptorType::eStorageBufferDynamic;
    return false;
}

// A mismatch found while reading the module: its text is the reason.
struct misfit {
    // Ends up after a colon in the warning of load_spirv_for, so it starts in lower case and has
    // no full stop. It must not be empty, since an empty text means that the module fits.
    std::string reason;
};

// The SPIR-V reflection of one module; every object it hands out lives as long as the context.
class reflection {
public:
    explicit reflection(const std::vector<std::uint32_t>& words)
    {
        spvc_context ctx = nullptr;
        if (spvc_context_create(&ctx) != SPVC_SUCCESS) throw misfit{"the reflection could not start"};
        // Handed to the owner before anything else can fail: if a later step of the constructor
        // throws, the member's destructor still destroys the context.
        mContext.reset(ctx);
        // The callback does nothing, because the error text is fetched from the context below and
        // travels in the misfit instead.
        spvc_context_set_error_callback(
            ctx, [](void*, const char*) {}, nullptr);
        spvc_parsed_ir ir = nullptr;
        // The order matters: the compiler is only created from a parsed module, and it takes that
        // module over. The compiler itself belongs to the context, so it is not released
        // separately. No backend is needed, as nothing is translated to another language.
        if (spvc_context_parse_spirv(ctx, words.data(), words.size(), &ir) != SPVC_SUCCESS ||
            spvc_context_create_compiler(ctx, SPVC_BACKEND_NONE, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP, &mCompiler) !=
                SPVC_SUCCESS)
            throw misfit{fmt::format("its reflection failed ({})", spvc_context_get_last_error_string(ctx))};
    }

    spvc_compiler compiler() const { return mCompiler; }

    // A decoration that is absent reads as 0, which callers rely on for variables without a
    // Component. Where absent and 0 must be told apart, ask has_decoration first.
    std::uint32_t decoration(SpvId id, SpvDecoration d) const { return spvc_compiler_get_decoration(mCompiler, id, d); }
    bool has_decoration(SpvId id, SpvDecoration d) const
    {
        return spvc_compiler_has_decoration(mCompiler, id, d) != SPVC_FALSE;
    }
    spvc_type type(spvc_type_id id) const { return spvc_compiler_get_type_handle(mCompiler, id); }

    std::vector<spvc_reflected_resource> resources(spvc_resources from, spvc_resource_type kind) const
    {
        const spvc_reflected_resource* list = nullptr;
        std::size_t count = 0;
        // A list that cannot be read counts as empty, so the checks then see no resource of that
        // kind.
        if (spvc_resources_get_resource_list_for_type(from, kind, &list, &count) != SPVC_SUCCESS) return {};
        return {list, list + count};
    }

private:
    struct context_deleter {
        void operator()(spvc_context c) const { spvc_context_destroy(c); }
    };
    // Being move-only, it also keeps a reflection from being copied, so the context is destroyed
    // once.
    std::unique_ptr<spvc_context_s, context_deleter> mContext;
    spvc_compiler mCompiler = nullptr;
};

// The value of an array size given by a specialization constant: the pipeline's value when it sets
// the constant, else the module's default.
std::uint64_t specialized_size(const reflection& r, SpvId constant, const shader_slot& slot)
{
    // Constants are matched by their SpecId, not by the SPIR-V id. If constant 3 defaults to 4 and
    // the slot sets it to 8, the array has 8 elements; if the slot does not mention it, the
    // default is read below.
    if (r.has_decoration(constant, SpvDecorationSpecId)) {
        const std::uint32_t specId = r.decoration(constant, SpvDecorationSpecId);
        for (const auto& c : slot.constants)
            if (c.id == specId) {
                // Slot values are signed, and a negative one would turn into a huge count in the
                // cast below.
                if (c.value <= 0)
                    throw misfit{fmt::format("specialization constant {} sizes an array as {}", specId, c.value)};
                return static_cast<std::uint64_t>(c.value);
            }
    }
    spvc_constant value = spvc_compiler_get_constant_handle(r.compiler(), constant);
    if (!value) throw misfit{"an array's size is an expression of specialization constants"};
    return spvc_constant_get_scalar_u32(value, 0, 0);
}

// Number of elements of the array type (the product of its dimensions, held at 2^32 at most; 0 for
// a runtime array).
std::uint64_t element_count(const reflection& r, spvc_type type, const shader_slot& slot, unsigned skipOuter = 0)
{
    // Capping after every step keeps the product within 64 bits: at most 2^32 times a 32-bit size.
    // For 65536 x 65536 x 4 the count reaches 2^32 and stays there, still larger than any 32-bit
    // limit it is compared with.
    constexpr std::uint64_t most = std::uint64_t{1} << 32;
    std::uint64_t count = 1;
    // Dimensions are numbered from the innermost, so leaving out the outer ones means stopping
    // early. For an input declared as v[3][2], dimension 0 is 2 and dimension 1 is 3; with
    // skipOuter at 1 the result is 2.
    const unsigned dims = spvc_type_get_num_array_dimensions(type);
    // The outermost dimension is the last one.
    for (unsigned d = 0; d + skipOuter < dims; ++d) {
        const SpvId size = spvc_type_get_array_dimension(type, d);
        // Only for a literal dimension is `size` the number itself; otherwise it is the id of the
        // constant that holds it. A literal 0 marks a runtime array.
        if (spvc_type_array_dimension_is_literal(type, d)) {
            if (size == 0) return 0;
            count = std::min(count * size, most);
        } else {
            count = std::min(count * specialized_size(r, size, slot), most);
        }
    }
    return count;
}

// The 32-bit components that a stage variable of `type` at `location` covers (arrays, matrices and
// blocks spread over consecutive locations). `stripOuter` drops the per-vertex array of a
// geometry stage's input.
void add_components(const reflection& r, spvc_type_id typeId, std::uint32_t location, std::uint32_t component,
                    const shader_slot& slot, bool stripOuter, std::vector<interface_component>& out,
                    std::uint32_t* locationsUsed = nullptr)
{
    const spvc_type type = r.type(typeId);
    const unsigned dims = spvc_type_get_num_array_dimensions(type);
    // A variable whose only dimension is the stripped one counts as a single element: with
    // stripOuter, v[3] gives 1 and v[3][2] gives 2.
    const std::uint64_t elements = dims > (stripOuter ? 1u : 0u) ? element_count(r, type, slot, stripOuter ? 1 : 0) : 1;
    // Zero means a runtime array, which has no fixed set of locations. The upper bound limits how
    // many entries the expansion below can append.
    if (elements == 0 || elements > 4096)
        throw misfit{fmt::format("its interface variable at location {} has an unusable array size", location)};
    const spvc_basetype base = spvc_type_get_basetype(type);
    std::uint32_t perElement = 0;
    // Components of a single element, already at their final locations for element 0. The loop at
    // the end repeats them for the other elements.
    std::vector<interface_component> one;
    if (base == SPVC_BASETYPE_STRUCT) {
        // Member decorations sit on the struct type itself, not on an array of it, so they are
        // looked up by the base type's id.
        const spvc_type_id self = spvc_type_get_base_type_id(type);
        std::uint32_t next = location;
        for (unsigned m = 0; m < spvc_type_get_num_member_types(type); ++m) {
            // An explicit location restarts the count; a member without one follows directly after
            // the locations the member before it used.
            if (spvc_compiler_has_member_decoration(r.compiler(), self, m, SpvDecorationLocation))
                next = spvc_compiler_get_member_decoration(r.compiler(), self, m, SpvDecorationLocation);
            const std::uint32_t memberComponent = spvc_compiler_get_member_decoration(r.compiler(), self, m,
                                                                                      SpvDecorationComponent);
            std::uint32_t used = 0;
            // Never strips here: the per-vertex array is the outermost one of the whole variable,
            // and an array inside a block is real data.
            add_components(r, spvc_type_get_member_type(type, m), next, memberComponent, slot, false, one, &used);
            next += used;
        }
        // The stride of a block is the span up to its highest location, gaps included: members at
        // 2 and 5 in a block starting at 2 give 4. Lower locations are left out, as the unsigned
        // subtraction would wrap.
        for (const auto& c : one)
            if (c.location >= location) perElement = std::max(perElement, c.location - location + 1);
    } else {
        // A 64-bit component takes two 32-bit ones. A dvec3 at location 1 has width 6 and needs
        // two locations: components 0 to 3 of location 1, then 0 and 1 of location 2. A mat4 of
        // floats at location 2 has four columns of one location each, so it covers 2 to 5.
        const bool wide = spvc_type_get_bit_width(type) == 64;
        const std::uint32_t width = spvc_type_get_vector_size(type) * (wide ? 2 : 1);
        const std::uint32_t perColumn = width > 4 ? 2 : 1;
        const std::uint32_t columns = spvc_type_get_columns(type);
        for (std::uint32_t col = 0; col < columns; ++col)
            for (std::uint32_t w = 0; w < width; ++w)
                one.push_back(
                    {location + col * perColumn + (component + w) / 4, (component + w) % 4, static_cast<int>(base)});
        perElement = columns * perColumn;
    }
    // A vec2 array of 3 at location 4 gives six entries: components 0 and 1 at each of locations
    // 4, 5 and 6.
    for (std::uint64_t e = 0; e < elements; ++e)
        for (auto c : one) {
            c.location += static_cast<std::uint32_t>(e) * perElement;
            out.push_back(c);
        }
    // Lets the recursive call for a block member tell its caller where the next member starts.
    if (locationsUsed) *locationsUsed = static_cast<std::uint32_t>(elements) * perElement;
}

std::vector<interface_component> stage_variables(const reflection& r, spvc_resources from, spvc_resource_type kind,
                                                 const shader_slot& slot, bool stripOuter)
{
    std::vector<interface_component> out;
    // A block may carry its locations on its members only. Its own then reads as 0, and
    // add_components takes over the members' locations.
    for (const auto& v : r.resources(from, kind))
        add_components(r, v.type_id, r.decoration(v.id, SpvDecorationLocation),
                       r.decoration(v.id, SpvDecorationComponent), slot, stripOuter, out);
    return out;
}

// The numeric type a vertex attribute's format gives a shader input.
bool attribute_feeds(vk::Format format, int baseType)
{
    // Only the first component's format is looked at. Normalized, scaled and sRGB formats arrive
    // in the shader as floats, so eR8G8B8A8Unorm feeds a vec4, while eR32Sint feeds only signed
    // integers.
    const std::string numeric = vk::componentNumericFormat(format, 0);
    if (numeric == "SINT") return baseType == SPVC_BASETYPE_INT32 || baseType == SPVC_BASETYPE_INT64;
    if (numeric == "UINT") return baseType == SPVC_BASETYPE_UINT32 || baseType == SPVC_BASETYPE_UINT64;
    return baseType == SPVC_BASETYPE_FP32 || baseType == SPVC_BASETYPE_FP16 || baseType == SPVC_BASETYPE_FP64;
}

void check_descriptors(const reflection& r, spvc_resources declared, const shader_slot& slot)
{
    const char* stage = stage_name(slot.stage);
    // Goes from the general to the specific: the binding has to exist before its type, stages and
    // count can be compared. `type` is what the reflection list implies, which is why it is passed
    // in.
    auto check = [&](const spvc_reflected_resource& res, vk::DescriptorType type) {
        const std::uint32_t set = r.decoration(res.id, SpvDecorationDescriptorSet);
        const std::uint32_t binding = r.decoration(res.id, SpvDecorationBinding);
        const auto found = std::find_if(slot.bindings.begin(), slot.bindings.end(),
                                        [&](const auto& b) { return b.set == set && b.binding == binding; });
        if (found == slot.bindings.end())
            throw misfit{fmt::format("its {} stage reads set {}, binding {}, which the pipeline's layout does not have",
                                     stage, set, binding)};
        if (!same_descriptor_kind(type, found->type))
            throw misfit{
                fmt::format("its {} stage reads set {}, binding {} as {}, but the pipeline's layout has {} there",
                            stage, set, binding, descriptor_name(type), descriptor_name(found->type))};
        if (!(found->stages & slot.stage))
            throw misfit{fmt::format("the pipeline's layout does not give set {}, binding {} to the {} stage", set,
                                     binding, stage)};
        // The shader may use fewer descriptors than the binding has: 4 against 8 passes, 8 against
        // 4 does not. A runtime array counts as 0 and therefore passes with a binding of any size.
        const std::uint64_t count = element_count(r, r.type(res.type_id), slot);
        if (count > found->count)
            throw misfit{fmt::format(
                "its {} stage reads {} descriptors at set {}, binding {}, where the pipeline's layout has {}", stage,
                count, set, binding, found->count)};
        if (type == vk::DescriptorType::eInputAttachment) {
            // The attachment is found by its InputAttachmentIndex, which is independent of the set
            // and binding compared above.
            const std::uint32_t index = r.decoration(res.id, SpvDecorationInputAttachmentIndex);
            if (index >= slot.inputAttachmentSamples.size())
                throw misfit{fmt::format("it reads input attachment {}, which the subpass does not have", index)};
            const bool multisampled = spvc_type_get_image_multisampled(r.type(res.base_type_id)) != SPVC_FALSE;
            const auto samples = slot.inputAttachmentSamples[index];
            // Only single against multisampled matters, not the exact count: a multisampled input
            // accepts an attachment with 4 samples as well as one with 8.
            if (multisampled != (samples != vk::SampleCountFlagBits::e1))
                throw misfit{fmt::format("it reads input attachment {} as {}, but the subpass's attachment has {}",
                                         index, multisampled ? "multisampled" : "single-sampled",
                                         vk::to_string(samples))};
        }
    };
    // SPIR-V declares texel buffers as images of dimension Buffer, so they turn up in the image
    // lists below and have to be told apart before the types are compared.
    auto image_type = [&](const spvc_reflected_resource& res, vk::DescriptorType texel, vk::DescriptorType other) {
        return spvc_type_get_image_dimension(r.type(res.base_type_id)) == SpvDimBuffer ? texel : other;
    };
    using T = vk::DescriptorType;
    for (const auto& res : r.resources(declared, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER)) check(res, T::eUniformBuffer);
    for (const auto& res : r.resources(declared, SPVC_RESOURCE_TYPE_STORAGE_BUFFER)) check(res, T::eStorageBuffer);
    for (const auto& res : r.resources(declared, SPVC_RESOURCE_TYPE_SAMPLED_IMAGE))
        check(res, image_type(res, T::eUniformTexelBuffer, T::eCombinedImageSampler));
    for (const auto& res : r.resources(declared, SPVC_RESOURCE_TYPE_SEPARATE_IMAGE))
        check(res, image_type(res, T::eUniformTexelBuffer, T::eSampledImage));
    for (const auto& res : r.resources(declared, SPVC_RESOURCE_TYPE_STORAGE_IMAGE))
        check(res, image_type(res, T::eStorageTexelBuffer, T::eStorageImage));
    for (const auto& res : r.resources(declared, SPVC_RESOURCE_TYPE_SEPARATE_SAMPLERS)) check(res, T::eSampler);
    for (const auto& res : r.resources(declared, SPVC_RESOURCE_TYPE_SUBPASS_INPUT)) check(res, T::eInputAttachment);
    for (const auto& res : r.resources(declared, SPVC_RESOURCE_TYPE_ACCELERATION_STRUCTURE))
        check(res, T::eAccelerationStructureKHR);
    // Vulkan allows input attachments in fragment shaders only. As this comes after the loops, an
    // input attachment missing from the layout is reported as such first.
    if (slot.stage != vk::ShaderStageFlagBits::eFragment &&
        !r.resources(declared, SPVC_RESOURCE_TYPE_SUBPASS_INPUT).empty())
        throw misfit{"it reads an input attachment outside the fragment stage"};
}

void check_push_constants(const reflection& r, spvc_resources declared, const shader_slot& slot)
{
    for (const auto& res : r.resources(declared, SPVC_RESOURCE_TYPE_PUSH_CONSTANT)) {
        const spvc_type block = r.type(res.base_type_id);
        // Stays at this value only for a block without members, which the message would print as
        // 0.
        std::uint32_t first = UINT32_MAX;
        std::uint32_t end = 0;
        bool inside = true;
        for (unsigned m = 0; m < spvc_type_get_num_member_types(block); ++m) {
            unsigned offset = 0;
            std::size_t size = 0;
            if (spvc_compiler_type_struct_member_offset(r.compiler(), block, m, &offset) != SPVC_SUCCESS ||
                spvc_compiler_get_declared_struct_member_size(r.compiler(), block, m, &size) != SPVC_SUCCESS)
                throw misfit{"the layout of its push-constant block cannot be read"};
            first = std::min(first, offset);
            end = std::max<std::uint32_t>(end, offset + static_cast<std::uint32_t>(size));
            // Each member has to lie wholly within one range of this stage, but different members
            // may use different ranges. With a single range of bytes 0 to 16, a vec4 at offset 0
            // fits and one at offset 16 does not, since 32 > 16. The loop goes on after a failure
            // so that `first` and `end` describe the whole block in the message.
            inside = inside && std::any_of(slot.pushConstantRanges.begin(), slot.pushConstantRanges.end(),
                                           [&](const auto& range) {
                                               // The range's end is computed in 64 bits so that
                                               // offset plus size cannot wrap.
                                               return (range.stageFlags & slot.stage) && range.offset <= offset &&
                                                      offset + size <= std::uint64_t{range.offset} + range.size;
                                           });
        }
        if (!inside)
            throw misfit{fmt::format(
                "its push-constant block (bytes {} to {}) is outside the pipeline's push-constant ranges for the {} stage",
                first == UINT32_MAX ? 0 : first, end, stage_name(slot.stage))};
    }
}

void check_inputs(const std::vector<interface_component>& inputs, const shader_slot& slot)
{
    // There is one entry per component, so a vec4 input is looked up four times, and the first
    // component without a source ends the check.
    for (const auto& in : inputs) {
        if (slot.stage == vk::ShaderStageFlagBits::eVertex) {
            // Matched by location alone: the attribute may have fewer components than the input,
            // as Vulkan fills in the missing ones.
            const auto attribute = std::find_if(slot.vertexAttributes.begin(), slot.vertexAttributes.end(),
                                                [&](const auto& a) { return a.location == in.location; });
            if (attribute == slot.vertexAttributes.end())
                throw misfit{
                    fmt::format("its input at location {} is not in the pipeline's vertex input", in.location)};
            if (!attribute_feeds(attribute->format, in.baseType))
                throw misfit{
                    fmt::format("its input at location {} is of another numeric type than the vertex attribute's {}",
                                in.location, vk::to_string(attribute->format))};
        } else if (std::find(slot.previousOutputs.begin(), slot.previousOutputs.end(), in) ==
                   slot.previousOutputs.end()) {
            throw misfit{fmt::format("its input at location {} (component {}) is not written, with its type, by {}",
                                     in.location, in.component,
                                     slot.previousFile.empty() ? "the stage before"
                                                               : "'" + slot.previousFile + "', the stage before")};
        }
    }
}

void check_fragment_outputs(const std::vector<interface_component>& outputs, const shader_slot& slot)
{
    for (const auto& out : outputs)
        if (out.location >= slot.colorAttachments)
            throw misfit{fmt::format(
                "its colour output at location {} has no attachment in the subpass, which has {} colour attachment{}",
                out.location, slot.colorAttachments, slot.colorAttachments == 1 ? "" : "s")};
}

void check(const std::vector<std::uint32_t>& words, const shader_slot& slot, std::vector<interface_component>* outputs)
{
    reflection r{words};
    const SpvExecutionModel model = execution_model(slot.stage);
    const spvc_entry_point* entries = nullptr;
    std::size_t entryCount = 0;
    // If this call fails, the list stays null with a count of 0, and the module is refused below
    // for lack of "main".
    spvc_compiler_get_entry_points(r.compiler(), &entries, &entryCount);
    // Name and stage are compared together, because a module may hold several entry points, even
    // of the same name for different stages.
    const bool hasMain = std::any_of(entries, entries + entryCount, [&](const spvc_entry_point& e) {
        return e.execution_model == model && std::strcmp(e.name, "main") == 0;
    });
    // The entry point has to be selected before the resources are created, since they are
    // reflected for the selected one.
    if (!hasMain || spvc_compiler_set_entry_point(r.compiler(), "main", model) != SPVC_SUCCESS)
        throw misfit{fmt::format("it has no entry point \"main\" for the {} stage", stage_name(slot.stage))};

    // Everything "main" declares: its interface (from SPIR-V 1.4 on, every global it uses is listed
    // in it), as Vulkan matches it against the layout and the other stages.
    spvc_resources declared = nullptr;
    if (spvc_compiler_create_shader_resources(r.compiler(), &declared) != SPVC_SUCCESS)
        throw misfit{"its resources cannot be reflected"};

    check_descriptors(r, declared, slot);
    check_push_constants(r, declared, slot);
    // A geometry shader sees each input as an array over the vertices of its primitive. That
    // dimension takes no locations, so it is dropped before matching.
    const bool perVertexInputs = slot.stage == vk::ShaderStageFlagBits::eGeometry;
    check_inputs(stage_variables(r, declared, SPVC_RESOURCE_TYPE_STAGE_INPUT, slot, perVertexInputs), slot);
    auto written = stage_variables(r, declared, SPVC_RESOURCE_TYPE_STAGE_OUTPUT, slot, false);
    if (slot.stage == vk::ShaderStageFlagBits::eFragment) check_fragment_outputs(written, slot);
    // Assigned last, so the caller's vector is left untouched when the module does not fit.
    if (outputs) *outputs = std::move(written);
}
}  // namespace

std::string shader_misfit(const std::vector<std::uint32_t>& words, const shader_slot& slot,
                          std::vector<interface_component>* outputs)
{
    try {
        check(words, slot, outputs);
        return {};
    } catch (const misfit& m) {
        // Only mismatches become a text; other exceptions, such as running out of memory, pass
        // through to the caller.
        return m.reason;
    }
}

std::vector<std::uint32_t> load_spirv(const std::string& path)
{
    // The explicit move is needed because `words` is an optional: the vector inside it would
    // otherwise be copied.
    if (auto words = try_load(path)) return std::move(*words);
    if (auto words = try_load(path + ".spv")) return std::move(*words);
    throw runtime_error("Could not load the shader file '" + path + "' (nor '" + path + ".spv').");
}

fitting_module load_spirv_for(const std::string& path, const shader_slot& slot)
{
    // Unlike load_spirv, this also goes on to the ".spv" file when the first one loads but does
    // not fit. A candidate that does not load is passed over without a warning.
    for (const std::string& candidate : {path, path + ".spv"}) {
        auto words = try_load(candidate);
        if (!words) continue;
        // Made anew for each candidate, so nothing of a refused file can end up in the result.
        fitting_module m;
        const std::string reason = shader_misfit(*words, slot, &m.outputs);
        if (reason.empty()) {
            m.path = candidate;
            m.words = std::move(*words);
            return m;
        }
        LOG_WARNING("The shader file '{}' does not fit its pipeline: {}.", candidate, reason);
    }
    // Also reached when files loaded but did not fit; the reasons are then in the warnings logged
    // before.
    throw runtime_error("Could not load the shader file '" + path + "' (nor '" + path + ".spv').");
}

shader_module_t::shader_module_t(const std::string& path) : shader_module_t{load_spirv(path)} {}

shader_module_t::shader_module_t(const std::vector<std::uint32_t>& words)
{
    // Throws when no root has been set, so a module can only be made once the device exists.
    const vk::Device device = current_root().device();
    // Vulkan takes the code size in bytes, hence the factor of 4. The words are needed only during
    // the call, so the caller may discard them afterwards.
    mHandle = {device.createShaderModule(vk::ShaderModuleCreateInfo{{}, words.size() * 4, words.data()}), device};
}

}  // namespace avk
