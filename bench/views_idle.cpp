// Idle cost of the desktop window: a still scene on the SDL back end (offscreen driver)
// runs the real main loop for one second; a sleeping loop draws nothing after the
// first frame and uses next to no CPU. And the component gallery's first screen, still
// while animations run further down the page, left alone for 10 s on each back end:
// CPU seconds per second of the whole process.

#include "demo/gallery/GalleryController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/layers/Layer.h"
#include "platform/window/HeadlessWindowHost.h"
#include "platform/window/SdlWindowHost.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>

namespace {

using namespace qm;

void BM_IdleWindowSecond(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto& loop = RunLoop::main();
    loop.reset(std::make_shared<SteadyClock>());
    auto host = SdlWindowHost::create("idle", {390, 844}, 2);
    if (!host) {
        state.SkipWithError(host.error().message.c_str());
        return;
    }
    for (int i = 0; i < 100; ++i) {
        auto v = std::make_shared<View>(Rect{double(i % 10) * 39, double(i / 10) * 84, 35, 80});
        v->setBackgroundColor(Color::rgb(0.2, 0.3, 0.8));
        v->layer().setCornerRadius(8);
        v->layer().setShadowOpacity(0.3);
        (*host)->window().addSubview(v);
    }
    double cpu = 0;
    uint64_t idleFrames = 0;
    for (auto _ : state) {
        loop.asyncAfter(0.05, [&] { loop.stop(); });
        loop.run(); // first frame
        uint64_t before = (*host)->framesDrawn();
        std::clock_t c0 = std::clock();
        loop.asyncAfter(1.0, [&] { loop.stop(); });
        loop.run();
        cpu += double(std::clock() - c0) / CLOCKS_PER_SEC;
        idleFrames += (*host)->framesDrawn() - before;
    }
    state.counters["idle_frames_per_s"] = double(idleFrames) / double(state.iterations());
    state.counters["idle_cpu_ms_per_s"] = 1000 * cpu / double(state.iterations());
    host->reset();
}
BENCHMARK(BM_IdleWindowSecond)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// Runs the real main loop for `seconds`.
void runFor(double seconds)
{
    auto& loop = RunLoop::main();
    loop.asyncAfter(seconds, [&] { loop.stop(); });
    loop.run();
}

// Argument 0: headless, 1: SDL (offscreen driver unless SDL_VIDEODRIVER says otherwise).
void BM_IdleGalleryFirstScreen(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    RunLoop::main().reset(std::make_shared<SteadyClock>());
    std::unique_ptr<WindowHost> host;
    if (state.range(0) == 0) {
        host = std::make_unique<HeadlessWindowHost>(Size{390, 844}, 2);
    } else {
        auto sdl = SdlWindowHost::create("idle gallery", {390, 844}, 2);
        if (!sdl) {
            state.SkipWithError(sdl.error().message.c_str());
            return;
        }
        host = std::move(*sdl);
    }
    host->window().setRootViewController(std::make_shared<demo::GalleryController>());
    runFor(2); // built, laid out, first frames drawn, opening animations over
    const bool animating = Layer::anyAnimationMoving();
    double cpu = 0, seconds = 0;
    uint64_t frames = 0;
    for (auto _ : state) {
        const uint64_t before = host->framesDrawn();
        const std::clock_t c0 = std::clock();
        runFor(10);
        cpu += double(std::clock() - c0) / CLOCKS_PER_SEC;
        seconds += 10;
        frames += host->framesDrawn() - before;
    }
    state.counters["cpu_percent"] = 100 * cpu / seconds;
    state.counters["frames_per_s"] = double(frames) / seconds;
    state.counters["animations_running"] = animating ? 1 : 0;
    host.reset();
}
BENCHMARK(BM_IdleGalleryFirstScreen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
