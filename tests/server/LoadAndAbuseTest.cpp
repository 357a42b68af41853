// The service under steady load from well-behaved clients, then under abuse (silent,
// noisy, truncated and enormous requests) while a normal request is still served.
// QUILLMERE_LOAD_SECONDS shortens or lengthens the load phase (default 30 s).
#include "RawHttp.h"
#include "ServiceFixture.h"
#include "server/Codec.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

using namespace qm::server;
using namespace qm::server::test;
using ordered = nlohmann::ordered_json;

namespace {

double loadSeconds()
{
    const char* text = std::getenv("QUILLMERE_LOAD_SECONDS");
    return text ? std::max(1.0, std::atof(text)) : 30.0;
}

std::string txt2img(int seed)
{
    ordered payload = generationPayload("a quiet harbour", seed, 64, 64);
    std::string body = formBody({{"data", "", payload.dump(2)}});
    return "POST /txt2img HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + makeToken(payload, kGenerationKey) +
           "\r\nContent-Type: " + kFormType + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

} // namespace

TEST(LoadAndAbuse, ManyClientsThenAbuseWhileServingAndMemoryStaysLow)
{
    if (ServiceProcess::binary().empty() || !std::filesystem::exists(ServiceProcess::binary()))
        GTEST_SKIP() << "QUILLMERE_BINARY_DIR does not hold the service";
    ServiceProcess service(std::map<std::string, std::string>{{"QUILLMERE_SERVICE_REQUEST_TIMEOUT", "5"}});
    ASSERT_TRUE(service.running());

    // Load: keep-alive clients, each sending request after request, no error allowed.
    for (int clients : {8, 64}) {
        std::atomic<int> answered{0}, errors{0};
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(loadSeconds() / 2);
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c)
            threads.emplace_back([&, c] {
                RawSocket s(service.port());
                for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
                    auto res = s.send(txt2img(c * 100000 + i)) ? s.readResponse(60) : std::nullopt;
                    if (!res || res->status != 200 || !decodePicture(res->body).ok()) {
                        errors++;
                        return;
                    }
                    answered++;
                }
            });
        for (auto& t : threads)
            t.join();
        EXPECT_EQ(errors.load(), 0) << clients << " clients";
        EXPECT_GT(answered.load(), clients) << clients << " clients";
        RecordProperty("answered_with_" + std::to_string(clients) + "_clients", answered.load());
    }

    // Abuse: 50 connections that misbehave in different ways, all open at once.
    std::mt19937 random(7);
    std::vector<std::unique_ptr<RawSocket>> abusers;
    const std::string whole = txt2img(1);
    for (int i = 0; i < 50; ++i) {
        auto s = std::make_unique<RawSocket>(service.port());
        switch (i % 4) {
        case 0: // silent
            break;
        case 1: { // random bytes
            std::string noise(4096, '\0');
            for (char& ch : noise)
                ch = char(random());
            s->send(noise);
            break;
        }
        case 2: // a multipart body cut short
            s->send(whole.substr(0, whole.size() - 40));
            break;
        case 3: // a 1 GiB body announced, a little of it sent
            s->send("POST /enhance_image HTTP/1.1\r\nHost: x\r\nContent-Type: " + std::string(kFormType) +
                    "\r\nContent-Length: 1073741824\r\n\r\n" + std::string(65536, 'x'));
            break;
        }
        abusers.push_back(std::move(s));
    }
    auto t0 = std::chrono::steady_clock::now();
    RawSocket good(service.port());
    ASSERT_TRUE(good.send(txt2img(2)));
    auto res = good.readResponse(5); // within the read time-out
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 5.0);
    RecordProperty("peak_resident_mib", std::to_string(service.peakResidentBytes() >> 20));
    if (kResidentMemoryIsMeaningful) {
        EXPECT_LT(service.peakResidentBytes(), uint64_t(300) << 20);
    }
}
