// Throughput of the network and signing paths: a 1 KiB and a 1 MiB multipart upload to a loopback
// server through the app's HTTP client, and the HMAC + Base64 work of one token.

#include "platform/crypto/Base64.h"
#include "platform/crypto/Hmac.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpClient.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <string>
#include <thread>

namespace {

// Serves POST /upload on a free loopback port from its own thread and answers with the total byte
// count of all multipart parts.
class SinkServer {
public:
    SinkServer()
    {
        server_.set_keep_alive_timeout(1);
        server_.set_tcp_nodelay(true);
        server_.Post("/upload", [](const httplib::Request& req, httplib::Response& res) {
            size_t received = 0;
            // Both the file part and the plain data part are summed; the check in the benchmark
            // expects their combined size.
            for (const auto& [name, file] : req.files)
                received += file.content.size();
            res.set_content(std::to_string(received), "text/plain");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        // `listen_after_bind` blocks, so it runs on a separate thread.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits for the listener, so the first upload does not race the server start.
        while (!server_.is_running())
            std::this_thread::yield();
    }
    // `stop` must come first: joining while `listen_after_bind` still blocks would never return.
    ~SinkServer()
    {
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/upload"; }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
};

void BM_MultipartPost(benchmark::State& state)
{
    SinkServer server;
    // Arg sets the size: 1 KiB or 1 MiB.
    std::string picture(size_t(state.range(0)), '\0');
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<char>((i * 2654435761u) >> 13);
    const std::string json = R"({"prompt":"a lighthouse at dusk","steps":30,"width":512,"height":512})";
    auto& client = qm::HttpClient::shared();
    for (auto _ : state) {
        bool done = false;
        bool ok = false;
        client.postMultipart(server.url(),
                             {{"Authorization", "Bearer token"}, {"Content-type", "multipart/form-data"}},
                             {{"img", "test.jpeg", "image/jpeg", picture}, {"data", std::nullopt, std::nullopt, json}},
                             [&](qm::HttpResponse r) {
                                 // Passes only when the server counted every byte sent, e.g. 1024
                                 // + the JSON's length for the small case.
                                 ok = r.status == 200 && r.body == std::to_string(picture.size() + json.size());
                                 done = true;
                             });
        // Pumps the main run loop, which delivers the callback; 30 is the limit if `done` never
        // turns true.
        qm::RunLoop::main().runUntil([&] { return done; }, 30);
        // A timeout or a wrong count stops the run instead of timing failures.
        if (!ok) {
            state.SkipWithError("upload failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    // Counts only the picture's bytes, not the JSON part.
    state.SetBytesProcessed(state.iterations() * int64_t(picture.size()));
}
// Real time, because the server's work runs on another thread.
BENCHMARK(BM_MultipartPost)->Arg(1 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HmacBase64Token(benchmark::State& state)
{
    const std::string key(64, 'a');
    std::string claims = R"({"exp":1700000060.25,"iat":1699999970.25,"jti":"jwt_nonce","prompt":")";
    // Pads with 'p' so that, after the two closing characters, claims are exactly 300 characters.
    claims += std::string(300 - claims.size() - 2, 'p');
    claims += "\"}";
    const std::string header = qm::base64Encode(R"({"alg":"HS256","typ":"JWT"})");
    for (auto _ : state) {
        // Only the header is encoded once; the claims are encoded again on each iteration.
        std::string input = header + "." + qm::base64Encode(claims);
        const auto mac = qm::hmacSha256(key, input);
        // The MAC's raw bytes are viewed as characters for encoding.
        std::string token = input + "." + qm::base64Encode(std::string_view(reinterpret_cast<const char*>(mac.data()), mac.size()));
        benchmark::DoNotOptimize(token);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HmacBase64Token);

} // namespace
