#pragma once
// The running main loop: its invokees, timer and per-frame input.
#include <chrono>
#include <functional>
#include <vector>
#include "gvk/input.hpp"
#include "gvk/invokee.hpp"

namespace gvk {

class window;

class timer {
public:
    void start();
    void tick();
    double delta_time() const { return mDelta; }  // seconds since the previous frame
    double absolute_time() const { return mAbsolute; }

private:
    std::chrono::steady_clock::time_point mStart, mLast;
    double mDelta = 0.0;
    double mAbsolute = 0.0;
};

class composition {
public:
    composition(window* mainWindow, std::vector<invokee*> invokees);
    ~composition();

    // Queues an invokee; it joins (and is initialised) at the start of the next frame.
    void add_element(invokee& element);
    // Removes an invokee at once (also called when an invokee is destroyed while this loop is current).
    void remove_element(invokee& element);
    // First invokee of type T, or null.
    template <typename T>
    T* element_by_type()
    {
        for (auto& e : mElements)
            if (auto* t = dynamic_cast<T*>(e.element)) return t;
        for (auto& e : mQueued)
            if (auto* t = dynamic_cast<T*>(e)) return t;
        return nullptr;
    }
    // Ends the loop after the current frame.
    void stop() { mStopRequested = true; }
    bool is_running() const { return mRunning; }
    bool stop_requested() const { return mStopRequested; }

    timer& time() { return mTimer; }
    input_buffer& input() { return mInput; }

    // Runs the loop until stopped; then waits for an idle device and finalizes every invokee.
    void start();
    // One iteration without a window (for tests of the loop logic): adds queued elements, ticks,
    // updates and renders every enabled element, swaps the input.
    void run_one_frame_without_window();

    // The invokees in their running order.
    std::vector<invokee*> ordered_elements() const;
    input_buffer& pending_input() { return mPendingInput; }

private:
    struct entry {
        invokee* element;
        long sequence;
    };
    void add_queued_elements();
    void sort_elements();
    void update_and_render(bool withWindow);

    window* mMainWindow;
    std::vector<entry> mElements;
    std::vector<invokee*> mQueued;
    long mSequence = 0;
    bool mStopRequested = false;
    bool mRunning = false;
    timer mTimer;
    input_buffer mInput;
    input_buffer mPendingInput;
    composition* mPrevious = nullptr;
};

// The loop that is running, or null.
composition* current_composition();

}  // namespace gvk
