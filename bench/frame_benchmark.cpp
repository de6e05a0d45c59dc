// Frame-time benchmark: runs the demo for a fixed number of frames at 1600x900 and prints the
// frame time (median, min, max), the time from start to the fourth frame, and the peak memory.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <GLFW/glfw3.h>
#include <sys/resource.h>
#include "avk/errors.hpp"
#include "glimmerhold_app.hpp"
#include "gvk/composition.hpp"
#include "gvk/context_vulkan.hpp"
#include "gvk/errors.hpp"
#include "gvk/imgui_manager.hpp"
#include "gvk/run_application.hpp"

namespace {

using clock_type = std::chrono::steady_clock;

class frame_meter : public gvk::invokee {
public:
    frame_meter(int frames, clock_type::time_point start) : mFrames{frames}, mStart{start} {}
    int execution_order() const override { return 1000000; }  // after everything else
    void update() override
    {
        auto now = clock_type::now();
        ++mCount;
        if (mCount == 4) mToFourth = std::chrono::duration<double, std::milli>(now - mStart).count();
        if (mCount > 4) mTimes.push_back(std::chrono::duration<double, std::milli>(now - mLast).count());
        mLast = now;
        if (static_cast<int>(mTimes.size()) >= mFrames) gvk::current_composition()->stop();
    }
    std::vector<double> mTimes;
    double mToFourth = 0.0;

private:
    int mFrames;
    int mCount = 0;
    clock_type::time_point mStart, mLast;
};

}  // namespace

int main(int argc, char** argv)
{
    int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    auto start = clock_type::now();
    frame_meter meter{frames, start};
    try {
        auto* wnd = gvk::framework_context().create_window("Glimmerhold");
        wnd->set_resolution({1600, 900});
        wnd->set_is_resizable(false);
        wnd->set_presentaton_mode(gvk::presentation_mode::mailbox);
        wnd->set_number_of_concurrent_frames(1);
        wnd->open();
        auto& q = gvk::framework_context().create_queue({}, avk::queue_selection_preference::versatile_queue, wnd, 0.5f);
        wnd->add_queue_family_ownership(q);
        wnd->set_present_queue(q);
        glimmerhold_app app(q, 0.0f, 2048, 1);
        gvk::imgui_manager ui(q, "imgui");
        gvk::run_application("Glimmerhold", wnd, app, ui, meter);
    } catch (gvk::runtime_error&) {
        return 1;
    } catch (avk::runtime_error&) {
        return 1;
    } catch (gvk::logic_error&) {
        return 1;
    } catch (avk::logic_error&) {
        return 1;
    }
    auto t = meter.mTimes;
    if (t.empty()) return 1;
    std::sort(t.begin(), t.end());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("| measure                      | value      |\n");
    std::printf("|------------------------------|------------|\n");
    std::printf("| frames measured              | %10zu |\n", t.size());
    std::printf("| frame time median (ms)       | %10.2f |\n", t[t.size() / 2]);
    std::printf("| frame time min (ms)          | %10.2f |\n", t.front());
    std::printf("| frame time max (ms)          | %10.2f |\n", t.back());
    std::printf("| start to fourth frame (ms)   | %10.1f |\n", meter.mToFourth);
    std::printf("| peak memory (MiB)            | %10.1f |\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
