// The render passes and pipelines setup_framebuffers builds, checked entry by entry against the
// attachment, dependency, fixed-function and descriptor-binding tables of the deferred renderer,
// and the barrier frame recording places between stencil marking and shading. The passes and
// pipelines are the real ones, and their descriptions are the values they were created from.
#include <optional>
#include <string>
#include <tuple>
#include <vector>
#include <gtest/gtest.h>
#include "avk/attachment.hpp"
#include "gpu_test_support.hpp"
#include "render/render_bindings.hpp"
#include "render/render_targets.hpp"
#include "render/stencil_barrier.hpp"
#include "render_scene.hpp"

using namespace rendertest;
using F = vk::Format;
using L = vk::ImageLayout;
using S = vk::PipelineStageFlagBits;
using A = vk::AccessFlagBits;

// Enum and flag values compared by name, so that a failure says which value it found.
#define EXPECT_VK_EQ(actual, expected) EXPECT_EQ(vk::to_string(actual), vk::to_string(expected))

namespace {

// Names the world outside the pass: as a source it means work before the pass, as a destination
// work after it. Its value is the largest 32-bit number, so subpass_name prints a word in its
// place.
constexpr std::uint32_t external = VK_SUBPASS_EXTERNAL;

// ---- attachments ----

// The use of one attachment in one subpass.
struct use {
    // The roles are separate fields because one attachment can hold two in the same subpass: A5 in
    // subpass 0 is colour location 3 and is also resolved into A4.
    std::optional<std::uint32_t> colour;  // colour location
    std::optional<std::uint32_t> input;   // input attachment index
    bool depthStencil = false;
    std::optional<std::uint32_t> resolvedInto;     // attachment receiving the resolve of its colour location
    std::optional<std::uint32_t> receivesResolve;  // colour location whose resolve it receives
    bool operator==(const use&) const = default;
};
// Empty braces leave the optionals unset and the flag false, which to_string prints as "unused".
use none() { return {}; }
// colour(3, 4) means location 3, resolved into attachment 4. The row of attachment 4 then has to
// say receives_resolve_of(3) for the same subpass, or the two ends of the resolve contradict each
// other in the table.
use colour(std::uint32_t location, std::optional<std::uint32_t> resolvedInto = {})
{
    // The values follow the declaration order of the fields. Colour and input have the same type,
    // so swapping those two fields in the struct would still compile and turn each helper's
    // meaning round.
    return {location, {}, false, resolvedInto, {}};
}
use input(std::uint32_t index) { return {{}, index, false, {}, {}}; }
use depth() { return {{}, {}, true, {}, {}}; }
// The argument is a colour location, not an attachment index: A4 receives location 3, which A5
// occupies.
use receives_resolve_of(std::uint32_t location) { return {{}, {}, false, {}, location}; }

// expect_attachments compares uses through this text, so each field needs its own wording: two
// uses that differ in one role must not give the same string. colour(3, 4) gives "colour 3
// resolved into A4 ". A new field in the struct goes unchecked until it is printed here.
std::string to_string(const use& u)
{
    std::string s;
    if (u.colour) s += "colour " + std::to_string(*u.colour) + " ";
    if (u.input) s += "input " + std::to_string(*u.input) + " ";
    if (u.depthStencil) s += "depth-stencil ";
    if (u.resolvedInto) s += "resolved into A" + std::to_string(*u.resolvedInto) + " ";
    if (u.receivesResolve) s += "receives resolve of location " + std::to_string(*u.receivesResolve) + " ";
    return s.empty() ? "unused" : s;
}

// A row's position in its table is its attachment index; the label only serves failure messages.
struct attachment_row {
    const char* label;
    F format;
    bool multisampled;  // N samples, else 1
    // Indexed by subpass number. The rows of one table need equal lengths, because the expected
    // subpass count is read from the first row alone.
    std::vector<use> subpasses;
    std::optional<L> initial;  // unchecked when absent
    // Unchecked when absent, like the initial layout. The blur pipeline and composite tables leave
    // both out and still pin down format, samples, operations, clear values and uses.
    std::optional<L> final;
};

// A0 to A7 of the deferred pass, in attachment order.
// clang-format off
const std::vector<attachment_row> mainPassTable{
    {"A0", F::eR8G8B8A8Unorm, false, {none(), receives_resolve_of(0)}, L::eShaderReadOnlyOptimal, L::eShaderReadOnlyOptimal},
    {"A1", F::eR8G8B8A8Unorm, true, {colour(0), input(0)}, L::eUndefined, L::eShaderReadOnlyOptimal},
    {"A2", F::eR32G32B32A32Sfloat, true, {colour(1), input(1)}, L::eUndefined, L::eShaderReadOnlyOptimal},
    {"A3", F::eR32G32B32A32Sfloat, true, {colour(2), input(2)}, L::eUndefined, L::eShaderReadOnlyOptimal},
    {"A4", F::eR8G8B8A8Unorm, false, {receives_resolve_of(3), none()}, L::eUndefined, L::eShaderReadOnlyOptimal},
    {"A5", F::eR8G8B8A8Unorm, true, {colour(3, 4), input(3)}, L::eUndefined, L::eShaderReadOnlyOptimal},
    {"A6", F::eR8G8B8A8Unorm, true, {none(), colour(0, 0)}, L::eUndefined, L::eColorAttachmentOptimal},
    {"A7", F::eD32SfloatS8Uint, true, {depth(), depth()}, L::eUndefined, L::eDepthStencilReadOnlyOptimal},
};
// A8, the shadow pass's single attachment.
const std::vector<attachment_row> shadowPassTable{
    {"A8", F::eD32Sfloat, false, {depth()}, L::eUndefined, L::eDepthStencilReadOnlyOptimal},
};
// The blur targets as their framebuffers declare them, and the blur pipelines' own attachment.
const std::vector<attachment_row> blurFramebufferTable{
    {"blur target", F::eR8G8B8A8Unorm, false, {colour(0)}, L::eUndefined, L::eShaderReadOnlyOptimal},
};
// Differs from the framebuffer table only in leaving out the layouts. Vulkan lets a pipeline be
// used with a pass whose initial and final layouts differ from those of the pass it was created
// with.
const std::vector<attachment_row> blurPipelineTable{
    {"blur attachment", F::eR8G8B8A8Unorm, false, {colour(0)}, {}, {}},
};
// clang-format on

// The use of attachment `k` in subpass `s`, read back from the pass's references; each reference
// is also checked for the layout its kind has.
use use_in(const avk::renderpass_t::description& d, std::size_t s, std::uint32_t k)
{
    // The checked access throws for a subpass the pass does not have; expect_attachments asserts
    // the subpass count before it calls this.
    const auto& sp = d.subpasses.at(s);
    // Stays at "unused" when no reference of the subpass names the attachment, so a missing
    // reference shows up as a mismatch with the table and needs no special case.
    use u;
    // The index in the colour list is the fragment output location, so the position found here is
    // what the table's colour(n) states.
    for (std::uint32_t loc = 0; loc < sp.colors.size(); ++loc) {
        if (sp.colors[loc].attachment == k) {
            u.colour = loc;
            EXPECT_VK_EQ(sp.colors[loc].layout, L::eColorAttachmentOptimal);
            // The resolve list runs parallel to the colour list but may be empty, hence the bounds
            // check. A location without a resolve holds the "unused" marker, which must not be
            // reported as a target: in subpass 0 with four samples only location 3 has a real one.
            if (loc < sp.resolves.size() && sp.resolves[loc].attachment != VK_ATTACHMENT_UNUSED)
                u.resolvedInto = sp.resolves[loc].attachment;
        }
        // Tested apart from the colour reference because source and target are different
        // attachments: asked about A4 in subpass 0, the colour test fails at location 3 while this
        // one matches and records 3.
        if (loc < sp.resolves.size() && sp.resolves[loc].attachment == k) {
            u.receivesResolve = loc;
            EXPECT_VK_EQ(sp.resolves[loc].layout, L::eColorAttachmentOptimal);
        }
    }
    // The position in the input list is the input attachment index that a shader names, so swapped
    // entries are caught even when the same attachments are present.
    for (std::uint32_t idx = 0; idx < sp.inputs.size(); ++idx)
        if (sp.inputs[idx].attachment == k) {
            u.input = idx;
            EXPECT_VK_EQ(sp.inputs[idx].layout, L::eShaderReadOnlyOptimal);
        }
    // The attachment layout is expected in both subpasses of the main pass, although A7 ends the
    // pass in a read-only layout: subpass 1 still writes stencil.
    if (sp.depthStencil && sp.depthStencil->attachment == k) {
        u.depthStencil = true;
        EXPECT_VK_EQ(sp.depthStencil->layout, L::eDepthStencilAttachmentOptimal);
    }
    return u;
}

// Attachments, subpass references and clear values of `pass` against `table`. With one sample the
// resolves are not declared (single-sampled images cannot be resolved; the frame copies instead).
void expect_attachments(const avk::renderpass_t& pass, const std::vector<attachment_row>& table,
                        vk::SampleCountFlagBits N)
{
    const auto& d = pass.desc();
    // A failed ASSERT leaves only this function. It keeps the loop below from indexing past the
    // end, while the calling test goes on with its next pass.
    ASSERT_EQ(d.attachments.size(), table.size());
    // Clear values are matched to attachments by index, and the checks below expect every
    // attachment to be cleared on load, so there has to be one for each.
    ASSERT_EQ(d.clearValues.size(), table.size());
    // The first row stands for the whole table here.
    ASSERT_EQ(d.subpasses.size(), table[0].subpasses.size());
    for (std::uint32_t k = 0; k < table.size(); ++k) {
        const auto& row = table[k];
        SCOPED_TRACE(row.label);
        const auto& a = d.attachments[k];
        EXPECT_VK_EQ(a.format, row.format);
        // With one sample both branches expect the same count, so the multisampled column only
        // tells rows apart in the four-sample run.
        EXPECT_VK_EQ(a.samples, row.multisampled ? N : vk::SampleCountFlagBits::e1);
        if (row.initial) {
            EXPECT_VK_EQ(a.initialLayout, *row.initial);
        }
        if (row.final) {
            EXPECT_VK_EQ(a.finalLayout, *row.final);
        }
        // CLEAR and STORE for colour, depth and stencil alike.
        EXPECT_VK_EQ(a.loadOp, vk::AttachmentLoadOp::eClear);
        EXPECT_VK_EQ(a.storeOp, vk::AttachmentStoreOp::eStore);
        // Vulkan ignores the stencil operations for formats without stencil, but they are compared
        // for the colour rows too, so a description that sets them differently fails here.
        EXPECT_VK_EQ(a.stencilLoadOp, vk::AttachmentLoadOp::eClear);
        EXPECT_VK_EQ(a.stencilStoreOp, vk::AttachmentStoreOp::eStore);
        // A clear value is a union, so the format decides which member may be read.
        if (avk::is_depth_format(row.format)) {
            // 1.0 is the far end of the depth range. With the LESS comparison the pipelines use,
            // whatever is nearer passes against a freshly cleared pixel.
            EXPECT_EQ(d.clearValues[k].depthStencil.depth, 1.0f);
            // Light volume marking counts up and down from this zero, and shading treats any other
            // value as marked. A different clear value would mark the whole screen.
            EXPECT_EQ(d.clearValues[k].depthStencil.stencil, 0u);
        } else {
            for (int c = 0; c < 4; ++c) EXPECT_EQ(d.clearValues[k].color.float32[c], 0.0f) << "channel " << c;
        }
        for (std::size_t s = 0; s < row.subpasses.size(); ++s) {
            SCOPED_TRACE("subpass " + std::to_string(s));
            // A copy, since the next line may change it while the table is shared by both sample
            // counts.
            use expected = row.subpasses[s];
            // Both ends of a resolve go together: with one sample A5 in subpass 0 is expected as
            // plain "colour 3", and A4, which only received that resolve, as "unused".
            if (N == vk::SampleCountFlagBits::e1) expected.resolvedInto = expected.receivesResolve = std::nullopt;
            EXPECT_EQ(to_string(use_in(d, s, k)), to_string(expected));
        }
    }
    // Nothing referenced beyond the table (every colour location and input index is one of its uses).
    for (std::size_t s = 0; s < d.subpasses.size(); ++s) {
        SCOPED_TRACE("subpass " + std::to_string(s));
        // This also rejects a colour location left unused, because the marker for that is the
        // largest 32-bit value. Resolve entries are not tested this way, as the marker is legal
        // there.
        for (const auto& r : d.subpasses[s].colors) EXPECT_LT(r.attachment, table.size());
        for (const auto& r : d.subpasses[s].inputs) EXPECT_LT(r.attachment, table.size());
        if (!d.subpasses[s].resolves.empty()) {
            // Vulkan reads as many resolve entries as there are colour attachments, so a list that
            // is present but shorter would be read past its end.
            EXPECT_EQ(d.subpasses[s].resolves.size(), d.subpasses[s].colors.size());
        }
    }
}

// ---- dependencies ----

const vk::AccessFlags allReads = A::eIndirectCommandRead | A::eIndexRead | A::eVertexAttributeRead | A::eUniformRead |
                                 A::eInputAttachmentRead | A::eShaderRead | A::eColorAttachmentRead |
                                 A::eColorAttachmentWrite | A::eDepthStencilAttachmentRead |
                                 A::eDepthStencilAttachmentWrite | A::eColorAttachmentReadNoncoherentEXT;

// The main pass's dependencies, in order.
// clang-format off
const std::vector<vk::SubpassDependency> mainPassDependencies{
    {external, 0, S::eAllCommands, S::eAllGraphics, A::eMemoryWrite, allReads, {}},
    {0, 1, S::eColorAttachmentOutput, S::eFragmentShader, A::eColorAttachmentWrite, A::eInputAttachmentRead, {}},
    {1, external, S::eAllGraphics, S::eAllCommands, A::eColorAttachmentWrite | A::eDepthStencilAttachmentWrite, A::eMemoryRead, {}},
    {1, 1, S::eLateFragmentTests, S::eEarlyFragmentTests, A::eDepthStencilAttachmentWrite, A::eDepthStencilAttachmentRead,
     vk::DependencyFlagBits::eByRegion},
};
// The framework's defaults for a pass of one subpass: in from and out to the outside, as the first
// and last of a two-subpass pass.
const std::vector<vk::SubpassDependency> onePassDefaultDependencies{
    {external, 0, S::eAllCommands, S::eAllGraphics, A::eMemoryWrite, allReads, {}},
    {0, external, S::eAllGraphics, S::eAllCommands, A::eColorAttachmentWrite | A::eDepthStencilAttachmentWrite, A::eMemoryRead, {}},
};
// clang-format on

std::string subpass_name(std::uint32_t s) { return s == external ? "EXTERNAL" : std::to_string(s); }

// Compares the seven members of a subpass dependency by name, so that a failure shows stages and
// accesses in words. It serves the tables as well as the comparison of the composite pass with the
// window's own pass.
void expect_dependency(const vk::SubpassDependency& actual, const vk::SubpassDependency& expected)
{
    EXPECT_EQ(subpass_name(actual.srcSubpass), subpass_name(expected.srcSubpass));
    EXPECT_EQ(subpass_name(actual.dstSubpass), subpass_name(expected.dstSubpass));
    EXPECT_VK_EQ(actual.srcStageMask, expected.srcStageMask);
    EXPECT_VK_EQ(actual.srcAccessMask, expected.srcAccessMask);
    EXPECT_VK_EQ(actual.dstStageMask, expected.dstStageMask);
    EXPECT_VK_EQ(actual.dstAccessMask, expected.dstAccessMask);
    EXPECT_VK_EQ(actual.dependencyFlags, expected.dependencyFlags);
}

// The first entries of `actual` are `expected`, in order.
void expect_dependencies_begin_with(const std::vector<vk::SubpassDependency>& actual,
                                    const std::vector<vk::SubpassDependency>& expected)
{
    // Only a shortage fails here; extra entries are left to the caller. The one-subpass checks
    // compare the sizes as well, and the main pass check inspects what follows the table.
    ASSERT_GE(actual.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        // Counted from 1, so "dependency 2" in a message is the entry at index 1.
        SCOPED_TRACE("dependency " + std::to_string(k + 1));
        expect_dependency(actual[k], expected[k]);
    }
}

// Some dependency from subpass 0 to 1 orders the depth written in subpass 0 before the depth tests
// and stencil writes of subpass 1.
bool orders_depth_between_subpasses(const std::vector<vk::SubpassDependency>& deps)
{
    for (const auto& d : deps) {
        // Direction matters: a dependency of subpass 1 on itself, or one to the outside, says
        // nothing about the depth handed over from subpass 0.
        if (d.srcSubpass != 0 || d.dstSubpass != 1) continue;
        // The source must cover the late tests, by name or through a wider stage, and must make
        // depth writes available. The table's own entry from 0 to 1 fails on both counts, as it
        // names colour output and colour writes only.
        const bool src = (d.srcStageMask & (S::eLateFragmentTests | S::eAllGraphics | S::eAllCommands)) &&
                         (d.srcAccessMask & A::eDepthStencilAttachmentWrite);
        // Without a catch-all stage both the early and the late tests are needed, since depth and
        // stencil may be handled in either. Naming just one would leave the other unordered.
        const bool dstStages = (d.dstStageMask & (S::eAllGraphics | S::eAllCommands)) ||
                               (d.dstStageMask & S::eEarlyFragmentTests && d.dstStageMask & S::eLateFragmentTests);
        const vk::AccessFlags dstAccess = A::eDepthStencilAttachmentRead | A::eDepthStencilAttachmentWrite;
        // Masking and then comparing with the full pair demands both bits: reads for the depth
        // test, writes for the stencil updates. A mask with the read bit alone fails. One
        // dependency has to meet all conditions by itself; halves in two different ones do not add
        // up.
        if (src && dstStages && (d.dstAccessMask & dstAccess) == dstAccess) return true;
    }
    return false;
}

// ---- pipelines ----

enum class pass_of { main_subpass_0, main_subpass_1, own };
// What the sample count is compared with: the application's chosen count, exactly one, or whatever
// the window's back buffer has.
enum class samples_of { msaa, single, back_buffer };
// Selects the framebuffer whose extent the viewport and scissor must match. The two blur
// directions are kept apart so that each is compared with its own target.
enum class area_of { main, blur_vertical, blur_horizontal, shadow, back_buffer };
// Additive means source plus destination for both colour and alpha.
enum class blend { off, additive };

struct stencil_faces {
    vk::StencilOpState front;
    vk::StencilOpState back;
};
// The arguments follow Vulkan's order, in which the depth-fail operation comes third, after pass.
// Swapping the last two operations would compile and turn depth-fail counting into depth-pass
// counting. Both masks cover the eight stencil bits and the reference is 0.
vk::StencilOpState face(vk::StencilOp fail, vk::StencilOp pass, vk::StencilOp depthFail, vk::CompareOp compare)
{
    return {fail, pass, depthFail, compare, 0xFF, 0xFF, 0};
}

// The order is constant, clamp, slope, so in {1.25, 0, 1.75} the slope factor is the last number.
// A clamp of 0 means the bias is not limited.
struct depth_bias {
    float constant;
    float clamp;
    float slope;
};

// No offset is listed because each attribute has a binding of its own and starts at 0, which
// expect_pipeline checks.
struct vertex_row {
    std::uint32_t binding;
    std::uint32_t location;
    F format;
    std::uint32_t stride;
};

// One range that starts at offset 0; the size is in bytes.
struct push_row {
    vk::ShaderStageFlags stages;
    std::uint32_t size;
};

// Holds only what differs between pipelines. State that they share, such as topology, fill mode
// and winding, is checked directly in expect_pipeline.
struct pipeline_row {
    const char* name;
    // A pointer to member, so that one constant table can be applied to each application the tests
    // create, once per sample count.
    avk::graphics_pipeline glimmerhold_app::*member;
    pass_of pass;
    samples_of samples;
    area_of area;
    vk::CullModeFlags cull;
    bool depthTest;  // compare LESS when on
    bool depthWrite;
    // Absent means that the stencil test must be off, not that it goes unchecked. The same holds
    // for the bias and the push constants below.
    std::optional<stencil_faces> stencil;
    std::vector<blend> blends;  // one per colour attachment
    std::optional<depth_bias> bias;
    std::vector<vertex_row> vertices;
    std::optional<push_row> push;
};

using SO = vk::StencilOp;
using C = vk::CompareOp;
using cull = vk::CullModeFlagBits;
// Counts where the depth test fails. A surface inside the volume hides only the back face: 0 + 1 =
// 1, marked. One beyond the volume hides neither face and stays 0. One in front hides both: +1 and
// -1 give 0. Wrapping makes the order of the faces irrelevant, since 0 - 1 becomes 255 and + 1
// returns it to 0; a clamped decrement would leave 1 and mark the pixel wrongly.
const stencil_faces markVolume{face(SO::eKeep, SO::eKeep, SO::eDecrementAndWrap, C::eAlways),
                               face(SO::eKeep, SO::eKeep, SO::eIncrementAndWrap, C::eAlways)};
// Passes where the stored value differs from the reference 0, that is, on marked pixels. Every
// outcome writes 0, so a pixel is shaded once per marking and is back at zero afterwards. Both
// faces carry the same state, although the shading pipelines cull front faces.
const stencil_faces shadeMarked{face(SO::eZero, SO::eZero, SO::eZero, C::eNotEqual),
                                face(SO::eZero, SO::eZero, SO::eZero, C::eNotEqual)};
// One tightly packed buffer per attribute: three 4-byte floats make a stride of 12, two make 8.
const std::vector<vertex_row> meshVertices{{0, 0, F::eR32G32B32Sfloat, 12},
                                           {1, 1, F::eR32G32Sfloat, 8},
                                           {2, 2, F::eR32G32B32Sfloat, 12},
                                           {3, 3, F::eR32G32B32Sfloat, 12}};
// Shared by the light volume and shadow pipelines, which read location 0 and nothing else of a
// mesh.
const std::vector<vertex_row> positionOnly{{0, 0, F::eR32G32B32Sfloat, 12}};
const vk::ShaderStageFlags vertexStage = vk::ShaderStageFlagBits::eVertex;
const vk::ShaderStageFlags fragmentStage = vk::ShaderStageFlagBits::eFragment;
// One entry for each colour output of subpass 0, which are A1, A2, A3 and A5 at locations 0 to 3.
// The length is checked as well as the values.
const std::vector<blend> fourOff{blend::off, blend::off, blend::off, blend::off};

// The ten pipelines in creation order.
// clang-format off
const std::vector<pipeline_row> pipelineTable{
    {"1 G-buffer", &glimmerhold_app::mGBufferPipeline, pass_of::main_subpass_0, samples_of::msaa, area_of::main, cull::eBack, true, true,
     {}, fourOff, {}, meshVertices, push_row{vertexStage, 128}},
    {"2 bulb", &glimmerhold_app::mBulbPipeline, pass_of::main_subpass_0, samples_of::msaa, area_of::main, cull::eBack, true, true, {},
     fourOff, {}, meshVertices, push_row{vertexStage, 80}},
    {"3 light stencil", &glimmerhold_app::mLightStencilPipeline, pass_of::main_subpass_1, samples_of::msaa, area_of::main, cull::eNone,
     true, false, markVolume, {blend::off}, {}, positionOnly, push_row{vertexStage, 72}},
    {"4 point light", &glimmerhold_app::mPointLightPipeline, pass_of::main_subpass_1, samples_of::msaa, area_of::main, cull::eFront,
     false, false, shadeMarked, {blend::additive}, {}, positionOnly, push_row{vertexStage, 72}},
    {"5 spotlight", &glimmerhold_app::mSpotlightPipeline, pass_of::main_subpass_1, samples_of::msaa, area_of::main, cull::eFront, false,
     false, shadeMarked, {blend::additive}, {}, positionOnly, push_row{vertexStage, 72}},
    {"6 ambient", &glimmerhold_app::mAmbientPipeline, pass_of::main_subpass_1, samples_of::msaa, area_of::main, cull::eFront, false,
     false, {}, {blend::additive}, {}, {}, push_row{fragmentStage, 4}},
    {"7 blur vertical", &glimmerhold_app::mBlurVerticalPipeline, pass_of::own, samples_of::single, area_of::blur_vertical, cull::eFront,
     false, false, {}, {blend::off}, {}, {}, {}},
    {"8 blur horizontal", &glimmerhold_app::mBlurHorizontalPipeline, pass_of::own, samples_of::single, area_of::blur_horizontal,
     cull::eFront, false, false, {}, {blend::off}, {}, {}, {}},
    {"9 shadow", &glimmerhold_app::mShadowPipeline, pass_of::own, samples_of::single, area_of::shadow, cull::eFront, true, true, {}, {},
     depth_bias{1.25f, 0.0f, 1.75f}, positionOnly, push_row{vertexStage, 128}},
    {"10 composite", &glimmerhold_app::mCompositePipeline, pass_of::own, samples_of::back_buffer, area_of::back_buffer, cull::eFront,
     false, false, {}, {blend::off}, {}, {}, {}},
};
// clang-format on

void expect_face(const vk::StencilOpState& actual, const vk::StencilOpState& expected)
{
    EXPECT_VK_EQ(actual.failOp, expected.failOp);
    EXPECT_VK_EQ(actual.passOp, expected.passOp);
    EXPECT_VK_EQ(actual.depthFailOp, expected.depthFailOp);
    EXPECT_VK_EQ(actual.compareOp, expected.compareOp);
    EXPECT_EQ(actual.compareMask, expected.compareMask);
    EXPECT_EQ(actual.writeMask, expected.writeMask);
    // The reference is part of the algorithm: shading compares against it, so it has to equal the
    // value the stencil is cleared to.
    EXPECT_EQ(actual.reference, expected.reference);
}

// Alpha is included on purpose of the check: a pipeline that masks out any channel fails, whether
// it blends or not.
const vk::ColorComponentFlags rgba = vk::ColorComponentFlagBits::eR | vk::ColorComponentFlagBits::eG |
                                     vk::ColorComponentFlagBits::eB | vk::ColorComponentFlagBits::eA;

void expect_blend(const vk::PipelineColorBlendAttachmentState& actual, blend expected)
{
    EXPECT_VK_EQ(actual.colorWriteMask, rgba);
    // With blending off Vulkan ignores the factors and operations, so their values are left
    // unchecked.
    if (expected == blend::off) {
        EXPECT_FALSE(actual.blendEnable);
        return;
    }
    EXPECT_TRUE(actual.blendEnable);
    // One times source plus one times destination lets successive lights add up. In an 8-bit
    // normalised target the sum stops at 1.0: 0.7 + 0.5 is stored as 1.0.
    EXPECT_VK_EQ(actual.srcColorBlendFactor, vk::BlendFactor::eOne);
    EXPECT_VK_EQ(actual.dstColorBlendFactor, vk::BlendFactor::eOne);
    EXPECT_VK_EQ(actual.colorBlendOp, vk::BlendOp::eAdd);
    EXPECT_VK_EQ(actual.srcAlphaBlendFactor, vk::BlendFactor::eOne);
    EXPECT_VK_EQ(actual.dstAlphaBlendFactor, vk::BlendFactor::eOne);
    EXPECT_VK_EQ(actual.alphaBlendOp, vk::BlendOp::eAdd);
}

// One pipeline against its row; the main pass is the G-buffer pipeline's.
void expect_pipeline(glimmerhold_app& app, const pipeline_row& row)
{
    const auto& mainPass = app.mGBufferPipeline->get_renderpass();
    auto& backBuffer = gputest::main_window().backbuffer_at_index(0);
    // The member pointer is applied to the application first, giving the owning handle, and the
    // leading star then reaches the pipeline itself.
    const avk::graphics_pipeline_t& p = *(app.*row.member);
    const auto& d = p.desc();

    switch (row.pass) {
    case pass_of::main_subpass_0:
    case pass_of::main_subpass_1:
        // Compares addresses, not contents: the pipelines of both subpasses must refer to the very
        // same pass object. For the G-buffer row this is trivially true, as the reference was
        // taken from it.
        EXPECT_EQ(&p.get_renderpass(), &mainPass);
        EXPECT_EQ(p.subpass_id(), row.pass == pass_of::main_subpass_0 ? 0u : 1u);
        break;
    case pass_of::own:
        // A pass of its own has a single subpass, so the only valid index is 0.
        EXPECT_NE(&p.get_renderpass(), &mainPass);
        EXPECT_EQ(p.get_renderpass().subpass_count(), 1u);
        EXPECT_EQ(p.subpass_id(), 0u);
        break;
    }
    // The back buffer's count is read from its image, which keeps the composite row right whatever
    // the window was created with.
    const auto samples = row.samples == samples_of::msaa     ? app.mSampleCount
                         : row.samples == samples_of::single ? vk::SampleCountFlagBits::e1
                                                             : backBuffer.image_view_at(0).get_image().info().samples;
    EXPECT_VK_EQ(d.multisample.rasterizationSamples, samples);

    // Static viewport and scissor over the whole framebuffer the pass draws into.
    const vk::Extent2D area = row.area == area_of::main              ? app.mMainFramebuffers.at(0)->extent()
                              : row.area == area_of::blur_vertical   ? app.mBlurVerticalFramebuffers.at(0)->extent()
                              : row.area == area_of::blur_horizontal ? app.mBlurHorizontalFramebuffers.at(0)->extent()
                              : row.area == area_of::shadow          ? app.mShadowFramebuffers.at(0)->extent()
                                                                     : backBuffer.extent();
    // The height is positive, so the viewport does not flip the image, and depth uses the full 0
    // to 1 range that the clear value of 1.0 relies on.
    EXPECT_EQ(d.viewport,
              (vk::Viewport{0.0f, 0.0f, static_cast<float>(area.width), static_cast<float>(area.height), 0.0f, 1.0f}));
    EXPECT_EQ(d.scissor, (vk::Rect2D{{0, 0}, area}));

    // Bindings and attributes have equal counts because no buffer is interleaved. The ambient,
    // blur and composite rows expect none, so these pipelines read no vertex buffer.
    ASSERT_EQ(d.vertexBindings.size(), row.vertices.size());
    ASSERT_EQ(d.vertexAttributes.size(), row.vertices.size());
    for (std::size_t k = 0; k < row.vertices.size(); ++k) {
        SCOPED_TRACE("vertex input " + std::to_string(k));
        const auto& v = row.vertices[k];
        EXPECT_EQ(d.vertexBindings[k].binding, v.binding);
        EXPECT_EQ(d.vertexBindings[k].stride, v.stride);
        EXPECT_VK_EQ(d.vertexBindings[k].inputRate, vk::VertexInputRate::eVertex);
        EXPECT_EQ(d.vertexAttributes[k].binding, v.binding);
        EXPECT_EQ(d.vertexAttributes[k].location, v.location);
        EXPECT_VK_EQ(d.vertexAttributes[k].format, v.format);
        EXPECT_EQ(d.vertexAttributes[k].offset, 0u);
    }
    // Has to stop the function on a mismatch, since the lines below read the first range.
    ASSERT_EQ(d.pushConstantRanges.size(), row.push ? 1u : 0u);
    if (row.push) {
        EXPECT_VK_EQ(d.pushConstantRanges[0].stageFlags, row.push->stages);
        EXPECT_EQ(d.pushConstantRanges[0].offset, 0u);
        EXPECT_EQ(d.pushConstantRanges[0].size, row.push->size);
    }

    // Common to all: triangle list, filled, line width 1, no clamp, no discard, CCW front faces.
    EXPECT_VK_EQ(d.inputAssembly.topology, vk::PrimitiveTopology::eTriangleList);
    EXPECT_FALSE(d.inputAssembly.primitiveRestartEnable);
    const auto& r = d.rasterization;
    EXPECT_VK_EQ(r.polygonMode, vk::PolygonMode::eFill);
    EXPECT_EQ(r.lineWidth, 1.0f);
    EXPECT_FALSE(r.depthClampEnable);
    EXPECT_FALSE(r.rasterizerDiscardEnable);
    // Cull modes and the separate front and back stencil states are stated relative to this
    // winding. Reversing it would make the G-buffer pipeline drop the faces turned to the camera.
    EXPECT_VK_EQ(r.frontFace, vk::FrontFace::eCounterClockwise);
    EXPECT_VK_EQ(r.cullMode, row.cull);
    EXPECT_EQ(static_cast<bool>(r.depthBiasEnable), row.bias.has_value());
    if (row.bias) {
        EXPECT_EQ(r.depthBiasConstantFactor, row.bias->constant);
        EXPECT_EQ(r.depthBiasClamp, row.bias->clamp);
        EXPECT_EQ(r.depthBiasSlopeFactor, row.bias->slope);
    }

    // Depth and stencil: passes without a depth attachment get no depth-stencil state, which
    // leaves both tests off.
    const bool passHasDepth = p.get_renderpass().desc().subpasses.at(p.subpass_id()).depthStencil.has_value();
    // Decided by the subpass and not by the row, so a table entry cannot excuse missing state in a
    // pass that does have a depth attachment.
    ASSERT_EQ(d.depthStencil.has_value(), passHasDepth);
    // A default-constructed state has its tests and writes disabled. The blur and composite
    // pipelines, which have no state at all, can therefore go through the same comparisons as the
    // others.
    const vk::PipelineDepthStencilStateCreateInfo ds = d.depthStencil.value_or(
        vk::PipelineDepthStencilStateCreateInfo{});
    EXPECT_EQ(static_cast<bool>(ds.depthTestEnable), row.depthTest);
    if (row.depthTest) {
        EXPECT_VK_EQ(ds.depthCompareOp, vk::CompareOp::eLess);
    }
    // The light stencil row tests depth without writing it. If volumes wrote their own depth,
    // later ones would be counted against earlier volumes instead of the scene.
    EXPECT_EQ(static_cast<bool>(ds.depthWriteEnable), row.depthWrite);
    EXPECT_FALSE(ds.depthBoundsTestEnable);
    EXPECT_EQ(static_cast<bool>(ds.stencilTestEnable), row.stencil.has_value());
    if (row.stencil) {
        {
            SCOPED_TRACE("front faces");
            expect_face(ds.front, row.stencil->front);
        }
        {
            SCOPED_TRACE("back faces");
            expect_face(ds.back, row.stencil->back);
        }
    }

    // The row is compared with the pipeline first, then the pipeline with its subpass, so table
    // and render pass cannot drift apart. For the shadow pipeline the three counts are 0.
    ASSERT_EQ(d.colorBlendAttachments.size(), row.blends.size());
    EXPECT_EQ(d.colorBlendAttachments.size(), p.get_renderpass().color_attachment_count(p.subpass_id()));
    for (std::size_t k = 0; k < row.blends.size(); ++k) {
        SCOPED_TRACE("colour attachment " + std::to_string(k));
        expect_blend(d.colorBlendAttachments[k], row.blends[k]);
    }
}

// ---- descriptor bindings ----

// What a binding record binds.
enum class resource {
    camera,
    materials,
    textures,
    lights,
    shadowMatrices,
    shadowMap,
    blurParams,
    bloomSource,
    verticalBlur,
    horizontalBlur,
    litColour,
    // The view entries stand for input attachments of the main framebuffer; expected_descriptors
    // maps them to albedo, position, normal and bright, in this order.
    view1,
    view2,
    view3,
    view5
};
// Count of the texture array: the number of loaded textures.
constexpr std::uint32_t textureCount = ~0u;

// Describes one record of a pipeline's binding list. The set, binding, type, count and stages are
// checked both as built and as bound; the resource only matters for the lists used per frame.
struct binding_row {
    std::uint32_t set, binding;
    vk::DescriptorType type;
    std::uint32_t count;
    vk::ShaderStageFlags stages;
    resource bound;
};

using DT = vk::DescriptorType;
const vk::ShaderStageFlags allStages{static_cast<vk::ShaderStageFlags::MaskType>(0x3FFF)};
const vk::ShaderStageFlags geometryStage = vk::ShaderStageFlagBits::eGeometry;
using R = resource;

// Ties a pipeline to the function that lists its bindings for one frame, so the layout it was
// built with and the sets bound later are held to the same rows.
struct bindings_row {
    const char* name;
    avk::graphics_pipeline glimmerhold_app::*member;
    // A plain function pointer. The G-buffer and bulb lists take no frame index, so their rows
    // wrap them in capture-free lambdas, which convert to this type.
    std::vector<avk::binding_record> (*frameList)(glimmerhold_app&, std::size_t);
    // Order counts, since records are compared position by position: the same bindings listed in
    // another order fail.
    std::vector<binding_row> bindings;  // in the order built
};

// clang-format off
const binding_row camera{0, 1, DT::eUniformBuffer, 1, allStages, R::camera};
// Same set, binding, type and stages as the materials of the G-buffer pipeline. The layout check
// cannot tell the two buffers apart; only the comparison of bound resources can.
const binding_row lights{1, 0, DT::eStorageBuffer, 1, allStages, R::lights};
// The input attachments sit at set n, binding n, and so share their sets with buffers at other
// bindings: set 0 holds this one at 0 and the camera at 1, set 1 the lights at 0 and an input at
// 1. Vulkan allows input attachments in the fragment stage only, hence the narrower stage mask.
const binding_row input0{0, 0, DT::eInputAttachment, 1, fragmentStage, R::view1};
const binding_row input1{1, 1, DT::eInputAttachment, 1, fragmentStage, R::view2};
const binding_row input2{2, 2, DT::eInputAttachment, 1, fragmentStage, R::view3};
// Used by both blur directions; their lists differ in the image that is sampled.
const binding_row blurParams{0, 0, DT::eUniformBuffer, 1, allStages, R::blurParams};
const std::vector<bindings_row> bindingsTable{
    {"1 G-buffer", &glimmerhold_app::mGBufferPipeline, [](glimmerhold_app& a, std::size_t) { return render_bindings::gbuffer(a); },
     {{0, 0, DT::eCombinedImageSampler, textureCount, allStages, R::textures}, camera,
      {1, 0, DT::eStorageBuffer, 1, allStages, R::materials}}},
    {"2 bulb", &glimmerhold_app::mBulbPipeline, [](glimmerhold_app& a, std::size_t) { return render_bindings::bulb(a); }, {camera}},
    {"3 light stencil", &glimmerhold_app::mLightStencilPipeline, render_bindings::light_stencil, {camera, lights}},
    {"4 point light", &glimmerhold_app::mPointLightPipeline, render_bindings::point_light, {camera, lights, input0, input1, input2}},
    {"5 spotlight", &glimmerhold_app::mSpotlightPipeline, render_bindings::spotlight,
     {camera, lights, {2, 0, DT::eStorageBuffer, 1, allStages, R::shadowMatrices}, input0, input1, input2,
      {3, 3, DT::eCombinedImageSampler, 1, allStages, R::shadowMap}}},
    {"6 ambient", &glimmerhold_app::mAmbientPipeline, render_bindings::ambient,
     {input0, input1, input2, {3, 3, DT::eInputAttachment, 1, fragmentStage, R::view5}}},
    {"7 blur vertical", &glimmerhold_app::mBlurVerticalPipeline, render_bindings::blur_vertical,
     {blurParams, {0, 1, DT::eCombinedImageSampler, 1, fragmentStage, R::bloomSource}}},
    {"8 blur horizontal", &glimmerhold_app::mBlurHorizontalPipeline, render_bindings::blur_horizontal,
     {blurParams, {0, 1, DT::eCombinedImageSampler, 1, fragmentStage, R::verticalBlur}}},
    {"9 shadow", &glimmerhold_app::mShadowPipeline, render_bindings::shadow,
     {{0, 0, DT::eStorageBuffer, 1, geometryStage, R::shadowMatrices}}},
    {"10 composite", &glimmerhold_app::mCompositePipeline, render_bindings::composite,
     {{0, 1, DT::eCombinedImageSampler, 1, fragmentStage, R::litColour},
      {0, 2, DT::eCombinedImageSampler, 1, fragmentStage, R::horizontalBlur}}},
};
// clang-format on

// The descriptors a resource of frame in flight `i` gives: buffers, or views with sampler and layout.
struct bound_descriptors {
    // Raw handles in binding order, so equality means the very same Vulkan objects and not merely
    // similar ones.
    std::vector<vk::Buffer> buffers;
    // For input attachments the sampler is null, as they are read without one.
    std::vector<std::tuple<vk::ImageView, vk::Sampler, vk::ImageLayout>> images;
    bool operator==(const bound_descriptors&) const = default;
};

// Looks the handles up in the application's members without going through render_bindings, so a
// wrong list there cannot confirm itself. Resources kept per frame are picked with the index; the
// camera, materials, textures and blur parameters exist once and ignore it.
bound_descriptors expected_descriptors(glimmerhold_app& app, std::size_t i, resource r)
{
    bound_descriptors d;
    auto sampled = [&](const avk::image_sampler_t& s) {
        const auto info = s.descriptor_info();
        d.images.emplace_back(info.imageView, info.sampler, info.imageLayout);
    };
    auto view = [&](std::uint32_t k) {
        // The layout equals the one use_in demands of input references. An input descriptor has to
        // name the layout the image has during the subpass.
        d.images.emplace_back(app.mMainFramebuffers.at(i)->image_view_at(k).handle(), vk::Sampler{},
                              L::eShaderReadOnlyOptimal);
    };
    switch (r) {
    case R::camera: d.buffers.push_back(app.mCameraBuffer->handle()); break;
    case R::materials: d.buffers.push_back(app.mMaterialBuffer->handle()); break;
    case R::textures:
        // Adds one entry per texture in the order of mTextures, so the comparison also fixes which
        // array element each texture gets.
        for (auto& t : app.mTextures) sampled(*t);
        break;
    case R::lights: d.buffers.push_back(app.mLightBuffers.at(i)->handle()); break;
    case R::shadowMatrices: d.buffers.push_back(app.mShadowMatrixBuffers.at(i)->handle()); break;
    case R::shadowMap: sampled(*app.mShadowMapSamplers.at(i)); break;
    case R::blurParams: d.buffers.push_back(app.mBlurParamsBuffer->handle()); break;
    case R::bloomSource: sampled(*app.mBloomSourceSamplers.at(i)); break;
    case R::verticalBlur: sampled(*app.mBlurVerticalSamplers.at(i)); break;
    case R::horizontalBlur: sampled(*app.mBlurHorizontalSamplers.at(i)); break;
    case R::litColour: sampled(*app.mLitColorSamplers.at(i)); break;
    case R::view1: view(main_attachment::albedo); break;
    case R::view2: view(main_attachment::position); break;
    case R::view3: view(main_attachment::normal); break;
    case R::view5: view(main_attachment::bright); break;
    }
    return d;
}

bound_descriptors descriptors_of(const avk::binding_record& b)
{
    bound_descriptors d;
    for (const auto& info : b.buffers) {
        // Offset and range are checked here because the result keeps only the buffer handle. A
        // record that covers just part of the right buffer would otherwise compare as equal.
        EXPECT_EQ(info.offset, 0u);
        EXPECT_EQ(info.range, VK_WHOLE_SIZE);
        d.buffers.push_back(info.buffer);
    }
    for (const auto& info : b.images) d.images.emplace_back(info.imageView, info.sampler, info.imageLayout);
    return d;
}

// Set, binding, type, count and stages of `actual` against `expected`, record for record.
void expect_binding_layouts(const std::vector<avk::binding_record>& actual, const std::vector<binding_row>& expected,
                            std::uint32_t textures)
{
    // On a length mismatch this returns early, but the calling test carries on, which is why the
    // test limits its own loop to the shorter list.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const auto& e = expected[k];
        SCOPED_TRACE("record " + std::to_string(k) + ": set " + std::to_string(e.set) + ", binding " +
                     std::to_string(e.binding));
        EXPECT_EQ(actual[k].set, e.set);
        EXPECT_EQ(actual[k].binding, e.binding);
        EXPECT_VK_EQ(actual[k].type, e.type);
        // The texture array has no fixed length in the table: its marker is replaced by the number
        // of textures the scene loaded, while other counts are taken as they stand.
        EXPECT_EQ(actual[k].count, e.count == textureCount ? textures : e.count);
        EXPECT_VK_EQ(actual[k].stages, e.stages);
    }
}

// The real scene's set-up for msaa 1 and 4, handed to `check`.
template <typename Check>
void for_msaa_1_and_4(Check check)
{
    for (int msaa : {1, 4}) {
        SCOPED_TRACE("msaa " + std::to_string(msaa));
        auto app = make_scene_app({msaa, {320, 180}, 256, 0.0f});
        // The enum's numeric value is the sample count itself. If the application settled on
        // another count, the run would repeat one already covered, so it stops instead.
        ASSERT_EQ(static_cast<int>(app->mSampleCount), msaa);
        // A failed ASSERT inside the callback leaves only the callback, so the run with four
        // samples still takes place after a failure with one.
        check(*app);
    }
}

}  // namespace

// A0 to A7 of the main pass and A8 of the shadow pass, on the passes frame recording begins and on
// the framebuffers' own passes (which must agree with them); the blur and composite attachments.
TEST(RenderPassTables, AttachmentsAndSubpassReferencesFollowTheAttachmentTable)
{
    for_msaa_1_and_4([](glimmerhold_app& app) {
        const auto N = app.mSampleCount;
        auto& backBuffer = gputest::main_window().backbuffer_at_index(0).image_view_at(0).get_image();
        // Built inside the test because the format is the window's and is known only at run time.
        const std::vector<attachment_row> compositeTable{
            {"back buffer", backBuffer.format(), false, {colour(0)}, {}, {}}};
        // The row above claims a single sample, and the composite pipeline takes its own count
        // from this image.
        ASSERT_EQ(backBuffer.info().samples, vk::SampleCountFlagBits::e1);
        const std::tuple<const char*, const avk::renderpass_t*, const std::vector<attachment_row>*> passes[] = {
            {"main pass", &app.mGBufferPipeline->get_renderpass(), &mainPassTable},
            {"main framebuffer's pass", &app.mMainFramebuffers.at(0)->get_renderpass(), &mainPassTable},
            {"shadow pipeline's pass", &app.mShadowPipeline->get_renderpass(), &shadowPassTable},
            {"shadow framebuffer's pass", &app.mShadowFramebuffers.at(0)->get_renderpass(), &shadowPassTable},
            {"vertical blur framebuffer's pass", &app.mBlurVerticalFramebuffers.at(0)->get_renderpass(),
             &blurFramebufferTable},
            {"horizontal blur framebuffer's pass", &app.mBlurHorizontalFramebuffers.at(0)->get_renderpass(),
             &blurFramebufferTable},
            {"vertical blur pipeline's pass", &app.mBlurVerticalPipeline->get_renderpass(), &blurPipelineTable},
            {"horizontal blur pipeline's pass", &app.mBlurHorizontalPipeline->get_renderpass(), &blurPipelineTable},
            {"composite pass", &app.mCompositePipeline->get_renderpass(), &compositeTable}};
        for (const auto& [name, pass, table] : passes) {
            SCOPED_TRACE(name);
            // The current sample count goes to every pass, but only rows marked multisampled use
            // it as their expected count, so the shadow, blur and composite tables stay at one
            // sample.
            expect_attachments(*pass, *table, N);
        }
    });
}

// Dependencies of the main pass in their order (plus the ordering of A7 between the subpasses),
// and the default dependencies of the one-subpass passes.
TEST(RenderPassTables, DependenciesFollowTheDependencyTable)
{
    for_msaa_1_and_4([](glimmerhold_app& app) {
        const auto& main = app.mGBufferPipeline->get_renderpass().desc().dependencies;
        {
            SCOPED_TRACE("main pass");
            expect_dependencies_begin_with(main, mainPassDependencies);
            // The four table entries do not meet this condition, so the pass needs at least one
            // further dependency. The prefix check above tolerates it and the loop below limits
            // what it may do.
            EXPECT_TRUE(orders_depth_between_subpasses(main)) << "no dependency orders A7 from subpass 0 to subpass 1";
            // Anything beyond the table only orders the depth-stencil attachment between the subpasses.
            for (std::size_t k = mainPassDependencies.size(); k < main.size(); ++k) {
                SCOPED_TRACE("dependency " + std::to_string(k + 1));
                EXPECT_EQ(main[k].srcSubpass, 0u);
                EXPECT_EQ(main[k].dstSubpass, 1u);
                const vk::AccessFlags depthAccess = A::eDepthStencilAttachmentRead | A::eDepthStencilAttachmentWrite;
                // Removing the two depth-stencil bits must leave nothing. A mask of depth writes
                // becomes empty and passes; one that also names colour writes keeps that bit and
                // fails.
                EXPECT_VK_EQ(main[k].srcAccessMask & ~depthAccess, vk::AccessFlags{});
                EXPECT_VK_EQ(main[k].dstAccessMask & ~depthAccess, vk::AccessFlags{});
            }
        }
        {
            SCOPED_TRACE("main framebuffer's pass");
            const auto& own = app.mMainFramebuffers.at(0)->get_renderpass().desc().dependencies;
            expect_dependencies_begin_with(own, mainPassDependencies);
            EXPECT_TRUE(orders_depth_between_subpasses(own));
            // Vulkan lets compatible passes differ in layouts and in load and store operations,
            // but not in their dependencies. The pass recording begins and the one the framebuffer
            // was made with therefore need equally many.
            EXPECT_EQ(own.size(), main.size());
        }
        const std::pair<const char*, const avk::renderpass_t*> onePass[] = {
            {"shadow pipeline", &app.mShadowPipeline->get_renderpass()},
            {"shadow framebuffer", &app.mShadowFramebuffers.at(0)->get_renderpass()},
            {"vertical blur pipeline", &app.mBlurVerticalPipeline->get_renderpass()},
            {"vertical blur framebuffer", &app.mBlurVerticalFramebuffers.at(0)->get_renderpass()},
            {"horizontal blur pipeline", &app.mBlurHorizontalPipeline->get_renderpass()},
            {"horizontal blur framebuffer", &app.mBlurHorizontalFramebuffers.at(0)->get_renderpass()}};
        for (const auto& [name, pass] : onePass) {
            SCOPED_TRACE(name);
            // The prefix check accepts extra entries, so the exact number is demanded separately.
            EXPECT_EQ(pass->desc().dependencies.size(), onePassDefaultDependencies.size());
            expect_dependencies_begin_with(pass->desc().dependencies, onePassDefaultDependencies);
        }
        // The composite pass is begun on the window's back buffers: it carries their pass's dependencies.
        {
            SCOPED_TRACE("composite pass");
            const auto& backBuffer = gputest::main_window().backbuffer_renderpass().desc().dependencies;
            const auto& composite = app.mCompositePipeline->get_renderpass().desc().dependencies;
            // Guards the loop's indexing into the second list. The values are compared with the
            // window's pass and not with a table.
            ASSERT_EQ(composite.size(), backBuffer.size());
            for (std::size_t k = 0; k < composite.size(); ++k) expect_dependency(composite[k], backBuffer[k]);
        }
    });
}

// Render pass and subpass, samples, viewport, vertex input, push constants, cull mode, depth,
// stencil, depth bias and blending of each of the ten pipelines, as they were created.
TEST(RenderPassTables, PipelinesFollowTheFixedFunctionTable)
{
    for_msaa_1_and_4([](glimmerhold_app& app) {
        for (const auto& row : pipelineTable) {
            SCOPED_TRACE(std::string{"pipeline "} + row.name);
            // An ASSERT that fails in here ends the check of this pipeline only; the remaining
            // rows are still compared.
            expect_pipeline(app, row);
        }
    });
}

// Once a pass is made its description is what it was made from: it can no longer be edited.
TEST(RenderPassTables, AMadeRenderPassCannotBeEdited)
{
    // Made directly from a description, without the scene, since the rule concerns the pass class
    // alone.
    avk::renderpass_t pass{avk::single_colour_pass_description(F::eR8G8B8A8Unorm, vk::AttachmentLoadOp::eClear,
                                                               L::eUndefined, L::eShaderReadOnlyOptimal,
                                                               vk::ClearColorValue{})};
    ASSERT_TRUE(pass.handle());
    // The editing accessors throw once the pass exists, whereas desc() stays readable, as the last
    // line of the test shows. The other tests depend on this: a description that could change
    // after creation would prove nothing about the Vulkan object.
    EXPECT_THROW(pass.dependencies(), avk::logic_error);
    EXPECT_THROW(pass.edit_description(), avk::logic_error);
    // The two defaults of a one-subpass pass, one in from outside and one out to it; the refused
    // edits have not changed their number.
    EXPECT_EQ(pass.desc().dependencies.size(), 2u);
}

// The set layouts of each of the ten pipelines (set, binding, descriptor type, count, stages, in
// the order built), and the binding lists frame recording fetches its sets with for every frame in
// flight: the same records, each with the resource of that frame.
TEST(RenderPassTables, DescriptorBindingsFollowTheBindingTable)
{
    for_msaa_1_and_4([](glimmerhold_app& app) {
        const auto textures = static_cast<std::uint32_t>(app.mTextures.size());
        // With no texture loaded the comparison of the array's contents would hold for two empty
        // lists and prove nothing.
        ASSERT_GE(textures, 1u);
        const std::size_t frames = app.mMainFramebuffers.size();
        // With no frames the loop below would run zero times and the test would pass without
        // looking at a single bound list.
        ASSERT_GE(frames, 1u);
        for (const auto& row : bindingsTable) {
            SCOPED_TRACE(std::string{"pipeline "} + row.name);
            {
                SCOPED_TRACE("as built");
                // These are the records the pipeline's layout was made from. Only their shape is
                // checked; which resource belongs to a binding is checked per frame below.
                expect_binding_layouts((app.*row.member)->desc().bindings, row.bindings, textures);
            }
            for (std::size_t i = 0; i < frames; ++i) {
                SCOPED_TRACE("as bound in frame in flight " + std::to_string(i));
                const auto list = row.frameList(app, i);
                expect_binding_layouts(list, row.bindings, textures);
                // The layout check may have returned early on a length mismatch without ending
                // this test, so the loop stays within the shorter of the two lists.
                for (std::size_t k = 0; k < std::min(list.size(), row.bindings.size()); ++k) {
                    SCOPED_TRACE("resource of record " + std::to_string(k));
                    // Comparing with the resources of the same index catches a list that always
                    // binds those of frame 0, which would look right on the first pass of the
                    // loop.
                    EXPECT_TRUE(descriptors_of(list[k]) == expected_descriptors(app, i, row.bindings[k].bound));
                }
            }
        }
    });
}

// The barrier between marking a light volume in the stencil buffer and shading it, for the
// main framebuffer's depth-stencil image, field by field; the lighting subpass's
// self-dependency covers it.
TEST(RenderPassTables, StencilBarrierFollowsTheBarrierTable)
{
    for_msaa_1_and_4([](glimmerhold_app& app) {
        const avk::image_t& depthStencil =
            app.mMainFramebuffers.at(0)->image_view_at(main_attachment::depthStencil).get_image();
        // Only the values are examined; nothing is recorded here.
        const stencil_barrier b = stencil_barrier_for(depthStencil);
        const auto& range = b.image.subresourceRange;
        // The handles are turned into names, so a failure reads "another image" against "A7"
        // instead of showing two addresses.
        const auto image = static_cast<VkImage>(b.image.image) == static_cast<VkImage>(depthStencil.handle())
                               ? std::string{"A7"}
                               : std::string{"another image"};
        using I = vk::ImageAspectFlagBits;
        // Each entry pairs the found value with the expected one as text, which lets flags,
        // layouts and plain numbers share one loop. The old and new layouts are equal because a
        // barrier inside a render pass may not change the layout, and the queue families are
        // ignored as ownership stays where it is.
        const std::pair<const char*, std::pair<std::string, std::string>> fields[] = {
            {"source stages",
             {vk::to_string(b.sourceStages), vk::to_string(vk::PipelineStageFlags{S::eLateFragmentTests})}},
            {"destination stages",
             {vk::to_string(b.destinationStages), vk::to_string(vk::PipelineStageFlags{S::eEarlyFragmentTests})}},
            {"dependency flags",
             {vk::to_string(b.dependencyFlags), vk::to_string(vk::DependencyFlags{vk::DependencyFlagBits::eByRegion})}},
            {"source access",
             {vk::to_string(b.image.srcAccessMask), vk::to_string(vk::AccessFlags{A::eDepthStencilAttachmentWrite})}},
            {"destination access",
             {vk::to_string(b.image.dstAccessMask), vk::to_string(vk::AccessFlags{A::eDepthStencilAttachmentRead})}},
            {"old layout", {vk::to_string(b.image.oldLayout), vk::to_string(L::eDepthStencilAttachmentOptimal)}},
            {"new layout", {vk::to_string(b.image.newLayout), vk::to_string(L::eDepthStencilAttachmentOptimal)}},
            {"source queue family",
             {std::to_string(b.image.srcQueueFamilyIndex), std::to_string(VK_QUEUE_FAMILY_IGNORED)}},
            {"destination queue family",
             {std::to_string(b.image.dstQueueFamilyIndex), std::to_string(VK_QUEUE_FAMILY_IGNORED)}},
            {"image", {image, "A7"}},
            {"aspects", {vk::to_string(range.aspectMask), vk::to_string(I::eDepth | I::eStencil)}},
            {"base mip level", {std::to_string(range.baseMipLevel), "0"}},
            {"mip levels", {std::to_string(range.levelCount), "1"}},
            {"base array layer", {std::to_string(range.baseArrayLayer), "0"}},
            {"array layers", {std::to_string(range.layerCount), "1"}},
        };
        for (const auto& [field, values] : fields) EXPECT_EQ(values.first, values.second) << field;
        EXPECT_EQ(b.image.sType, vk::StructureType::eImageMemoryBarrier);
        // An extension chained to the barrier could alter its meaning without showing in the
        // fields above.
        EXPECT_EQ(b.image.pNext, nullptr);

        // Within the self-dependency of subpass 1.
        bool covered = false;
        // Vulkan accepts a barrier inside a subpass only if a self-dependency includes its scopes.
        // Removing the dependency's bits from the barrier's must leave none: late tests minus late
        // tests is empty, while an additional early-test bit in the source would remain and fail.
        // The flags must match exactly, and one dependency has to satisfy everything by itself.
        for (const auto& d : app.mGBufferPipeline->get_renderpass().desc().dependencies)
            covered = covered || (d.srcSubpass == 1 && d.dstSubpass == 1 && d.dependencyFlags == b.dependencyFlags &&
                                  (b.sourceStages & ~d.srcStageMask) == vk::PipelineStageFlags{} &&
                                  (b.destinationStages & ~d.dstStageMask) == vk::PipelineStageFlags{} &&
                                  (b.image.srcAccessMask & ~d.srcAccessMask) == vk::AccessFlags{} &&
                                  (b.image.dstAccessMask & ~d.dstAccessMask) == vk::AccessFlags{});
        EXPECT_TRUE(covered) << "no self-dependency of subpass 1 covers the barrier";
    });
}
