/*
 * Runs Dear ImGui inside the frame loop on one queue. Set-up goes from the ImGui context to the
 * GLFW back end, the Vulkan back end and the fonts, and only then sets mInitialised. Rendering and
 * teardown do nothing until that flag is set. Each frame builds the UI from the callbacks, records
 * it into a fresh command buffer and gives that buffer to the window after submission.
 */
#include "gvk/imgui_manager.hpp"
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_vulkan.h>
#include <imgui.h>
#include "avk/image.hpp"
#include "gvk/context_vulkan.hpp"
#include "gvk/errors.hpp"

namespace gvk {

namespace {
// Given to the Vulkan back end as its result check. Any code other than VK_SUCCESS throws,
// including Vulkan's positive status codes.
void check_vk(VkResult r)
{
    if (r != VK_SUCCESS)
        throw runtime_error("Vulkan call of the UI failed with code " + std::to_string(static_cast<int>(r)));
}
}  // namespace

imgui_manager::imgui_manager(avk::queue& q, std::string name, std::optional<avk::renderpass> renderpass)
    : invokee{std::move(name)}, mQueue{&q}, mRenderpass{std::move(renderpass)}
{
}

// Covers a manager destroyed without finalize; after finalize the cleared flag makes this call
// return at once.
imgui_manager::~imgui_manager() { shutdown(); }

void imgui_manager::hook_input(window& wnd)
{
    auto& hooks = wnd.input_hooks();
    // Evaluated at each event, so set_accept_input and enable or disable take effect without
    // hooking again. It captures this, so the hooks must be cleared before the manager goes away,
    // which shutdown does.
    auto accepting = [this] { return mAcceptInput && is_enabled(); };
    hooks.key = [accepting](GLFWwindow* w, int k, int sc, int a, int m) {
        if (accepting()) ImGui_ImplGlfw_KeyCallback(w, k, sc, a, m);
    };
    hooks.character = [accepting](GLFWwindow* w, unsigned int c) {
        if (accepting()) ImGui_ImplGlfw_CharCallback(w, c);
    };
    hooks.mouse_button = [accepting](GLFWwindow* w, int b, int a, int m) {
        if (accepting()) ImGui_ImplGlfw_MouseButtonCallback(w, b, a, m);
    };
    hooks.scroll = [accepting](GLFWwindow* w, double x, double y) {
        if (accepting()) ImGui_ImplGlfw_ScrollCallback(w, x, y);
    };
}

void imgui_manager::upload_fonts()
{
    auto cb = framework_context()
                  .command_pool_for(mQueue->family_index(), vk::CommandPoolCreateFlagBits::eTransient)
                  .new_command_buffer();
    cb->begin_recording();
    ImGui_ImplVulkan_CreateFontsTexture(static_cast<VkCommandBuffer>(cb->handle()));
    cb->end_recording();
    mQueue->submit(cb.get());
    // The font upload objects and the local command buffer are both released right after this, so
    // the GPU must have finished with them.
    mQueue->handle().waitIdle();
    ImGui_ImplVulkan_DestroyFontUploadObjects();
}

void imgui_manager::initialize()
{
    auto& ctx = framework_context();
    window* wnd = ctx.main_window();
    // Leaves mInitialised false, so render and shutdown return at once in an offscreen run.
    if (!wnd || !wnd->has_surface()) return;  // nothing to draw on
    // The GLFW back end's start makes X calls (its cursors) that crash on a broken connection: the
    // loss is looked for first (the application's start may have taken a while), and it ends the run.
    window_base::connection_lost_on_asking();
    wnd->end_run_if_gone();

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::StyleColorsDark();
    // The false keeps the back end from installing its own GLFW callbacks; hook_input forwards the
    // events instead, through the accept-input test.
    ImGui_ImplGlfw_InitForVulkan(wnd->handle(), false);
    hook_input(*wnd);

    vk::DescriptorPoolSize sizes[] = {{vk::DescriptorType::eCombinedImageSampler, 16}};
    // Room for sixteen sets with one combined image sampler each. The flag allows sets to be freed
    // one by one instead of only by resetting the whole pool.
    mDescriptorPool = ctx.device().createDescriptorPool(
        vk::DescriptorPoolCreateInfo{}
            .setFlags(vk::DescriptorPoolCreateFlagBits::eFreeDescriptorSet)
            .setMaxSets(16)
            .setPoolSizes(sizes));

    // A render pass given to the constructor is used as it is; it must suit the back buffer and
    // the layout that render puts it in.
    if (!mRenderpass) {
        // Draws over what the application left on the back buffer.
        mRenderpass = avk::renderpass{avk::renderpass_t{avk::single_colour_pass_description(
            wnd->swap_chain_format(), vk::AttachmentLoadOp::eLoad, vk::ImageLayout::eColorAttachmentOptimal,
            vk::ImageLayout::eColorAttachmentOptimal, vk::ClearColorValue{std::array<float, 4>{0, 0, 0, 0}})}};
    }

    ImGui_ImplVulkan_InitInfo info{};
    info.Instance = static_cast<VkInstance>(ctx.vulkan_instance());
    info.PhysicalDevice = static_cast<VkPhysicalDevice>(ctx.physical_device());
    info.Device = static_cast<VkDevice>(ctx.device());
    info.QueueFamily = mQueue->family_index();
    info.Queue = static_cast<VkQueue>(mQueue->handle());
    info.DescriptorPool = static_cast<VkDescriptorPool>(mDescriptorPool);
    info.Subpass = 0;
    auto images = static_cast<std::uint32_t>(wnd->number_of_backbuffers());
    // The back end requires at least 2 here: one back buffer gives 2, three give 3.
    info.MinImageCount = images < 2 ? 2 : images;
    info.ImageCount = info.MinImageCount;
    info.MSAASamples = VK_SAMPLE_COUNT_1_BIT;
    info.CheckVkResultFn = check_vk;
    ImGui_ImplVulkan_Init(&info, static_cast<VkRenderPass>((*mRenderpass)->handle()));
    upload_fonts();
    mInitialised = true;
}

void imgui_manager::update() {}

void imgui_manager::render()
{
    if (!mInitialised) return;
    auto& ctx = framework_context();
    window* wnd = ctx.main_window();
    ImGuiIO& io = ImGui::GetIO();
    // Applied every frame because the flag can change between frames; the hooks alone do not stop
    // ImGui from using the mouse state it already has.
    if (mAcceptInput) io.ConfigFlags &= ~ImGuiConfigFlags_NoMouse;
    else io.ConfigFlags |= ImGuiConfigFlags_NoMouse;

    // The back ends go first because they prepare what ImGui::NewFrame reads, such as the display
    // size and time step. The callbacks must run between NewFrame and Render, the only span in
    // which widgets may be issued.
    ImGui_ImplVulkan_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    for (auto& c : mCallbacks) c();
    ImGui::Render();

    auto cb =
        ctx.command_pool_for(mQueue->family_index(), vk::CommandPoolCreateFlagBits::eTransient).new_command_buffer();
    cb->begin_recording();
    auto& back = wnd->current_backbuffer();
    // Recorded before the render pass begins, because the default pass declares this layout as its
    // initial one and loads the existing contents.
    back.image_view_at(0).get_image().transition_to(vk::ImageLayout::eColorAttachmentOptimal, *cb);
    cb->begin_render_pass_for_framebuffer(**mRenderpass, back);
    ImGui_ImplVulkan_RenderDrawData(ImGui::GetDrawData(), static_cast<VkCommandBuffer>(cb->handle()));
    cb->end_render_pass();
    cb->end_recording();
    mQueue->submit(cb.get());
    // The submission is not waited for, so the GPU may still be using the buffer; the window takes
    // it over instead of letting it be destroyed here.
    wnd->handle_command_buffer_lifetime(std::move(cb));
}

void imgui_manager::finalize() { shutdown(); }

void imgui_manager::shutdown()
{
    if (!mInitialised) return;
    // Cleared first, so the destructor's call after finalize does not tear things down twice.
    mInitialised = false;
    auto& ctx = framework_context();
    // The hooks hold a pointer to this manager and call into the GLFW back end, so they go before
    // either does.
    if (auto* wnd = ctx.main_window()) wnd->input_hooks() = {};
    ImGui_ImplVulkan_Shutdown();
    // On a broken X connection the GLFW back end's teardown (its cursors) would make X calls that
    // crash; the run is ending then, and the back end is left as it is.
    if (!window_base::connection_lost()) ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    // The pool and the render pass need a live device to be destroyed. The pool goes after the
    // Vulkan back end, which has sets from it.
    if (ctx.is_initialized()) {
        ctx.device().destroyDescriptorPool(mDescriptorPool);
        mRenderpass.reset();
    }
}

}  // namespace gvk
