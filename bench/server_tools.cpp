// Tool endpoints over a kept-alive loopback connection beside the bare picture operation
// each one wraps, on the same inputs in the same run: the difference is the service's
// overhead (multipart, token, decoding the upload and encoding the answer).
#include "../tests/server/ImageFixtures.h"
#include "../tests/server/ServiceFixture.h"
#include "bench/support/FrameBench.h"
#include "server/Codec.h"
#include "server/ImageOps.h"
#include "server/Painter.h"
#include "server/Service.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

using namespace qm::server;

namespace {

RgbImage picture512()
{
    PaintRequest r;
    r.prompt = "a portrait in a garden";
    r.scheduler = "ddim";
    return paint(r);
}

RgbImage mask512()
{
    RgbImage m = test::solid(512, 512, 255, 255, 255);
    test::fillRect(m, 200, 180, 300, 300, 0, 0, 0);
    return m;
}

struct Server {
    Server()
    {
        ServiceConfig config;
        config.generationKey = test::kGenerationKey;
        config.toolKey = test::kToolKey;
        config.faceCascade = QUILLMERE_FACE_CASCADE;
        service = std::make_unique<Service>(std::move(config));
        port = *service->bind();
        runner = std::thread([this] { service->run(); });
    }
    ~Server()
    {
        service->stop();
        runner.join();
    }
    std::unique_ptr<Service> service;
    std::thread runner;
    int port = 0;
};

// Each iteration runs the bare operation and the request back to back, taking turns at
// going first, so the machine's drift and what one leaves in the caches touch both alike. The counters are medians over the iterations:
// bare_ms, service_ms and over_pct, the median of the per-iteration overheads.
void paired(benchmark::State& state, const char* path, const httplib::MultipartFormDataItems& items,
            const std::function<void()>& bare)
{
    using Clock = std::chrono::steady_clock;
    Server server;
    httplib::Client client("127.0.0.1", server.port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    client.set_read_timeout(60, 0);
    const httplib::Headers auth{
        {"Authorization", "Bearer " + test::makeToken(test::toolClaims(), test::kToolKey)}};
    // The first request pays for the connection and the service's warm-up.
    if (auto res = client.Post(path, auth, items); !res || res->status != 200) {
        state.SkipWithError("request failed");
        return;
    }
    std::vector<double> bareMs, serviceMs, overheads;
    auto timed = [](auto&& work) {
        const auto start = Clock::now();
        work();
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    bool bareFirst = true;
    for (auto _ : state) {
        int status = 0;
        auto request = [&] {
            auto res = client.Post(path, auth, items);
            status = res ? res->status : 0;
        };
        double b = 0, r = 0;
        if (bareFirst) {
            b = timed(bare);
            r = timed(request);
        } else {
            r = timed(request);
            b = timed(bare);
        }
        bareFirst = !bareFirst;
        if (status != 200) {
            state.SkipWithError("request failed");
            return;
        }
        bareMs.push_back(b);
        serviceMs.push_back(r);
        overheads.push_back((r / b - 1.0) * 100.0);
        state.SetIterationTime((b + r) / 1000.0);
    }
    state.counters["bare_ms"] = qm::bench::percentile(bareMs, 0.5);
    state.counters["service_ms"] = qm::bench::percentile(serviceMs, 0.5);
    state.counters["over_pct"] = qm::bench::percentile(overheads, 0.5);
}

// The bare operations work on the decoded JPEG, exactly what the endpoint sees.
RgbImage sent(const RgbImage& img) { return *decodePicture(encodeJpeg(img)); }

void BM_Enhance(benchmark::State& state)
{
    const RgbImage img = sent(picture512());
    paired(state, "/enhance_image",
           {{"img", encodeJpeg(picture512()), "test.jpeg", "image/jpeg"}, {"outscale", "4", "", ""}},
           [&] { benchmark::DoNotOptimize(upscale(img, 4)); });
}

void BM_RestoreFace(benchmark::State& state)
{
    FaceRestorer restorer(QUILLMERE_FACE_CASCADE);
    const RgbImage img = sent(picture512());
    paired(state, "/restore_face", {{"img", encodeJpeg(picture512()), "test.jpeg", "image/jpeg"}},
           [&] { benchmark::DoNotOptimize(restorer.restore(img)); });
}

void BM_RemoveObject(benchmark::State& state)
{
    const RgbImage img = sent(picture512()), mask = sent(mask512());
    paired(state, "/remove_object",
           {{"img", encodeJpeg(picture512()), "image.jpeg", "image/jpeg"},
            {"mask", encodeJpeg(mask512()), "mask.jpeg", "image/jpeg"}},
           [&] { benchmark::DoNotOptimize(removeObject(img, mask)); });
}

// What answering costs on its own: the largest answer, 2048².
void BM_EncodeAnswer2048(benchmark::State& state)
{
    const RgbImage img = upscale(sent(picture512()), 4);
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeJpeg(img));
}

BENCHMARK(BM_Enhance)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3);
BENCHMARK(BM_RestoreFace)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
BENCHMARK(BM_RemoveObject)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
BENCHMARK(BM_EncodeAnswer2048)->Unit(benchmark::kMillisecond);

} // namespace
