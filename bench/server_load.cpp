// /txt2img at 512 x 512 with 8 concurrent loopback clients: requests per second and
// median / p99 latency; plus the painter and the JPEG answer on their own.
#include "../tests/server/ServiceFixture.h"
#include "server/Codec.h"
#include "server/Painter.h"
#include "server/Service.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace qm::server;

namespace {

// Paints once per iteration with the scheduler chosen by the argument; the seed changes each time
// so no two iterations paint the same request.
void BM_Paint512(benchmark::State& state)
{
    PaintRequest r;
    r.prompt = "a lighthouse on a cliff at dusk, golden light";
    // The argument, 0 to 3 from the DenseRange below, indexes this list of scheduler names.
    r.scheduler = std::vector<std::string>{"k_lms", "euler_a", "ddim", "pndm"}[size_t(state.range(0))];
    for (auto _ : state) {
        r.seed++;
        benchmark::DoNotOptimize(paint(r));
    }
}
BENCHMARK(BM_Paint512)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The painter followed by the JPEG encode of its picture, with a fresh seed each iteration.
void BM_PaintAndEncode512(benchmark::State& state)
{
    PaintRequest r;
    r.prompt = "a lighthouse on a cliff at dusk";
    for (auto _ : state) {
        r.seed++;
        benchmark::DoNotOptimize(encodeJpeg(paint(r)));
    }
}
BENCHMARK(BM_PaintAndEncode512)->Unit(benchmark::kMillisecond);

// A bounded load run: 8 clients, 25 requests each (plus one connect each), loopback only.
// The argument picks the prompt: words the painter cannot read (its abstract compositions),
// a lighthouse at dusk, or three subjects with a finishing pass.
void BM_Txt2ImgLoad(benchmark::State& state)
{
    // One iteration sends 8 x 25 = 200 timed requests.
    constexpr int kClients = 8, kPerClient = 25;
    static constexpr const char* prompts[] = {"an intricate zephyr of quiet murmurs", "a lighthouse on a cliff at dusk",
                                              "a lighthouse and a boat on the sea at dusk, oil painting"};
    const char* prompt = prompts[state.range(0)];
    state.SetLabel(prompt);
    ServiceConfig config;
    config.generationKey = test::kGenerationKey;
    config.toolKey = test::kToolKey;
    // The service gets as many threads as there are clients.
    config.threads = kClients;
    Service service(std::move(config));
    int port = *service.bind();
    // The service serves on its own thread until it is stopped after the measured loop.
    std::thread runner([&] { service.run(); });

    std::vector<double> latencies;
    double seconds = 0;
    int failures = 0;
    for (auto _ : state) {
        // Each client writes only its own latency vector and its own slot in `begun` and `ended`;
        // the vectors are merged after every thread has joined.
        std::vector<std::vector<double>> perClient(kClients);
        std::atomic<int> failed{0}, ready{0};
        std::vector<std::chrono::steady_clock::time_point> begun(kClients), ended(kClients);
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c)
            clients.emplace_back([&, c] {
                httplib::Client client("127.0.0.1", port);
                client.set_read_timeout(30, 0);
                // Connections are opened before timing: the packaged server's accept
                // backlog is 5, so 8 simultaneous connects can wait a SYN retry (1 s).
                (void)client.Get("/endpoint/quillmere/");
                // The counter and the spin below form a barrier: no client starts its timed
                // requests until all eight have connected.
                ready++;
                while (ready < kClients)
                    std::this_thread::yield();
                begun[size_t(c)] = std::chrono::steady_clock::now();
                for (int i = 0; i < kPerClient; ++i) {
                    // Seeds c * 1000 + i differ across all 200 requests, since each client sends
                    // fewer than 1000.
                    auto payload = test::generationPayload(prompt, c * 1000 + i, 512, 512);
                    // Each token is made from its own payload, so it is rebuilt for every request.
                    httplib::Headers auth{{"Authorization", "Bearer " + test::makeToken(payload, test::kGenerationKey)}};
                    auto t0 = std::chrono::steady_clock::now();
                    auto res = client.Post("/txt2img", auth,
                                           httplib::MultipartFormDataItems{{"data", payload.dump(2), "", ""}});
                    auto t1 = std::chrono::steady_clock::now();
                    if (!res || res->status != 200)
                        failed++;
                    // A failed request still adds its latency, so the percentiles include
                    // failures.
                    perClient[size_t(c)].push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
                }
                ended[size_t(c)] = std::chrono::steady_clock::now();
            });
        for (auto& t : clients)
            t.join();
        // Throughput time runs from the earliest client start to the latest client end, summed
        // over the iterations.
        seconds += std::chrono::duration<double>(*std::max_element(ended.begin(), ended.end()) -
                                                 *std::min_element(begun.begin(), begun.end()))
                       .count();
        for (auto& v : perClient)
            latencies.insert(latencies.end(), v.begin(), v.end());
        failures += failed;
    }
    service.stop();
    runner.join();

    std::sort(latencies.begin(), latencies.end());
    // For example, 200 requests over 4 seconds give 50 requests per second.
    state.counters["req_per_s"] = double(latencies.size()) / seconds;
    // With 200 sorted samples the median is element 100 and p99 is element 198, the min keeping
    // the index within the vector.
    state.counters["median_ms"] = latencies[latencies.size() / 2];
    state.counters["p99_ms"] = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    state.counters["failures"] = failures;
}
// One iteration per prompt, timed on real time because the work happens on the client and service
// threads.
BENCHMARK(BM_Txt2ImgLoad)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
