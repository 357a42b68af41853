// One masonry layout pass over a long history, as a reload of the grid runs it, and the
// range query a scroll step asks of the cache.

#include "platform/views/CollectionView.h"
#include "ui/grid/ImageCollectionLayout.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

// Serves as both the view's data source and the layout's delegate. The item count and heights come
// from heights, every card is 131 points wide, and cellForItem returns nullptr, so no cell is ever
// built.
class Cards : public qm::CollectionViewDataSource, public qm::ImageCollectionLayoutDelegate {
public:
    std::vector<double> heights;
    int numberOfItems(qm::CollectionView&, int) override { return int(heights.size()); }
    qm::CellRef cellForItem(qm::CollectionView&, const qm::IndexPath&) override { return nullptr; }
    qm::Size itemSize(const qm::IndexPath& ip) override { return {131, heights[size_t(ip.item)]}; }
};

struct Grid {
    std::shared_ptr<qm::ImageCollectionLayout> layout = std::make_shared<qm::ImageCollectionLayout>();
    std::shared_ptr<Cards> cards = std::make_shared<Cards>();
    std::shared_ptr<qm::CollectionView> view;

    explicit Grid(size_t count)
    {
        // The fixed seed gives the same heights on every run, so timings can be compared. Heights
        // are spread evenly between 180 and 420 points.
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> height(180, 420);
        for (size_t i = 0; i < count; ++i)
            cards->heights.push_back(height(rng));
        view = std::make_shared<qm::CollectionView>(qm::Rect{0, 0, 390, 844}, layout);
        view->setDataSource(cards);
        view->reloadData();
        layout->columnsCount = 2;
        layout->contentPadding = {12, 20};
        layout->cellsPadding = {8, 8};
        layout->delegate = cards;
    }
};

// Each iteration reruns prepare() over every item. DoNotOptimize on cachedAttributes keeps the
// result alive, and items processed is iterations times the card count.
void BM_GridLayoutPass(benchmark::State& state)
{
    Grid grid(size_t(state.range(0)));
    for (auto _ : state) {
        grid.layout->prepare();
        benchmark::DoNotOptimize(grid.layout->cachedAttributes.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GridLayoutPass)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The query window is one and a half screens tall (844 × 1.5 = 1266 points). It moves down 137
// points per step and wraps to the top once it passes the content height.
void BM_GridRangeQuery(benchmark::State& state)
{
    Grid grid(size_t(state.range(0)));
    grid.layout->prepare();
    const double height = grid.layout->contentSize.height;
    double y = 0;
    size_t found = 0;
    for (auto _ : state) {
        auto attrs = grid.layout->layoutAttributesForElements({0, y, 390, 844 * 1.5});
        found = attrs.size();
        benchmark::DoNotOptimize(attrs.data());
        y += 137;
        if (y > height)
            y = 0;
    }
    // Holds only the count from the last query, not a total.
    state.counters["cards"] = double(found);
}
BENCHMARK(BM_GridRangeQuery)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
