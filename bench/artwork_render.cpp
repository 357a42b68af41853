// Painting the build-time artwork: one picture of each kind the recipe file holds, and
// reading the recipe file. The whole artwork step is the sum over its 82 recipes.

#include "tools/render-artwork/ArtworkRecipe.h"

#include "platform/foundation/Paths.h"

#include <benchmark/benchmark.h>

namespace {

using namespace qm;

const std::vector<ArtworkRecipe>& shipped()
{
    // The recipes are read once, on the first call, and kept for the whole process. A failed read
    // gives an empty list, so each named benchmark then skips with "recipe missing".
    static auto recipes = readArtworkRecipes(Paths().resourceDir() / "artwork.json").valueOr({});
    return recipes;
}

void renderNamed(benchmark::State& state, const char* name)
{
    const ArtworkRecipe* recipe = nullptr;
    // There is no early exit, so if two recipes share a name the last one in the file is the one
    // rendered.
    for (const auto& r : shipped())
        if (r.name == name)
            recipe = &r;
    if (!recipe) {
        state.SkipWithError("recipe missing");
        return;
    }
    for (auto _ : state) {
        auto bytes = renderArtwork(*recipe);
        benchmark::DoNotOptimize(bytes);
    }
    // The counter is the painted width times the height. For example, 512 x 512 gives 262144. It
    // describes the size of one render, not a rate.
    state.counters["pixels"] = double(recipe->paint.width) * recipe->paint.height;
}

void BM_DiscoverSample(benchmark::State& state) { renderNamed(state, "discover03"); }
void BM_OnboardingSample(benchmark::State& state) { renderNamed(state, "onboarding0"); }
void BM_BlurredFrame(benchmark::State& state) { renderNamed(state, "BlurIM01"); }
void BM_BlurredBackdrop(benchmark::State& state) { renderNamed(state, "BlurBG01"); }
void BM_StyleThumbnail(benchmark::State& state) { renderNamed(state, "Watercolor"); }

void BM_ReadRecipes(benchmark::State& state)
{
    // The path is built before the loop, so each iteration times only reading and parsing the
    // file.
    auto file = Paths().resourceDir() / "artwork.json";
    for (auto _ : state) {
        auto recipes = readArtworkRecipes(file);
        benchmark::DoNotOptimize(recipes);
    }
}

BENCHMARK(BM_DiscoverSample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnboardingSample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlurredFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlurredBackdrop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StyleThumbnail)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRecipes)->Unit(benchmark::kMicrosecond);

} // namespace
