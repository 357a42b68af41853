// The /sdapi/v1 bridge's own cost: a 512² txt2img through the service to a fake backend
// that answers at once, beside the same exchange made directly with the fake. The
// difference is the bridge (token check, JSON, base64, PNG decode, our JPEG encode).
#include "../tests/server/ServiceFixture.h"
#include "platform/crypto/Base64.h"
#include "server/Codec.h"
#include "server/Painter.h"
#include "server/Service.h"
#include "server/backends/SdApiBackend.h"

#include <benchmark/benchmark.h>

#include <thread>

using namespace qm::server;

namespace {

struct Bridge {
    Bridge()
    {
        PaintRequest r;
        r.prompt = "a lighthouse";
        answer = nlohmann::json{{"images", {qm::base64Encode(encodePng(paint(r)))}}}.dump();
        fake.Get("/sdapi/v1/samplers", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"([{"name":"LMS","aliases":["k_lms"]}])", "application/json");
        });
        fake.Post("/sdapi/v1/txt2img", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(answer, "application/json");
        });
        // Without it each answer waits on Nagle and delayed ACKs (about 40 ms on loopback),
        // which would measure the harness rather than the bridge.
        fake.set_tcp_nodelay(true);
        fakePort = fake.bind_to_any_port("127.0.0.1");
        fakeThread = std::thread([this] { fake.listen_after_bind(); });

        SdApiSettings settings;
        settings.base = "http://127.0.0.1:" + std::to_string(fakePort);
        ServiceConfig config;
        config.generationKey = test::kGenerationKey;
        config.toolKey = test::kToolKey;
        config.backend = std::move(*SdApiBackend::create(settings));
        service = std::make_unique<Service>(std::move(config));
        port = *service->bind();
        runner = std::thread([this] { service->run(); });
    }
    ~Bridge()
    {
        service->stop();
        runner.join();
        fake.stop();
        fakeThread.join();
    }
    std::string answer;
    httplib::Server fake;
    int fakePort = 0;
    std::thread fakeThread;
    std::unique_ptr<Service> service;
    std::thread runner;
    int port = 0;
};

Bridge& bridge()
{
    static Bridge b;
    return b;
}

void BM_DirectToFakeBackend(benchmark::State& state)
{
    httplib::Client client("127.0.0.1", bridge().fakePort);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    for (auto _ : state) {
        auto res = client.Post("/sdapi/v1/txt2img", R"({"prompt":"a lighthouse","width":512,"height":512})",
                               "application/json");
        if (!res || res->status != 200)
            state.SkipWithError("the fake did not answer");
        benchmark::DoNotOptimize(res->body.data());
    }
}
BENCHMARK(BM_DirectToFakeBackend)->Unit(benchmark::kMillisecond);

void BM_ThroughTheBridge(benchmark::State& state)
{
    httplib::Client client("127.0.0.1", bridge().port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    for (auto _ : state) {
        auto payload = test::generationPayload("a lighthouse", 1, 512, 512);
        payload["scheduler"] = "k_lms";
        auto res = client.Post("/txt2img", {{"Authorization", "Bearer " + test::makeToken(payload, test::kGenerationKey)}},
                               httplib::MultipartFormDataItems{{"data", payload.dump(2), "", ""}});
        if (!res || res->status != 200)
            state.SkipWithError("the bridge did not answer");
        benchmark::DoNotOptimize(res->body.data());
    }
}
BENCHMARK(BM_ThroughTheBridge)->Unit(benchmark::kMillisecond);

} // namespace
