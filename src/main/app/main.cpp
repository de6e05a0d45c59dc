// Program entry: reads the settings, opens the window, requests the queue, and runs the main loop
// with the application object and the UI manager.
#include <iostream>
#include <GLFW/glfw3.h>
#include "avk/errors.hpp"
#include "app/glimmerhold_app.hpp"
#include "gvk/context_vulkan.hpp"
#include "gvk/errors.hpp"
#include "gvk/imgui_manager.hpp"
#include "gvk/run_application.hpp"
#include "app/settings.hpp"

int main(int, char**, char**)
{
    try {
        // The file lives in assets/ below the working directory.
        settings cfg = load_settings("assets/settings.ini", std::cerr);
        std::cout << "using screen size " << cfg.width << "x" << cfg.height << std::endl;

        auto* mainWnd = gvk::framework_context().create_window("Glimmerhold");
        mainWnd->set_resolution({static_cast<unsigned>(cfg.width), static_cast<unsigned>(cfg.height)});
        mainWnd->set_is_resizable(false);
        mainWnd->set_presentaton_mode(gvk::presentation_mode::mailbox);
        mainWnd->set_number_of_concurrent_frames(1);
        mainWnd->open();
        if (cfg.fullscreen) mainWnd->switch_to_fullscreen_mode(glfwGetPrimaryMonitor());

        auto& singleQueue = gvk::framework_context().create_queue(
            {}, avk::queue_selection_preference::versatile_queue, mainWnd, 0.5f);
        mainWnd->add_queue_family_ownership(singleQueue);
        mainWnd->set_present_queue(singleQueue);

        glimmerhold_app app(singleQueue, cfg.ambient, cfg.shadowMapSize, cfg.msaa);
        gvk::imgui_manager ui(singleQueue, "imgui");

        gvk::run_application("Glimmerhold", mainWnd, app, ui);
    } catch (gvk::logic_error&) {
    } catch (gvk::runtime_error&) {
    } catch (avk::logic_error&) {
    } catch (avk::runtime_error&) {
    }
    return 0;
}
