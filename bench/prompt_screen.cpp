// The prompt screen in a phone-sized window at scale 2: a keystroke in the prompt input
// (at 10 characters as the baseline, and at the 500-character limit) including the frame it
// causes; and flinging the history grid of 1 000 kept pictures (real 512² JPEG files), with
// the samples page flung in the same run as the baseline. Besides wall-clock medians (which a
// busy machine inflates) the counters give the thread's own CPU time per frame.

#include "app/StoredKeys.h"
#include "bench/support/FrameBench.h"
#include "compose/prompt/Discover.h"
#include "compose/prompt/DiscoverLayout.h"
#include "library/store/HistoryStore.h"
#include "library/store/Model.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Artwork.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TextInputRouting.h"
#include "platform/views/Window.h"
#include "platform/window/SystemServices.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <random>

namespace {

using namespace qm;
namespace fs = std::filesystem;

// This thread's CPU time in milliseconds.
double threadMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Wall and CPU medians and 99th percentiles.
struct Frames {
    std::vector<double> wall, cpu, work;
    void report(benchmark::State& state)
    {
        bench::reportFrameTimes(state, wall);
        if (!cpu.empty()) {
            state.counters["cpu_median_ms"] = bench::percentile(cpu, 0.5);
            state.counters["cpu_p99_ms"] = bench::percentile(cpu, 0.99);
        }
        if (!work.empty())
            state.counters["cpu_before_frame_ms"] = bench::percentile(work, 0.5);
    }
};

// A model over its own defaults and picture folder, in a temporary folder.
class Home {
public:
    Home()
    {
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("quillmere-bench-prompt-" + std::to_string(rd()));
        fs::create_directories(path_);
        defaults = std::make_unique<UserDefaults>(path_ / "defaults.json");
        (void)keys::write(keys::didOnboard, true, *defaults);
        store = std::make_unique<HistoryStore>(path_ / "ArtImages", *defaults);
    }
    ~Home()
    {
        model.reset();
        store.reset();
        defaults.reset();
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // Keeps `count` 512² pictures as files, as many launches of keeping would have.
    void keep(int count)
    {
        DiscoverValue::HistoryMap history;
        for (int n = 0; n < count; ++n) {
            auto value = std::make_shared<DiscoverValue::Value>();
            value->setPrompt("kept result number " + std::to_string(n) + ", oil paint, golden hour");
            Picture picture = Picture::draw(Size{512, 512}, 1, [n](cairo_t* cr) {
                cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 512, 512);
                cairo_pattern_add_color_stop_rgb(g, 0, (n % 7) / 7.0, 0.3, (n % 5) / 5.0);
                cairo_pattern_add_color_stop_rgb(g, 1, 0.9, (n % 3) / 3.0, 0.2);
                cairo_set_source(cr, g);
                cairo_paint(cr);
                cairo_pattern_destroy(g);
                cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
                cairo_arc(cr, 100 + n % 300, 256, 40 + n % 120, 0, 6.283);
                cairo_fill(cr);
            });
            history.emplace(std::to_string(1700000000 + n) + ".5", DiscoverValue::HistoryItem{picture, value});
        }
        (void)store->saveHistory(history);
    }
    // The model, with the history read back from the files (not decoded).
    Model& makeModel()
    {
        model = std::make_unique<Model>(Catalogue::shared(), *store);
        return *model;
    }

    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<HistoryStore> store;
    std::unique_ptr<Model> model;

private:
    fs::path path_;
};

// The prompt screen at the root of a navigation stack in a 390 x 844 window.
struct Screen {
    explicit Screen(Home& home)
    {
        Model& model = home.makeModel();
        window = std::make_shared<Window>(Size{390, 844}, 2);
        discover = std::make_shared<Discover>(Discover::Shared{model, Catalogue::shared(), SystemServices::shared(),
                                                               *home.defaults, Artwork::shared(), ResultRoute{}});
        navigation = std::make_shared<NavigationController>(discover);
        window->setRootViewController(navigation);
        settle(1);
    }
    ~Screen()
    {
        if (target)
            cairo_surface_destroy(target);
    }
    void settle(double seconds)
    {
        RunLoop::main().advance(seconds);
        RunLoop::main().drain();
        bench::drawFrame(*window, target, 2);
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<Discover> discover;
    std::shared_ptr<NavigationController> navigation;
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 780, 1688);
};

void BM_PromptKeystroke(benchmark::State& state)
{
    RunLoop::main().reset(std::make_shared<VirtualClock>(1000));
    {
        const size_t length = size_t(state.range(0));
        Home home;
        Screen screen(home);
        TextView& input = *screen.discover->layout()->promptBox->input;
        input.becomeFirstResponder();
        // Words, so the text wraps as a prompt does; one short of the length.
        std::string text;
        while (text.size() + 1 < length)
            text += text.size() % 8 == 7 ? ' ' : char('a' + text.size() % 26);
        input.insertText(text);
        screen.settle(1);

        Frames frames;
        bool add = true;
        for (auto _ : state) {
            auto t0 = std::chrono::steady_clock::now();
            const double c0 = threadMs();
            // Alternately the last character and a backspace: every keystroke at the length.
            if (add)
                input.insertText("a");
            else
                input.handleKey("Backspace");
            add = !add;
            const double c1 = threadMs();
            RunLoop::main().advance(1.0 / 60);
            bench::drawFrame(*screen.window, screen.target, 2);
            frames.cpu.push_back(threadMs() - c0);
            frames.work.push_back(c1 - c0);
            frames.wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        frames.report(state);
        state.counters["characters"] = double(promptLength(input.text()));
        endEditing(*screen.window);
    }
    RunLoop::main().reset(std::make_shared<SteadyClock>());
}
BENCHMARK(BM_PromptKeystroke)->Arg(10)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(400);

// Flings `grid` up and down and times every frame.
void flingFrames(benchmark::State& state, Screen& screen, ImageCollection& grid)
{
    auto& touches = screen.window->touchDispatcher();
    uint64_t finger = 100;
    bool down = true;
    auto fling = [&] {
        double dir = down ? -1 : 1;
        touches.began({{finger, {200, 600}}});
        for (int i = 1; i <= 5; ++i) {
            RunLoop::main().advance(1.0 / 60);
            touches.moved({{finger, {200, 600 + dir * 50.0 * i}}});
        }
        touches.ended({{finger, {200, 600 + dir * 250}}});
        finger++;
    };
    Frames frames;
    for (auto _ : state) {
        if (!grid.isDecelerating()) {
            double y = grid.contentOffset().y;
            if (y <= grid.minimumContentOffset().y + 1)
                down = true;
            else if (y >= grid.maximumContentOffset().y - 1)
                down = false;
            fling();
        }
        auto t0 = std::chrono::steady_clock::now();
        const double c0 = threadMs();
        RunLoop::main().advance(1.0 / 60);
        bench::drawFrame(*screen.window, screen.target, 2);
        frames.cpu.push_back(threadMs() - c0);
        frames.wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    frames.report(state);
}

void BM_FlingSamples(benchmark::State& state)
{
    RunLoop::main().reset(std::make_shared<VirtualClock>(1000));
    {
        Home home;
        Screen screen(home);
        flingFrames(state, screen, *screen.discover->layout()->discoverCol);
    }
    RunLoop::main().reset(std::make_shared<SteadyClock>());
}
BENCHMARK(BM_FlingSamples)->Unit(benchmark::kMillisecond)->Iterations(600);

void BM_FlingHistory(benchmark::State& state)
{
    RunLoop::main().reset(std::make_shared<VirtualClock>(1000));
    {
        Home home;
        home.keep(int(state.range(0)));
        Screen screen(home);
        screen.discover->indicatorPush(1);
        screen.settle(1);
        ImageCollection& grid = *screen.discover->layout()->historyCol;
        flingFrames(state, screen, grid);
        size_t decoded = 0;
        for (const auto& [id, item] : home.model->discover->historyInfo)
            decoded += item.image.isDecoded();
        state.counters["kept"] = double(home.model->discover->historyInfo.size());
        state.counters["kept_decoded"] = double(decoded);
        state.counters["scrolled_to"] = grid.contentOffset().y;
    }
    RunLoop::main().reset(std::make_shared<SteadyClock>());
}
BENCHMARK(BM_FlingHistory)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(600);

} // namespace
