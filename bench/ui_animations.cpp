// Frame time of a phone-sized page (390 x 844 points at scale 2) with the scrambling
// characters, the rising glow dots and the loader overlay all running: each frame moves
// the clock one sixtieth of a second, lays out and renders into an offscreen surface.

#include "bench/support/FrameBench.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Palette.h"
#include "platform/views/Window.h"
#include "ui/anims/DotsTheAnimation.h"
#include "ui/anims/HijackAnimation.h"
#include "ui/anims/Loader.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <time.h>
#include <vector>

namespace {

using namespace qm;

// This thread's CPU time in milliseconds: steadier than wall time on a shared machine.
double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

AnimationRandom seeded(uint32_t seed)
{
    return AnimationRandom([engine = std::make_shared<std::mt19937>(seed)] { return uint32_t((*engine)()); });
}

struct Page {
    std::shared_ptr<Window> window = std::make_shared<Window>(Size{390, 844}, 2);
    std::shared_ptr<HijackAnimation> hijack = std::make_shared<HijackAnimation>(Rect{16, 60, 358, 300});
    std::shared_ptr<DotsTheAnimation> dots = std::make_shared<DotsTheAnimation>(Rect{16, 380, 358, 420});

    explicit Page(bool withLoader)
    {
        window->setBackgroundColor(paletteColor("Gray5"));
        hijack->setFirstColor(paletteColor("Gradient_1"));
        hijack->setSecondColor(paletteColor("Gradient_2"));
        hijack->setRandom(seeded(1));
        dots->setFirstColor(paletteColor("Gradient_1"));
        dots->setSecondColor(paletteColor("Gradient_2"));
        dots->setRandom(seeded(2));
        dots->setClipsToBounds(true);
        window->addSubview(hijack);
        window->addSubview(dots);
        if (withLoader) {
            auto loader = std::make_shared<Loader>();
            loader->setFrame(window->bounds());
            loader->size = 20;
            loader->start();
            loader->setAlpha(1);
            window->addSubview(loader);
        }
        window->prepareFrame();
    }
};

void runFrames(benchmark::State& state, bool withLoader)
{
    auto clock = std::make_shared<VirtualClock>(0.0);
    RunLoop::main().reset(clock);
    Page page(withLoader);
    // Let the dots fill the page before measuring.
    RunLoop::main().advance(15);
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 780, 1688);
    std::vector<double> ms, cpu;
    size_t layers = 0;
    for (auto _ : state) {
        RunLoop::main().advance(1.0 / 60);
        auto t0 = std::chrono::steady_clock::now();
        const double c0 = threadCpuMs();
        bench::drawFrame(*page.window, target, 2);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        cpu.push_back(threadCpuMs() - c0);
        layers += page.dots->layer().sublayers().size() + page.hijack->hijackView->subviews().size();
    }
    if (!ms.empty()) {
        bench::reportFrameTimes(state, ms);
        state.counters["cpu_median_ms"] = bench::percentile(cpu, 0.5);
        state.counters["cpu_p99_ms"] = bench::percentile(cpu, 0.99);
        state.counters["moving_items"] = double(layers) / double(ms.size());
    }
    cairo_surface_destroy(target);
    RunLoop::main().reset(std::make_shared<SteadyClock>());
}

void BM_AnimationsFrame(benchmark::State& state) { runFrames(state, true); }
BENCHMARK(BM_AnimationsFrame)->Unit(benchmark::kMillisecond)->Iterations(600);

// The same page without the loader's dimming cover over it.
void BM_AnimationsFrameNoLoader(benchmark::State& state) { runFrames(state, false); }
BENCHMARK(BM_AnimationsFrameNoLoader)->Unit(benchmark::kMillisecond)->Iterations(600);

} // namespace
