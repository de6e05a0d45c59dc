// A small program on the framework for the UI test: clears each frame to a known colour, draws one
// UI window through the UI manager, and toggles the manager with F2; Escape ends the run.
#include <imgui.h>
#include "avk/errors.hpp"
#include "gvk/composition.hpp"
#include "gvk/context_vulkan.hpp"
#include "gvk/errors.hpp"
#include "gvk/imgui_manager.hpp"
#include "gvk/main_window.hpp"
#include "gvk/run_application.hpp"
#include "probe_support.hpp"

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
    void render() override { probe_support::clear_back_buffer(*mQueue, {0.0f, 0.0f, 1.0f, 1.0f}); }

private:
    avk::queue* mQueue;
};

}  // namespace

int main()
{
    try {
        auto& q = gvk::open_main_window("UI probe", {640, 480}).queue;
        probe app{q};
        gvk::imgui_manager ui{q, "imgui"};
        ui.add_ui_callback([] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(300, 200));
            ImGui::Begin("Probe");
            ImGui::Text("probe");
            ImGui::End();
        });
        gvk::run_application("UI probe", gvk::framework_context().main_window(), app, ui);
    } catch (gvk::runtime_error&) {
        return 1;
    } catch (avk::runtime_error&) {
        return 1;
    }
    return 0;
}
