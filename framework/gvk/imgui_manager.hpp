#pragma once
// The on-screen UI: Dear ImGui with its GLFW and Vulkan back ends. While enabled it runs its UI
// callbacks every frame and draws their result onto the current back buffer after the application's
// render. Input reaches the UI only while the accept-input flag is set.
#include <string>
#include <vector>
#include <vulkan/vulkan.hpp>
#include "avk/queue.hpp"
#include "avk/renderpass.hpp"
#include "avk/unique_function.hpp"
#include "gvk/invokee.hpp"

namespace gvk {

class window;

class imgui_manager : public invokee {
public:
    imgui_manager(avk::queue& q, std::string name = "imgui", std::optional<avk::renderpass> renderpass = std::nullopt);
    ~imgui_manager() override;

    int execution_order() const override { return 100000; }
    void initialize() override;
    void update() override;
    void render() override;
    void finalize() override;

    void add_ui_callback(avk::unique_function<void()> callback) { mCallbacks.push_back(std::move(callback)); }
    void set_accept_input(bool accept) { mAcceptInput = accept; }
    bool accepts_input() const { return mAcceptInput; }
    std::size_t number_of_ui_callbacks() const { return mCallbacks.size(); }

private:
    // Passes the window's key, character, mouse-button and scroll input on to the UI while it
    // accepts input.
    void hook_input(window& wnd);
    // Records and submits the font texture's upload and waits for it.
    void upload_fonts();
    void shutdown();
    avk::queue* mQueue;
    std::optional<avk::renderpass> mRenderpass;
    std::vector<avk::unique_function<void()>> mCallbacks;
    bool mAcceptInput = true;
    bool mInitialised = false;
    vk::DescriptorPool mDescriptorPool;
};

}  // namespace gvk
