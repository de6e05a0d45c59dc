/*
 * Runs the frame loop over a set of invokees that it points to but does not own. Each frame first
 * takes in queued elements, then ticks the timer, updates, renders and finally takes over the
 * input gathered meanwhile. start brackets this loop with initialize and finalize calls, while the
 * windowless variant runs a single iteration. A file-wide pointer names the current composition
 * and is put back when a run ends, so runs can nest.
 */
#include "gvk/composition.hpp"
#include <algorithm>
#include <GLFW/glfw3.h>
#include "gvk/context_vulkan.hpp"
#include "gvk/window.hpp"

namespace gvk {

namespace {
composition* gCurrent = nullptr;
}

composition* current_composition() { return gCurrent; }

void timer::start()
{
    mStart = mLast = std::chrono::steady_clock::now();
    mDelta = 0.0;
    mAbsolute = 0.0;
}

void timer::tick()
{
    auto now = std::chrono::steady_clock::now();
    mDelta = std::chrono::duration<double>(now - mLast).count();
    // Measured from the start and not summed from deltas, so rounding does not build up. With
    // ticks 16 ms and 36 ms after the start, the second gives a delta of 0.020 and an absolute
    // time of 0.036.
    mAbsolute = std::chrono::duration<double>(now - mStart).count();
    mLast = now;
}

composition::composition(window* mainWindow, std::vector<invokee*> invokees) : mMainWindow{mainWindow}
{
    for (auto* i : invokees) mElements.push_back({i, mSequence++});
    sort_elements();
}

composition::~composition()
{
    if (gCurrent == this) gCurrent = mPrevious;
}

void composition::add_element(invokee& element) { mQueued.push_back(&element); }

void composition::remove_element(invokee& element)
{
    mElements.erase(
        std::remove_if(mElements.begin(), mElements.end(), [&](const entry& e) { return e.element == &element; }),
        mElements.end());
    // An element removed before its first frame is still in the queue, so both lists are searched.
    mQueued.erase(std::remove(mQueued.begin(), mQueued.end(), &element), mQueued.end());
}

void composition::sort_elements()
{
    // Ascending order; among equal orders, the later addition first.
    std::stable_sort(mElements.begin(), mElements.end(), [](const entry& a, const entry& b) {
        // Orders are read only when sorting, so a changed order takes effect at the next sort.
        // With A and B at order 0, added in that sequence, and C at -1, the result is C, B, A.
        int oa = a.element->execution_order(), ob = b.element->execution_order();
        if (oa != ob) return oa < ob;
        return a.sequence > b.sequence;
    });
}

std::vector<invokee*> composition::ordered_elements() const
{
    std::vector<invokee*> out;
    for (auto& e : mElements) out.push_back(e.element);
    return out;
}

void composition::add_queued_elements()
{
    if (mQueued.empty()) return;
    // The queue is emptied before any initializer runs, so an element added by an initializer
    // waits for the next frame and does not disturb this loop.
    auto queued = std::move(mQueued);
    mQueued.clear();
    for (auto* q : queued) mElements.push_back({q, mSequence++});
    sort_elements();
    for (auto* q : queued) q->initialize();
}

void composition::update_and_render(bool withWindow)
{
    mTimer.tick();
    // Iterate a snapshot (an update may add elements) and skip any element removed meanwhile
    // (one that was destroyed during the frame).
    auto present = [this](invokee* e) {
        // Compares addresses only, so it can be asked about an element that no longer exists; it
        // must therefore come before any call on the element.
        return std::any_of(mElements.begin(), mElements.end(), [e](const entry& x) { return x.element == e; });
    };
    auto elements = ordered_elements();
    for (auto* e : elements)
        if (present(e) && e->is_enabled()) e->update();
    if (withWindow) mMainWindow->sync_before_render();
    elements = ordered_elements();
    for (auto* e : elements)
        if (present(e) && e->is_render_enabled()) e->render();
    if (withWindow) mMainWindow->render_frame_end();
}

void composition::run_one_frame_without_window()
{
    composition* previous = gCurrent;
    gCurrent = this;
    // Only the first call initializes the elements, as mRunning stays set between calls.
    if (!mRunning) {
        mRunning = true;
        mTimer.start();
        for (auto* e : ordered_elements()) e->initialize();
    }
    add_queued_elements();
    update_and_render(false);
    mInput.take_from(mPendingInput);
    gCurrent = previous;
}

void composition::start()
{
    // The destructor also runs when an initializer or a frame throws, so the current pointer never
    // stays on a loop that has ended.
    struct current_guard {
        composition* self;
        composition* previous;
        ~current_guard()
        {
            gCurrent = previous;
            self->mRunning = false;
        }
    } guard{this, gCurrent};
    mPrevious = gCurrent;
    gCurrent = this;
    mRunning = true;
    auto& ctx = framework_context();

    for (auto* e : ordered_elements()) e->initialize();
    mTimer.start();
    // The initializers made no X call for a while: the connection is asked before the next one.
    if (mMainWindow && mMainWindow->handle() && !window_base::connection_lost_on_asking() && !mMainWindow->is_gone()) {
        double x = 0, y = 0;
        glfwGetCursorPos(mMainWindow->handle(), &x, &y);
        // Both buffers get the real position, so the first frame does not depend on their initial
        // one.
        mPendingInput.reset_cursor({x, y});
        mInput.reset_cursor({x, y});
    }
    while (!mStopRequested) {
        ctx.work_off_main_thread_queue();
        add_queued_elements();
        update_and_render(true);
        while (mMainWindow->is_minimised() && !mStopRequested) glfwWaitEventsTimeout(0.1);
        glfwPollEvents();
        mInput.take_from(mPendingInput);
    }
    // Finalizers may destroy resources that submitted frames still use, so the device has to be
    // idle first.
    ctx.device().waitIdle();
    for (auto* e : ordered_elements()) e->finalize();
}

}  // namespace gvk
