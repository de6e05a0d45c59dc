// Drawing the scene objects and updating the light show allocate nothing: the real scene's draws
// are recorded into a command buffer (validation on) while a replaced global operator new counts
// the allocations this program asks for.
#include <atomic>
#include <cstdlib>
#include <new>
#include <string_view>
#include <dlfcn.h>
#include <execinfo.h>
#include <gtest/gtest.h>
#include "gpu_test_support.hpp"
#include "render/render_bindings.hpp"
#include "render_scene.hpp"

namespace {

std::atomic<bool> gCounting{false};
std::atomic<int> gAllocations{0};
thread_local bool tInside = false;

// Whether the allocation asked for at return address `site` comes from this program's code,
// directly or through the C++ runtime; those that the Vulkan loader, the validation layer or the
// driver make while commands are recorded are theirs, not the draw's. Counts when it cannot tell.
bool asked_for_by_program(void* site)
{
    void* frames[64];
    const int n = backtrace(frames, 64);
    int i = 0;
    while (i < n && frames[i] != site) ++i;
    if (i == n) return true;
    for (; i < n; ++i) {
        Dl_info info{};
        if (dladdr(frames[i], &info) == 0 || info.dli_fname == nullptr) return true;
        const std::string_view file{info.dli_fname};
        if (file.find("libstdc++") != std::string_view::npos) continue;
        return file.find("libVkLayer_") == std::string_view::npos && file.find("libvulkan") == std::string_view::npos;
    }
    return true;
}

__attribute__((noinline)) void note_allocation(void* site)
{
    if (!gCounting.load(std::memory_order_relaxed) || tInside) return;
    tInside = true;
    if (asked_for_by_program(site)) gAllocations.fetch_add(1);
    tInside = false;
}

void* allocate(std::size_t size)
{
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc{};
}

void* allocate_aligned(std::size_t size, std::align_val_t alignment)
{
    const auto a = static_cast<std::size_t>(alignment);
    const std::size_t rounded = size == 0 ? a : (size + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded)) return p;
    throw std::bad_alloc{};
}

__attribute__((noinline)) void release(void* p) noexcept { std::free(p); }

// Counts the allocations between its construction and stop().
class allocation_window {
public:
    allocation_window()
    {
        // The first stack walk loads the unwinder; that is not the measured code's doing.
        [[maybe_unused]] static const bool unwinderLoaded = (asked_for_by_program(nullptr), true);
        gAllocations = 0;
        gCounting = true;
    }
    ~allocation_window() { gCounting = false; }
    int stop()
    {
        gCounting = false;
        return gAllocations.load();
    }
};

}  // namespace

__attribute__((noinline)) void* operator new(std::size_t size)
{
    note_allocation(__builtin_return_address(0));
    return allocate(size);
}
__attribute__((noinline)) void* operator new[](std::size_t size)
{
    note_allocation(__builtin_return_address(0));
    return allocate(size);
}
__attribute__((noinline)) void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    note_allocation(__builtin_return_address(0));
    return std::malloc(size == 0 ? 1 : size);
}
__attribute__((noinline)) void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    note_allocation(__builtin_return_address(0));
    return std::malloc(size == 0 ? 1 : size);
}
__attribute__((noinline)) void* operator new(std::size_t size, std::align_val_t alignment)
{
    note_allocation(__builtin_return_address(0));
    return allocate_aligned(size, alignment);
}
__attribute__((noinline)) void* operator new[](std::size_t size, std::align_val_t alignment)
{
    note_allocation(__builtin_return_address(0));
    return allocate_aligned(size, alignment);
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }

namespace {

void bind_pipeline(avk::command_buffer& cb, glimmerhold_app& app, const avk::graphics_pipeline& pipeline,
                   const std::vector<avk::binding_record>& bindings)
{
    cb->handle().bindPipeline(vk::PipelineBindPoint::eGraphics, pipeline->handle());
    cb->bind_descriptors(pipeline->layout_handle(), avk::descriptor_sets_for(app.mDescriptorCache, bindings));
}

}  // namespace

// The count sees what this program allocates, directly and through the C++ runtime.
TEST(DrawAllocations, TheCountSeesTheProgramsOwnAllocations)
{
    allocation_window window;
    int* volatile single = new int{1};
    delete single;
    std::vector<int> numbers;
    numbers.reserve(8);
    std::string text(100, 'x');
    auto shared = std::make_shared<double>(2.0);
    EXPECT_EQ(window.stop(), 4);
}

// Renderables in the shadow pass and the G-buffer subpass, the light show's bulbs and both draws
// of every light volume (stencil marking and shading), and light-show updates in every phase.
TEST(DrawAllocations, DrawsAndLightShowUpdatesAllocateNothing)
{
    rendertest::scene_options o;
    o.extent = vk::Extent2D{160, 90};
    o.shadowMapSize = 256;
    auto app = rendertest::make_scene_app(o);
    LightShow& show = *app->mLightShow;
    show.update(20.0, 0.5f);  // into the phase where the bulbs are lit and drawn
    show.update(0.0, 0.5f);

    std::size_t meshes = 0, meshGroups = 0;
    for (auto& r : app->mRenderables) {
        if (!r->mVisible) continue;
        meshes += r->mMeshes.size();
        meshGroups = std::max(meshGroups, r->mMeshes.size());
    }
    ASSERT_GT(meshes, 0u);
    ASSERT_GE(meshGroups, 2u) << "some model draws several meshes";
    ASSERT_TRUE(show.mLights.at(0)->mActive);

    auto& pool = gvk::framework_context().command_pool_for(gputest::queue().family_index(),
                                                           vk::CommandPoolCreateFlagBits::eTransient);
    avk::command_buffer cmd = pool.new_command_buffer();
    cmd->begin_recording();
    const vk::PipelineLayout meshLayout = app->mGBufferPipeline->layout_handle();

    cmd->begin_render_pass_for_framebuffer(app->mShadowPipeline->get_renderpass(), *app->mShadowFramebuffers.at(0));
    bind_pipeline(cmd, *app, app->mShadowPipeline, render_bindings::shadow(*app, 0));
    {
        allocation_window window;
        for (auto& r : app->mRenderables) r->draw(cmd, meshLayout, true);
        EXPECT_EQ(window.stop(), 0) << "Renderable::draw in the shadow pass";
    }
    cmd->end_render_pass();

    cmd->begin_render_pass_for_framebuffer(app->mGBufferPipeline->get_renderpass(), *app->mMainFramebuffers.at(0));
    bind_pipeline(cmd, *app, app->mGBufferPipeline, render_bindings::gbuffer(*app));
    {
        allocation_window window;
        for (auto& r : app->mRenderables) r->draw(cmd, meshLayout, false);
        EXPECT_EQ(window.stop(), 0) << "Renderable::draw in the G-buffer subpass";
    }
    bind_pipeline(cmd, *app, app->mBulbPipeline, render_bindings::bulb(*app));
    {
        allocation_window window;
        show.draw(cmd, app->mBulbPipeline->layout_handle());
        EXPECT_EQ(window.stop(), 0) << "LightShow::draw";
    }
    cmd->next_subpass();

    // Every light, each with its stencil marking and its point-light or spotlight shading.
    int stencilAllocations = 0, shadingAllocations = 0, spotlights = 0;
    for (std::size_t j = 0; j < app->mLightRecords.size(); ++j) {
        const bool spotlight = app->mLightRecords[j].type == 3;
        const auto& shading = spotlight ? app->mSpotlightPipeline : app->mPointLightPipeline;
        const auto shadingBindings = spotlight ? render_bindings::spotlight(*app, 0)
                                               : render_bindings::point_light(*app, 0);
        spotlights += spotlight ? 1 : 0;
        bind_pipeline(cmd, *app, app->mLightStencilPipeline, render_bindings::light_stencil(*app, 0));
        {
            allocation_window window;
            app->mLightSphere->fit_to_light(app->mLightRecords[j], static_cast<std::int32_t>(j),
                                            app->mLights[j]->mShadowMapIndex);
            app->mLightSphere->draw(cmd, app->mLightStencilPipeline->layout_handle());
            stencilAllocations += window.stop();
        }
        bind_pipeline(cmd, *app, shading, shadingBindings);
        {
            allocation_window window;
            app->mLightSphere->draw(cmd, shading->layout_handle());
            shadingAllocations += window.stop();
        }
    }
    EXPECT_GT(spotlights, 0);
    EXPECT_EQ(stencilAllocations, 0) << "LightSphere::fit_to_light and draw for the stencil marking";
    EXPECT_EQ(shadingAllocations, 0) << "LightSphere::draw for the shading";
    cmd->end_render_pass();
    cmd->end_recording();
    gputest::queue().submit(cmd.get());
    gputest::queue().handle().waitIdle();
    cmd->invoke_post_execution_handlers();

    // Updates in each phase of the show; the last ones re-draw the colours.
    for (double time : {5.0, 25.0, 35.0, 50.0}) {
        SCOPED_TRACE("show time " + std::to_string(time));
        show.mTime = time;
        show.mColorTimer = 1.5f;
        allocation_window window;
        show.update(1.0 / 60.0, 0.75f);
        show.update(1.0 / 60.0, 0.25f);
        EXPECT_EQ(window.stop(), 0) << "LightShow::update";
    }
}
