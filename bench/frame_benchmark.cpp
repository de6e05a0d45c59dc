// Frame-time benchmark: renders frozen frames of the real scene (demo time, beat and camera fixed at
// chosen times) on an offscreen device, each alternated with the same frame built from trivial
// shaders (the floor: same passes, draws and barriers, constant G-buffer fill, a constant colour
// for every lit screen). The ratio project/floor is what counts: the machine's load hits both alike.
// Times are per frame, wall clock and process CPU (the driver's worker threads run in this process).
// Each demo time is measured at several points of the music pulse: without music the beat follows
// the run time, 0 at every multiple of 500 ms (spotlights and light show dark, their volumes empty),
// 0.5 at 125 ms and 1 at 250 ms after it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include <sys/resource.h>
#include "app/glimmerhold_app.hpp"
#include "app/settings.hpp"
#include "avk/errors.hpp"
#include "gvk/context_vulkan.hpp"
#include "gvk/errors.hpp"
#include "gvk/main_window.hpp"
#include "scene/light_show.hpp"
#include "scene/light_sphere.hpp"

namespace fs = std::filesystem;

namespace {

struct options {
    int width = 1600;
    int height = 900;
    int shadowMapSize = 2048;
    std::vector<int> msaa{1};
    std::vector<double> times{25.0, 45.0, 80.0};
    // Seconds after each demo time: beat 0, 0.5 and 1 when the time is a multiple of 500 ms.
    std::vector<double> offsets{0.0, 0.125, 0.25};
    int frames = 2;
    bool passes = true;
    fs::path baseline;  // run folder of a build to compare with (its shaders/)
};

const char* const kUsage =
    "usage: frame_benchmark [--width W] [--height H] [--shadow S] [--msaa 1,4] [--times 25,45,80]\n"
    "                       [--offsets 0,0.125,0.25] [--frames N] [--no-passes] [--baseline FOLDER]\n"
    "Defaults: width, height, shadow size and msaa from assets/settings.ini; times 25,45,80 s, each\n"
    "at the offsets 0, 0.125 and 0.25 s (beat 0, 0.5 and 1); 2 frames per frozen frame.\n"
    "--baseline: a run folder whose shaders/ holds another build's shaders, measured alongside.\n";

template <typename T>
std::vector<T> parse_list(const std::string& text)
{
    std::vector<T> out;
    std::stringstream in{text};
    std::string item;
    while (std::getline(in, item, ',')) {
        std::stringstream one{item};
        T value{};
        if (!(one >> value)) throw std::invalid_argument("not a number list: " + text);
        out.push_back(value);
    }
    if (out.empty()) throw std::invalid_argument("empty list");
    return out;
}

options parse_options(int argc, char** argv)
{
    options o;
    const settings s = load_settings("assets/settings.ini", std::cerr);
    o.width = s.width;
    o.height = s.height;
    o.shadowMapSize = s.shadowMapSize;
    o.msaa = {s.msaa};
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        auto value = [&]() -> std::string {
            if (k + 1 >= argc) throw std::invalid_argument(a + " needs a value");
            return argv[++k];
        };
        if (a == "--width") o.width = std::stoi(value());
        else if (a == "--height") o.height = std::stoi(value());
        else if (a == "--shadow") o.shadowMapSize = std::stoi(value());
        else if (a == "--msaa") o.msaa = parse_list<int>(value());
        else if (a == "--times") o.times = parse_list<double>(value());
        else if (a == "--offsets") o.offsets = parse_list<double>(value());
        else if (a == "--frames") o.frames = std::max(1, std::stoi(value()));
        else if (a == "--no-passes") o.passes = false;
        else if (a == "--baseline") o.baseline = fs::absolute(value());
        else throw std::invalid_argument("unknown option " + a);
    }
    if (o.width <= 0 || o.height <= 0) throw std::invalid_argument("the size must be positive");
    // The frozen frames, in the order the time lines reach them (they only step forwards).
    std::vector<double> at;
    for (double t : o.times)
        for (double d : o.offsets) {
            // Bounded, so that stepping the time lines there in frames of 1/60 s stays short.
            if (!(t + d >= 0.0 && t + d <= 1000.0))
                throw std::invalid_argument("demo times (time + offset) must lie between 0 and 1000 s");
            at.push_back(t + d);
        }
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    o.times = at;
    return o;
}

double process_cpu_ms()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double wall_ms()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct sample {
    double wall = 0.0;
    double cpu = 0.0;
};

struct summary {
    double median = 0.0, min = 0.0, max = 0.0;
};

summary summarize(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return {n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) * 0.5, v.front(), v.back()};
}

// A run folder of another build (the floor, a baseline): its own shaders/, where any shader it
// lacks is linked from the program's, and assets/ linked.
void prepare_run_folder(const fs::path& runFolder, const fs::path& folder)
{
    fs::create_directories(folder / "shaders");
    if (!fs::exists(folder / "assets"))
        fs::create_directory_symlink(fs::absolute(runFolder / "assets"), folder / "assets");
    for (const auto& entry : fs::directory_iterator(runFolder / "shaders")) {
        if (entry.path().extension() != ".spv") continue;
        const fs::path target = folder / "shaders" / entry.path().filename();
        if (!fs::exists(target)) fs::create_symlink(fs::absolute(entry.path()), target);
    }
}

// One frame as the main loop runs it: fence and back buffer, the application's render, the
// framework's closing submission; then waits for the device so that the frame's work is done.
sample timed_frame(glimmerhold_app& app)
{
    auto& wnd = *gvk::framework_context().main_window();
    const double w0 = wall_ms();
    const double c0 = process_cpu_ms();
    wnd.sync_before_render();
    app.render();
    wnd.render_frame_end();
    gvk::framework_context().device().waitIdle();
    return {wall_ms() - w0, process_cpu_ms() - c0};
}

// The application with its scene and render set-up, its shaders from `folder`, the flight running
// and no music (the beat follows the run time, so a demo time fixes it).
std::unique_ptr<glimmerhold_app> make_app(avk::queue& queue, const options& o, int msaa, const fs::path& folder,
                                          double& startupMs)
{
    const fs::path back = fs::current_path();
    fs::current_path(folder);
    const double w0 = wall_ms();
    auto app = std::make_unique<glimmerhold_app>(queue, 0.0f, o.shadowMapSize, msaa);
    app->build_scene();
    app->setup_rendering();
    app->mCameraPathActive = true;
    fs::current_path(back);
    for (int f = 0; f < 4; ++f) {
        app->update_frame(1.0 / 60.0);
        timed_frame(*app);
    }
    startupMs = wall_ms() - w0;
    return app;
}

// Steps the application's time lines in frames of 1/60 s until the demo time `t`.
void advance_to(glimmerhold_app& app, double t)
{
    while (app.mTotalTime + 1e-9 < t) app.update_frame(std::min(1.0 / 60.0, t - app.mTotalTime));
}

// One build measured: its name, its application, its start-up time and the last frames' times.
struct build {
    std::string name;
    std::unique_ptr<glimmerhold_app> app;
    double startupMs = 0.0;
    std::vector<double> wall, cpu;
};

// The light show's random colours come from the one generator that all builds draw from in turn, so
// each build drew other ones: all take the project's, so that every build renders the same scene.
void share_show_colours(std::vector<build>& builds)
{
    const LightShow& first = *builds[0].app->mLightShow;
    for (std::size_t b = 1; b < builds.size(); ++b) {
        LightShow& show = *builds[b].app->mLightShow;
        show.mColors = first.mColors;
        for (std::size_t j = 0; j < show.mLights.size() && j < first.mLights.size(); ++j)
            show.mLights[j]->mColor = first.mLights[j]->mColor;
    }
}

// Frames of every build, alternated so that changes in the machine's load hit all alike; first, if
// asked, one unmeasured frame each (the frozen state's first upload).
void measure_alternating(std::vector<build>& builds, int frames, bool warmUp)
{
    for (auto& b : builds) {
        b.wall.clear();
        b.cpu.clear();
        if (warmUp) timed_frame(*b.app);
    }
    for (int f = 0; f < frames; ++f)
        for (auto& b : builds) {
            const sample s = timed_frame(*b.app);
            b.wall.push_back(s.wall);
            b.cpu.push_back(s.cpu);
        }
}

// The beat of the frozen frame: every update sets the spotlights' intensity to it.
float beat_of(const glimmerhold_app& app) { return app.mSpotlights[0] ? app.mSpotlights[0]->mIntensity : 0.0f; }

// The light volumes the last frame drew something with: those of active lights whose record, as the
// frame wrote it, reaches a cut-off distance above 0. At beat 0 the spotlights and the light show
// have none, so their volumes are empty.
int drawn_volumes(const glimmerhold_app& app)
{
    int n = 0;
    for (std::size_t j = 0; j < app.mLights.size() && j < app.mLightRecords.size(); ++j)
        if (app.mLights[j]->mActive && light_cut_off_distance(app.mLightRecords[j]) > 0.0f) ++n;
    return n;
}

void print_cell(const summary& s) { std::printf(" %8.1f [%7.1f-%7.1f] |", s.median, s.min, s.max); }

int run(const options& o)
{
    auto& ctx = gvk::framework_context();
    auto [wnd, queue] = gvk::make_offscreen_main_window(
        "Glimmerhold benchmark",
        vk::Extent2D{static_cast<std::uint32_t>(o.width), static_cast<std::uint32_t>(o.height)},
        [](const std::string& m) { std::cerr << "Vulkan: " << m << "\n"; }, false);

    const fs::path runFolder = fs::current_path();
    std::vector<std::pair<std::string, fs::path>> folders{{"project", runFolder}};
    if (!o.baseline.empty()) {
        prepare_run_folder(runFolder, o.baseline);
        folders.emplace_back("baseline", o.baseline);
    }
    folders.emplace_back("floor", runFolder / "bench" / "floor");
    prepare_run_folder(runFolder, folders.back().second);

    std::printf("%zu frozen frames at %dx%d, shadow maps %d, %d measured frames each; the builds alternate frame by "
                "frame.\n",
                o.times.size(), o.width, o.height, o.shadowMapSize, o.frames);
    std::printf("Per frame: median [min-max] in ms, wall clock and process CPU time; volumes: the light volumes that "
                "draw.\n\n");
    std::vector<std::string> summaryLines;
    for (int msaa : o.msaa) {
        std::vector<build> builds;
        for (const auto& [name, folder] : folders) {
            build& b = builds.emplace_back();
            b.name = name;
            b.app = make_app(queue, o, msaa, folder, b.startupMs);
        }
        std::printf("msaa %d (device samples %d); start-up to the fourth frame (ms):", msaa,
                    static_cast<int>(builds[0].app->mSampleCount));
        for (const auto& b : builds) std::printf(" %s %.0f", b.name.c_str(), b.startupMs);
        std::printf("\n\n| frame              | volumes | build    |        wall ms (median [min-max]) |"
                    "         CPU ms (median [min-max]) |\n");
        std::printf("|--------------------|---------|----------|-----------------------------------|"
                    "-----------------------------------|\n");
        std::vector<double> sumWall(builds.size()), sumCpu(builds.size());
        std::vector<std::string> splits;
        for (double t : o.times) {
            for (auto& b : builds) advance_to(*b.app, t);
            share_show_colours(builds);
            measure_alternating(builds, o.frames, true);
            char frame[40];
            std::snprintf(frame, sizeof frame, "t %.3f beat %.2f", builds[0].app->mTotalTime, beat_of(*builds[0].app));
            const int volumes = drawn_volumes(*builds[0].app);
            std::vector<double> full(builds.size());
            for (std::size_t b = 0; b < builds.size(); ++b) {
                const summary w = summarize(builds[b].wall), c = summarize(builds[b].cpu);
                std::printf("| %-18s | %7d | %-8s |        ", frame, volumes, builds[b].name.c_str());
                print_cell(w);
                std::printf("       ");
                print_cell(c);
                std::printf("\n");
                sumWall[b] += w.median;
                sumCpu[b] += c.median;
                full[b] = c.median;
            }
            if (o.passes) {
                // Diagnostic split by the single-light mode: the frame without light volumes (shadow
                // pass, G-buffer, ambient, bloom, composite), and the light volumes as the rest.
                for (auto& b : builds) {
                    b.app->mSingleLight = true;
                    b.app->mSingleLightIndex = -1;
                }
                measure_alternating(builds, o.frames, false);
                for (std::size_t b = 0; b < builds.size(); ++b) {
                    builds[b].app->mSingleLight = false;
                    const double base = summarize(builds[b].cpu).median;
                    char perVolume[32] = "-";
                    if (volumes > 0) std::snprintf(perVolume, sizeof perVolume, "%.1f", (full[b] - base) / volumes);
                    char line[200];
                    std::snprintf(line, sizeof line, "| %-18s | %7d | %-8s | %15.1f | %13.1f | %10s |", frame, volumes,
                                  builds[b].name.c_str(), base, full[b] - base, perVolume);
                    splits.push_back(line);
                }
            }
        }
        if (!splits.empty()) {
            std::printf("\nCPU ms by part (medians; the light volumes are the full frame less the frame without them,\n"
                        "per volume divided by the volumes that draw):\n\n");
            std::printf("| frame              | volumes | build    | without volumes | light volumes | per volume |\n");
            std::printf("|--------------------|---------|----------|-----------------|---------------|------------|\n");
            for (const auto& l : splits) std::printf("%s\n", l.c_str());
        }
        std::printf("\n");
        const std::size_t floorIndex = builds.size() - 1;
        for (std::size_t b = 0; b < floorIndex; ++b) {
            char line[200];
            std::snprintf(line, sizeof line, "msaa %d%s: ratio to floor %.2fx (CPU time), %.2fx (wall time)", msaa,
                          b == 0 ? "" : (" " + builds[b].name).c_str(), sumCpu[b] / sumCpu[floorIndex],
                          sumWall[b] / sumWall[floorIndex]);
            summaryLines.push_back(line);
        }
        builds.clear();
        ctx.device().waitIdle();
        wnd.release_all_command_buffers();
    }
    for (const auto& l : summaryLines) std::printf("%s\n", l.c_str());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory: %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    options o;
    try {
        o = parse_options(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n%s", e.what(), kUsage);
        return 2;
    }
    try {
        return run(o);
    } catch (gvk::runtime_error&) {
    } catch (avk::runtime_error&) {
    } catch (gvk::logic_error&) {
    } catch (avk::logic_error&) {
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchmark failed: %s\n", e.what());
    }
    return 1;
}
