/*
 * Builds signed tokens and request payloads for the server tests, and runs a Service on a loopback
 * port. A token is header.claims.mac, with the HMAC-SHA256 taken over the first two encoded parts.
 * Payloads are stamped from the current clock. start() sets the fixed fields and binds before it
 * spawns the run thread, so client() already knows the port. TearDown() stops the service before
 * joining that thread.
 */
#include "ServiceFixture.h"

#include "platform/crypto/Base64.h"
#include "platform/crypto/Hmac.h"

namespace qm::server::test {

double nowSeconds()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::string base64(std::string_view bytes) { return base64Encode(bytes); }

std::string urlSafeUnpadded(std::string text)
{
    // All trailing '=' go first, then '+' and '/' become '-' and '_' one for one; e.g. "a+b/="
    // becomes "a-b_".
    while (!text.empty() && text.back() == '=')
        text.pop_back();
    for (char& c : text)
        c = c == '+' ? '-' : (c == '/' ? '_' : c);
    return text;
}

std::string makeToken(const std::string& headerJson, const nlohmann::ordered_json& claims, const std::string& key,
                      bool urlSafe)
{
    // One encoder serves all three parts, so with urlSafe the signed text itself is URL-safe and
    // the MAC covers exactly what is sent.
    auto encode = [urlSafe](std::string_view bytes) { return urlSafe ? urlSafeUnpadded(base64(bytes)) : base64(bytes); };
    std::string input = encode(headerJson) + "." + encode(claims.dump());
    // The MAC is taken over the encoded "header.claims" text, not the raw JSON. Its digest bytes
    // are then encoded as the third part.
    Sha256Digest mac = hmacSha256(key, input);
    return input + "." + encode(std::string_view(reinterpret_cast<const char*>(mac.data()), mac.size()));
}

std::string makeToken(const nlohmann::ordered_json& claims, const std::string& key)
{
    return makeToken(R"({"alg":"HS256","typ":"JWT"})", claims, key);
}

nlohmann::ordered_json generationPayload(const std::string& prompt, int64_t seed, int width, int height)
{
    double t = nowSeconds();
    return {{"prompt", prompt}, {"negative_prompt", "blurry"}, {"strength", 0.9},  {"scale", 7.5},
            {"num_inference_steps", 30}, {"seed", seed},        {"width", width},   {"height", height},
            {"scheduler", "euler_a"},    {"iat", t - 30},       {"exp", t + 60}};
}

nlohmann::ordered_json toolClaims()
{
    double t = nowSeconds();
    return {{"iat", t - 1}, {"exp", t + 60}, {"jti", "jwt_nonce"}};
}

void ServiceTest::start(ServiceConfig config)
{
    // These fields are forced whatever the caller passes. Port 0 lets the OS pick a free port,
    // which bind() reports back.
    config.host = "127.0.0.1";
    config.port = 0;
    config.generationKey = kGenerationKey;
    config.toolKey = kToolKey;
    config.faceCascade = QUILLMERE_FACE_CASCADE;
    config.threads = 4;
    // Only an empty refusal list gets the two default words, so a test that supplies its own list
    // keeps it.
    if (config.refusals.size() == 0)
        config.refusals = RefusalList::fromText("nsfw\nnude\n");
    service = std::make_unique<Service>(std::move(config));
    auto bound = service->bind();
    // A failed ASSERT returns from start() before the runner thread is created.
    ASSERT_TRUE(bound.ok()) << bound.error().message;
    port = *bound;
    runner = std::thread([this] { service->run(); });
}

void ServiceTest::TearDown()
{
    // stop() comes before join(), so run() on the runner thread can return. The service is reset
    // only after that thread has ended.
    if (service)
        service->stop();
    if (runner.joinable())
        runner.join();
    service.reset();
}

httplib::Client ServiceTest::client() const
{
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(60, 0);
    return c;
}

httplib::Result ServiceTest::postGeneration(const std::string& path, const nlohmann::ordered_json& claims,
                                            const std::string& key, const std::string* data, const std::string* img)
{
    httplib::MultipartFormDataItems items;
    if (img)
        items.push_back({"img", *img, "test.jpeg", "image/jpeg"});
    // A given data string replaces the claims in the "data" part, while the token stays signed
    // over claims.
    items.push_back({"data", data ? *data : claims.dump(2), "", ""});
    httplib::Headers headers{{"Authorization", "Bearer " + makeToken(claims, key)}};
    return client().Post(path, headers, items);
}

httplib::Result ServiceTest::postTool(const std::string& path, httplib::MultipartFormDataItems items,
                                      const std::string& token)
{
    // An empty token means a fresh one: toolClaims() signed with kToolKey.
    httplib::Headers headers{{"Authorization", "Bearer " + (token.empty() ? makeToken(toolClaims(), kToolKey) : token)}};
    return client().Post(path, headers, items);
}

} // namespace qm::server::test
