// A small program on the framework for the UI test: clears each frame to a known colour, draws one
// UI window through the UI manager, and toggles the manager with F2; Escape ends the run.
#include <imgui.h>
#include "avk/errors.hpp"
#include "gvk/composition.hpp"
#include "gvk/context_vulkan.hpp"
#include "gvk/errors.hpp"
#include "gvk/imgui_manager.hpp"
#include "gvk/run_application.hpp"

namespace {

class probe : public gvk::invokee {
public:
    explicit probe(avk::queue& q) : mQueue{&q} {}
    void update() override
    {
        auto* loop = gvk::current_composition();
        if (loop->input().key_pressed(gvk::key_code::escape)) loop->stop();
        if (loop->input().key_pressed(gvk::key_code::f2)) {
            if (auto* ui = loop->element_by_type<gvk::imgui_manager>()) {
                if (ui->is_enabled()) ui->disable();
                else ui->enable();
            }
        }
    }
    void render() override
    {
        auto* wnd = gvk::framework_context().main_window();
        auto cmd = gvk::framework_context()
                       .command_pool_for(mQueue->family_index(), vk::CommandPoolCreateFlagBits::eTransient)
                       .new_command_buffer();
        cmd->begin_recording();
        auto& image = wnd->current_backbuffer().image_view_at(0).get_image();
        image.transition_to(vk::ImageLayout::eTransferDstOptimal, *cmd);
        cmd->handle().clearColorImage(image.handle(), vk::ImageLayout::eTransferDstOptimal,
                                      vk::ClearColorValue{std::array<float, 4>{0.0f, 0.0f, 1.0f, 1.0f}},
                                      image.whole_range());
        cmd->end_recording();
        mQueue->submit_waiting_on(*cmd, wnd->consume_current_image_available_semaphore());
        wnd->handle_command_buffer_lifetime(std::move(cmd));
    }

private:
    avk::queue* mQueue;
};

}  // namespace

int main()
{
    try {
        auto* wnd = gvk::framework_context().create_window("UI probe");
        wnd->set_resolution({640, 480});
        wnd->set_is_resizable(false);
        wnd->set_number_of_concurrent_frames(1);
        wnd->open();
        auto& q = gvk::framework_context().create_queue({}, avk::queue_selection_preference::versatile_queue, wnd, 0.5f);
        wnd->add_queue_family_ownership(q);
        wnd->set_present_queue(q);
        probe app{q};
        gvk::imgui_manager ui{q, "imgui"};
        ui.add_ui_callback([] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(300, 200));
            ImGui::Begin("Probe");
            ImGui::Text("probe");
            ImGui::End();
        });
        gvk::run_application("UI probe", wnd, app, ui);
    } catch (gvk::runtime_error&) {
        return 1;
    } catch (avk::runtime_error&) {
        return 1;
    }
    return 0;
}
