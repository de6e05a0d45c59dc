// The settings panel, drawn by the UI pass while it is shown (F2).
#include <imgui.h>
#include "app/glimmerhold_app.hpp"

void glimmerhold_app::draw_settings_panel()
{
    ImGui::Begin("Info & Settings");
    // Applies only while ImGui has no stored position for the window, so a panel the user has
    // moved stays put.
    ImGui::SetWindowPos(ImVec2(1.0f, 1.0f), ImGuiCond_FirstUseEver);
    const float fps = ImGui::GetIO().Framerate;
    // At 60 FPS this shows 16.667 ms.
    ImGui::Text("%.3f ms/frame", 1000.0f / fps);
    ImGui::Text("%.1f FPS", fps);
    ImGui::TextColored(ImVec4(0.0f, 0.6f, 0.8f, 1.0f), "[F1]: Toggle input-mode");
    ImGui::TextColored(ImVec4(0.0f, 0.6f, 0.8f, 1.0f), " (UI vs. scene navigation)");
    ImGui::InputFloat("Ambient", &mAmbient, 0.1f, 0.0f, "%.3f");
    ImGui::Checkbox("Show GBuffer Attachment", &mShowGBufferAttachment);
    ImGui::InputInt("Attachment Nr", &mGBufferAttachmentIndex, 1, 100);
    ImGui::Checkbox("Single light", &mSingleLight);
    // Not clamped: with "Single light" on, record_deferred_pass compares it with the light
    // indices, so -1 or a number past the last light draws no light volume.
    ImGui::InputInt("Single Light index", &mSingleLightIndex, 1, 100);
    // The fields below edit the light show in place; the pointer is null until it has been
    // created.
    if (mLightShow) {
        ImGui::InputFloat("Attenutaion c", &mLightShow->mAttenuation.x, 0.0f, 0.0f, "%.3f");
        ImGui::InputFloat("Attenutaion l", &mLightShow->mAttenuation.y, 0.0f, 0.0f, "%.3f");
        ImGui::InputFloat("Attenutaion q", &mLightShow->mAttenuation.z, 0.0f, 0.0f, "%.3f");
        ImGui::InputFloat("Intensity", &mLightShow->mIntensity, 0.0f, 0.0f, "%.3f");
    }
    ImGui::End();
}
