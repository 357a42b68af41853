// Create to first sharp frame on the embedded service (the quillmere-service child) at
// 512 x 512 on the steady clock. Reported beside the wall time: the bare request to the
// service (the baseline, measured in the same run), the placeholder's designed pauses (the
// wait for the flicker's next step, then sixteen 10 ms un-blur steps), and what is left: the
// app's own share. The main thread's CPU time over the whole run is reported too.

#include "bench/support/FrameBench.h"
#include "bench/support/ResultsBench.h"
#include "service/LocalService.h"
#include "service/WallTime.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <vector>

namespace qm::bench {
namespace {

using Steady = std::chrono::steady_clock;

double msBetween(Steady::time_point a, Steady::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Turns the loop, drawing a frame when one is due (at most 60 a second), until `done`.
template <class Done>
bool runFrames(ResultScene& scene, Done done, double limitSeconds = 30)
{
    auto start = Steady::now(), lastFrame = start;
    while (!done()) {
        if (msBetween(start, Steady::now()) > limitSeconds * 1000)
            return false;
        RunLoop::main().runOnce(0.001);
        if (scene.window.needsRender() && msBetween(lastFrame, Steady::now()) >= 1000.0 / 60) {
            scene.drawFrame();
            lastFrame = Steady::now();
        }
    }
    return true;
}

bool isFlickerFrame(const OpenSingleResult& result, const Picture& picture)
{
    for (const auto& frame : result.flickerImages())
        if (picture.isSameAs(frame))
            return true;
    return false;
}

void BM_CreateToSharpFrame(benchmark::State& state)
{
    auto base = LocalService::start();
    if (!base) {
        state.SkipWithError(("the local service did not start: " + base.error().message).c_str());
        return;
    }
    auto keys = LocalService::loadOrCreateKeys(LocalService::defaultKeysFile());
    if (!keys) {
        state.SkipWithError("the local service's keys are not readable");
        return;
    }
    ResultScene scene(std::make_shared<SteadyClock>());
    StableDiffusion client{ServiceConfig{*base, keys->generationKey, keys->toolKey}};
    client.discoverHosts();
    if (!runFrames(scene, [&] { return client.hostsKnown(); })) {
        state.SkipWithError("the local service's hosts were not found");
        return;
    }

    std::vector<double> wall, service, pauses, share, cpu, toSend, request, unblur;
    auto& settings = *scene.model.discover->value;
    for (auto _ : state) {
        // The baseline: the same quick request, bare.
        settings.setPrompt("a lighthouse at dusk");
        bool answered = false;
        auto sent = Steady::now();
        client.textToImage(settings.payload(secondsSince1970(), 42), [&](std::optional<Picture>, int) { answered = true; });
        runFrames(scene, [&] { return answered; });
        service.push_back(msBetween(sent, Steady::now()));

        // Create, as the prompt screen does it.
        auto value = std::make_shared<OpenImageValue>();
        value->keywords = settings.prompt();
        value->imageSize = {512, 512};
        value->isAnimate = false;
        value->isGen = true;
        scene.model.openImageValue = value;
        settings.isQuick = true;
        auto result = scene.makeResult(client);
        double cpu0 = threadCpuMs();
        auto created = Steady::now();
        scene.nav->pushViewController(result, false);
        Steady::time_point sentAt{}, answer{}, firstBlurred{};
        bool sharp = false;
        runFrames(scene, [&] {
            const Picture& shown = result->imageView().image();
            if (sentAt == Steady::time_point{} && !client.req.expired())
                sentAt = Steady::now();
            if (answer == Steady::time_point{} && !value->images.empty())
                answer = Steady::now();
            if (answer != Steady::time_point{} && firstBlurred == Steady::time_point{} && !isFlickerFrame(*result, shown))
                firstBlurred = Steady::now();
            sharp = !value->images.empty() && value->images.front() && shown.isSameAs(*value->images.front());
            return sharp;
        });
        scene.drawFrame();
        auto done = Steady::now();
        cpu.push_back(threadCpuMs() - cpu0);
        wall.push_back(msBetween(created, done));
        double designed = msBetween(answer, firstBlurred) + 16 * OpenSingleResult::kUnblurInterval * 1000;
        pauses.push_back(designed);
        share.push_back(wall.back() - service.back() - designed);
        toSend.push_back(msBetween(created, sentAt));
        request.push_back(msBetween(sentAt, answer));
        unblur.push_back(msBetween(firstBlurred, done));
        scene.nav->popViewController(false);
        runFrames(scene, [] { return true; });
    }
    state.counters["wall_ms"] = percentile(wall, 0.5);
    state.counters["service_ms"] = percentile(service, 0.5);
    state.counters["pauses_ms"] = percentile(pauses, 0.5);
    state.counters["app_share_ms"] = percentile(share, 0.5);
    state.counters["main_cpu_ms"] = percentile(cpu, 0.5);
    state.counters["to_send_ms"] = percentile(toSend, 0.5);
    state.counters["request_ms"] = percentile(request, 0.5);
    state.counters["unblur_ms"] = percentile(unblur, 0.5);
}
BENCHMARK(BM_CreateToSharpFrame)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace
} // namespace qm::bench
