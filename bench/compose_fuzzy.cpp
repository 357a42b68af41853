// Fuzzy search over a long name list, as the style and colour pages run it on each key.

#include "compose/catalogue/FuzzyMatcher.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::string> makeNames(std::size_t count)
{
    // Some of these words hold non-ASCII letters ("Crème", "Brûlée"), so the matcher also meets
    // multi-byte UTF-8 text.
    const char* first[] = {"Crimson", "Teal", "Amber", "Misty", "Neon", "Golden", "Velvet", "Crème", "Frosted", "Ancient"};
    const char* second[] = {"Watercolor", "Cyberpunk", "Harbour", "Forest", "Brûlée", "Lantern", "Meadow", "Skyline",
                            "Cathedral", "Orchard", "Nebula", "Pixel Art"};
    // The fixed seed gives the same name list on every run, so results can be compared across
    // runs.
    std::mt19937 rng(42);
    std::vector<std::string> names;
    names.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        names.push_back(std::string(first[rng() % 10]) + " " + second[rng() % 12] + " " + std::to_string(i));
    return names;
}

void searchNames(benchmark::State& state, const char* pattern)
{
    // The list is built before the loop, so only the search is timed.
    const auto names = makeNames(static_cast<std::size_t>(state.range(0)));
    const qm::FuzzyMatcher matcher;
    std::size_t found = 0;
    for (auto _ : state) {
        auto matches = matcher.search(pattern, names);
        // The names and the pattern never change, so every iteration gets the same input and the
        // last count stands for all of them.
        found = matches.size();
        benchmark::DoNotOptimize(matches.data());
    }
    state.counters["matches"] = static_cast<double>(found);
    // Items are names scanned: with the argument 10000, each iteration adds 10000.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_FuzzyShortPattern(benchmark::State& state) { searchNames(state, "teal"); }
// The pattern has two letters swapped against the list word "Cyberpunk".
void BM_FuzzyTypo(benchmark::State& state) { searchNames(state, "cyberpnuk"); }
void BM_FuzzyLongPattern(benchmark::State& state) { searchNames(state, "golden watercolour cathedral 12"); }

} // namespace

BENCHMARK(BM_FuzzyShortPattern)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FuzzyTypo)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FuzzyLongPattern)->Arg(10000)->Unit(benchmark::kMillisecond);
