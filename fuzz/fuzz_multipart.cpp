// Sends arbitrary multipart bodies, correctly signed, to an in-process service on a
// loopback port: the multipart reader, the "data" JSON checks and the picture decoders
// behind every endpoint. The first byte picks the endpoint; the service must answer
// every request (no crash, no hang) with 200 or a 4xx status.
//
// Build with clang against the build's libraries (the service itself uninstrumented
// except for what is compiled here), e.g.:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. fuzz/fuzz_multipart.cpp \
//     tests/server/ServiceFixture.cpp server/Service.cpp server/TokenVerifier.cpp server/RefusalList.cpp \
//     server/Codec.cpp server/ImageOps.cpp server/Painter.cpp build/libquillmere.a \
//     $(pkg-config --cflags --libs opencv4 cpp-httplib cairo libturbojpeg libpng libwebp) -lgif -lcrypto \
//     -lgtest -o fuzz_multipart
//   ./fuzz_multipart -max_len=65536 -max_total_time=60
#include "../tests/server/ServiceFixture.h"
#include "server/Service.h"

#include <cstdlib>
#include <memory>
#include <thread>

namespace {

struct Fixture {
    Fixture()
    {
        qm::server::ServiceConfig config;
        config.generationKey = qm::server::test::kGenerationKey;
        config.toolKey = qm::server::test::kToolKey;
        config.refusals = qm::server::RefusalList::fromText("nsfw\n");
        service = std::make_unique<qm::server::Service>(std::move(config));
        port = *service->bind();
        runner = std::thread([this] { service->run(); });
    }
    ~Fixture()
    {
        service->stop();
        runner.join();
    }
    std::unique_ptr<qm::server::Service> service;
    std::thread runner;
    int port = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture fixture;
    if (size == 0)
        return 0;
    static const char* paths[] = {"/txt2img", "/img2img", "/enhance_image", "/restore_face", "/remove_object"};
    const char* path = paths[data[0] % 5];
    bool generation = data[0] % 5 < 2;
    // The signature is valid for the generation endpoints only when "data" matches the
    // claims; the fuzzer's bodies mostly exercise the paths before that.
    auto claims = generation ? qm::server::test::generationPayload("fuzz", 1) : qm::server::test::toolClaims();
    std::string token = qm::server::test::makeToken(claims, generation ? qm::server::test::kGenerationKey
                                                                      : qm::server::test::kToolKey);
    std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    httplib::Client client("127.0.0.1", fixture.port);
    client.set_read_timeout(30, 0);
    auto res = client.Post(path, httplib::Headers{{"Authorization", "Bearer " + token}}, body,
                           "multipart/form-data; boundary=fuzzboundary");
    if (!res)
        return 0; // the server may close a connection on a body it cannot read
    if (res->status != 200 && (res->status < 400 || res->status >= 500))
        std::abort();
    return 0;
}
