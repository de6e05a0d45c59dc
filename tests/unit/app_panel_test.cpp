// The settings panel on a UI context of its own (no GPU): window title, first position, values.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include "glimmerhold_app.hpp"

namespace {
struct ui_context {
    ui_context()
    {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;  // no imgui.ini: as on a first run
        io.DisplaySize = ImVec2(1600, 900);
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~ui_context() { ImGui::DestroyContext(); }
};
}  // namespace

TEST(SettingsPanel, FirstShownAtTheTopLeftAndChangesNothingByItself)
{
    ui_context ui;
    avk::queue q;
    glimmerhold_app app{q, 0.5f, 2048, 1};
    app.mLightShow = std::make_unique<LightShow>(10, nullptr);
    for (int frame = 0; frame < 2; ++frame) {
        ImGui::NewFrame();
        app.draw_settings_panel();
        ImGui::Render();
    }
    ImGuiWindow* w = ImGui::FindWindowByName("Info & Settings");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Pos.x, 1.0f);
    EXPECT_EQ(w->Pos.y, 1.0f);
    // Nothing is clamped or changed by drawing.
    EXPECT_EQ(app.mAmbient, 0.5f);
    EXPECT_EQ(app.mLightShow->mAttenuation, glm::vec3(1.0f, 1.0f, 1.0f));
}
