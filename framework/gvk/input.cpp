/*
 * Gathers window events in a pending buffer and hands them to the frame's buffer through
 * take_from.
 */
#include "gvk/input.hpp"

namespace gvk {

void input_buffer::on_key(int key, int action)
{
    if (key < 0 || key >= key_count) return;
    if (action == 1) {  // a press event; repeats (2) do not count again
        mPressed[static_cast<std::size_t>(key)] = true;
        mDown[static_cast<std::size_t>(key)] = true;
    } else if (action == 0) {
        // mPressed stays set, so a key pressed and released between two frames still counts as
        // pressed.
        mDown[static_cast<std::size_t>(key)] = false;
    }
}

void input_buffer::on_mouse_button(int button, int action)
{
    if (button < 0 || button >= 8) return;
    mMouseDown[static_cast<std::size_t>(button)] = action != 0;
}

void input_buffer::take_from(input_buffer& pending)
{
    // Saved before mCursor is overwritten, so the delta spans exactly one take.
    mPreviousCursor = mCursor;
    mPressed = pending.mPressed;
    mDown = pending.mDown;
    mMouseDown = pending.mMouseDown;
    mCursor = pending.mCursor;
    // Only presses are cleared; held keys and buttons carry over until their release.
    pending.mPressed.fill(false);
}

}  // namespace gvk
