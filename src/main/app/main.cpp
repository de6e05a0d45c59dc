// Program entry: reads the settings, opens the window, requests the queue, and runs the main loop
// with the application object and the UI manager.
#include <iostream>
#include "app/glimmerhold_app.hpp"
#include "app/settings.hpp"
#include "avk/errors.hpp"
#include "gvk/errors.hpp"
#include "gvk/imgui_manager.hpp"
#include "gvk/main_window.hpp"
#include "gvk/run_application.hpp"

int main(int, char**, char**)
{
    try {
        // The file lives in assets/ below the working directory.
        settings cfg = load_settings("assets/settings.ini", std::cerr);
        std::cout << "using screen size " << cfg.width << "x" << cfg.height << std::endl;

        auto [mainWnd, singleQueue] = gvk::open_main_window(
            "Glimmerhold", {static_cast<unsigned>(cfg.width), static_cast<unsigned>(cfg.height)}, cfg.fullscreen);

        glimmerhold_app app(singleQueue, cfg.ambient, cfg.shadowMapSize, cfg.msaa);
        gvk::imgui_manager ui(singleQueue, "imgui");

        gvk::run_application("Glimmerhold", &mainWnd, app, ui);
    }
    // The handlers are empty on purpose: these error types write their error line when they are made,
    // so nothing is left to report. The locals are destroyed on the way out and the program returns 0.
    catch (gvk::logic_error&) {
    } catch (gvk::runtime_error&) {
    } catch (avk::logic_error&) {
    } catch (avk::runtime_error&) {
    }
    return 0;
}
