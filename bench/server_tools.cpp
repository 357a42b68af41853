// Tool endpoints over loopback beside the bare picture operation each one wraps, on the
// same inputs in the same run: the difference is the service's overhead (multipart,
// token, decoding the upload and encoding the answer).
#include "../tests/server/ImageFixtures.h"
#include "../tests/server/ServiceFixture.h"
#include "server/Codec.h"
#include "server/ImageOps.h"
#include "server/Painter.h"
#include "server/Service.h"

#include <benchmark/benchmark.h>

#include <thread>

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

void post(benchmark::State& state, const char* path, httplib::MultipartFormDataItems items)
{
    Server server;
    httplib::Client client("127.0.0.1", server.port);
    client.set_read_timeout(60, 0);
    for (auto _ : state) {
        httplib::Headers auth{{"Authorization", "Bearer " + test::makeToken(test::toolClaims(), test::kToolKey)}};
        auto res = client.Post(path, auth, items);
        if (!res || res->status != 200)
            state.SkipWithError("request failed");
    }
}

// The bare operations work on the decoded JPEG, exactly what the endpoint sees.
RgbImage sent(const RgbImage& img) { return *decodePicture(encodeJpeg(img)); }

void BM_EnhanceBare(benchmark::State& state)
{
    RgbImage img = sent(picture512());
    for (auto _ : state)
        benchmark::DoNotOptimize(upscale(img, 4));
}
void BM_EnhanceService(benchmark::State& state)
{
    post(state, "/enhance_image", {{"img", encodeJpeg(picture512()), "test.jpeg", "image/jpeg"}, {"outscale", "4", "", ""}});
}

void BM_RestoreFaceBare(benchmark::State& state)
{
    FaceRestorer restorer(QUILLMERE_FACE_CASCADE);
    RgbImage img = sent(picture512());
    for (auto _ : state)
        benchmark::DoNotOptimize(restorer.restore(img));
}
void BM_RestoreFaceService(benchmark::State& state)
{
    post(state, "/restore_face", {{"img", encodeJpeg(picture512()), "test.jpeg", "image/jpeg"}});
}

void BM_RemoveObjectBare(benchmark::State& state)
{
    RgbImage img = sent(picture512()), mask = sent(mask512());
    for (auto _ : state)
        benchmark::DoNotOptimize(removeObject(img, mask));
}
void BM_RemoveObjectService(benchmark::State& state)
{
    post(state, "/remove_object", {{"img", encodeJpeg(picture512()), "image.jpeg", "image/jpeg"},
                                   {"mask", encodeJpeg(mask512()), "mask.jpeg", "image/jpeg"}});
}

BENCHMARK(BM_EnhanceBare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EnhanceService)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RestoreFaceBare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RestoreFaceService)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RemoveObjectBare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RemoveObjectService)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
