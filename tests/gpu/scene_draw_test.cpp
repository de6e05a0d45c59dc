// Draw operations of the scene objects, recorded into a small offscreen target with tiny test
// pipelines whose shaders write the pushed values into the colour, then read back.
#include <cmath>
#include <cstring>
#include <vector>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include "avk/errors.hpp"
#include "avk/image.hpp"
#include "avk/image_readback.hpp"
#include "avk/renderpass.hpp"
#include "avk/root.hpp"
#include "avk/shader.hpp"
#include "gpu_test_support.hpp"
#include "scene/light_show.hpp"
#include "scene/light_sphere.hpp"
#include "scene/renderable.hpp"

namespace {

// Draws scene objects into an 8x8 float image and compares single pixels with the values their
// push constants should have carried. Target owns the render pass and framebuffer, builds a small
// pipeline around a named vertex shader, and its render() records the caller's draws, submits
// them, waits and copies the pixels back. The tests that render build their objects, ask for a
// pipeline whose strides match the vertex buffers, render and look at chosen pixels. There is
// neither a depth attachment nor blending, so where draws overlap the later one wins.
constexpr std::uint32_t size = 8;
// A drawn pixel may hold -1 in one channel, as with a shadow index of -1, but not in all four, so
// equality with this colour means that nothing was drawn there.
const glm::vec4 clearColour{-1.0f, -1.0f, -1.0f, -1.0f};

// An 8x8 float colour target with its render pass, and a pipeline per test shader.
struct Target {
    vk::Device device = avk::current_root().device();
    // Declared before the framebuffer that is created from it, so destruction in reverse order
    // drops the framebuffer first.
    avk::renderpass pass;
    avk::framebuffer framebuffer;

    Target()
    {
        avk::renderpass_t::description d;
        // Float channels keep negative values and values above 1, such as material index 7,
        // unclamped. Starting from eUndefined with eClear lets one target be rendered repeatedly:
        // the old contents are discarded whatever layout the last readback left. The final layout
        // is the one a transfer reads from.
        d.attachments.push_back(vk::AttachmentDescription{{},
                                                          vk::Format::eR32G32B32A32Sfloat,
                                                          vk::SampleCountFlagBits::e1,
                                                          vk::AttachmentLoadOp::eClear,
                                                          vk::AttachmentStoreOp::eStore,
                                                          vk::AttachmentLoadOp::eDontCare,
                                                          vk::AttachmentStoreOp::eDontCare,
                                                          vk::ImageLayout::eUndefined,
                                                          vk::ImageLayout::eTransferSrcOptimal});
        d.clearValues.push_back(
            vk::ClearColorValue{std::array<float, 4>{clearColour.x, clearColour.y, clearColour.z, clearColour.w}});
        avk::renderpass_t::description::subpass s;
        s.colors.push_back(vk::AttachmentReference{0, vk::ImageLayout::eColorAttachmentOptimal});
        d.subpasses.push_back(s);
        // Makes the colour writes visible to the transfer that reads the image after the pass;
        // without it the copy would not be ordered after the drawing.
        d.dependencies.push_back(
            vk::SubpassDependency{0, VK_SUBPASS_EXTERNAL, vk::PipelineStageFlagBits::eColorAttachmentOutput,
                                  vk::PipelineStageFlagBits::eTransfer, vk::AccessFlagBits::eColorAttachmentWrite,
                                  vk::AccessFlagBits::eTransferRead});
        pass = avk::renderpass_t{std::move(d)};
        avk::image_t::config c;
        c.format = vk::Format::eR32G32B32A32Sfloat;
        c.extent = vk::Extent3D{size, size, 1};
        c.usage = vk::ImageUsageFlagBits::eColorAttachment | vk::ImageUsageFlagBits::eTransferSrc;
        std::vector<avk::image_view> views;
        views.push_back(avk::make_image_view(avk::make_image(c)));
        framebuffer = avk::framebuffer_t{*pass, std::move(views)};
    }

    // Owns both handles, so a copy would destroy them twice; it is handed out in a unique_ptr and
    // passed by reference. It must go only once the GPU has finished with it, which render()
    // ensures by waiting.
    struct Pipeline {
        vk::Device device;
        vk::PipelineLayout layout;
        vk::Pipeline handle;
        ~Pipeline()
        {
            device.destroyPipeline(handle);
            device.destroyPipelineLayout(layout);
        }
    };

    // Vertex bindings 0..n-1 at location = binding, push constants in the vertex stage.
    std::unique_ptr<Pipeline> pipeline(const std::string& vertexShader, std::uint32_t pushSize,
                                       std::vector<std::uint32_t> strides)
    {
        auto p = std::make_unique<Pipeline>();
        // Set before anything is created: if a later call throws, the destructor then has a
        // device, and destroying the handles that are still null does nothing.
        p->device = device;
        vk::PushConstantRange range{vk::ShaderStageFlagBits::eVertex, 0, pushSize};
        p->layout = device.createPipelineLayout(vk::PipelineLayoutCreateInfo{{}, 0, nullptr, 1, &range});
        // The modules are needed only until the pipeline is created, so they can be locals.
        const avk::shader_module_t vm{std::string{SCENE_TEST_SHADER_DIR} + "/" + vertexShader + ".spv"};
        const avk::shader_module_t fm{std::string{SCENE_TEST_SHADER_DIR} + "/scene_flat.frag.spv"};
        vk::PipelineShaderStageCreateInfo stages[2] = {{{}, vk::ShaderStageFlagBits::eVertex, vm.handle(), "main"},
                                                       {{}, vk::ShaderStageFlagBits::eFragment, fm.handle(), "main"}};
        std::vector<vk::VertexInputBindingDescription> bindings;
        std::vector<vk::VertexInputAttributeDescription> attributes;
        for (std::uint32_t i = 0; i < strides.size(); ++i) {
            bindings.push_back({i, strides[i], vk::VertexInputRate::eVertex});
            // The stride alone picks the format: 8 bytes is a vec2, everything else is read as a
            // vec3. Strides {12, 8, 12} give a vec3 at location 0, a vec2 at 1 and a vec3 at 2,
            // each from offset 0 of its own binding.
            attributes.push_back({i, i, strides[i] == 8 ? vk::Format::eR32G32Sfloat : vk::Format::eR32G32B32Sfloat, 0});
        }
        vk::PipelineVertexInputStateCreateInfo input{{},
                                                     static_cast<std::uint32_t>(bindings.size()),
                                                     bindings.data(),
                                                     static_cast<std::uint32_t>(attributes.size()),
                                                     attributes.data()};
        vk::PipelineInputAssemblyStateCreateInfo assembly{{}, vk::PrimitiveTopology::eTriangleList};
        // With positive height, NDC y = -1 is row 0. The centre of pixel i lies at (i + 0.5) / 4 -
        // 1, so pixel 1 is at -0.625, pixel 4 at 0.125 and pixel 6 at 0.625.
        vk::Viewport viewport{0, 0, float(size), float(size), 0, 1};
        vk::Rect2D scissor{{0, 0}, {size, size}};
        vk::PipelineViewportStateCreateInfo vp{{}, 1, &viewport, 1, &scissor};
        // Without culling, the winding of quads and spheres cannot decide whether a pixel is
        // covered.
        vk::PipelineRasterizationStateCreateInfo raster{{},
                                                        false,
                                                        false,
                                                        vk::PolygonMode::eFill,
                                                        vk::CullModeFlagBits::eNone,
                                                        vk::FrontFace::eCounterClockwise,
                                                        false,
                                                        0,
                                                        0,
                                                        0,
                                                        1.0f};
        vk::PipelineMultisampleStateCreateInfo ms{{}, vk::SampleCountFlagBits::e1};
        vk::PipelineColorBlendAttachmentState blend{};
        // The value-initialised state has an empty write mask, which would leave the clear colour
        // in place whatever is drawn.
        blend.colorWriteMask = vk::ColorComponentFlagBits::eR | vk::ColorComponentFlagBits::eG |
                               vk::ColorComponentFlagBits::eB | vk::ColorComponentFlagBits::eA;
        vk::PipelineColorBlendStateCreateInfo cb{{}, false, vk::LogicOp::eCopy, 1, &blend};
        // No dynamic state is given, so viewport and scissor are fixed here and the draws need not
        // set them. The depth state may be null because the subpass has no depth attachment.
        vk::GraphicsPipelineCreateInfo info{{},  2,       stages, &input,  &assembly, nullptr,        &vp, &raster,
                                            &ms, nullptr, &cb,    nullptr, p->layout, pass->handle(), 0};
        p->handle = device.createGraphicsPipeline(nullptr, info).value;
        return p;
    }

    // Records the pass with `draws` inside, submits, waits and returns the pixels row by row.
    template <typename F>
    std::vector<glm::vec4> render(const Pipeline& p, F&& draws)
    {
        avk::command_buffer cb = avk::command_pool_for_sync(gputest::queue().family_index()).new_command_buffer();
        cb->begin_recording();
        cb->begin_render_pass_for_framebuffer(*pass, *framebuffer);
        cb->handle().bindPipeline(vk::PipelineBindPoint::eGraphics, p.handle);
        // The callback runs inside the render pass with the pipeline bound; it gets the layout
        // because the objects push their constants through it.
        draws(cb, p.layout);
        cb->end_render_pass();
        cb->end_recording();
        gputest::queue().submit(cb.get());
        // The command buffer and whatever the draws refer to must stay alive until the GPU is
        // done; after this wait they may be dropped.
        gputest::queue().handle().waitIdle();
        const auto bytes = avk::read_back(framebuffer->image_view_at(0).get_image(), gputest::queue());
        // 16 bytes a pixel: 8 x 8 x 16 = 1024 bytes make 64 pixels.
        std::vector<glm::vec4> pixels(bytes.size() / sizeof(glm::vec4));
        std::memcpy(pixels.data(), bytes.data(), pixels.size() * sizeof(glm::vec4));
        return pixels;
    }
};

// Row by row from the top left, without a range check: (6, 4) is element 4 * 8 + 6 = 38.
glm::vec4 at(const std::vector<glm::vec4>& pixels, int x, int y) { return pixels[y * size + x]; }

// A rectangle in normalised device coordinates as two triangles, uploaded to device buffers.
MeshData quad(glm::vec2 lo, glm::vec2 hi, std::int32_t materialIndex, bool tangents = true)
{
    MeshData m;
    m.positions = {{lo.x, lo.y, 0}, {hi.x, lo.y, 0}, {hi.x, hi.y, 0}, {lo.x, hi.y, 0}};
    m.texCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    m.tangents = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    // Both triangles share the diagonal from corner 0 to corner 2, so together they cover the
    // rectangle without a gap.
    m.indices = {0, 1, 2, 0, 2, 3};
    m.materialIndex = materialIndex;
    // Generic because the lists hold vec3 or vec2, and the buffer's element size follows from the
    // list it is given.
    auto vb = [](auto& data) {
        auto b = avk::make_vertex_buffer(avk::memory_usage::device, {},
                                         avk::vertex_buffer_meta::create_from_data(data));
        b->fill(data.data(), gputest::upload_sync());
        return b;
    };
    m.positionBuffer = vb(m.positions);
    m.texCoordBuffer = vb(m.texCoords);
    m.normalBuffer = vb(m.normals);
    // Otherwise the buffer handle stays empty although the CPU list is filled, which is the state
    // the error test needs.
    if (tangents) m.tangentBuffer = vb(m.tangents);
    m.indexBuffer = avk::make_index_buffer(avk::memory_usage::device, {},
                                           avk::index_buffer_meta::create_from_data(m.indices));
    m.indexBuffer->fill(m.indices.data(), gputest::upload_sync());
    // Done before the mesh is drawn or dropped (a test may drop it without drawing).
    gputest::finish_gpu_work();
    return m;
}

}  // namespace

TEST(SceneDraw, RenderablePushesEveryMeshWithItsMaterialAndTheSharedModelAndEmissive)
{
    Target target;
    // One stride for each vertex buffer: positions, texture coordinates, normals and tangents.
    auto pipeline = target.pipeline("scene_mesh.vert", sizeof(MeshPushConstants), {12, 8, 12, 12});
    Renderable model{"assets/test.gltf", true};
    model.mMeshes.push_back(quad({-1, -1}, {0, 0}, 3));  // top-left quarter
    model.mMeshes.push_back(quad({0, -1}, {1, 0}, 5));   // top-right quarter
    model.mEmissiveColor = {0.25f, 0.5f, 0.75f, 0.125f};
    model.set_translation({0, 1, 0});  // moves both meshes into the lower half (Vulkan's y points down)

    auto pixels = target.render(
        *pipeline, [&](avk::command_buffer& cb, vk::PipelineLayout layout) { model.draw(cb, layout, false); });
    // Pixel (1, 6) has its centre at (-0.625, 0.625), inside the first quad once it has moved
    // down. The alpha channel shows the mesh's material index, 3 here and 5 for the second quad,
    // while the colour part is the same for both. The fractions are exact in binary, so plain
    // equality works.
    EXPECT_EQ(at(pixels, 1, 6), glm::vec4(0.25f, 0.5f, 0.75f + 2.0f, 3.0f));
    EXPECT_EQ(at(pixels, 6, 6), glm::vec4(0.25f, 0.5f, 0.75f + 2.0f, 5.0f));
    // The quads' untranslated places stay clear, which shows that the model translation reached
    // both meshes.
    EXPECT_EQ(at(pixels, 1, 1), clearColour);
    EXPECT_EQ(at(pixels, 6, 1), clearColour);
}

// A model is drawn when it is visible and, in a shadow pass, also casts shadows. Visible without
// casting is therefore drawn in the normal pass and skipped in the shadow pass; invisible is
// skipped in both.
TEST(SceneDraw, RenderableVisibilityAndShadowRules)
{
    Target target;
    auto pipeline = target.pipeline("scene_mesh.vert", sizeof(MeshPushConstants), {12, 8, 12, 12});
    struct Case {
        bool visible, castsShadow, shadowPass, drawn;
    };
    const Case cases[] = {
        {true, true, false, true},  {true, true, true, true},    {true, false, false, true},
        {true, false, true, false}, {false, true, false, false}, {false, true, true, false},
    };
    for (const Case& c : cases) {
        Renderable model{"assets/test.gltf", c.castsShadow};
        // Covers the whole target, so the one pixel looked at decides the case.
        model.mMeshes.push_back(quad({-1, -1}, {1, 1}, 7));
        model.mVisible = c.visible;
        auto pixels = target.render(*pipeline, [&](avk::command_buffer& cb, vk::PipelineLayout layout) {
            model.draw(cb, layout, c.shadowPass);
        });
        // The default emissive colour is pushed as zeros.
        EXPECT_EQ(at(pixels, 4, 4), c.drawn ? glm::vec4(0, 0, 0, 7) : clearColour)
            << "visible " << c.visible << ", casts shadow " << c.castsShadow << ", shadow pass " << c.shadowPass;
    }
    // Without meshes nothing is recorded, so even an empty handle is never touched.
    Renderable empty{"assets/test.gltf", true};
    auto pixels = target.render(
        *pipeline, [&](avk::command_buffer& cb, vk::PipelineLayout layout) { empty.draw(cb, layout, false); });
    EXPECT_EQ(at(pixels, 4, 4), clearColour);
}

// Drawing a mesh that lacks one of its vertex buffers must end in avk::logic_error with the exact
// text. The command buffer is recorded without a render pass and is never submitted.
TEST(SceneDraw, RenderableWithAnEmptyBufferThrowsTheFrameworkError)
{
    Renderable model{"assets/test.gltf", true};
    model.mMeshes.push_back(quad({-1, -1}, {1, 1}, 1, false));  // no tangent buffer
    Target target;
    auto pipeline = target.pipeline("scene_mesh.vert", sizeof(MeshPushConstants), {12, 8, 12, 12});
    avk::command_buffer cb = avk::command_pool_for_sync(gputest::queue().family_index()).new_command_buffer();
    cb->begin_recording();
    try {
        model.draw(cb, pipeline->layout, false);
        FAIL() << "expected an error";
    } catch (const avk::logic_error& e) {
        EXPECT_STREQ(e.what(), "This owning_resource is uninitialized, i.e. std::monostate.");
    }
    cb->end_recording();
}

TEST(SceneDraw, LightSphereIsFittedAndPushesLightAndShadowIndex)
{
    LightSphere sphere{0.5f, 32, 16, [] { return gputest::upload_sync(); }};
    EXPECT_EQ(sphere.mMesh.materialIndex, -1);
    EXPECT_EQ(sphere.mShadowMapIndex, -1);
    // 32 x 15 ring vertices plus 2 poles make 482.
    EXPECT_EQ(sphere.mMesh.positionBuffer->meta().element_count, 482u);
    EXPECT_EQ(sphere.mMesh.texCoordBuffer->meta().element_size, 8u);
    // Two caps of 32 triangles and 14 bands of 64 make 960 triangles, or 2880 indices.
    EXPECT_EQ(sphere.mMesh.indexBuffer->meta().element_count, 2880u);
    EXPECT_FALSE(sphere.mMesh.tangentBuffer.has_value());
    // The buffers hold the generated lists.
    std::vector<glm::vec3> positions(482);
    // read() gets no element count, so the destination must already hold all 482 positions.
    sphere.mMesh.positionBuffer->read(positions.data(), gputest::queue());
    EXPECT_EQ(positions, sphere.mMesh.positions);

    LightRecord r;
    r.color = {0.2f, 1.0f, 0.4f};
    r.attenuation = {0.0f, 256.0f, 0.0f};  // cut-off distance 1: a volume of radius 0.5
    r.position = {0.5f, 0.0f, 0.0f};
    sphere.fit_to_light(r, 9, 2);
    // The sphere was built with radius 0.5, so a volume of radius 0.5 needs scale 1.
    EXPECT_EQ(sphere.scale(), glm::vec3(1.0f));
    EXPECT_EQ(sphere.translation(), r.position);
    EXPECT_EQ(sphere.rotation(), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(sphere.mMesh.materialIndex, 9);
    EXPECT_EQ(sphere.mShadowMapIndex, 2);

    Target target;
    // Three strides only, since the sphere has no tangent buffer.
    auto pipeline = target.pipeline("scene_volume.vert", sizeof(LightVolumePushConstants), {12, 8, 12});
    auto pixels = target.render(*pipeline, [&](avk::command_buffer& cb, vk::PipelineLayout layout) {
        sphere.draw(cb, layout);
        // The push is copied at recording: refitting does not change the draw already recorded.
        r.position = {-0.5f, 0.0f, 0.0f};
        r.attenuation = {0.0f, 512.0f, 0.0f};
        // Doubling the middle coefficient to 512 halves the cut-off distance, so the sphere
        // shrinks to 0.5 x 0.5 = 0.25, one pixel.
        sphere.fit_to_light(r, 4, -1);
        sphere.draw(cb, layout);
    });
    // First draw: a disc of radius 0.5 (2 pixels) around NDC (0.5, 0) = pixel (6, 4).
    EXPECT_EQ(at(pixels, 6, 4), glm::vec4(9, 2, 1, 1));
    EXPECT_EQ(at(pixels, 7, 0), clearColour);
    // Second draw: radius 0.25 around NDC (-0.5, 0) = pixel (2, 4).
    EXPECT_EQ(at(pixels, 1, 4), glm::vec4(4, -1, 1, 1));
    // This centre is at x = -0.875, 0.375 from the light and so outside the radius of 0.25; the
    // first fit's radius of 0.5 would have covered it.
    EXPECT_EQ(at(pixels, 0, 4), clearColour);
    EXPECT_EQ(at(pixels, 2, 1), clearColour);
}

TEST(SceneDraw, LightShowDrawsTheBulbAtEveryActiveLightInItsColour)
{
    auto bulb = std::make_shared<Renderable>("assets/emissive_sphere.gltf", true);
    bulb->mMeshes.push_back(quad({-1, -1}, {1, 1}, 0));
    bulb->mVisible = false;  // the scene flag does not matter to the show
    // Far outside the target: if the bulb's own transform were combined with a light's, no pixel
    // would be drawn.
    bulb->set_translation({5, 5, 5});
    LightShow show{3, bulb};
    // Shrinks the full-target quad to half-width 0.25, so a light at -0.75 covers -1 to -0.5, the
    // first two pixels.
    for (auto& l : show.mLights) l->set_scale(glm::vec3{0.25f});
    show.mLights[0]->set_translation({-0.75f, -0.75f, 0});
    show.mLights[0]->mColor = {1, 0, 0};
    show.mLights[1]->set_translation({0.75f, 0.75f, 0});
    show.mLights[1]->mColor = {0, 0.5f, 0};
    show.mLights[2]->set_translation({0.75f, -0.75f, 0});
    show.mLights[2]->mColor = {0, 0, 1};
    show.mLights[2]->mActive = false;

    Target target;
    auto pipeline = target.pipeline("scene_bulb.vert", sizeof(BulbPushConstants), {12, 8, 12, 12});
    auto pixels = target.render(*pipeline,
                                [&](avk::command_buffer& cb, vk::PipelineLayout layout) { show.draw(cb, layout); });
    EXPECT_EQ(at(pixels, 0, 0), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(at(pixels, 7, 7), glm::vec4(0, 0.5f, 0, 1));
    EXPECT_EQ(at(pixels, 7, 0), clearColour);  // inactive
    // Stays clear only if the light's scale is applied; an unscaled bulb at either active light
    // would cover this pixel.
    EXPECT_EQ(at(pixels, 4, 4), clearColour);
}
