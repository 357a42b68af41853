// Frame time while flinging a two-column collection of picture cards in a phone-sized
// window at scale 2, and how many cells exist for 200 and for 2 000 items.

#include "bench/support/FrameBench.h"
#include "platform/foundation/RunLoop.h"
#include "platform/views/CollectionView.h"
#include "platform/views/FlowLayout.h"
#include "platform/views/Window.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using namespace qm;

class Card : public CollectionViewCell {
public:
    std::shared_ptr<View> image = std::make_shared<View>();
    Card()
    {
        setBackgroundColor(Color::rgb(0.12, 0.12, 0.14));
        layer().setCornerRadius(8);
        image->layer().setContentMode(ContentMode::AspectFill);
        image->layer().setCornerRadius(6);
        image->setClipsToBounds(true);
        addSubview(image);
    }
    // Sets the image to the cell's bounds inset 8 points on every side: a 179 x 260 card gives a
    // 163 x 244 picture.
    void layoutSubviews() override { image->setFrame(bounds().insetBy(8, 8)); }
};

// Serves `count` items, set by the benchmark, from eight pictures made once in the constructor and
// reused in turn.
class Cards : public CollectionViewDataSource {
public:
    int count = 0;
    std::vector<Picture> pictures;
    Cards()
    {
        for (int i = 0; i < 8; ++i)
            pictures.push_back(bench::cardPicture(i));
    }
    int numberOfItems(CollectionView&, int) override { return count; }
    CellRef cellForItem(CollectionView& cv, const IndexPath& ip) override
    {
        // The static cast relies on "card" being registered with Card before any cell is asked
        // for.
        auto cell = std::static_pointer_cast<Card>(cv.dequeueReusableCell("card", ip));
        // The item index wraps over the eight pictures, so item 13 shows picture 5.
        cell->image->layer().setContents(pictures[size_t(ip.item) % pictures.size()]);
        return cell;
    }
};

void BM_FlingFrame(benchmark::State& state)
{
    // A virtual clock makes the run loop, and so the deceleration, move only when the benchmark
    // advances it.
    auto clock = std::make_shared<VirtualClock>(1000);
    RunLoop::main().reset(clock);
    {
        auto window = std::make_shared<Window>(Size{390, 844}, 2);
        auto flow = std::make_shared<FlowLayout>();
        // Two columns fit the 390-point width exactly: 12 + 179 + 8 + 179 + 12 = 390.
        flow->itemSize = {179, 260};
        flow->minimumInteritemSpacing = 8;
        flow->minimumLineSpacing = 8;
        flow->sectionInset = {0, 12, 0, 12};
        auto cv = std::make_shared<CollectionView>(Rect{0, 0, 390, 844}, flow);
        cv->registerCell<Card>("card");
        auto cards = std::make_shared<Cards>();
        cards->count = int(state.range(0));
        cv->setDataSource(cards);
        window->addSubview(cv);
        window->prepareFrame();

        // 780 x 1688 pixels is the 390 x 844 window at scale 2.
        cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 780, 1688);
        auto& touches = window->touchDispatcher();
        uint64_t finger = 1;
        bool down = cv->contentOffset().y < cv->maximumContentOffset().y / 2;
        auto fling = [&] {
            // When `down` is set the finger moves up the screen, pushing the offset toward its
            // maximum.
            double dir = down ? -1 : 1;
            // Five moves of 60 points, one per sixtieth of a second, then a lift 300 points from
            // the start; each fling uses a new finger id so it is a fresh touch.
            touches.began({{finger, {200, 420}}});
            for (int i = 1; i <= 5; ++i) {
                RunLoop::main().advance(1.0 / 60);
                touches.moved({{finger, {200, 420 + dir * 60.0 * i}}});
            }
            touches.ended({{finger, {200, 420 + dir * 300}}});
            finger++;
        };
        std::vector<double> ms;
        size_t most = 0;
        for (auto _ : state) {
            // A new fling starts only once the previous one has stopped, reversing direction at
            // either end of the content.
            if (!cv->isDecelerating()) {
                double y = cv->contentOffset().y;
                if (y <= 0)
                    down = true;
                else if (y >= cv->maximumContentOffset().y)
                    down = false;
                fling();
            }
            auto t0 = std::chrono::steady_clock::now();
            // The clock step sits inside the timed span, so the scroll work it triggers counts
            // toward the frame.
            RunLoop::main().advance(1.0 / 60); // the deceleration moves the offset
            bench::drawFrame(*window, target, 2);
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            // Cells on screen plus those in the reuse pool give the most cells that existed at
            // once.
            most = std::max(most, cv->liveCellCount() + cv->reusableCellCount());
        }
        bench::reportFrameTimes(state, ms);
        state.counters["cells_alive_max"] = double(most);
        cairo_surface_destroy(target);
    }
    // Runs after the block above has destroyed the window, so later benchmarks get a steady clock
    // again instead of this virtual one.
    RunLoop::main().reset(std::make_shared<SteadyClock>());
}
BENCHMARK(BM_FlingFrame)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(600);

} // namespace
