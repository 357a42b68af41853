// The edit screen's brush on a 2048 x 2048 picture zoomed x2 in a phone-sized window at
// scale 2: the frame after one finger move (two shadow paths replaced, the window drawn),
// against the frame after a one-point scroll of the same zoomed picture; and the removal
// mask of a long stroke rendered at the size of the picture as shown.

#include "bench/support/FrameBench.h"
#include "library/store/HistoryStore.h"
#include "library/store/Model.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Artwork.h"
#include "platform/graphics/PictureOperations.h"
#include "platform/window/SystemServices.h"
#include "results/edit/Edit.h"
#include "ui/anims/Loader.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <random>

namespace {

using namespace qm;

Picture photo(int side)
{
    return Picture::draw({double(side), double(side)}, 1, [side](cairo_t* cr) {
        cairo_pattern_t* g = cairo_pattern_create_radial(side / 2.0, side / 2.0, 0, side / 2.0, side / 2.0, side / 1.4);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.95, 0.6, 0.3);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.2, 0.1, 0.5);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
    });
}

// Milliseconds of CPU time this thread has used: on a loaded machine the wall time of a
// frame says more about the other processes than about the frame.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Wall and CPU medians of the frames, as counters.
void reportFrames(benchmark::State& state, std::vector<double>& wallMs, std::vector<double>& cpuMs)
{
    bench::reportFrameTimes(state, wallMs);
    if (!cpuMs.empty()) {
        state.counters["median_cpu_ms"] = bench::percentile(cpuMs, 0.5);
        state.counters["p99_cpu_ms"] = bench::percentile(cpuMs, 0.99);
    }
}

// A scratch home for the model, removed at the end.
struct ScratchHome {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("quillmere-bench-edit-" + std::to_string(std::random_device{}()));
    ScratchHome() { std::filesystem::create_directories(path); }
    ~ScratchHome() { std::filesystem::remove_all(path); }
};

// The edit screen over a plain screen, the brush chosen, the picture zoomed x2.
struct Scene {
    ScratchHome home;
    UserDefaults defaults{home.path / "defaults.json"};
    HistoryStore store{home.path / "ArtImages", defaults};
    Artwork artwork{home.path};
    Model model{Catalogue(), store, artwork};
    StableDiffusion client{ServiceConfig{}};
    std::shared_ptr<Window> window = std::make_shared<Window>(Size{390, 844}, 2);
    std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
    std::shared_ptr<Edit> edit;
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 780, 1688);

    Scene()
    {
        window->setRootViewController(root);
        model.openEditValue->image = photo(2048);
        edit = std::make_shared<Edit>(model, client, std::make_shared<Loader>(), SystemServices::shared());
        root->present(edit, false);
        window->prepareFrame();
        edit->changeTool(1);
        edit->scroll->setZoomScale(2);
        bench::drawFrame(*window, target, 2);
    }
    ~Scene() { cairo_surface_destroy(target); }

    Point middle() const
    {
        Rect r = edit->scroll->convert(edit->scroll->bounds(), nullptr);
        return r.center();
    }
};

void BM_BrushMoveFrame(benchmark::State& state)
{
    RunLoop::main().reset(std::make_shared<SteadyClock>());
    Scene scene;
    auto& touches = scene.window->touchDispatcher();
    const Point centre = scene.middle();
    std::vector<double> ms, cpu;
    int step = 0;
    for (auto _ : state) {
        // Strokes of 120 moves (two seconds of a finger), a zig-zag across the picture.
        if (step % 120 == 0) {
            if (step > 0)
                touches.cancelled({1});
            touches.began({{1, centre}});
        }
        const double t = step % 120;
        Point p{centre.x - 120 + 2 * t, centre.y + 60 * std::sin(t / 9)};
        auto t0 = std::chrono::steady_clock::now();
        double c0 = threadCpuMs();
        touches.moved({{1, p}});
        bench::drawFrame(*scene.window, scene.target, 2);
        cpu.push_back(threadCpuMs() - c0);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        ++step;
    }
    touches.cancelled({1});
    reportFrames(state, ms, cpu);
}
BENCHMARK(BM_BrushMoveFrame)->Unit(benchmark::kMillisecond)->Iterations(360);

// Baseline: the same zoomed picture moved by one point per frame, without the brush.
void BM_ZoomedScrollFrame(benchmark::State& state)
{
    RunLoop::main().reset(std::make_shared<SteadyClock>());
    Scene scene;
    std::vector<double> ms, cpu;
    int step = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        double c0 = threadCpuMs();
        scene.edit->scroll->setContentOffset({100.0 + step % 100, 100});
        bench::drawFrame(*scene.window, scene.target, 2);
        cpu.push_back(threadCpuMs() - c0);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        ++step;
    }
    reportFrames(state, ms, cpu);
}
BENCHMARK(BM_ZoomedScrollFrame)->Unit(benchmark::kMillisecond)->Iterations(360);

// Argument: the side of the picture as shown (310 at zoom 1 in the phone window, 620 at x2).
void BM_RenderMaskLongStroke(benchmark::State& state)
{
    const double side = double(state.range(0));
    BezierPath stroke;
    stroke.moveTo({10, side / 2});
    for (int i = 1; i < 200; ++i)
        stroke.lineTo({10 + i * (side - 20) / 200, side / 2 + side / 3 * std::sin(i / 12.0)});
    BezierPath outline = stroke.strokedOutline(42.5);
    for (auto _ : state) {
        auto mask = renderMask(outline, side, side);
        benchmark::DoNotOptimize(mask);
    }
}
BENCHMARK(BM_RenderMaskLongStroke)->Arg(310)->Arg(620)->Unit(benchmark::kMillisecond);

// Baseline: the all-white mask of the same size.
void BM_RenderMaskEmpty(benchmark::State& state)
{
    const double side = double(state.range(0));
    for (auto _ : state) {
        auto mask = renderMask(BezierPath(), side, side);
        benchmark::DoNotOptimize(mask);
    }
}
BENCHMARK(BM_RenderMaskEmpty)->Arg(310)->Arg(620)->Unit(benchmark::kMillisecond);

} // namespace
