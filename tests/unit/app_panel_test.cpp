// The settings panel on a UI context of its own (no GPU): window title, first position, and what each
// widget edits when it is used through the UI library's mouse and keyboard input.
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include "app/glimmerhold_app.hpp"

namespace {
constexpr int enterKey = 257;  // key numbers of the windowing library, as the UI manager maps them
constexpr int aKey = 65;

struct ui_context {
    ui_context()
    {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;  // no imgui.ini: as on a first run
        io.DisplaySize = ImVec2(1600, 900);
        io.DeltaTime = 1.0f / 60.0f;
        io.KeyMap[ImGuiKey_Enter] = enterKey;
        io.KeyMap[ImGuiKey_A] = aKey;
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~ui_context() { ImGui::DestroyContext(); }
};

// Everything the panel may edit.
struct panel_values {
    float ambient;
    bool showAttachment;
    std::int32_t attachment;
    bool singleLight;
    std::int32_t singleLightIndex;
    glm::vec3 attenuation;
    float intensity;
    bool operator==(const panel_values&) const = default;
};

std::ostream& operator<<(std::ostream& o, const panel_values& v)
{
    return o << "{ambient " << v.ambient << ", show attachment " << v.showAttachment << ", attachment " << v.attachment
             << ", single light " << v.singleLight << ", index " << v.singleLightIndex << ", attenuation "
             << v.attenuation.x << " " << v.attenuation.y << " " << v.attenuation.z << ", intensity " << v.intensity
             << "}";
}

// The application with its light show, and the panel drawn once per UI frame.
struct panel_fixture {
    ui_context ui;
    avk::queue queue;
    glimmerhold_app app{queue, 0.5f, 2048, 1};

    panel_fixture()
    {
        app.mLightShow = std::make_unique<LightShow>(10, nullptr);
        app.mLightShow->mAttenuation = {1.0f, 0.1f, 0.01f};
        app.mLightShow->mIntensity = 1.0f;
        for (int i = 0; i < 3; ++i) frame();  // the window fits its contents
    }

    panel_values values() const
    {
        return {app.mAmbient,          app.mShowGBufferAttachment,   app.mGBufferAttachmentIndex, app.mSingleLight,
                app.mSingleLightIndex, app.mLightShow->mAttenuation, app.mLightShow->mIntensity};
    }

    void frame()
    {
        ImGui::NewFrame();
        app.draw_settings_panel();
        ImGui::Render();
    }

    // The identifier of the widget labelled `label` in the panel, or of its step button `button`.
    static ImGuiID widget_id(const char* label, const char* button)
    {
        ImGui::NewFrame();
        ImGui::Begin("Info & Settings");
        ImGuiID id = 0;
        if (button) {
            ImGui::PushID(label);
            id = ImGui::GetID(button);
            ImGui::PopID();
        } else {
            id = ImGui::GetID(label);
        }
        ImGui::End();
        ImGui::EndFrame();
        return id;
    }

    // The middle of the points of the panel at which the mouse hovers the widget.
    std::optional<ImVec2> locate(const char* label, const char* button = nullptr)
    {
        const ImGuiID id = widget_id(label, button);
        ImGuiWindow* w = ImGui::FindWindowByName("Info & Settings");
        if (!w) return std::nullopt;
        ImVec2 sum{0, 0};
        int hits = 0;
        ImGuiIO& io = ImGui::GetIO();
        for (float y = w->Pos.y; y < w->Pos.y + w->Size.y; y += 2.0f)
            for (float x = w->Pos.x; x < w->Pos.x + w->Size.x; x += 3.0f) {
                io.MousePos = ImVec2(x, y);
                frame();
                if (GImGui->HoveredId == id) {
                    sum.x += x;
                    sum.y += y;
                    ++hits;
                }
            }
        if (hits == 0) return std::nullopt;
        return ImVec2(sum.x / hits, sum.y / hits);
    }

    void click(ImVec2 at)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = at;
        frame();
        io.MouseDown[0] = true;
        frame();
        io.MouseDown[0] = false;
        frame();
    }

    void key(int k, bool ctrl = false)
    {
        ImGuiIO& io = ImGui::GetIO();
        io.KeyCtrl = ctrl;
        io.KeysDown[k] = true;
        frame();
        io.KeysDown[k] = false;
        io.KeyCtrl = false;
        frame();
    }

    // Clicks into a number field, replaces its text by `text` and ends the edit with Enter.
    void type_into(ImVec2 field, const std::string& text)
    {
        click(field);
        key(aKey, true);  // select all
        for (char c : text) ImGui::GetIO().AddInputCharacter(static_cast<unsigned int>(c));
        frame();
        key(enterKey);
    }
};

// Draws the panel in `frames` UI frames; the panel's window in the UI library.
ImGuiWindow* draw_panel(glimmerhold_app& app, int frames)
{
    for (int frame = 0; frame < frames; ++frame) {
        ImGui::NewFrame();
        app.draw_settings_panel();
        ImGui::Render();
    }
    return ImGui::FindWindowByName("Info & Settings");
}

}  // namespace

TEST(SettingsPanel, FirstShownAtTheTopLeftAndChangesNothingByItself)
{
    ui_context ui;
    avk::queue q;
    glimmerhold_app app{q, 0.5f, 2048, 1};
    app.mLightShow = std::make_unique<LightShow>(10, nullptr);
    ImGuiWindow* w = draw_panel(app, 2);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Pos.x, 1.0f);
    EXPECT_EQ(w->Pos.y, 1.0f);
    // Nothing is clamped or changed by drawing.
    EXPECT_EQ(app.mAmbient, 0.5f);
    EXPECT_EQ(app.mLightShow->mAttenuation, glm::vec3(1.0f, 1.0f, 1.0f));
}

TEST(SettingsPanel, ThePositionTheUiLibrarySavedIsKept)
{
    // What imgui.ini holds from an earlier run, and where the panel must stand.
    struct row {
        const char* ini;
        ImVec2 position;
    };
    const row rows[] = {
        {"[Window][Info & Settings]\nPos=300,200\nSize=350,260\nCollapsed=0\n", {300, 200}},
        {"[Window][Info & Settings]\nPos=0,640\nSize=350,260\nCollapsed=0\n", {0, 640}},
        {"[Window][Another window]\nPos=300,200\nSize=350,260\nCollapsed=0\n", {1, 1}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.ini);
        ui_context ui;
        ImGui::LoadIniSettingsFromMemory(r.ini);
        avk::queue q;
        glimmerhold_app app{q, 0.5f, 2048, 1};
        ImGuiWindow* w = draw_panel(app, 3);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Pos.x, r.position.x);
        EXPECT_EQ(w->Pos.y, r.position.y);
    }
}

TEST(SettingsPanel, EachWidgetEditsItsOwnValueOnly)
{
    // Widget, what is done with it (text typed into the field, a click on a step button, or a click
    // on a check box), and the value it must change; every other value stays as it was.
    struct row {
        const char* label;
        const char* button;  // step button, or null
        const char* text;    // typed text, or null for a click
        void (*change)(panel_values&);
    };
    const row rows[] = {
        {"Ambient", nullptr, "2.5", [](panel_values& v) { v.ambient = 2.5f; }},
        {"Ambient", "-", nullptr, [](panel_values& v) { v.ambient = 0.5f - 0.1f; }},
        {"Ambient", "+", nullptr, [](panel_values& v) { v.ambient = 0.5f + 0.1f; }},
        {"Show GBuffer Attachment", nullptr, nullptr, [](panel_values& v) { v.showAttachment = true; }},
        {"Attachment Nr", nullptr, "5", [](panel_values& v) { v.attachment = 5; }},
        {"Attachment Nr", "+", nullptr, [](panel_values& v) { v.attachment = 1; }},
        {"Attachment Nr", "-", nullptr, [](panel_values& v) { v.attachment = -1; }},  // not limited
        {"Single light", nullptr, nullptr, [](panel_values& v) { v.singleLight = true; }},
        {"Single Light index", nullptr, "100", [](panel_values& v) { v.singleLightIndex = 100; }},
        {"Single Light index", "+", nullptr, [](panel_values& v) { v.singleLightIndex = 1; }},
        {"Attenutaion c", nullptr, "0.25", [](panel_values& v) { v.attenuation.x = 0.25f; }},
        {"Attenutaion l", nullptr, "1e-3", [](panel_values& v) { v.attenuation.y = 0.001f; }},
        {"Attenutaion q", nullptr, "0", [](panel_values& v) { v.attenuation.z = 0.0f; }},
        {"Intensity", nullptr, "3.5", [](panel_values& v) { v.intensity = 3.5f; }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string{r.label} + (r.button ? std::string{" "} + r.button : std::string{}));
        panel_fixture f;
        panel_values expected = f.values();
        r.change(expected);
        const auto at = f.locate(r.label, r.button);
        ASSERT_TRUE(at.has_value()) << "no such widget in the panel";
        if (r.text) f.type_into(*at, r.text);
        else f.click(*at);
        EXPECT_EQ(f.values(), expected);
    }
}
