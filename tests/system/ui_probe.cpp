// A small program on the framework for the UI tests: clears each frame to a known colour, draws one
// UI window through the UI manager; F2 toggles the manager, F1 its accept-input flag, Escape ends
// the run. It reports on standard output how its window was opened (resizable flag, present mode),
// each change of the two flags, and what input reached the UI: each typed character, and each
// letter key that the UI sees go down.
#include <cstdio>
#include <GLFW/glfw3.h>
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

void report(const char* format, auto... values)
{
    std::printf(format, values...);
    std::printf("\n");
    std::fflush(stdout);
}

class probe : public gvk::invokee {
public:
    explicit probe(avk::queue& q) : mQueue{&q} {}
    void update() override
    {
        auto* loop = gvk::current_composition();
        auto* ui = loop->element_by_type<gvk::imgui_manager>();
        if (mFirst) {
            mFirst = false;
            auto* wnd = gvk::framework_context().main_window();
            report("window resizable %d, present mode %s", glfwGetWindowAttrib(wnd->handle(), GLFW_RESIZABLE),
                   vk::to_string(wnd->present_mode()).c_str());
            report("accept input %s", ui->accepts_input() ? "on" : "off");
        }
        if (loop->input().key_pressed(gvk::key_code::escape)) loop->stop();
        if (loop->input().key_pressed(gvk::key_code::f2)) {
            if (ui->is_enabled()) ui->disable();
            else ui->enable();
            report("ui %s", ui->is_enabled() ? "enabled" : "disabled");
        }
        if (loop->input().key_pressed(gvk::key_code::f1)) {
            ui->set_accept_input(!ui->accepts_input());
            report("accept input %s", ui->accepts_input() ? "on" : "off");
        }
    }
    void render() override { probe_support::clear_back_buffer(*mQueue, {0.0f, 0.0f, 1.0f, 1.0f}); }

private:
    avk::queue* mQueue;
    bool mFirst = true;
};

// What reached the UI since its previous frame.
void report_ui_input()
{
    static bool down[GLFW_KEY_Z + 1] = {};
    const ImGuiIO& io = ImGui::GetIO();
    for (int i = 0; i < io.InputQueueCharacters.Size; ++i)
        if (io.InputQueueCharacters[i] < 128) report("ui char %c", static_cast<char>(io.InputQueueCharacters[i]));
    for (int k = GLFW_KEY_A; k <= GLFW_KEY_Z; ++k) {
        if (io.KeysDown[k] && !down[k]) report("ui key down %c", static_cast<char>(k));
        down[k] = io.KeysDown[k];
    }
}

}  // namespace

int main()
{
    try {
        auto& q = gvk::open_main_window("UI probe", {640, 480}).queue;
        probe app{q};
        gvk::imgui_manager ui{q, "imgui"};
        ui.add_ui_callback([] {
            report_ui_input();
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
