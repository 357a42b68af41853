/*
 * Tests the image service client (StableDiffusion) and the DiscoverValue value that builds
 * generation requests, against a loopback HTTP server driven by a virtual clock. ClientTest points
 * a client at that server and registers canned answers with answer(). record() stores each
 * completion in an outcome struct, and wait() runs the loop until exactly one completion has
 * arrived and no exchange is active. Tests then inspect what the server recorded: the path, the
 * multipart parts and the bearer token, which splitToken takes apart and expectSignedWith checks
 * against an HMAC-SHA256 under the expected key. DiscoveryTest clears both hosts and serves
 * discovery bodies from two strings guarded by a mutex, so tests can change those bodies between
 * timer ticks.
 */
#include "service/DiscoverValue.h"
#include "service/StableDiffusion.h"

#include "platform/crypto/Base64.h"
#include "platform/crypto/Hmac.h"
#include "platform/foundation/Json.h"
#include "service/WallTime.h"

#include "support/LoopbackServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace qm {
namespace {

using test::Gate;
using test::LoopbackServer;
using test::RecordedPart;
using test::RecordedRequest;

// Every runUntil uses this as its limit, so a hang fails the test instead of blocking it.
constexpr double kNetLimit = 20; // real seconds; only reached when something is broken
// Two distinct keys let each test tell whether a request was signed with the generation key or the
// tool key.
const std::string kGenerationKey = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
const std::string kToolKey = "fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210";

// Draws a w by h picture at scale 1, filled with a single colour. It serves both as request input
// and, through jpegBytes, as a server answer.
Picture solid(double w, double h)
{
    return Picture::draw(Size{w, h}, 1.0, [](cairo_t* cr) {
        cairo_set_source_rgb(cr, 0.2, 0.6, 0.9);
        cairo_paint(cr);
    });
}

std::string jpegBytes(double w, double h)
{
    // Encodes at JPEG quality 90 and copies the bytes into a string, the form the loopback server
    // sends as a body.
    auto bytes = solid(w, h).jpegData(90);
    return std::string(bytes->begin(), bytes->end());
}

Picture decodePart(const std::string& bytes)
{
    // Decodes a recorded multipart part. A failed decode is flagged and an empty Picture is
    // returned, so the size checks that follow still run.
    auto picture = Picture::decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_TRUE(picture.ok());
    return picture.ok() ? *picture : Picture();
}

// The four pieces of a bearer token: the decoded header JSON, the decoded claims JSON, the signed
// text (both encoded segments with the dot between them) and the signature text.
struct Token {
    std::string headerJson;
    std::string claimsJson;
    std::string signingInput;
    std::string macText;
};

Token splitToken(const std::string& authorization)
{
    EXPECT_TRUE(authorization.starts_with("Bearer ")) << authorization;
    // Skips the seven characters of "Bearer ".
    std::string token = authorization.substr(7);
    auto first = token.find('.');
    // The token must have exactly two dots. For "h.c.m", first is 1 and second is 3, which gives
    // signingInput "h.c" and macText "m".
    auto second = token.find('.', first + 1);
    EXPECT_NE(second, std::string::npos);
    EXPECT_EQ(token.find('.', second + 1), std::string::npos) << "exactly two dots";
    Token t;
    // An undecodable segment becomes "?", so the later JSON comparison fails with a readable
    // value.
    t.headerJson = base64Decode(token.substr(0, first)).valueOr("?");
    t.claimsJson = base64Decode(token.substr(first + 1, second - first - 1)).valueOr("?");
    t.signingInput = token.substr(0, second);
    t.macText = token.substr(second + 1);
    return t;
}

void expectSignedWith(const Token& t, const std::string& key)
{
    EXPECT_EQ(t.headerJson, R"({"alg":"HS256","typ":"JWT"})");
    // 44 characters ending in "=" is padded standard Base64 of a 32-byte SHA-256 MAC. 32 bytes are
    // ten full groups of three plus two bytes, which makes eleven groups of four characters with
    // one "=" of fill.
    EXPECT_EQ(t.macText.size(), 44u);
    EXPECT_EQ(t.macText.back(), '=');
    // Recomputes the MAC over the signing input and compares the two as Base64 text.
    Sha256Digest mac = hmacSha256(key, t.signingInput);
    EXPECT_EQ(t.macText, base64Encode(std::string_view(reinterpret_cast<const char*>(mac.data()), mac.size())));
}

InfoDictionary parseInfo(const std::string& json)
{
    // A failed parse is flagged and returns an empty dictionary, so dictionary comparisons still
    // run.
    auto parsed = InfoDictionary::parse(json);
    EXPECT_TRUE(parsed.ok()) << json;
    return parsed.ok() ? *parsed : InfoDictionary();
}

// status starts at -1 so that a completion that never ran cannot be mistaken for any real HTTP
// status.
struct GenerationOutcome {
    int calls = 0;
    std::optional<Picture> picture;
    int status = -1;
};

// Tool completions report an optional error where generation completions report a status.
struct ToolOutcome {
    int calls = 0;
    std::optional<Picture> picture;
    std::optional<Error> error;
};

class ClientTest : public test::VirtualClockTest {
protected:
    void SetUp() override
    {
        VirtualClockTest::SetUp();
        // The config carries the server URL and both keys. Both host fields are then set
        // explicitly, so generation requests and tool requests both go to the loopback server.
        ServiceConfig config{server.baseUrl(), kGenerationKey, kToolKey};
        client = std::make_unique<StableDiffusion>(config, http);
        client->hostURL = server.baseUrl();
        client->enhanceHostURL = server.baseUrl();
    }
    void TearDown() override
    {
        // Opening the gate first releases any server handler still blocked in gate.wait(), so the
        // client and server can shut down without hanging.
        gate.open();
        client.reset();
        VirtualClockTest::TearDown();
    }

    // The completion captures out by reference, so out must outlive the request; each test keeps
    // it alive until after wait().
    StableDiffusion::GenerationCompletion record(GenerationOutcome& out)
    {
        return [&out](std::optional<Picture> picture, int status) {
            ++out.calls;
            out.picture = std::move(picture);
            out.status = status;
        };
    }
    StableDiffusion::ToolCompletion record(ToolOutcome& out)
    {
        return [&out](std::optional<Picture> picture, std::optional<Error> error) {
            ++out.calls;
            out.picture = std::move(picture);
            out.error = std::move(error);
        };
    }
    // Waits for the first call and for the client to hand over everything, so a second
    // call would show.
    template <class Outcome>
    void wait(const Outcome& out)
    {
        // Waits in two stages: first for the completion, then for no active HTTP exchange. drain
        // then runs any queued tasks, so a stray second completion would be counted before calls
        // is checked to be 1.
        ASSERT_TRUE(loop().runUntil([&] { return out.calls > 0; }, kNetLimit)) << "no completion";
        ASSERT_TRUE(loop().runUntil([&] { return http.activeCount() == 0; }, kNetLimit));
        loop().drain();
        EXPECT_EQ(out.calls, 1);
    }
    void settle()
    {
        // Used where no completion is expected, such as discovery; it waits only for exchanges to
        // finish and queued tasks to run.
        ASSERT_TRUE(loop().runUntil([&] { return http.activeCount() == 0; }, kNetLimit));
        loop().drain();
    }
    void answer(const std::string& method, const std::string& path, int status, std::string body,
                std::string type = "image/jpeg")
    {
        // Tests that call answer again for the same route rely on the newer answer being served.
        server.on(method, path, [status, body, type](const RecordedRequest&, httplib::Response& res) {
            res.status = status;
            res.set_content(body, type);
        });
    }

    LoopbackServer server;
    Gate gate;
    HttpClient http;
    std::unique_ptr<StableDiffusion> client;
};

// --- token ---

TEST(Token, IsDeterministicStandardBase64SignedOverTheKeyText)
{
    // Non-ASCII text and a fractional iat. The expected claims JSON below shows that claims are
    // written in insertion order, compactly, with the text unescaped.
    InfoDictionary claims{{"prompt", std::string("ä?>")}, {"seed", int64_t(5)}, {"iat", 1.5}};
    std::string a = StableDiffusion::makeToken(claims, kGenerationKey);
    // The same claims and key give the same token, and a different key gives a different one.
    EXPECT_EQ(a, StableDiffusion::makeToken(claims, kGenerationKey));
    EXPECT_NE(a, StableDiffusion::makeToken(claims, kToolKey));
    Token t = splitToken("Bearer " + a);
    expectSignedWith(t, kGenerationKey);
    EXPECT_EQ(t.claimsJson, R"({"prompt":"ä?>","seed":5,"iat":1.5})");
    // The encoded parts keep their "=" fill (RFC 4648 section 4, not the URL-safe form).
    EXPECT_EQ(a.substr(0, a.find('.')), "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9");
    // The claims segment is everything between the first dot and the last dot.
    std::string encodedClaims = a.substr(a.find('.') + 1, a.rfind('.') - a.find('.') - 1);
    EXPECT_EQ(encodedClaims, base64Encode(t.claimsJson));
    // The key is used as text, not decoded from hex: the MAC under the 32 bytes the hex
    // digits stand for is a different one.
    std::string decodedKey;
    // Two hex digits per byte, so the 64 digits give 32 bytes.
    for (size_t i = 0; i < kGenerationKey.size(); i += 2)
        decodedKey += char(std::stoi(kGenerationKey.substr(i, 2), nullptr, 16));
    ASSERT_EQ(decodedKey.size(), 32u);
    Sha256Digest decodedKeyMac = hmacSha256(decodedKey, t.signingInput);
    EXPECT_NE(t.macText, base64Encode(std::string_view(reinterpret_cast<const char*>(decodedKeyMac.data()), 32)));
}

TEST(Token, ToolClaimsHoldExactlyIatExpJti)
{
    // The call is bracketed by two timestamps. iat must lie one second before that window and exp
    // sixty seconds after it, so exp comes about 61 seconds after iat.
    double before = secondsSince1970();
    InfoDictionary claims = StableDiffusion::toolClaims();
    double after = secondsSince1970();
    ASSERT_EQ(claims.size(), 3u);
    ASSERT_TRUE(claims.real("iat") && claims.real("exp"));
    EXPECT_EQ(claims.string("jti"), "jwt_nonce");
    EXPECT_GE(*claims.real("iat"), before - 1);
    EXPECT_LE(*claims.real("iat"), after - 1);
    EXPECT_GE(*claims.real("exp"), before + 60);
    EXPECT_LE(*claims.real("exp"), after + 60);
}

// --- generation requests ---

TEST_F(ClientTest, TextRequestSendsOneDataPartSignedLikeIt)
{
    answer("POST", "/txt2img", 200, jpegBytes(64, 48));
    // Fractional timestamps check that the data part and the token claims both parse back to
    // exactly this dictionary.
    InfoDictionary payload{{"prompt", std::string("fox")}, {"scale", 7.5}, {"seed", int64_t(9)},
                           {"iat", 1700000000.125}, {"exp", 1700000090.125}};
    GenerationOutcome out;
    client->textToImage(payload, record(out));
    // req refers to the running generation request without owning it, so it is not expired while
    // the request is in flight.
    EXPECT_FALSE(client->req.expired()) << "the running request is held weakly in req";
    wait(out);
    ASSERT_TRUE(out.picture);
    EXPECT_EQ(out.status, 200);
    EXPECT_EQ(out.picture->size(), (Size{64, 48}));

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const RecordedRequest& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/txt2img");
    EXPECT_TRUE(r.header("Content-Type").starts_with("multipart/form-data; boundary=")) << r.header("Content-Type");
    EXPECT_EQ(r.headerCount("Authorization"), 1u);
    ASSERT_EQ(r.parts.size(), 1u);
    EXPECT_EQ(r.parts[0].name, "data");
    EXPECT_EQ(r.parts[0].fileName, "");
    EXPECT_EQ(r.parts[0].contentType, "");
    // The data part is indented JSON while the token claims are compact (checked below): two
    // serializations of the same dictionary.
    EXPECT_NE(r.parts[0].content.find("\n  \"prompt\": \"fox\""), std::string::npos) << "indented JSON";
    EXPECT_EQ(parseInfo(r.parts[0].content), payload);

    Token t = splitToken(r.header("Authorization"));
    expectSignedWith(t, kGenerationKey);
    EXPECT_EQ(t.claimsJson.find_first_of(" \n"), std::string::npos) << "compact JSON";
    EXPECT_EQ(parseInfo(t.claimsJson), payload);
}

TEST_F(ClientTest, PictureRequestInvertsStrengthAndFitsTheInputInto512)
{
    answer("POST", "/img2img", 200, jpegBytes(8, 8));
    struct Case {
        double w, h;
        double sentW, sentH;
    };
    // The longer side is fitted to 512 with the aspect ratio kept, and small inputs are enlarged
    // too. 256x256 becomes 512x512, 2048x1024 becomes 512x256, and 1000x1500 becomes about
    // 341.33x512.
    const Case cases[] = {
        {256, 256, 512, 512},
        {2048, 1024, 512, 256},
        {1000, 1500, 1000 * 512.0 / 1500, 512},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        InfoDictionary payload{{"prompt", std::string("p")}, {"strength", 0.3}, {"seed", int64_t(1)}};
        GenerationOutcome out;
        size_t before = server.requestCount();
        client->imageToImage(solid(c.w, c.h), payload, record(out));
        wait(out);
        EXPECT_EQ(out.status, 200);
        EXPECT_EQ(payload.real("strength"), 0.3) << "the caller's dictionary is not changed";

        auto requests = server.requests();
        ASSERT_EQ(requests.size(), before + 1);
        const RecordedRequest& r = requests.back();
        EXPECT_EQ(r.path, "/img2img");
        ASSERT_EQ(r.parts.size(), 2u);
        EXPECT_EQ(r.parts[0].name, "img");
        EXPECT_EQ(r.parts[0].fileName, "test.jpeg");
        EXPECT_EQ(r.parts[0].contentType, "image/jpeg");
        EXPECT_EQ(r.parts[1].name, "data");
        Picture sent = decodePart(r.parts[0].content);
        // The encoded picture's pixel size is the sent size rounded up, for example 341.33 becomes
        // 342. The epsilon keeps an exact 512 from becoming 513 through floating-point error.
        EXPECT_EQ(sent.pixelWidth(), static_cast<int>(std::ceil(c.sentW - 1e-9)));
        EXPECT_EQ(sent.pixelHeight(), static_cast<int>(std::ceil(c.sentH - 1e-9)));

        InfoDictionary data = parseInfo(r.parts[1].content);
        ASSERT_TRUE(data.real("strength") && data.real("width") && data.real("height"));
        // The client sends one minus the strength, so 0.3 becomes 0.7, and it adds width and
        // height to the payload.
        EXPECT_NEAR(*data.real("strength"), 0.7, 1e-12);
        EXPECT_NEAR(*data.real("width"), c.sentW, 1e-9);
        EXPECT_NEAR(*data.real("height"), c.sentH, 1e-9);
        Token t = splitToken(r.header("Authorization"));
        expectSignedWith(t, kGenerationKey);
        // The token is signed over the modified dictionary, including the added width, height and
        // inverted strength.
        EXPECT_EQ(parseInfo(t.claimsJson), data) << "token and data part carry the same claims";
    }
}

TEST_F(ClientTest, GenerateSendsTheSuffixedPromptAndAnswersTheUsersOwn)
{
    answer("POST", "/txt2img", 200, jpegBytes(8, 8));
    DiscoverValue::Value value;
    value.setPrompt("owl");
    value.seedNumber = 55;
    value.imageInput = solid(20, 20); // quick: neither sent nor cleared
    GenerationOutcome out;
    InfoDictionary answered = value.generate(*client, record(out));
    wait(out);
    // generate answers with the user's own prompt, but the request carries that prompt with
    // PROMPT_SUFFIX appended. Once the prompt is restored, the sent and answered dictionaries are
    // equal.
    EXPECT_EQ(answered.string("prompt"), "owl");
    EXPECT_TRUE(value.imageInput);
    EXPECT_EQ(value.seedNumber, 55);

    auto r = server.requests().at(0);
    EXPECT_EQ(r.path, "/txt2img");
    ASSERT_EQ(r.parts.size(), 1u);
    InfoDictionary sent = parseInfo(r.parts[0].content);
    EXPECT_EQ(sent.string("prompt"), "owl" + std::string(PROMPT_SUFFIX));
    sent.setString("prompt", "owl");
    EXPECT_EQ(sent, answered);
    double now = secondsSince1970();
    // iat is about 30 seconds in the past and exp about 60 seconds ahead, each within 5 seconds.
    EXPECT_NEAR(*sent.real("iat"), now - 30, 5);
    EXPECT_NEAR(*sent.real("exp"), now + 60, 5);

    // Off the quick preset with an input picture: the picture variant.
    answer("POST", "/img2img", 200, jpegBytes(8, 8));
    value.isQuick = false;
    GenerationOutcome second;
    value.generate(*client, record(second));
    wait(second);
    EXPECT_EQ(server.requests().back().path, "/img2img");
}

TEST_F(ClientTest, APromptThatIsNotUtf8IsRefusedBeforeAnythingIsSent)
{
    answer("POST", "/txt2img", 200, jpegBytes(8, 8));
    answer("POST", "/img2img", 200, jpegBytes(8, 8));
    const std::string broken = "caf\xE9 at night";
    struct Case {
        const char* label;
        std::function<void(StableDiffusion::GenerationCompletion)> send;
    };
    DiscoverValue::Value value;
    value.setPrompt(broken);
    // Each route into the client, direct or through generate, gets the same prompt. Every one must
    // end with kUnsendableStatus and no picture, and none may reach the server.
    const Case cases[] = {
        {"text request", [&](auto done) { client->textToImage({{"prompt", broken}}, std::move(done)); }},
        {"picture request",
         [&](auto done) { client->imageToImage(solid(64, 64), {{"prompt", broken}, {"strength", 0.4}}, std::move(done)); }},
        {"quick generation", [&](auto done) { value.isQuick = true; value.generate(*client, std::move(done)); }},
        {"picture generation",
         [&](auto done) {
             value.isQuick = false;
             value.imageInput = solid(32, 32);
             value.generate(*client, std::move(done));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        GenerationOutcome out;
        c.send(record(out));
        // The completion never runs inside the sending call. It is posted to the loop, so it
        // appears only once wait runs that loop.
        EXPECT_EQ(out.calls, 0) << "the answer comes later, on the main queue";
        wait(out);
        EXPECT_FALSE(out.picture);
        EXPECT_EQ(out.status, StableDiffusion::kUnsendableStatus);
    }
    EXPECT_EQ(server.requestCount(), 0u) << "no request without its data, no token over nothing";

    // The same settings with a sound prompt go out as usual.
    value.setPrompt("cafe at night");
    GenerationOutcome out;
    value.generate(*client, record(out));
    wait(out);
    EXPECT_EQ(out.status, 200);
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(ClientTest, GenerationAnswersBecomeTheRightPair)
{
    struct Case {
        const char* label;
        int status;
        std::string body;
        std::string type;
        bool picture;
        int expected;
    };
    // A generation picture comes only from status 200 with a decodable body, PNG included; an
    // error status gives none, even with a valid JPEG. The status is passed through unchanged.
    const Case cases[] = {
        {"403 with a JSON body", 403, R"({"error":"unsafe"})", "application/json", false, 403},
        {"500 with a JPEG body", 500, jpegBytes(4, 4), "image/jpeg", false, 500},
        {"200 with HTML", 200, "<html><body>hello</body></html>", "text/html", false, 200},
        {"200 with nothing", 200, "", "image/jpeg", false, 200},
        {"200 with a truncated JPEG", 200, jpegBytes(32, 32).substr(0, jpegBytes(32, 32).size() * 3 / 5), "image/jpeg",
         false, 200},
        {"200 with a PNG", 200, [] { auto b = solid(3, 3).pngData(); return std::string(b->begin(), b->end()); }(),
         "image/png", true, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        answer("POST", "/txt2img", c.status, c.body, c.type);
        GenerationOutcome out;
        client->textToImage({{"prompt", std::string("x")}}, record(out));
        wait(out);
        EXPECT_EQ(out.picture.has_value(), c.picture);
        EXPECT_EQ(out.status, c.expected);
    }
}

TEST_F(ClientTest, NoAnswerGives200WithoutPicture)
{
    // Three unusable hosts: a bare scheme, an empty string, and a port nothing listens on. Each
    // gives status 200 with no picture, and nothing reaches the server.
    for (std::string host : {std::string("https://"), std::string(""), std::string("http://127.0.0.1:1")}) {
        SCOPED_TRACE(host);
        client->hostURL = host;
        GenerationOutcome out;
        client->textToImage({{"prompt", std::string("x")}}, record(out));
        wait(out);
        EXPECT_FALSE(out.picture);
        EXPECT_EQ(out.status, 200);
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(ClientTest, CancellingTheLatestRequestGives200WithoutPicture)
{
    std::atomic<int> arrived{0};
    // The handler counts arrivals and then blocks on the gate, so the request is still in flight
    // when cancel runs; TearDown opens the gate afterwards.
    server.on("POST", "/txt2img", [&](const RecordedRequest&, httplib::Response& res) {
        ++arrived;
        gate.wait();
        res.set_content(jpegBytes(4, 4), "image/jpeg");
    });
    GenerationOutcome out;
    client->textToImage({{"prompt", std::string("x")}}, record(out));
    ASSERT_TRUE(loop().runUntil([&] { return arrived.load() == 1; }, kNetLimit));
    // Cancelling the held request still produces exactly one completion, with 200 and no picture.
    client->cancel();
    wait(out);
    EXPECT_FALSE(out.picture);
    EXPECT_EQ(out.status, 200);
    EXPECT_TRUE(client->req.expired()) << "req does not keep a finished request alive";
    client->cancel(); // nothing left to cancel
}

// --- tool requests ---

TEST_F(ClientTest, ToolRequestsSendTheirPartsSignedWithToolClaims)
{
    answer("POST", "/enhance_image", 200, jpegBytes(40, 40));
    answer("POST", "/restore_face", 200, jpegBytes(10, 10));
    answer("POST", "/remove_object", 200, jpegBytes(60, 40));

    ToolOutcome up, face, removal;
    client->enhanceImage(solid(10, 10), record(up));
    wait(up);
    client->restoreFace(solid(30, 20), record(face));
    wait(face);
    // A 600x400 picture with a 300x300 mask, so the mask has to be stretched.
    client->removeObject(solid(600, 400), solid(300, 300), record(removal));
    wait(removal);
    for (const ToolOutcome* o : {&up, &face, &removal}) {
        EXPECT_TRUE(o->picture);
        EXPECT_FALSE(o->error);
    }
    EXPECT_TRUE(client->req.expired()) << "tool requests are not held in req";

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    const auto& enhance = requests[0];
    EXPECT_EQ(enhance.path, "/enhance_image");
    ASSERT_EQ(enhance.parts.size(), 2u);
    EXPECT_EQ(enhance.parts[0].name, "img");
    EXPECT_EQ(enhance.parts[0].fileName, "test.jpeg");
    EXPECT_EQ(enhance.parts[0].contentType, "image/jpeg");
    // Unlike img2img, enhance sends the picture at its own size, together with an outscale field
    // of "4".
    EXPECT_EQ(decodePart(enhance.parts[0].content).size(), (Size{10, 10})) << "sent as received";
    EXPECT_EQ(enhance.parts[1].name, "outscale");
    EXPECT_EQ(enhance.parts[1].content, "4");
    EXPECT_EQ(enhance.parts[1].fileName, "");
    EXPECT_EQ(enhance.parts[1].contentType, "");

    const auto& restore = requests[1];
    EXPECT_EQ(restore.path, "/restore_face");
    ASSERT_EQ(restore.parts.size(), 1u);
    EXPECT_EQ(restore.parts[0].name, "img");
    EXPECT_EQ(restore.parts[0].fileName, "test.jpeg");

    const auto& remove = requests[2];
    EXPECT_EQ(remove.path, "/remove_object");
    ASSERT_EQ(remove.parts.size(), 2u);
    EXPECT_EQ(remove.parts[0].name, "img");
    // remove_object names its parts image.jpeg and mask.jpeg, where the other tools use test.jpeg.
    EXPECT_EQ(remove.parts[0].fileName, "image.jpeg");
    EXPECT_EQ(remove.parts[1].name, "mask");
    EXPECT_EQ(remove.parts[1].fileName, "mask.jpeg");
    EXPECT_EQ(remove.parts[1].contentType, "image/jpeg");
    Picture mask = decodePart(remove.parts[1].content);
    EXPECT_EQ(mask.pixelWidth(), 600);
    EXPECT_EQ(mask.pixelHeight(), 400) << "the mask is stretched to the picture";

    for (const auto& r : requests) {
        EXPECT_TRUE(r.header("Content-Type").starts_with("multipart/form-data"));
        Token t = splitToken(r.header("Authorization"));
        expectSignedWith(t, kToolKey);
        InfoDictionary claims = parseInfo(t.claimsJson);
        ASSERT_EQ(claims.size(), 3u);
        EXPECT_EQ(claims.string("jti"), "jwt_nonce");
        ASSERT_TRUE(claims.real("iat") && claims.real("exp"));
        // Matches toolClaims: iat one second back and exp sixty seconds ahead give a gap of about
        // 61 seconds.
        EXPECT_NEAR(*claims.real("exp") - *claims.real("iat"), 61, 1);
    }
}

TEST_F(ClientTest, ToolAnswersDependOnTheBodyNotTheStatus)
{
    struct Case {
        const char* label;
        int status;
        std::string body;
        bool picture;
    };
    // The reverse of generation: the status is ignored, and any decodable body gives a picture, so
    // a 500 carrying a JPEG still yields one. An answer that arrives never carries an error.
    const Case cases[] = {
        {"500 with a valid JPEG", 500, jpegBytes(6, 6), true},
        {"200 with text", 200, "done", false},
        {"200 with a truncated JPEG", 200, jpegBytes(32, 32).substr(0, jpegBytes(32, 32).size() * 3 / 5), false},
        {"403 with text", 403, "no", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        answer("POST", "/restore_face", c.status, c.body);
        ToolOutcome out;
        client->restoreFace(solid(8, 8), record(out));
        wait(out);
        EXPECT_EQ(out.picture.has_value(), c.picture);
        EXPECT_FALSE(out.error);
    }

    // A bare scheme makes no exchange at all, so the completion gets an error instead of a
    // picture.
    client->enhanceHostURL = "https://";
    ToolOutcome failed;
    client->enhanceImage(solid(8, 8), record(failed));
    wait(failed);
    EXPECT_FALSE(failed.picture);
    EXPECT_TRUE(failed.error) << "a failed exchange carries its error";
}

// --- discovery ---

TEST(Discovery, AnswersBecomeHostsOnlyWhenTheyAreUsableAddresses)
{
    // Builds an answer that has only a status and a body, with no transport error.
    auto ok = [](int status, std::string body) {
        HttpResponse r;
        r.status = status;
        r.body = std::move(body);
        return r;
    };
    HttpResponse failed;
    failed.error = Error{"refused", 4};
    struct Case {
        const char* label;
        HttpResponse response;
        std::string host;
    };
    const Case cases[] = {
        {"full address", ok(200, "https://gen.example.com"), "https://gen.example.com"},
        {"bare host gets https", ok(200, "gen.example.com:8443"), "https://gen.example.com:8443"},
        {"loopback http kept", ok(200, "http://127.0.0.1:8080"), "http://127.0.0.1:8080"},
        {"status does not matter", ok(500, "gen.example.com"), "https://gen.example.com"},
        {"nine characters", ok(200, "a"), "https://a"},
        {"empty body", ok(200, ""), "https://"},
        {"transport error", failed, "https://"},
        {"error page", ok(502, "<html><body>Bad Gateway</body></html>"), "https://"},
        {"http in the middle, no address", ok(200, "see http docs"), "https://"},
        {"plain http to another machine", ok(200, "http://gen.example.com"), "https://"},
        {"trailing line break is not trimmed", ok(200, "https://gen.example.com\n"), "https://"},
        {"a NUL inside the host", ok(200, std::string("g\0\0\0\x0bxamse", 10)), "https://"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(StableDiffusion::hostFromAnswer(c.response), c.host);
    }
    EXPECT_FALSE(StableDiffusion::isKnownHost("https://a"));
    EXPECT_TRUE(StableDiffusion::isKnownHost("https://ab"));
}

class DiscoveryTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        client->hostURL.clear();
        client->enhanceHostURL.clear();
        // The discovery endpoints serve whatever setBodies stored last. The mutex is needed
        // because the handlers run on server threads while the test changes the bodies.
        server.on("GET", "/endpoint/quillmere/", [this](const RecordedRequest&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            res.set_content(generationBody, "text/plain");
        });
        server.on("GET", "/endpoint/enhance/", [this](const RecordedRequest&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            res.set_content(toolBody, "text/plain");
        });
    }
    void setBodies(std::string generation, std::string tool)
    {
        std::lock_guard lock(mutex);
        generationBody = std::move(generation);
        toolBody = std::move(tool);
    }
    // Counts only plain GETs to a path, with no body and no query string.
    size_t gets(const std::string& path)
    {
        size_t n = 0;
        for (const auto& r : server.requests())
            n += r.method == "GET" && r.path == path && r.body.empty() && r.query.empty();
        return n;
    }

    std::mutex mutex;
    std::string generationBody, toolBody;
};

TEST_F(DiscoveryTest, RetriesEverySecondUntilBothHostsAreKnown)
{
    setBodies("", "");
    client->discoverHosts();
    EXPECT_TRUE(client->didLoad);
    settle();
    EXPECT_EQ(client->hostURL, "https://");
    EXPECT_EQ(client->enhanceHostURL, "https://");
    EXPECT_EQ(gets("/endpoint/quillmere/"), 1u);
    EXPECT_EQ(gets("/endpoint/enhance/"), 1u);

    // Half a second in, nothing has started. The second half completes the full second, and both
    // endpoints are asked again.
    loop().advance(0.5);
    EXPECT_EQ(http.activeCount(), 0u) << "nothing before the second is up";
    loop().advance(0.5);
    settle();
    EXPECT_EQ(gets("/endpoint/quillmere/"), 2u);
    EXPECT_EQ(gets("/endpoint/enhance/"), 2u);

    // Once both answers are addresses the timer idles.
    const std::string gen = "http://127.0.0.1:" + std::to_string(server.port());
    setBodies(gen, "tools.example.com");
    loop().advance(1);
    settle();
    EXPECT_EQ(client->hostURL, gen);
    EXPECT_EQ(client->enhanceHostURL, "https://tools.example.com");
    size_t total = server.requestCount();
    loop().advance(1);
    loop().advance(1);
    EXPECT_EQ(http.activeCount(), 0u);
    settle();
    EXPECT_EQ(server.requestCount(), total);
}

TEST_F(DiscoveryTest, AKnownHostIsFetchedAgainAndLostWhileTheOtherFails)
{
    setBodies("gen.example.com", "a"); // "https://a" is too short to be known
    client->discoverHosts();
    settle();
    EXPECT_EQ(client->hostURL, "https://gen.example.com");
    EXPECT_EQ(client->enhanceHostURL, "https://a");

    // The generation host is fetched again because the tool host is still unknown, and this time
    // the bad answer overwrites it.
    setBodies("<html>oops</html>", "a");
    loop().advance(1);
    settle();
    EXPECT_EQ(gets("/endpoint/quillmere/"), 2u);
    EXPECT_EQ(client->hostURL, "https://") << "the failed re-fetch replaced the known host";
}

TEST_F(DiscoveryTest, ASecondCallAsksAgainButStartsNoSecondTimer)
{
    setBodies("", "");
    // Each call asks both endpoints straight away, so two calls make two requests each. There is
    // only one timer, so one more second adds just one more of each.
    client->discoverHosts();
    client->discoverHosts();
    settle();
    EXPECT_EQ(gets("/endpoint/quillmere/"), 2u);
    EXPECT_EQ(gets("/endpoint/enhance/"), 2u);
    loop().advance(1);
    settle();
    EXPECT_EQ(gets("/endpoint/quillmere/"), 3u);
    EXPECT_EQ(gets("/endpoint/enhance/"), 3u);
}

TEST_F(DiscoveryTest, OversizedAnswersAreRefused)
{
    // The 5000-character answer is refused and hostURL stays at the fallback, while the normal
    // tool answer is taken.
    setBodies(std::string(5000, 'a'), "tools.example.com");
    client->discoverHosts();
    settle();
    EXPECT_EQ(client->hostURL, "https://");
    EXPECT_EQ(client->enhanceHostURL, "https://tools.example.com");
}

} // namespace
} // namespace qm
