// The check of a shader module against its place in a pipeline, on a small vertex and fragment
// pair (tests/unit/shader_fit): the slot that fits, and one change of it per case that must be
// reported with the reason.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "avk/shader.hpp"

namespace {

using words = std::vector<std::uint32_t>;

// The += appends to the file name without a separator, so pair.vert becomes pair.vert.spv. A file
// that cannot be opened gives an empty vector, which the tests assert against before they use the
// module.
words read_module(const std::string& name)
{
    std::filesystem::path path{SHADER_FIT_DIR};
    path /= name;
    path += ".spv";
    std::ifstream in{path, std::ios::binary};
    std::vector<char> bytes{std::istreambuf_iterator<char>{in}, {}};
    // Rounds down to whole words, so the copy below takes its length from w and not from bytes.
    words w(bytes.size() / 4);
    std::memcpy(w.data(), bytes.data(), w.size() * 4);
    return w;
}

// The baseline for the vertex module: a single attribute of three floats at location 0. Tests
// change a copy of it.
avk::shader_slot vertex_slot()
{
    avk::shader_slot s;
    s.stage = vk::ShaderStageFlagBits::eVertex;
    s.vertexAttributes = {{0, 0, vk::Format::eR32G32B32Sfloat, 0}};
    return s;
}

// What pair.frag needs: the outputs of pair.vert, four textures at (0, 0) with the constant at 4,
// a fragment push range over bytes 16 to 24, one colour attachment.
avk::shader_slot fragment_slot(const std::vector<avk::interface_component>& vertexOutputs)
{
    avk::shader_slot s;
    s.stage = vk::ShaderStageFlagBits::eFragment;
    s.constants = {{3, 4}};
    s.bindings = {{0, 0, vk::DescriptorType::eCombinedImageSampler, 4, vk::ShaderStageFlagBits::eFragment}};
    // Offset 16 and size 8 cover exactly bytes 16 to 24, so a range that is any shorter no longer
    // holds the block.
    s.pushConstantRanges = {{vk::ShaderStageFlagBits::eFragment, 16, 8}};
    // These come from a successful check of the vertex module, which therefore has to run before a
    // fragment slot can be built.
    s.previousOutputs = vertexOutputs;
    s.previousFile = "pair.vert";
    s.colorAttachments = 1;
    return s;
}

// One edit of a fitting fragment slot and the result it must lead to. Each edit gets a newly built
// slot, so the entries do not depend on their order.
struct change {
    const char* name;
    std::function<void(avk::shader_slot&)> apply;
    const char* reason;  // part of the reported misfit; empty: the module fits
};

// Removes all components recorded at the location, and does nothing if there are none. The matrix
// takes one location per column, so dropping location 3 leaves its first column at 2 in place.
void drop_location(avk::shader_slot& s, std::uint32_t location)
{
    std::erase_if(s.previousOutputs, [&](const auto& c) { return c.location == location; });
}

const std::vector<change> changes = {
    {"as built", [](avk::shader_slot&) {}, ""},
    {"the layout holds more textures than the array", [](auto& s) { s.bindings[0].count = 9; }, ""},
    {"a push range that starts at 0 and covers the block",
     [](auto& s) {
         // Bytes 0 to 24 contain the block at 16 to 24: a range may be larger than the block as
         // long as it covers it.
         s.pushConstantRanges = {{s.stage, 0, 24}};
     },
     ""},
    {"the constant makes the array longer than the binding",
     [](auto& s) {
         // Constant 3 sets the array length, so the shader now reads 5 descriptors where the
         // binding still has 4.
         s.constants = {{3, 5}};
     },
     "reads 5 descriptors at set 0, binding 0, where the pipeline's layout has 4"},
    {"without the constant the array keeps its default length of 2",
     [](auto& s) {
         s.constants.clear();
         s.bindings[0].count = 2;
     },
     ""},
    {"another constant id does not size the array",
     [](auto& s) {
         // Constant 3 is no longer set, so the array falls back to its default length of 2, one
         // more than the count of 1 set below.
         s.constants = {{0, 4}};
         s.bindings[0].count = 1;
     },
     "reads 2 descriptors"},
    {"the texture binding is missing", [](auto& s) { s.bindings.clear(); },
     "reads set 0, binding 0, which the pipeline's layout does not have"},
    {"the texture binding is a sampled image", [](auto& s) { s.bindings[0].type = vk::DescriptorType::eSampledImage; },
     "as a combined image sampler, but the pipeline's layout has a sampled image there"},
    {"the texture binding is for the vertex stage only",
     [](auto& s) { s.bindings[0].stages = vk::ShaderStageFlagBits::eVertex; },
     "does not give set 0, binding 0 to the fragment stage"},
    {"the push range ends before the block", [](auto& s) { s.pushConstantRanges[0].size = 4; },
     "its push-constant block (bytes 16 to 24) is outside"},
    {"the push range is for the vertex stage",
     [](auto& s) { s.pushConstantRanges[0].stageFlags = vk::ShaderStageFlagBits::eVertex; },
     "push-constant ranges for the fragment stage"},
    {"no push range", [](auto& s) { s.pushConstantRanges.clear(); }, "its push-constant block"},
    {"the matrix's second column is not written", [](auto& s) { drop_location(s, 3); },
     "its input at location 3 (component 0) is not written, with its type, by 'pair.vert'"},
    {"the integer vector is written as floats",
     [](auto& s) {
         // Borrows the type of the first recorded output, which has to be a float for this case to
         // work. The location stays written, so only the type can be the reason for the misfit.
         for (auto& c : s.previousOutputs)
             if (c.location == 1) c.baseType = s.previousOutputs.front().baseType;
     },
     "its input at location 1 (component 0)"},
    {"the third component of the colour is not written",
     [](auto& s) {
         // Takes away a single component and keeps 0 and 1 of the same location, which shows that
         // inputs are matched by component and not just by location.
         std::erase_if(s.previousOutputs, [](const auto& c) { return c.location == 0 && c.component == 2; });
     },
     "its input at location 0 (component 2)"},
    {"the subpass has no colour attachment", [](auto& s) { s.colorAttachments = 0; },
     "its colour output at location 0 has no attachment in the subpass, which has 0 colour attachments"},
    {"a vertex slot", [](auto& s) { s.stage = vk::ShaderStageFlagBits::eVertex; },
     "it has no entry point \"main\" for the vertex stage"},
    {"a geometry slot", [](auto& s) { s.stage = vk::ShaderStageFlagBits::eGeometry; },
     "it has no entry point \"main\" for the geometry stage"},
};

}  // namespace

// Besides the fitting case, each misfit below starts from a fresh vertex_slot with one thing
// changed, so the reported reason can only come from that change.
TEST(ShaderFit, TheVertexModuleFitsItsSlotAndHandsOnItsOutputs)
{
    const words vertex = read_module("pair.vert");
    ASSERT_FALSE(vertex.empty());
    std::vector<avk::interface_component> outputs;
    // The third argument receives the module's outputs, one entry per component; the calls below
    // leave it out because they only need the reason.
    EXPECT_EQ(avk::shader_misfit(vertex, vertex_slot(), &outputs), "");
    // vec3 at 0, ivec2 at 1, mat2 over 2 and 3: 3 + 2 + 4 components.
    EXPECT_EQ(outputs.size(), 9u);

    auto noAttribute = vertex_slot();
    noAttribute.vertexAttributes.clear();
    EXPECT_NE(
        avk::shader_misfit(vertex, noAttribute).find("its input at location 0 is not in the pipeline's vertex input"),
        std::string::npos);
    auto integerAttribute = vertex_slot();
    // Still three components of 32 bits, so only the numeric type differs from what the shader
    // reads.
    integerAttribute.vertexAttributes[0].format = vk::Format::eR32G32B32Sint;
    EXPECT_NE(avk::shader_misfit(vertex, integerAttribute).find("of another numeric type than the vertex attribute's"),
              std::string::npos);
    auto fragmentSlot = vertex_slot();
    fragmentSlot.stage = vk::ShaderStageFlagBits::eFragment;
    EXPECT_EQ(avk::shader_misfit(vertex, fragmentSlot), "it has no entry point \"main\" for the fragment stage");
}

TEST(ShaderFit, EachChangeOfTheFragmentSlotIsReportedWithItsReason)
{
    std::vector<avk::interface_component> vertexOutputs;
    // Fills vertexOutputs for every slot below; if the vertex module did not fit, the fragment
    // cases would have nothing sound to compare with, so the test stops here.
    ASSERT_EQ(avk::shader_misfit(read_module("pair.vert"), vertex_slot(), &vertexOutputs), "");
    const words fragment = read_module("pair.frag");
    ASSERT_FALSE(fragment.empty());
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        auto slot = fragment_slot(vertexOutputs);
        c.apply(slot);
        const std::string misfit = avk::shader_misfit(fragment, slot);
        // The fitting case needs its own comparison: find with an empty text succeeds in any
        // string, so the search below would accept every misfit.
        if (std::string{c.reason}.empty()) EXPECT_EQ(misfit, "");
        else EXPECT_NE(misfit.find(c.reason), std::string::npos) << misfit;
    }
}

TEST(ShaderFit, AModuleThatIsNotSpirvIsAMisfitNotACrash)
{
    // 64 copies of one word, and below no words at all: both must come back as a reason in text,
    // so the check has to cope with contents and lengths that do not form a module.
    words garbage(64, 0x07230203u);
    EXPECT_NE(avk::shader_misfit(garbage, vertex_slot()), "");
    EXPECT_NE(avk::shader_misfit({}, vertex_slot()), "");
}
