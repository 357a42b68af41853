// History persistence at growing sizes: keeping one more result in a history of 10, 100
// and 1000 entries (the cost should stay about flat, since stored pictures are not encoded
// again), loading 1000 entries (time and memory growth: pictures stay undecoded), and
// handing the loaded 1000 out again as start-up does.
// Baselines for the same run, since the machines are shared and noisy: keeping one result
// in an empty history (one picture encoded, one small durable write) for the saves, and
// reading the 1000 stored pictures' headers for the loads.

#include "library/store/HistoryStore.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <filesystem>
#include <random>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Scratch {
    Scratch()
    {
        std::random_device rd;
        path = fs::temp_directory_path() / ("quillmere-bench-" + std::to_string(rd()));
        fs::create_directories(path);
    }
    ~Scratch()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

qm::Picture result(int n)
{
    return qm::Picture::draw(qm::Size{512, 512}, 1, [n](cairo_t* cr) {
        cairo_set_source_rgb(cr, (n % 7) / 7.0, (n % 5) / 5.0, (n % 3) / 3.0);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_arc(cr, 256, 256, 40 + n % 200, 0, 6.283);
        cairo_fill(cr);
    });
}

qm::DiscoverValue::HistoryItem item(int n)
{
    auto value = std::make_shared<qm::DiscoverValue::Value>();
    value->setPrompt("kept result number " + std::to_string(n));
    return {result(n), value};
}

// A history of `count` entries stored on disk and read back, as at launch.
qm::DiscoverValue::HistoryMap storedHistory(qm::HistoryStore& store, int count)
{
    qm::DiscoverValue::HistoryMap history;
    for (int i = 0; i < count; ++i)
        history.emplace(std::to_string(1700000000 + i) + ".5", item(i));
    store.saveHistory(history);
    return store.loadHistory();
}

// Bytes currently allocated on the heap.
double heapInUse() { return static_cast<double>(mallinfo2().uordblks); }

void BM_SaveAfterKeepingOne(benchmark::State& state)
{
    Scratch scratch;
    qm::UserDefaults defaults(scratch.path / "defaults.json");
    qm::HistoryStore store(scratch.path / "ArtImages", defaults);
    const auto base = storedHistory(store, static_cast<int>(state.range(0)));
    // Setting up wrote every picture once; the store lets go of those at its next save,
    // a cost a loaded history never has.
    (void)store.saveHistory(base);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto history = base;
        ++n;
        history.emplace("1800000000." + std::to_string(n), item(n));
        state.ResumeTiming();
        store.saveHistory(history);
    }
}
BENCHMARK(BM_SaveAfterKeepingOne)->Arg(0)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_Load1000(benchmark::State& state)
{
    Scratch scratch;
    qm::UserDefaults defaults(scratch.path / "defaults.json");
    qm::HistoryStore store(scratch.path / "ArtImages", defaults);
    storedHistory(store, 1000);
    double held = 0;
    for (auto _ : state) {
        // Reading the heap's figures walks the heap: not part of the load.
        state.PauseTiming();
        double before = heapInUse();
        state.ResumeTiming();
        auto history = store.loadHistory();
        state.PauseTiming();
        held = std::max(held, heapInUse() - before);
        state.ResumeTiming();
        benchmark::DoNotOptimize(history);
    }
    // What the loaded history keeps in memory (pictures stay undecoded until shown).
    state.counters["heap_held_KiB"] = held / 1024;
}
BENCHMARK(BM_Load1000)->Unit(benchmark::kMillisecond);

// Start-up's whole read: the defaults file parsed, then the history loaded.
void BM_ColdLoad1000(benchmark::State& state)
{
    Scratch scratch;
    {
        qm::UserDefaults defaults(scratch.path / "defaults.json");
        qm::HistoryStore store(scratch.path / "ArtImages", defaults);
        storedHistory(store, 1000);
    }
    for (auto _ : state) {
        qm::UserDefaults defaults(scratch.path / "defaults.json");
        qm::HistoryStore store(scratch.path / "ArtImages", defaults);
        auto history = store.loadHistory();
        benchmark::DoNotOptimize(history);
    }
}
BENCHMARK(BM_ColdLoad1000)->Unit(benchmark::kMillisecond);

// Baseline for the loads: what any load must do, reading the header of each of the 1000
// stored pictures.
void BM_ReadPictureHeaders1000(benchmark::State& state)
{
    Scratch scratch;
    qm::UserDefaults defaults(scratch.path / "defaults.json");
    qm::HistoryStore store(scratch.path / "ArtImages", defaults);
    storedHistory(store, 1000);
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(scratch.path / "ArtImages"))
        files.push_back(entry.path());
    for (auto _ : state) {
        for (const auto& file : files) {
            auto picture = qm::Picture::fromFile(file);
            benchmark::DoNotOptimize(picture);
        }
    }
}
BENCHMARK(BM_ReadPictureHeaders1000)->Unit(benchmark::kMillisecond);

// Start-up's later assignments: the history as last loaded, without the disk.
void BM_Reload1000(benchmark::State& state)
{
    Scratch scratch;
    qm::UserDefaults defaults(scratch.path / "defaults.json");
    qm::HistoryStore store(scratch.path / "ArtImages", defaults);
    storedHistory(store, 1000);
    for (auto _ : state) {
        auto history = store.reloadHistory();
        benchmark::DoNotOptimize(history);
    }
}
BENCHMARK(BM_Reload1000)->Unit(benchmark::kMillisecond);

} // namespace
