#pragma once
// Keyboard and mouse state per frame: keys pressed since the previous frame (a press counts once;
// holding a key or key repeat does not count again), keys held, cursor position and movement.
#include <array>
#include <glm/glm.hpp>

namespace gvk {

// Key numbers are those of the windowing library (GLFW).
enum class key_code : int {
    space = 32,
    a = 65,
    c = 67,
    d = 68,
    e = 69,
    h = 72,
    q = 81,
    s = 83,
    w = 87,
    escape = 256,
    f1 = 290,
    f2 = 291,
    f3 = 292,
    f4 = 293,
    left_shift = 340,
    left_control = 341,
    right_shift = 344,
    right_control = 345,
};

class input_buffer {
public:
    static constexpr int key_count = 512;

    bool key_pressed(key_code k) const { return in_range(k) && mPressed[idx(k)]; }
    bool key_down(key_code k) const { return in_range(k) && mDown[idx(k)]; }
    bool mouse_button_down(int button) const { return button >= 0 && button < 8 && mMouseDown[button]; }
    glm::dvec2 cursor_position() const { return mCursor; }
    glm::dvec2 delta_cursor_position() const { return mCursor - mPreviousCursor; }

    // Event side (filled while window events are polled).
    void on_key(int key, int action);  // action: 0 release, 1 press, 2 repeat
    void on_mouse_button(int button, int action);
    void on_cursor(glm::dvec2 pos) { mCursor = pos; }
    // Sets the cursor without producing movement (after a programmatic cursor move).
    void reset_cursor(glm::dvec2 pos) { mCursor = mPreviousCursor = pos; }

    // Prepares the accumulated events of `pending` as this frame's input and clears the
    // per-frame presses of `pending`.
    void take_from(input_buffer& pending);

private:
    static bool in_range(key_code k) { return static_cast<int>(k) >= 0 && static_cast<int>(k) < key_count; }
    static std::size_t idx(key_code k) { return static_cast<std::size_t>(k); }
    std::array<bool, key_count> mPressed{};
    std::array<bool, key_count> mDown{};
    std::array<bool, 8> mMouseDown{};
    glm::dvec2 mCursor{0.0};
    glm::dvec2 mPreviousCursor{0.0};
};

}  // namespace gvk
