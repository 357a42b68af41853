// The service against clients that do not play by the rules: oversized and endless bodies,
// slow and idle sockets, pipelining, long heads, forged log lines, huge declared pictures.
// Each test starts its own service on loopback and ends by itself.
#include "ImageFixtures.h"
#include "RawHttp.h"
#include "ServiceFixture.h"
#include "platform/graphics/ImageCodec.h"
#include "server/Codec.h"

#include <gtest/gtest.h>

#include <future>
#include <sstream>

using namespace qm::server;
using namespace qm::server::test;
using ordered = nlohmann::ordered_json;

namespace {

constexpr uint64_t MiB = 1024 * 1024;

std::string head(const std::string& requestLine, const std::vector<std::string>& headers)
{
    std::string h = requestLine + "\r\nHost: 127.0.0.1\r\n";
    for (const std::string& line : headers)
        h += line + "\r\n";
    return h + "\r\n";
}

std::string toolAuth() { return "Authorization: Bearer " + makeToken(toolClaims(), kToolKey); }

// A whole txt2img request as raw bytes.
std::string txt2imgRequest(const std::string& prompt, int side, const std::vector<std::string>& extraHeaders = {})
{
    ordered payload = generationPayload(prompt, 7, side, side);
    std::string body = formBody({{"data", "", payload.dump(2)}});
    std::vector<std::string> headers{"Authorization: Bearer " + makeToken(payload, kGenerationKey),
                                     std::string("Content-Type: ") + kFormType,
                                     "Content-Length: " + std::to_string(body.size())};
    headers.insert(headers.end(), extraHeaders.begin(), extraHeaders.end());
    return head("POST /txt2img HTTP/1.1", headers) + body;
}

// Streams chunks of `chunk` bytes until the server answers or `limit` bytes went out; answers the bytes sent.
uint64_t streamUntilAnswered(RawSocket& socket, uint64_t limit, bool chunked, size_t chunk = MiB)
{
    const std::string data(chunk, 'x');
    char sizeLine[32];
    std::snprintf(sizeLine, sizeof sizeLine, "%zx\r\n", chunk);
    const std::string piece = chunked ? sizeLine + data + "\r\n" : data;
    uint64_t sent = 0;
    while (sent < limit && !socket.readable(0)) {
        if (!socket.send(piece))
            break;
        sent += chunk;
    }
    return sent;
}

std::string pngOf(int width, int height)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    qm::SurfaceHandle handle(s);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_rectangle(cr, width / 2.0 - 40, height / 2.0 - 40, 80, 80); // the object to remove
    cairo_fill(cr);
    cairo_destroy(cr);
    auto png = qm::encodePNG(s);
    return png ? std::string(png->begin(), png->end()) : std::string();
}

class HostileClientTest : public ServiceTest {};

class HostileProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (ServiceProcess::binary().empty() || !std::filesystem::exists(ServiceProcess::binary()))
            GTEST_SKIP() << "QUILLMERE_BINARY_DIR does not hold the service";
    }
};

} // namespace

// Rows 1 and 5: no request makes the service hold much more than one capped body.
TEST_F(HostileProcessTest, EndlessBodiesAndManyRangesStayWithinTheMemoryBound)
{
    ServiceProcess service;
    ASSERT_TRUE(service.running());

    // Without a token the answer comes before any of the body is read.
    {
        RawSocket s(service.port());
        ASSERT_TRUE(s.send(head("POST /enhance_image HTTP/1.1",
                                {std::string("Content-Type: ") + kFormType, "Transfer-Encoding: chunked"})));
        uint64_t sent = streamUntilAnswered(s, 1024 * MiB, true);
        auto res = s.readResponse();
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 401);
        EXPECT_EQ(res->headers["connection"], "close");
        EXPECT_LT(sent, 1024 * MiB);
    }
    // With a token, chunked and sized bodies alike end at the cap.
    for (bool chunked : {true, false}) {
        RawSocket s(service.port());
        std::string framing = chunked ? "Transfer-Encoding: chunked" : "Content-Length: " + std::to_string(kMaxBodyBytes);
        ASSERT_TRUE(s.send(head("POST /enhance_image HTTP/1.1",
                                {toolAuth(), std::string("Content-Type: ") + kFormType, framing})));
        uint64_t sent = streamUntilAnswered(s, 1024 * MiB, chunked);
        auto res = s.readResponse();
        ASSERT_TRUE(res) << "chunked " << chunked;
        // A sized body at the cap is read whole and then found not to be multipart.
        EXPECT_EQ(res->status, chunked ? 413 : 400) << res->body;
        EXPECT_LT(sent, 64 * MiB);
    }
    // A body with no length at all is no body; what follows is not a request.
    {
        RawSocket s(service.port());
        ASSERT_TRUE(s.send(head("POST /enhance_image HTTP/1.1", {toolAuth(), std::string("Content-Type: ") + kFormType})));
        streamUntilAnswered(s, 128 * MiB, false);
        auto res = s.readResponse();
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400);
    }
    // 2 700 ranges over a 2048-pixel picture: the plain answer, built once.
    {
        std::string ranges = "Range: bytes=0-";
        while (ranges.size() < 8000)
            ranges += ",0-";
        RawSocket s(service.port());
        ASSERT_TRUE(s.send(txt2imgRequest("a lighthouse", 2048, {ranges})));
        auto res = s.readResponse(120);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_FALSE(res->headers.count("content-range"));
        EXPECT_TRUE(decodePicture(res->body).ok());
    }
    RecordProperty("peak_resident_mib", std::to_string(service.peakResidentBytes() / MiB));
    if (kResidentMemoryIsMeaningful) {
        EXPECT_LT(service.peakResidentBytes(), 100 * MiB);
    }
}

// Row 4: declared sizes beyond an endpoint's bound are refused before decoding, and picture
// work runs a few at a time whatever the number of clients.
TEST_F(HostileProcessTest, HugePicturesAreRefusedAndToolWorkIsBounded)
{
    ServiceProcess service;
    ASSERT_TRUE(service.running());
    const struct {
        const char* name;
        std::string path;
        std::vector<std::vector<std::string>> parts;
    } cases[] = {
        {"gif of 8192²", "/restore_face", {{"img", "t.gif", gifDeclaring(8192, 8192)}}},
        {"png of 8192²", "/enhance_image", {{"img", "t.png", pngHeaderDeclaring(8192, 8192)}, {"outscale", "", "4"}}},
        {"face of 4096²", "/restore_face", {{"img", "t.png", pngHeaderDeclaring(4096, 4096)}}},
        {"picture of 8192²", "/remove_object",
         {{"img", "i.png", pngHeaderDeclaring(8192, 8192)}, {"mask", "m.png", pngHeaderDeclaring(64, 64)}}},
        {"mask of 8192²", "/remove_object",
         {{"img", "i.png", pngHeaderDeclaring(64, 64)}, {"mask", "m.png", pngHeaderDeclaring(8192, 8192)}}},
    };
    for (const auto& c : cases) {
        std::string body = formBody(c.parts);
        RawSocket s(service.port());
        ASSERT_TRUE(s.send(head("POST " + c.path + " HTTP/1.1", {toolAuth(), std::string("Content-Type: ") + kFormType,
                                                                   "Content-Length: " + std::to_string(body.size())}) +
                           body));
        auto res = s.readResponse();
        ASSERT_TRUE(res) << c.name;
        EXPECT_EQ(res->status, 413) << c.name << ": " << res->body;
    }
    if (kResidentMemoryIsMeaningful) {
        EXPECT_LT(service.peakResidentBytes(), 100 * MiB);
    }

    // Four removals of the largest picture a tool takes, at once.
    const std::string picture = pngOf(kMaxUploadSide, kMaxUploadSide);
    const std::string mask = pngOf(kMaxUploadSide, kMaxUploadSide);
    const std::string body = formBody({{"img", "i.png", picture}, {"mask", "m.png", mask}});
    std::vector<std::future<int>> answers;
    for (int i = 0; i < 4; ++i)
        answers.push_back(std::async(std::launch::async, [&] {
            RawSocket s(service.port());
            if (!s.send(head("POST /remove_object HTTP/1.1", {toolAuth(), std::string("Content-Type: ") + kFormType,
                                                               "Content-Length: " + std::to_string(body.size())}) +
                        body))
                return -1;
            auto res = s.readResponse(300);
            return res ? res->status : -1;
        }));
    for (auto& a : answers)
        EXPECT_EQ(a.get(), 200);
    RecordProperty("peak_resident_mib", std::to_string(service.peakResidentBytes() / MiB));
    if (kResidentMemoryIsMeaningful) {
        EXPECT_LT(service.peakResidentBytes(), 600 * MiB);
    }
}

// Rows 2 and 3: idle and slow sockets hold no worker.
TEST_F(HostileClientTest, IdleAndSlowClientsDoNotDelayOthers)
{
    auto timed = [&] {
        auto t0 = std::chrono::steady_clock::now();
        RawSocket s(port);
        EXPECT_TRUE(s.send(txt2imgRequest("a harbour at dawn", 512)));
        auto res = s.readResponse(60);
        EXPECT_TRUE(res && res->status == 200);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    const double normal = timed();

    std::vector<std::unique_ptr<RawSocket>> idle, slow;
    for (int i = 0; i < 50; ++i)
        idle.push_back(std::make_unique<RawSocket>(port));
    const std::string partial = txt2imgRequest("never finished", 512);
    for (int i = 0; i < 10; ++i) {
        slow.push_back(std::make_unique<RawSocket>(port));
        ASSERT_TRUE(slow.back()->send(partial.substr(0, 40 + size_t(i) * 60))); // a head, or part of a body
    }
    // Drip one more byte into each slow client around the request being timed.
    for (size_t i = 0; i < slow.size(); ++i)
        ASSERT_TRUE(slow[i]->send(partial.substr(40 + i * 60, 1)));
    const double loaded = timed();
    EXPECT_LT(loaded, normal + 1.0) << "normal " << normal << " s";
    for (auto& s : idle)
        EXPECT_TRUE(s->connected() && !s->readable(0)); // still open, never answered
}

// A request must arrive whole within its deadline, however steadily its bytes trickle.
TEST_F(HostileClientTest, TricklingRequestsMeetATotalDeadline)
{
    TearDown();
    ServiceConfig config;
    config.limits.headerTimeout = 0.4;
    config.limits.requestTimeout = 0.8;
    config.limits.idleTimeout = 0.6;
    start(std::move(config));

    const std::string request = txt2imgRequest("slow", 64);
    const size_t headEnd = request.find("\r\n\r\n") + 4;
    const struct {
        const char* name;
        size_t from;      // bytes sent at once
        double deadline;  // the one that must end it
    } cases[] = {
        {"head", 0, 0.4},
        {"body", headEnd, 0.8},
    };
    for (const auto& c : cases) {
        RawSocket s(port);
        auto t0 = std::chrono::steady_clock::now();
        ASSERT_TRUE(s.send(request.substr(0, c.from)));
        // One byte each time 50 ms pass without an answer: every read sees progress.
        size_t next = c.from;
        while (!s.readable(0.05) && next < request.size() - 1)
            if (!s.send(request.substr(next++, 1)))
                break;
        auto res = s.readResponse(5);
        double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ASSERT_TRUE(res) << c.name;
        EXPECT_EQ(res->status, 408) << c.name;
        EXPECT_GE(took, c.deadline - 0.05) << c.name;
        EXPECT_LT(took, c.deadline + 1.0) << c.name;
        EXPECT_TRUE(s.closedWithin(5)) << c.name;
    }
    // A connection that never sends is closed once idle, without an answer.
    RawSocket idle(port);
    EXPECT_TRUE(idle.closedWithin(5));
}

// When connections run out, idle ones give way to new clients.
TEST_F(HostileClientTest, IdleConnectionsGiveWayWhenConnectionsRunShort)
{
    TearDown();
    ServiceConfig config;
    config.limits.maxConnections = 20;
    start(std::move(config));
    std::vector<std::unique_ptr<RawSocket>> idle;
    for (int i = 0; i < 30; ++i)
        idle.push_back(std::make_unique<RawSocket>(port));
    RawSocket s(port);
    ASSERT_TRUE(s.send(txt2imgRequest("room for me", 64)));
    auto res = s.readResponse(60);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    int closed = 0;
    for (auto& c : idle)
        closed += c->closedWithin(0) ? 1 : 0;
    EXPECT_GE(closed, 10);
}

// Row 6: pipelined requests are all answered, in order.
TEST_F(HostileClientTest, PipelinedRequestsAreAnsweredInOrder)
{
    RawSocket s(port);
    ASSERT_TRUE(s.send(head("GET /endpoint/quillmere/ HTTP/1.1", {}) + txt2imgRequest("first", 64) +
                       head("GET /nowhere HTTP/1.1", {}) + txt2imgRequest("second", 96) +
                       head("GET /endpoint/enhance/ HTTP/1.1", {})));
    const struct {
        int status;
        const char* type;
        int side;
    } expected[] = {{200, "text/plain", 0}, {200, "image/jpeg", 64}, {404, "application/json", 0},
                    {200, "image/jpeg", 96}, {200, "text/plain", 0}};
    for (const auto& e : expected) {
        auto res = s.readResponse(60);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, e.status);
        EXPECT_EQ(res->headers["content-type"], e.type);
        if (e.side) {
            EXPECT_EQ(decodePicture(res->body)->width, e.side);
        }
    }
    EXPECT_FALSE(s.readable(0));
}

// Row 7: an over-long head answers 431 and ends the connection; the rest is never parsed.
// Issue 14: the token of the longest prompt the app sends still passes.
TEST_F(HostileClientTest, LongHeadsAreRefusedWithoutDesyncButLongTokensPass)
{
    std::string prompt;
    for (int i = 0; i < 500; ++i)
        prompt += "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"; // family: 25 bytes each
    RawSocket ok(port);
    ASSERT_TRUE(ok.send(txt2imgRequest(prompt, 64)));
    auto res = ok.readResponse(60);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << res->body;

    RawSocket s(port);
    std::string smuggled = head("GET /endpoint/enhance/ HTTP/1.1", {});
    ASSERT_TRUE(s.send("GET /endpoint/quillmere/ HTTP/1.1\r\nX-Long: " + std::string(80 * 1024, 'a') + "\r\n\r\n" +
                       smuggled));
    res = s.readResponse(10);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 431);
    EXPECT_TRUE(s.closedWithin(10));
    EXPECT_FALSE(s.readResponse(0)); // no second answer
}

// Row 8: log lines escape what the client sent and cut long fields; one request, one line.
TEST_F(HostileClientTest, LogLinesCannotBeForged)
{
    TearDown();
    std::ostringstream log;
    ServiceConfig config;
    config.requestLog = &log;
    start(std::move(config));

    const std::string requests[] = {
        "GET /a\x1b[2J\\x HTTP/1.1\r\n\r\n",                                    // control bytes in the path
        std::string(600, 'M') + " / HTTP/1.1\r\n\r\n",                          // a 600-byte method
        "GET /" + std::string(300, 'p') + "%0aGET%20/fake HTTP/1.1\r\n\r\n",      // a long path
        "GET /x\r\nPOST /txt2img 200 1.0ms 5 HTTP/1.1\r\n\r\n",                 // a forged second line
    };
    for (const std::string& r : requests) {
        RawSocket s(port);
        ASSERT_TRUE(s.send(r));
        ASSERT_TRUE(s.readResponse(10));
    }
    TearDown();
    std::string text = log.str();
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u) << text;
    EXPECT_EQ(lines[0].rfind("GET /a\\x1b[2J\\\\x 400 ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind(std::string(16, 'M') + "\xE2\x80\xA6 / 400 ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("GET /" + std::string(199, 'p') + "\xE2\x80\xA6 404 ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3].rfind("GET /x 400 ", 0), 0u) << lines[3];
    for (const std::string& line : lines)
        for (unsigned char c : line)
            EXPECT_TRUE(c >= 0x20) << line;
}
