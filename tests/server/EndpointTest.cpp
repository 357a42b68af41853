/*
 * Runs the HTTP service end to end through the ServiceTest fixture: discovery answers, txt2img and
 * img2img generation, the picture tools, malformed and oversized input, and the request log.
 * Requests go through fixture helpers that take a signing key or token. Pictures in answers are
 * decoded into RgbImage and compared by mean absolute difference with pictures the fixtures build.
 * Tests that need another configuration call TearDown and then start with a new ServiceConfig,
 * after which port and client() reach the new service. Two local helpers build bytes the HTTP
 * client would not send itself: a PNG header declaring any size, and a raw socket exchange.
 */
#include "ImageFixtures.h"
#include "ServiceFixture.h"
#include "server/Codec.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <sstream>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace qm::server;
using namespace qm::server::test;
using ordered = nlohmann::ordered_json;

namespace {

// Any failure (no response, a status other than 200, undecodable body) gives an empty RgbImage, so
// the caller's size assertions fail instead of dereferencing nothing.
RgbImage decoded(const httplib::Result& res)
{
    if (!res || res->status != 200)
        return {};
    auto img = decodePicture(res->body);
    return img ? *img : RgbImage{};
}

// A PNG header that claims a huge picture, with valid chunk checksums.
std::string hugePngHeader(uint32_t w, uint32_t h)
{
    // The eight-byte PNG signature. The explicit length keeps the string exactly eight bytes
    // whatever the literal holds.
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr = "IHDR";
    // IHDR stores width, then height, each as a big-endian 32-bit value, most significant byte
    // first.
    for (uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8)
            ihdr.push_back(char((v >> s) & 0xff));
    // Bit depth 8 and colour type 2 (truecolour), with compression, filter and interlace all 0, so
    // only the declared size can make the header unacceptable.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    auto be32 = [](uint32_t v) {
        std::string out;
        for (int s = 24; s >= 0; s -= 8)
            out.push_back(char((v >> s) & 0xff));
        return out;
    };
    // The length field counts only the 13 data bytes, not the 4-byte type. The CRC covers type
    // plus data, which is the whole ihdr string.
    png += be32(13) + ihdr + be32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), uInt(ihdr.size()))));
    // Zero padding with no image data: a decoder can read the size but never a picture, so a 413
    // shows the size check ran before decoding.
    png += std::string(64, '\0');
    return png;
}

// Sends raw bytes and reads until the server closes or has answered its status line.
std::string rawExchange(int port, const std::string& request)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return {};
    }
    // The 10-second receive timeout ends the loop below if the server neither answers nor closes.
    timeval tv{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    (void)::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string answer;
    char buf[4096];
    ssize_t n;
    // Reading stops at the first CRLF, which is the end of the status line, or when recv reports
    // close, error or timeout.
    while (answer.find("\r\n") == std::string::npos && (n = ::recv(fd, buf, sizeof buf, 0)) > 0)
        answer.append(buf, size_t(n));
    ::close(fd);
    return answer;
}

} // namespace

// Each discovery path answers the base URL of the service that answered, built from the fixture's
// port.
TEST_F(ServiceTest, DiscoveryAnswersItsOwnAddress)
{
    for (const char* path : {"/endpoint/quillmere/", "/endpoint/enhance/"}) {
        auto res = client().Get(path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->body, "http://127.0.0.1:" + std::to_string(port));
    }
}

TEST_F(ServiceTest, DiscoveryAnswersConfiguredHosts)
{
    // Stops the fixture's default service so start can run one with configured bases instead.
    TearDown();
    ServiceConfig config;
    config.generationBase = "https://gen.example";
    config.toolBase = "https://tools.example";
    start(std::move(config));
    EXPECT_EQ(client().Get("/endpoint/quillmere/")->body, "https://gen.example");
    EXPECT_EQ(client().Get("/endpoint/enhance/")->body, "https://tools.example");
}

// Same prompt and seed must give identical pixels, and seed 8 must give a visibly different
// picture.
TEST_F(ServiceTest, TextToImageIsDeterministicPerSeed)
{
    ordered a = generationPayload("a lantern in the fog", 7, 96, 80);
    RgbImage first = decoded(postGeneration("/txt2img", a));
    RgbImage again = decoded(postGeneration("/txt2img", generationPayload("a lantern in the fog", 7, 96, 80)));
    RgbImage other = decoded(postGeneration("/txt2img", generationPayload("a lantern in the fog", 8, 96, 80)));
    ASSERT_EQ(first.width, 96);
    ASSERT_EQ(first.height, 80);
    EXPECT_EQ(first.pixels, again.pixels);
    EXPECT_GT(meanAbsDiff(first, other), 8.0);
}

// Width and height are JSON values so that fractions and strings can be sent. 100.4 and 99.6 both
// become 100, so sizes round to nearest. 63 and 2049 fall outside 64..2048 and are refused.
TEST_F(ServiceTest, TextToImageSizesAndLimits)
{
    struct Case {
        nlohmann::ordered_json width, height;
        int status, outW, outH;
    } cases[] = {
        {384, 320, 200, 384, 320},
        {64, 2048, 200, 64, 2048},
        {100.4, 99.6, 200, 100, 100},
        {63, 64, 400, 0, 0},
        {64, 2049, 400, 0, 0},
        {"wide", 64, 400, 0, 0},
    };
    for (const auto& c : cases) {
        ordered p = generationPayload("sizes", 1);
        p["width"] = c.width;
        p["height"] = c.height;
        auto res = postGeneration("/txt2img", p);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status) << c.width << "x" << c.height;
        if (c.status == 200) {
            RgbImage img = decoded(res);
            EXPECT_EQ(img.width, c.outW);
            EXPECT_EQ(img.height, c.outH);
            EXPECT_EQ(res->get_header_value("Content-Type"), "image/jpeg");
        }
    }
    // Steps 0 and 151 are out of range. 30.0 and "30" are refused even though sizes accept
    // fractions, so steps must be a JSON integer.
    for (auto steps : {ordered(0), ordered(151), ordered(30.0), ordered("30")}) {
        ordered p = generationPayload("steps", 1);
        p["num_inference_steps"] = steps;
        auto res = postGeneration("/txt2img", p);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << steps;
    }
    ordered noPrompt = generationPayload("x", 1);
    noPrompt.erase("prompt");
    EXPECT_EQ(postGeneration("/txt2img", noPrompt)->status, 400);
}

TEST_F(ServiceTest, RefusedWordsAnswer403)
{
    // Matching ignores case and stops at punctuation ("Nude."). The second loop shows that a word
    // inside a longer word does not count.
    for (const char* prompt : {"nsfw art", "a NUDE statue", "portrait, Nude."}) {
        auto res = postGeneration("/txt2img", generationPayload(prompt, 1));
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 403) << prompt;
        auto body = nlohmann::json::parse(res->body, nullptr, false);
        EXPECT_TRUE(body.is_object() && body.contains("error")) << res->body;
    }
    // Whole words only.
    for (const char* prompt : {"denuded hills", "nudes nsfwx"})
        EXPECT_EQ(postGeneration("/txt2img", generationPayload(prompt, 1))->status, 200) << prompt;
    // The picture request is refused too.
    ordered p = generationPayload("nsfw", 1);
    std::string img = encodeJpeg(gradient(64, 64));
    // img2img checks the prompt too, even with a valid picture attached.
    EXPECT_EQ(postGeneration("/img2img", p, kGenerationKey, nullptr, &img)->status, 403);
}

TEST_F(ServiceTest, ImageToImageAtStrengthZeroGivesTheInputBack)
{
    RgbImage input = gradient(341, 512);
    std::string jpeg = encodeJpeg(input);
    ordered p = generationPayload("a dancer", 3);
    p["strength"] = 0.0;
    // 341.333 rounds to 341, the input's own width, so strength 0 can return the input unscaled.
    // The bound of 3 allows only for JPEG loss.
    p["width"] = 341.3333333333333;
    p["height"] = 512.0;
    RgbImage out = decoded(postGeneration("/img2img", p, kGenerationKey, nullptr, &jpeg));
    ASSERT_EQ(out.width, 341);
    ASSERT_EQ(out.height, 512);
    EXPECT_LT(meanAbsDiff(out, input), 3.0);

    p["strength"] = 1.0;
    RgbImage fresh = decoded(postGeneration("/img2img", p, kGenerationKey, nullptr, &jpeg));
    EXPECT_GT(meanAbsDiff(fresh, input), 10.0);

    // Strength must lie in 0..1, so 1.5 is refused.
    p["strength"] = 1.5;
    EXPECT_EQ(postGeneration("/img2img", p, kGenerationKey, nullptr, &jpeg)->status, 400);
    p["strength"] = 0.5;
    EXPECT_EQ(postGeneration("/img2img", p)->status, 400); // no "img" part
}

TEST_F(ServiceTest, UpscaleGivesFourTimesTheSize)
{
    std::string jpeg = encodeJpeg(gradient(512, 384));
    // outscale goes as a plain form field, with empty filename and type. 512 x 384 times 4 is 2048
    // x 1536.
    auto res = postTool("/enhance_image", {{"img", jpeg, "test.jpeg", "image/jpeg"}, {"outscale", "4", "", ""}});
    RgbImage out = decoded(res);
    EXPECT_EQ(out.width, 2048);
    EXPECT_EQ(out.height, 1536);

    auto two = decoded(postTool("/enhance_image", {{"img", jpeg, "test.jpeg", "image/jpeg"}, {"outscale", "2", "", ""}}));
    EXPECT_EQ(two.width, 1024);
    // Without outscale the factor is 4: a width of 40 becomes 160.
    auto noFactor = decoded(postTool("/enhance_image", {{"img", encodeJpeg(gradient(40, 30)), "t.jpeg", "image/jpeg"}}));
    EXPECT_EQ(noFactor.width, 160);
    // Zero, five, a word and an empty value are all outside the accepted factors.
    for (const char* bad : {"0", "5", "four", ""})
        EXPECT_EQ(postTool("/enhance_image", {{"img", jpeg, "test.jpeg", "image/jpeg"}, {"outscale", bad, "", ""}})->status,
                  400)
            << bad;
}

TEST_F(ServiceTest, RemoveObjectChangesOnlyNearTheMask)
{
    // A red 40 x 40 square at x 100..140, y 60..100 on the gradient.
    RgbImage img = gradient(240, 160);
    fillRect(img, 100, 60, 140, 100, 240, 30, 30);
    std::string jpeg = encodeJpeg(img);
    // The reference is the decoded JPEG that was sent, so differences measure only the server's
    // change and its re-encoding.
    RgbImage sent = *decodePicture(jpeg);
    RgbImage mask = solid(120, 80, 255, 255, 255); // stretched to 240 x 160
    // Scaled by two, the black hole covers x 96..144, y 56..104, which holds the red square with a
    // 4-pixel margin.
    fillRect(mask, 48, 28, 72, 52, 0, 0, 0);
    auto res = postTool("/remove_object", {{"img", jpeg, "image.jpeg", "image/jpeg"},
                                           {"mask", encodeJpeg(mask), "mask.jpeg", "image/jpeg"}});
    RgbImage out = decoded(res);
    ASSERT_EQ(out.width, 240);
    ASSERT_EQ(out.height, 160);
    double far = 0, near = 0;
    int farCount = 0, nearCount = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 240; ++x) {
            // Only the red channel is compared, which is where the square differs most from its
            // surroundings.
            int d = std::abs(int(out.row(y)[x * 3]) - int(sent.row(y)[x * 3]));
            bool inside = x >= 100 && x < 140 && y >= 60 && y < 100;
            // The band from x 80..160, y 40..120 around the hole is left out of both sums, so
            // blending near the mask counts neither way.
            bool outside = x < 80 || x >= 160 || y < 40 || y >= 120;
            if (inside)
                near += d, ++nearCount;
            else if (outside)
                far += d, ++farCount;
        }
    EXPECT_LT(far / farCount, 2.0);
    EXPECT_GT(near / nearCount, 40.0);

    // Without a mask part: 400.
    EXPECT_EQ(postTool("/remove_object", {{"img", jpeg, "image.jpeg", "image/jpeg"}})->status, 400);
}

// The fixture face fills a 240 x 200 picture. The face box is x 90..150, y 70..140, and the side
// strips are the untouched ground.
TEST_F(ServiceTest, RestoreFaceWorksOnTheFaceAndKeepsTheSize)
{
    std::string jpeg = encodeJpeg(stylisedFace());
    RgbImage sent = *decodePicture(jpeg);
    RgbImage out = decoded(postTool("/restore_face", {{"img", jpeg, "face.jpeg", "image/jpeg"}}));
    ASSERT_EQ(out.width, 240);
    ASSERT_EQ(out.height, 200);
    // The face changes; the ground beside it only by the answer's own JPEG encoding.
    EXPECT_GT(meanAbsDiffWhere(out, sent, [](int x, int y) { return x >= 90 && x < 150 && y >= 70 && y < 140; }), 1.5);
    EXPECT_LT(meanAbsDiffWhere(out, sent, [](int x, int) { return x < 10 || x >= 232; }), 0.75);

    // A picture with no face still comes back at its own size.
    RgbImage plain = decoded(postTool("/restore_face", {{"img", encodeJpeg(gradient(300, 200)), "test.jpeg", "image/jpeg"}}));
    EXPECT_EQ(plain.width, 300);
    EXPECT_EQ(plain.height, 200);
}

// Every malformed case must answer 4xx, never 5xx, and the final request shows the service still
// serves.
TEST_F(ServiceTest, MalformedRequestsAnswer4xxAndTheServiceKeepsServing)
{
    auto auth = httplib::Headers{{"Authorization", "Bearer " + makeToken(toolClaims(), kToolKey)}};
    std::string boundary = "----qmboundary";
    std::string body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"img\"; filename=\"t.jpeg\"\r\n"
                       "Content-Type: image/jpeg\r\n\r\n" + encodeJpeg(gradient(32, 32));
    // Half the body ends inside the picture bytes, before any closing boundary.
    std::string truncated = body.substr(0, body.size() / 2);
    std::string ctype = "multipart/form-data; boundary=" + boundary;

    struct Case {
        const char* name;
        std::string path, body, contentType;
        int status;
    } cases[] = {
        {"truncated multipart", "/restore_face", truncated, ctype, 400},
        {"no closing boundary", "/restore_face", body, ctype, 400},
        {"not multipart", "/restore_face", "{}", "application/json", 400},
        {"no boundary", "/restore_face", body, "multipart/form-data", 400},
    };
    for (const auto& c : cases) {
        auto res = client().Post(c.path, auth, c.body, c.contentType);
        ASSERT_TRUE(res) << c.name;
        EXPECT_GE(res->status, 400) << c.name;
        EXPECT_LT(res->status, 500) << c.name;
    }

    // Pictures that do not decode are bad requests; a declared size beyond what the
    // endpoint takes is refused as too large before any decoding.
    const struct {
        const char* name;
        std::string bytes;
        int status;
    } pictures[] = {
        {"garbage", "this is not a picture at all", 400},
        {"empty", "", 400},
        {"huge png header", hugePngHeader(100000, 100000), 413},
        {"wide png header", hugePngHeader(20000, 8), 413},
        {"truncated jpeg", encodeJpeg(gradient(64, 64)).substr(0, 200), 400},
    };
    for (const auto& picture : pictures)
        for (const char* path : {"/enhance_image", "/restore_face"}) {
            auto res = postTool(path, {{"img", picture.bytes, "test.jpeg", "image/jpeg"}});
            ASSERT_TRUE(res) << picture.name;
            EXPECT_EQ(res->status, picture.status) << picture.name << " " << path;
        }

    // The string pointer replaces the JSON data part, while the token is still made from p.
    ordered p = generationPayload("broken data", 1);
    std::string notJson = "{\"prompt\": ";
    EXPECT_EQ(postGeneration("/txt2img", p, kGenerationKey, &notJson)->status, 400);
    std::string array = "[1,2]";
    EXPECT_EQ(postGeneration("/txt2img", p, kGenerationKey, &array)->status, 400);
    // The JSON reader stops at a NUL; what follows it must not slip through.
    std::string nulThenMore = p.dump(2) + std::string("\0{\"prompt\":\"x\"}", 15);
    EXPECT_EQ(postGeneration("/txt2img", p, kGenerationKey, &nulThenMore)->status, 400);
    std::string textAfter = p.dump(2) + " trailing";
    EXPECT_EQ(postGeneration("/txt2img", p, kGenerationKey, &textAfter)->status, 400);

    // Over 32 MiB: refused by size.
    auto big = client().Post("/enhance_image", auth, std::string(33 * 1024 * 1024, 'x'), ctype);
    if (big) { // the server may close before the client has sent everything
        EXPECT_EQ(big->status, 413);
    }

    // A declared length far beyond the limit is refused before any body is read.
    std::string answer = rawExchange(port, "POST /enhance_image HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                           "Content-Type: " + ctype + "\r\nContent-Length: 10000000000\r\n\r\n");
    // rfind with position 0 checks that the answer starts with the 413 status line.
    EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer;

    auto still = decoded(postGeneration("/txt2img", generationPayload("still here", 2)));
    // 64 is the side generationPayload gives when no size is passed.
    EXPECT_EQ(still.width, 64);
}

TEST_F(ServiceTest, RequestLogHasOneLinePerRequestAndNoToken)
{
    TearDown();
    std::ostringstream log;
    ServiceConfig config;
    config.requestLog = &log;
    start(std::move(config));
    ordered p = generationPayload("a logged request", 4);
    std::string token = makeToken(p, kGenerationKey);
    ASSERT_EQ(postGeneration("/txt2img", p)->status, 200);
    ASSERT_EQ(client().Get("/endpoint/enhance/")->status, 200);
    // The bad token gets 401 before the one-byte picture is looked at.
    ASSERT_EQ(postTool("/restore_face", {{"img", "x", "t.jpeg", "image/jpeg"}}, "bad.token.here")->status, 401);
    TearDown(); // joins the workers, so every line is written

    std::string text = log.str();
    // Exactly three newlines: one line per request, none for anything else.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
    EXPECT_NE(text.find("POST /txt2img 200 "), std::string::npos) << text;
    EXPECT_NE(text.find("GET /endpoint/enhance/ 200 "), std::string::npos) << text;
    EXPECT_NE(text.find("POST /restore_face 401 "), std::string::npos) << text;
    // Checks the token's leading characters and its signature after the last dot, both keys and
    // the rejected token, so no part of any credential reaches the log.
    for (const std::string& secret : {token.substr(0, 20), token.substr(token.rfind('.') + 1), kGenerationKey,
                                      kToolKey, std::string("bad.token.here")})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}
