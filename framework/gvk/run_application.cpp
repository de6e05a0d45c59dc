#include "gvk/run_application.hpp"

namespace gvk {

void run_application_with(const std::string& applicationName, window* mainWindow, std::vector<invokee*> invokees)
{
    auto& ctx = framework_context();
    ctx.initialize(applicationName);
    composition loop{mainWindow, std::move(invokees)};
    loop.start();
}

}  // namespace gvk
