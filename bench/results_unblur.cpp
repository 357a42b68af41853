// The result screen's un-blur step (every 10 ms): the picture blurred at the size it is shown,
// then the frame, at scale 2. Baseline in the same run: the whole picture blurred each step.

#include "bench/support/ResultsBench.h"
#include "bench/support/FrameBench.h"
#include "platform/graphics/PictureOperations.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <vector>

namespace qm::bench {
namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// This thread's CPU time: steadier than the wall clock on a busy machine.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct StepTimes {
    std::vector<double> wall, cpu;
    template <class Step>
    void measure(Step step)
    {
        auto start = Clock::now();
        double cpu0 = cpuMs();
        step();
        cpu.push_back(cpuMs() - cpu0);
        wall.push_back(msSince(start));
    }
    void report(benchmark::State& state)
    {
        state.counters["median_step_ms"] = percentile(wall, 0.5);
        state.counters["p90_step_ms"] = percentile(wall, 0.9);
        state.counters["median_step_cpu_ms"] = percentile(cpu, 0.5);
    }
};

// A result screen showing a picture of `side` points, laid out and drawn once.
struct UnblurScene {
    explicit UnblurScene(double side) : scene(std::make_shared<VirtualClock>(0.0))
    {
        auto value = std::make_shared<OpenImageValue>();
        picture = busyPicture(side);
        value->images = {picture};
        value->keywords = "bench";
        value->isAnimate = false;
        scene.model.openImageValue = value;
        result = scene.makeResult(client);
        scene.nav->pushViewController(result, false);
        RunLoop::main().advance(1);
        scene.drawFrame();
    }
    ResultScene scene;
    StableDiffusion client{ServiceConfig{"http://127.0.0.1:9", "k", "k"}};
    Picture picture;
    std::shared_ptr<OpenSingleResult> result;
};

void BM_UnblurStep(benchmark::State& state)
{
    UnblurScene s(double(state.range(0)));
    StepTimes times;
    for (auto _ : state) {
        // One whole un-blur: its first step (which also brings the picture to the view's
        // size), 16 more every 10 ms, the last one sharp.
        times.measure([&] {
            s.result->startUnblur();
            s.scene.drawFrame();
        });
        for (int i = 0; i < 16; ++i)
            times.measure([&] {
                RunLoop::main().advance(OpenSingleResult::kUnblurInterval);
                s.scene.drawFrame();
            });
    }
    times.report(state);
}
BENCHMARK(BM_UnblurStep)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(20);

// Baseline: the whole picture blurred at every step.
void BM_UnblurStepWholePicture(benchmark::State& state)
{
    UnblurScene s(double(state.range(0)));
    StepTimes times;
    for (auto _ : state) {
        for (double radius = OpenSingleResult::BLUR; radius > -0.1; radius -= OpenSingleResult::BLUR / 15)
            times.measure([&] {
                s.result->imageView().setImage(blurImage(s.picture, radius).value_or(Picture()));
                s.scene.drawFrame();
            });
    }
    times.report(state);
}
BENCHMARK(BM_UnblurStepWholePicture)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(5);

// The frame alone, with a new picture in the view each time (what a step costs beyond its blur).
void BM_FrameWithANewPicture(benchmark::State& state)
{
    UnblurScene s(double(state.range(0)));
    Picture a = busyPicture(double(state.range(0))), b = busyPicture(double(state.range(0)));
    StepTimes times;
    bool flip = false;
    for (auto _ : state) {
        times.measure([&] {
            s.result->imageView().setImage((flip = !flip) ? a : b);
            s.scene.drawFrame();
        });
    }
    times.report(state);
}
BENCHMARK(BM_FrameWithANewPicture)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace
} // namespace qm::bench
