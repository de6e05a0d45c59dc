#include <chrono>
#include <string>
#include <thread>
#include <vector>
#include <gtest/gtest.h>
#include "gvk/composition.hpp"

namespace {

std::vector<std::string> gCalls;

class recorder : public gvk::invokee {
public:
    recorder(std::string tag, int order) : mTag{std::move(tag)}, mOrder{order} {}
    int execution_order() const override { return mOrder; }
    void initialize() override { gCalls.push_back("init " + mTag); }
    void update() override { gCalls.push_back("update " + mTag); }
    void render() override { gCalls.push_back("render " + mTag); }
    std::string mTag;
    int mOrder;
};

class key_watcher : public gvk::invokee {
public:
    void update() override
    {
        if (gvk::current_composition()->input().key_pressed(gvk::key_code::h)) ++presses;
        if (gvk::current_composition()->input().key_down(gvk::key_code::h)) ++framesDown;
    }
    int presses = 0;
    int framesDown = 0;
};

}  // namespace

TEST(Composition, ExecutionOrderAscendingAndLaterAdditionFirstAmongEquals)
{
    gCalls.clear();
    recorder app{"app", 0}, ui{"ui", 100000}, early{"early", -5};
    gvk::composition loop{nullptr, {&app, &ui, &early}};
    loop.run_one_frame_without_window();
    std::vector<std::string> expected = {"init early", "init app",     "init ui",    "update early", "update app",
                                         "update ui",  "render early", "render app", "render ui"};
    EXPECT_EQ(gCalls, expected);

    // A queued element joins at the start of the next frame, is initialised then, and runs before
    // the earlier element of equal order.
    gCalls.clear();
    recorder camera{"camera", 0};
    loop.add_element(camera);
    EXPECT_EQ(loop.element_by_type<recorder>(), &early);  // found by type, first in running order
    loop.run_one_frame_without_window();
    expected = {"init camera",  "update early",  "update camera", "update app", "update ui",
                "render early", "render camera", "render app",    "render ui"};
    EXPECT_EQ(gCalls, expected);
}

TEST(Composition, DisabledElementsAreSkippedAndDestroyedElementsLeave)
{
    gCalls.clear();
    recorder a{"a", 0};
    auto* b = new recorder{"b", 1};
    gvk::composition loop{nullptr, {&a, b}};
    loop.run_one_frame_without_window();
    a.disable(false);  // updates off, render still on
    gCalls.clear();
    loop.run_one_frame_without_window();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"update b", "render a", "render b"}));
    a.enable();
    // Destroyed while its loop is current (inside a frame): it leaves the loop at once.
    struct destroyer : gvk::invokee {
        recorder* victim;
        void update() override
        {
            delete victim;
            victim = nullptr;
        }
    } killer;
    killer.victim = b;
    loop.add_element(killer);
    loop.run_one_frame_without_window();
    gCalls.clear();
    loop.run_one_frame_without_window();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"update a", "render a"}));
}

TEST(Composition, APressCountsOnceHoldingAndRepeatDoNot)
{
    key_watcher w;
    gvk::composition loop{nullptr, {&w}};
    const int h = static_cast<int>(gvk::key_code::h);
    loop.pending_input().on_key(h, 1);    // press
    loop.run_one_frame_without_window();  // events are taken at the end of this frame
    loop.pending_input().on_key(h, 2);    // key repeat while held
    loop.run_one_frame_without_window();
    loop.pending_input().on_key(h, 2);
    loop.run_one_frame_without_window();
    loop.pending_input().on_key(h, 0);  // release
    loop.run_one_frame_without_window();
    loop.run_one_frame_without_window();
    EXPECT_EQ(w.presses, 1);
    EXPECT_EQ(w.framesDown, 3);
    // Press and release within one poll still counts as one press.
    loop.pending_input().on_key(h, 1);
    loop.pending_input().on_key(h, 0);
    loop.run_one_frame_without_window();
    loop.run_one_frame_without_window();
    EXPECT_EQ(w.presses, 2);
}

TEST(Composition, NoLoopIsCurrentOutsideAFrame)
{
    recorder a{"a", 0};
    gvk::composition loop{nullptr, {&a}};
    EXPECT_EQ(gvk::current_composition(), nullptr);
    loop.run_one_frame_without_window();
    EXPECT_EQ(gvk::current_composition(), nullptr);
}

// A frame that comes long after the previous one (the window was minimised meanwhile) gets the
// whole gap as its delta: the timer has no upper bound.
TEST(Composition, FrameDeltaCoversAPauseOfTheLoop)
{
    struct delta_watcher : gvk::invokee {
        void update() override { deltas.push_back(gvk::current_composition()->time().delta_time()); }
        std::vector<double> deltas;
    } w;
    gvk::composition loop{nullptr, {&w}};
    loop.run_one_frame_without_window();
    loop.run_one_frame_without_window();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    loop.run_one_frame_without_window();
    ASSERT_EQ(w.deltas.size(), 3u);
    EXPECT_GE(w.deltas[2], 1.5);
    EXPECT_GE(loop.time().absolute_time(), 1.5);
}
