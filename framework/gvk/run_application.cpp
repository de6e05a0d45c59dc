#include "gvk/run_application.hpp"
#include <exception>
#include "avk/errors.hpp"
#include "gvk/errors.hpp"

namespace gvk {

namespace {

void run(context_vulkan& ctx, const std::string& applicationName, window* mainWindow, std::vector<invokee*> invokees)
{
    ctx.initialize(applicationName);
    composition loop{mainWindow, std::move(invokees)};
    try {
        loop.start();
    } catch (...) {
        // The invokees are destroyed right after this (while the error travels to main): let the
        // GPU finish what was submitted, so nothing they own is still in use.
        ctx.wait_until_idle();
        throw;
    }
}

}  // namespace

void run_application_with(const std::string& applicationName, window* mainWindow, std::vector<invokee*> invokees)
{
    auto& ctx = framework_context();
    // The framework's and the Vulkan layer's own errors go on as they are; any other error (a failed
    // Vulkan call, an error of a library or of the standard library) becomes the framework's runtime
    // error, so that the run ends the way those do.
    try {
        run(ctx, applicationName, mainWindow, std::move(invokees));
    } catch (const logic_error&) {
        throw;
    } catch (const runtime_error&) {
        throw;
    } catch (const avk::logic_error&) {
        throw;
    } catch (const avk::runtime_error&) {
        throw;
    } catch (const vk::SystemError& e) {
        throw runtime_error(std::string{"A Vulkan call failed: "} + e.what());
    } catch (const std::exception& e) {
        throw runtime_error(std::string{"Unexpected error: "} + e.what());
    }
}

}  // namespace gvk
