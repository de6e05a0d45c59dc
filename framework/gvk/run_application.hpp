#pragma once
// Starts the framework: makes the Vulkan instance and device, runs the main loop with the given
// invokees until one stops it, waits for the device to be idle and finalizes every invokee.
#include <string>
#include <vector>
#include "gvk/composition.hpp"
#include "gvk/context_vulkan.hpp"

namespace gvk {

void run_application_with(const std::string& applicationName, window* mainWindow, std::vector<invokee*> invokees);

template <typename... Invokees>
void run_application(const std::string& applicationName, window* mainWindow, Invokees&... invokees)
{
    run_application_with(applicationName, mainWindow, std::vector<invokee*>{&invokees...});
}

}  // namespace gvk

using gvk::run_application;
