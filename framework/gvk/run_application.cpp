#include "gvk/run_application.hpp"

namespace gvk {

void run_application_with(const std::string& applicationName, window* mainWindow, std::vector<invokee*> invokees)
{
    auto& ctx = framework_context();
    ctx.initialize(applicationName);
    composition loop{mainWindow, std::move(invokees)};
    try {
        loop.start();
    } catch (...) {
        // The invokees are destroyed right after this (while the error travels to main): let the
        // GPU finish what was submitted, so nothing they own is still in use.
        if (ctx.is_initialized()) ctx.device().waitIdle();
        throw;
    }
}

}  // namespace gvk
