// The service's whole request path without a socket: raw bytes through the request
// parser (head, framing, chunked bodies, pipelining), then the service's checks and
// endpoints (multipart, the "data" JSON, tokens, picture headers and decoders).
// The first byte picks the mode: bit 0 set replaces each request's token by a valid one
// (over the "data" part for generation paths), so the checks behind the signature are
// reached too. Every answer must be a status the service means to give.
//
// With the build's platform library (uninstrumented), e.g.:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. -Ibuild/include/quillmere_platform \
//     fuzz/fuzz_service_request.cpp server/http/*.cpp server/backends/*.cpp server/Service.cpp \
//     server/TokenVerifier.cpp server/RefusalList.cpp server/Codec.cpp server/ImageOps.cpp server/Painter.cpp \
//     build/libquillmere_platform.a $(pkg-config --cflags --libs opencv4 cairo pangocairo libturbojpeg libpng \
//     libwebp libutf8proc librsvg-2.0 gio-2.0) -lgif -lcrypto -lcurl -lSDL2 -o fuzz_service_request
//   ./fuzz_service_request fuzz/corpus/service_request -max_len=65536 -max_total_time=600
#include "platform/crypto/Base64.h"
#include "platform/crypto/Hmac.h"
#include "server/Service.h"
#include "server/TokenVerifier.h"
#include "server/http/Multipart.h"
#include "server/http/RequestParser.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr double kNow = 1.7e9;
const std::string kGenerationKey(64, 'g');
const std::string kToolKey(64, 't');

qm::server::Service& service()
{
    static std::unique_ptr<qm::server::Service> instance = [] {
        qm::server::ServiceConfig config;
        config.generationKey = kGenerationKey;
        config.toolKey = kToolKey;
        config.refusals = qm::server::RefusalList::fromText("nsfw\n");
        config.now = [] { return kNow; };
        return std::make_unique<qm::server::Service>(std::move(config));
    }();
    return *instance;
}

std::string sign(const std::string& claimsText, const std::string& key)
{
    std::string input = qm::base64Encode(R"({"alg":"HS256","typ":"JWT"})") + "." + qm::base64Encode(claimsText);
    auto mac = qm::hmacSha256(key, input);
    return input + "." + qm::base64Encode(std::string_view(reinterpret_cast<const char*>(mac.data()), mac.size()));
}

void setToken(qm::server::HttpRequest& request)
{
    const bool generation = request.path == "/txt2img" || request.path == "/img2img";
    std::string claims = R"({"iat":1699999999.0,"exp":1700000060.0,"jti":"jwt_nonce"})";
    if (generation) {
        auto parts = qm::server::parseForm(request.body, qm::server::formBoundary(request.header("Content-Type")));
        const qm::server::FormPart* data = parts ? qm::server::findPart(*parts, "data") : nullptr;
        if (!data)
            return;
        claims.assign(data->content);
        // Painting is the slow part and not what is fuzzed here.
        auto json = qm::server::parseStrictObject(claims);
        if (json && ((json->contains("width") && (*json)["width"].is_number() && (*json)["width"].get<double>() > 256) ||
                     (json->contains("height") && (*json)["height"].is_number() &&
                      (*json)["height"].get<double>() > 256)))
            return;
    }
    std::string value = "Bearer " + sign(claims, generation ? kGenerationKey : kToolKey);
    for (auto& [name, v] : request.headers)
        if (qm::server::equalsIgnoringCase(name, "Authorization"))
            v = value;
    if (!request.hasHeader("Authorization"))
        request.headers.emplace_back("Authorization", value);
}

bool expected(int status)
{
    switch (status) {
    case 200: case 400: case 401: case 403: case 404: case 405: case 413: case 502:
        return true;
    default:
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool signRequests = data[0] & 1;
    qm::server::ParserLimits limits;
    limits.maxBodyBytes = 1 << 20;
    qm::server::RequestParser parser(limits);
    std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    for (int requests = 0; requests < 8; ++requests) {
        auto step = parser.feed(input);
        if (step == qm::server::RequestParser::Step::headersDone)
            step = parser.feed(input);
        if (step == qm::server::RequestParser::Step::failed) {
            if (parser.errorStatus() < 400 || parser.errorStatus() > 505)
                std::abort();
            return 0;
        }
        if (step != qm::server::RequestParser::Step::complete)
            return 0;
        qm::server::HttpRequest request = parser.takeRequest();
        if (signRequests)
            setToken(request);
        auto response = service().respond(request);
        if (!expected(response.status))
            std::abort();
        parser.reset();
    }
    return 0;
}
