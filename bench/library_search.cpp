// A history search over 10 000 records while typing, followed by the grid's relayout of
// what it found: one keystroke's worth of work on the history page (target: 16 ms).

#include "library/store/HistorySearch.h"
#include "platform/views/CollectionView.h"
#include "ui/grid/ImageCollectionLayout.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Every prompt is built only from these words, so "lighthouse" and "storm" occur as whole words in
// the history, while the query "lighthuose" is spelled as none of them.
const char* const kWords[] = {"fox",    "lighthouse", "portrait", "sailor", "neon",   "city",  "rain",   "forest",
                              "dragon", "castle",     "oil",      "sunset", "harbour", "misty", "golden", "robot",
                              "cat",    "mountain",   "river",    "glass",  "ancient", "space", "garden", "storm"};

// Seeded with a fixed 11, so every run builds the same `count` records and the "found" counter can
// be compared between runs.
std::vector<qm::HistorySearchEntry> records(size_t count)
{
    std::mt19937 rng(11);
    std::uniform_int_distribution<size_t> word(0, std::size(kWords) - 1);
    // `size` (0 to 4) is drawn separately for the steps and for each table index; steps are 20 + 5
    // * size, so 20 to 40, e.g. size 3 gives 35.
    std::uniform_int_distribution<int> length(4, 14), seed(0, 999), size(0, 4);
    const char* samplers[] = {"k_lms", "ddim", "k_euler", "k_euler_a", "k_heun"};
    const int sides[] = {256, 320, 384, 448, 512};
    std::vector<qm::HistorySearchEntry> out;
    for (size_t i = 0; i < count; ++i) {
        std::string prompt;
        for (int w = length(rng); w > 0; --w)
            prompt += std::string(kWords[word(rng)]) + (w % 3 ? " " : ", ");
        // Ids are consecutive numbers as strings, one per record; the two sides and the sampler
        // each take their own draw, so sides may differ.
        out.push_back({std::to_string(1700000000 + i), prompt, seed(rng), 20 + size(rng) * 5, sides[size(rng)],
                       sides[size(rng)], samplers[size(rng)]});
    }
    return out;
}

// One object answers both the collection view's count and the layout's sizes, both from `heights`;
// it hands out no cell.
class Cards : public qm::CollectionViewDataSource, public qm::ImageCollectionLayoutDelegate {
public:
    std::vector<double> heights;
    int numberOfItems(qm::CollectionView&, int) override { return int(heights.size()); }
    qm::CellRef cellForItem(qm::CollectionView&, const qm::IndexPath&) override { return nullptr; }
    // Every card is 131 wide; `heights` must hold an entry for each item index the view asks for.
    qm::Size itemSize(const qm::IndexPath& ip) override { return {131, heights[size_t(ip.item)]}; }
};

// Building the records, index and view happens before the timed loop; each iteration is parse,
// match, refill heights, reload, prepare.
void searchAndLayOut(benchmark::State& state, const char* query)
{
    const auto entries = records(10000);
    qm::HistorySearch search(entries);
    auto layout = std::make_shared<qm::ImageCollectionLayout>();
    auto cards = std::make_shared<Cards>();
    auto view = std::make_shared<qm::CollectionView>(qm::Rect{0, 0, 390, 844}, layout);
    view->setDataSource(cards);
    layout->columnsCount = 2;
    layout->contentPadding = {12, 20};
    layout->cellsPadding = {8, 8};
    layout->delegate = cards;
    size_t found = 0;
    for (auto _ : state) {
        auto ids = search.matching(qm::HistoryQuery::parse(query));
        found = ids.size();
        // Filled before `reloadData`, so the item count and the sizes the layout reads agree with
        // this search's result.
        cards->heights.assign(ids.size(), 240);
        view->reloadData();
        layout->prepare();
        // Keeps the computed attributes live, so the layout pass is not dropped as unused.
        benchmark::DoNotOptimize(layout->cachedAttributes.data());
    }
    // The query is fixed, so the last iteration's count stands for all of them.
    state.counters["found"] = double(found);
}

void BM_SearchWordsAndRelayout(benchmark::State& state) { searchAndLayOut(state, "lighthouse storm"); }
void BM_SearchTypoAndRelayout(benchmark::State& state) { searchAndLayOut(state, "lighthuose"); }
void BM_SearchFiltersAndRelayout(benchmark::State& state) { searchAndLayOut(state, "sampler:ddim size:512x512"); }
void BM_SearchEverythingAndRelayout(benchmark::State& state) { searchAndLayOut(state, ""); }
BENCHMARK(BM_SearchWordsAndRelayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchTypoAndRelayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFiltersAndRelayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchEverythingAndRelayout)->Unit(benchmark::kMillisecond);

} // namespace
