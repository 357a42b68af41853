// Opening and closing history results in a row must not leave memory behind: the resident
// size after the 100th is compared with the one after the first (the warm baseline).

#include "bench/support/ResultsBench.h"
#include "platform/views/ScrollView.h"
#include "results/flow/OpenSingleResultLayout.h"

#include <benchmark/benchmark.h>

namespace qm::bench {
namespace {

// One cycle: presents a history result over the scene, runs 8 frames of 0.1 s, closes it, then
// runs 13 more frames so the dismissal can finish before the next cycle.
void openAndClose(ResultScene& scene, StableDiffusion& client, const std::string& id, const Picture& picture)
{
    auto value = std::make_shared<OpenImageValue>();
    value->id = id;
    value->images = {picture};
    value->frame = {16, 400, 170, 170};
    value->keywords = "kept";
    value->isAnimate = true;
    scene.model.openImageValue = value;
    auto result = scene.makeResult(client);
    result->isHistory = true;
    auto container = std::make_shared<NavigationController>(result);
    container->setModalPresentationStyle(PresentationStyle::OverCurrentContext);
    scene.nav->present(container, false);
    for (int i = 0; i < 8; ++i) {
        RunLoop::main().advance(0.1);
        scene.drawFrame();
    }
    result->close();
    for (int i = 0; i < 13; ++i) {
        RunLoop::main().advance(0.1);
        scene.drawFrame();
    }
}

void BM_OpenAndCloseHistoryResults(benchmark::State& state)
{
    // The virtual clock starts at 0 and moves only through `advance`, so each cycle's animations
    // see the same time steps.
    ResultScene scene(std::make_shared<VirtualClock>(0.0));
    StableDiffusion client{ServiceConfig{"http://127.0.0.1:9", "k", "k"}};
    std::vector<std::string> ids;
    // Ten kept pictures, ids "1700000010.000001" through "1700000019.000001".
    for (int i = 0; i < 10; ++i) {
        std::string id = "17000000" + std::to_string(10 + i) + ".000001";
        auto settings = std::make_shared<DiscoverValue::Value>();
        settings->setPrompt("kept " + std::to_string(i));
        scene.model.discover->historyInfo.insert(id, {busyPicture(512), settings});
        ids.push_back(id);
    }
    double baseline = 0, after = 0;
    for (auto _ : state) {
        // The first cycle warms caches; the memory reading taken after it is the baseline.
        openAndClose(scene, client, ids[0], scene.model.discover->historyInfo.find(ids[0])->image);
        baseline = residentBytes();
        // 99 more cycles, 100 in all, with i % 10 going round the ten ids.
        for (int i = 1; i < 100; ++i) {
            const std::string& id = ids[size_t(i) % ids.size()];
            openAndClose(scene, client, id, scene.model.discover->historyInfo.find(id)->image);
        }
        after = residentBytes();
    }
    state.counters["rss_after_first_mb"] = baseline / 1e6;
    state.counters["rss_after_100_mb"] = after / 1e6;
    state.counters["growth_mb"] = (after - baseline) / 1e6;
}
// One iteration already holds all 100 cycles, and the counters read only its values.
BENCHMARK(BM_OpenAndCloseHistoryResults)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace qm::bench
