// Keyword rows: rebuilding a row from new texts, and one frame of three rows scrolled in
// step (what the advanced settings screen does while one of them is dragged).

#include "bench/support/FrameBench.h"
#include "platform/foundation/RunLoop.h"
#include "platform/views/Window.h"
#include "ui/tags/TextCollection.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <string>
#include <vector>

namespace {

using namespace qm;

// Cycles through the 12 phrases starting at salt and adds each one's index, so the texts in one
// call are all different. For example, n = 2 with salt 11 gives "moonlit 0" and "cinematic
// lighting 1".
std::vector<std::string> keywords(int n, int salt)
{
    const char* pool[] = {"cinematic lighting", "golden hour", "ink wash", "low angle", "volumetric fog",
                          "pastel", "tilt-shift", "charcoal", "rim light", "bokeh", "isometric", "moonlit"};
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        out.push_back(std::string(pool[(i + salt) % 12]) + " " + std::to_string(i));
    return out;
}

std::shared_ptr<TextCollection> makeRow(Window& window, double y, int items)
{
    auto row = std::make_shared<TextCollection>(Rect{0, y, 390, 27});
    row->setCellHugSpace(16);
    // The row's y is its salt, so the rows start at different phrases: y 300, 340 and 380 start at
    // pool entries 0, 4 and 8.
    row->setItems(keywords(items, int(y)), {}, {});
    row->configure(CollectionMode::multiple, CollectionPickStyle::stroke, {0, 0}, {{0, 1}, {0, 3}});
    window.addSubview(row);
    return row;
}

void BM_TagRowRebuild(benchmark::State& state)
{
    // The main loop gets a virtual clock for the run and a SteadyClock again afterwards. The inner
    // scope destroys the window and rows before that second reset.
    RunLoop::main().reset(std::make_shared<VirtualClock>(1000));
    {
        auto window = std::make_shared<Window>(Size{390, 844}, 2);
        auto row = makeRow(*window, 100, int(state.range(0)));
        window->prepareFrame();
        int salt = 0;
        for (auto _ : state) {
            // The rising salt gives setItems a different set of texts each iteration, so each pass
            // is a real rebuild.
            row->setItems(keywords(int(state.range(0)), ++salt), {}, {});
            window->prepareFrame();
            RunLoop::main().advance(0.5); // chip springs settle between rebuilds
        }
        state.SetItemsProcessed(state.iterations() * state.range(0));
    }
    RunLoop::main().reset(std::make_shared<SteadyClock>());
}
BENCHMARK(BM_TagRowRebuild)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_TagRowsScrollFrame(benchmark::State& state)
{
    RunLoop::main().reset(std::make_shared<VirtualClock>(1000));
    {
        auto window = std::make_shared<Window>(Size{390, 844}, 2);
        std::vector<std::shared_ptr<TextCollection>> rows;
        for (int i = 0; i < 3; ++i)
            rows.push_back(makeRow(*window, 300 + 40.0 * i, int(state.range(0))));
        window->prepareFrame();
        // The bounce limit comes from the first row alone, read after the first prepareFrame has
        // laid the rows out.
        const double maxX = rows[0]->collectionView().maximumContentOffset().x;
        cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 780, 1688);
        // x starts at -20 and moves 6 per frame. When it passes maxX or drops below -20 the step
        // flips, so the offset swings back and forth, for example -20, -14, -8 and so on.
        double x = -20, step = 6;
        for (auto _ : state) {
            x += step;
            if (x > maxX || x < -20)
                step = -step;
            // All three rows get the same offset before the frame is drawn. The 780 × 1688 surface
            // is the 390 × 844 window at scale 2.
            for (auto& row : rows) {
                row->setContentOffset({x, 0});
                row->applyContentOffset();
            }
            bench::drawFrame(*window, target, 2);
        }
        cairo_surface_destroy(target);
    }
    RunLoop::main().reset(std::make_shared<SteadyClock>());
}
BENCHMARK(BM_TagRowsScrollFrame)->Arg(20)->Unit(benchmark::kMillisecond);

} // namespace
