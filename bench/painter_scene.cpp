// The painter at 512 x 512: a prompt it cannot read (the abstract compositions) against
// scenes of three subjects, bare and with each finishing pass. Run on one core
// (taskset -c 0) to compare with the 15 ms budget; the CPU column counts every thread,
// since OpenCV may hand parts of a pass to its own workers.
#include "server/Painter.h"
#include "server/painter/Finish.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>

using namespace qm::server;

namespace {

constexpr std::array<const char*, 4> kSchedulers{"k_lms", "euler_a", "ddim", "pndm"};
constexpr std::array<const char*, 8> kStyles{"", ", oil painting", ", watercolor", ", pencil sketch",
                                             ", pixel art", ", neon", ", anime", ", photo"};

void BM_PaintComposition512(benchmark::State& state)
{
    PaintRequest r;
    r.prompt = "an intricate zephyr of quiet murmurs";
    r.scheduler = kSchedulers[size_t(state.range(0))];
    for (auto _ : state) {
        r.seed++;
        benchmark::DoNotOptimize(paint(r));
    }
}
BENCHMARK(BM_PaintComposition512)->DenseRange(0, 3)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_PaintScene512(benchmark::State& state)
{
    PaintRequest r;
    r.prompt = std::string("a lighthouse and a boat on the sea at dusk") + kStyles[size_t(state.range(0))];
    r.scheduler = kSchedulers[size_t(state.range(1))];
    state.SetLabel(r.prompt);
    for (auto _ : state) {
        r.seed++;
        benchmark::DoNotOptimize(paint(r));
    }
}
BENCHMARK(BM_PaintScene512)->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {0}})->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintScene512)->ArgsProduct({{0}, {1, 2, 3}})->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// Busier scenes: a street in the rain with neon, a castle by a lake with a dragon in a storm.
void BM_PaintBusyScene512(benchmark::State& state)
{
    static constexpr std::array<const char*, 3> prompts{
        "a neon koi in a rainy alley at night", "a castle by the lake, a dragon, a storm, oil painting",
        "a village of houses and boats in a harbour at sunset, watercolor"};
    PaintRequest r;
    r.prompt = prompts[size_t(state.range(0))];
    state.SetLabel(r.prompt);
    for (auto _ : state) {
        r.seed++;
        benchmark::DoNotOptimize(paint(r));
    }
}
BENCHMARK(BM_PaintBusyScene512)->DenseRange(0, 2)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// Each finishing pass alone, over the same painted scene.
void BM_Finish512(benchmark::State& state)
{
    using qm::server::painter::Finish;
    static constexpr std::array<Finish, 6> finishes{Finish::Oil,      Finish::Watercolor, Finish::Pencil,
                                                    Finish::PixelArt, Finish::Neon,       Finish::Cartoon};
    PaintRequest r;
    r.prompt = "a lighthouse and a boat on the sea at dusk";
    const RgbImage scene = paint(r);
    const Finish finish = finishes[size_t(state.range(0))];
    RgbImage image;
    for (auto _ : state) {
        image = scene;
        qm::server::painter::applyFinish(image, finish, r.seed);
        benchmark::DoNotOptimize(image.pixels.data());
    }
}
BENCHMARK(BM_Finish512)->DenseRange(0, 5)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

} // namespace
