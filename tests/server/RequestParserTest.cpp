// The connection layer's request parser: framing it refuses, limits, chunked bodies, and
// requests that follow one another on the same bytes.
#include "server/http/Multipart.h"
#include "server/http/RequestParser.h"

#include <gtest/gtest.h>

using namespace qm::server;
using Step = RequestParser::Step;

namespace {

struct Parsed {
    Step step;
    int status = 0;
    HttpRequest request;
    std::string rest; // bytes after the request
};

// Feeds `bytes` in pieces of `piece` bytes, as a socket might deliver them.
Parsed parse(const std::string& bytes, size_t piece = SIZE_MAX, ParserLimits limits = {})
{
    RequestParser parser(limits);
    std::string pending;
    size_t offset = 0;
    Step step = Step::needMore;
    while (true) {
        if (step == Step::needMore) {
            if (offset >= bytes.size())
                break;
            size_t n = std::min(piece, bytes.size() - offset);
            pending.append(bytes, offset, n);
            offset += n;
        }
        std::string_view view(pending);
        step = parser.feed(view);
        pending.erase(0, pending.size() - view.size());
        if (step == Step::complete || step == Step::failed)
            break;
    }
    Parsed p{step, parser.errorStatus(), {}, pending + bytes.substr(std::min(offset, bytes.size()))};
    if (step == Step::complete)
        p.request = parser.takeRequest();
    return p;
}

} // namespace

TEST(RequestParser, ReadsSizedAndChunkedBodiesInAnyPieces)
{
    const std::string sized = "POST /txt2img?x=1 HTTP/1.1\r\nHost: a\r\nContent-Length: 11\r\n\r\nhello world";
    const std::string chunked = "POST /txt2img HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"
                                "5;ext=1\r\nhello\r\n6\r\n world\r\n0\r\nTrailer: x\r\n\r\n";
    for (size_t piece : {size_t(1), size_t(3), size_t(7), SIZE_MAX})
        for (const std::string& bytes : {sized, chunked}) {
            Parsed p = parse(bytes, piece);
            ASSERT_EQ(p.step, Step::complete) << piece << "\n" << bytes;
            EXPECT_EQ(p.request.method, "POST");
            EXPECT_EQ(p.request.path, "/txt2img");
            EXPECT_EQ(p.request.body, "hello world");
            EXPECT_EQ(p.rest, "");
        }
    EXPECT_EQ(parse(sized).request.target, "/txt2img?x=1");
    EXPECT_EQ(parse(sized).request.header("content-length"), "11");
}

TEST(RequestParser, LeavesTheNextPipelinedRequestUntouched)
{
    const std::string first = "GET /endpoint/quillmere/ HTTP/1.1\r\nHost: a\r\n\r\n";
    const std::string second = "POST /x HTTP/1.1\r\nContent-Length: 2\r\n\r\nok";
    Parsed p = parse(first + second);
    ASSERT_EQ(p.step, Step::complete);
    EXPECT_EQ(p.request.path, "/endpoint/quillmere/");
    EXPECT_EQ(p.rest, second);
    Parsed next = parse(p.rest);
    ASSERT_EQ(next.step, Step::complete);
    EXPECT_EQ(next.request.body, "ok");
}

TEST(RequestParser, RefusesUnclearFramingAndMalformedHeads)
{
    const struct {
        const char* name;
        std::string bytes;
        int status;
    } cases[] = {
        {"length and chunked", "POST / HTTP/1.1\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
        {"two lengths", "POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 3\r\n\r\nabc", 400},
        {"signed length", "POST / HTTP/1.1\r\nContent-Length: +3\r\n\r\nabc", 400},
        {"other coding", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", 501},
        {"folded header", "GET / HTTP/1.1\r\nX: a\r\n b\r\n\r\n", 400},
        {"space before colon", "GET / HTTP/1.1\r\nHost : a\r\n\r\n", 400},
        {"control in value", std::string("GET / HTTP/1.1\r\nX: a\x01z\r\n\r\n"), 400},
        {"NUL in value", std::string("GET / HTTP/1.1\r\nX: a\0z\r\n\r\n", 26), 400},
        {"stray CR", "GET / HTTP/1.1\r\nX: a\rb\r\n\r\n", 400},
        {"long method", std::string(600, 'M') + " / HTTP/1.1\r\n\r\n", 400},
        {"control in path", "GET /a\x1b[2J HTTP/1.1\r\n\r\n", 400},
        {"absolute target", "GET http://x/ HTTP/1.1\r\n\r\n", 400},
        {"HTTP/2 preface", "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", 400},
        {"HTTP/2 request", "GET / HTTP/2.0\r\n\r\n", 505},
        {"no version", "GET /\r\n\r\n", 400},
        {"bad chunk size", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 400},
        {"chunk overruns", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n0\r\n\r\n", 400},
        {"huge chunk", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nfffffffffffffff\r\n", 413},
        {"oversized chunk size", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n1ffffffffffffffff\r\n", 400},
        {"unknown expectation", "POST / HTTP/1.1\r\nExpect: later\r\nContent-Length: 1\r\n\r\nx", 417},
    };
    for (const auto& c : cases) {
        for (size_t piece : {size_t(1), SIZE_MAX}) {
            Parsed p = parse(c.bytes, piece);
            EXPECT_EQ(p.step, Step::failed) << c.name;
            EXPECT_EQ(p.status, c.status) << c.name;
        }
    }
}

TEST(RequestParser, BoundsTheHeadAndTheBody)
{
    ParserLimits limits;
    limits.maxBodyBytes = 1000;
    // A 17 KiB token header (a prompt of 500 emoji sequences) passes; 64 KiB of headers do not.
    std::string token(17 * 1024, 'A');
    Parsed ok = parse("POST /txt2img HTTP/1.1\r\nAuthorization: Bearer " + token + "\r\nContent-Length: 0\r\n\r\n",
                      4096, limits);
    ASSERT_EQ(ok.step, Step::complete);
    EXPECT_EQ(ok.request.header("Authorization").size(), token.size() + 7);

    const struct {
        const char* name;
        std::string bytes;
        int status;
    } cases[] = {
        {"one long header", "GET / HTTP/1.1\r\nX: " + std::string(70 * 1024, 'x') + "\r\n\r\n", 431},
        {"many headers", "GET / HTTP/1.1\r\n" + [] {
             std::string h;
             for (int i = 0; i < 101; ++i)
                 h += "X-" + std::to_string(i) + ": y\r\n";
             return h;
         }() + "\r\n", 431},
        {"long target", "GET /" + std::string(20 * 1024, 'a') + " HTTP/1.1\r\n\r\n", 414},
        {"head without end", "GET / HTTP/1.1\r\n" + std::string(70 * 1024, 'x'), 431},
        {"declared body over the cap", "POST / HTTP/1.1\r\nContent-Length: 1001\r\n\r\n", 413},
        {"chunks over the cap", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n" + [] {
             std::string body;
             for (int i = 0; i < 5; ++i)
                 body += "100\r\n" + std::string(256, 'z') + "\r\n";
             return body;
         }(), 413},
        {"endless trailers", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n" +
                                 std::string(70 * 1024, 't') + "\r\n\r\n", 431},
    };
    for (const auto& c : cases) {
        Parsed p = parse(c.bytes, 8192, limits);
        EXPECT_EQ(p.step, Step::failed) << c.name;
        EXPECT_EQ(p.status, c.status) << c.name;
    }
}

TEST(RequestParser, KeepAliveAndContinueFollowTheVersionAndHeaders)
{
    const struct {
        std::string head;
        bool keepAlive, expectsContinue;
    } cases[] = {
        {"GET / HTTP/1.1\r\n\r\n", true, false},
        {"GET / HTTP/1.1\r\nConnection: close\r\n\r\n", false, false},
        {"GET / HTTP/1.0\r\n\r\n", false, false},
        {"GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", true, false},
        {"POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 1\r\n\r\n", true, true},
        {"POST / HTTP/1.1\r\nExpect: 100-continue\r\nContent-Length: 0\r\n\r\n", true, false},
    };
    for (const auto& c : cases) {
        RequestParser parser;
        std::string_view view(c.head);
        ASSERT_EQ(parser.feed(view), Step::headersDone) << c.head;
        EXPECT_EQ(parser.keepAlive(), c.keepAlive) << c.head;
        EXPECT_EQ(parser.expectsContinue(), c.expectsContinue) << c.head;
    }
}

TEST(Multipart, ReadsPartsAndRefusesBrokenBodies)
{
    const std::string body = "preamble\r\n--b0\r\nContent-Disposition: form-data; name=\"img\"; filename=\"a;b.jpeg\"\r\n"
                             "Content-Type: image/jpeg\r\n\r\n\r\n--b\r\n\r\n--b0\r\n"
                             "Content-Disposition: form-data; name=data\r\n\r\n{\"a\":1}\r\n--b0--\r\nepilogue";
    auto parts = parseForm(body, formBoundary("multipart/form-data; charset=utf-8; boundary=\"b0\""));
    ASSERT_TRUE(parts.ok()) << parts.error().message;
    ASSERT_EQ(parts->size(), 2u);
    EXPECT_EQ((*parts)[0].name, "img");
    EXPECT_EQ((*parts)[0].fileName, "a;b.jpeg");
    EXPECT_EQ((*parts)[0].contentType, "image/jpeg");
    EXPECT_EQ((*parts)[0].content, "\r\n--b\r\n"); // a near-delimiter inside content stays content
    EXPECT_EQ(findPart(*parts, "data")->content, "{\"a\":1}");
    EXPECT_EQ(findPart(*parts, "mask"), nullptr);

    const struct {
        const char* name;
        std::string body;
    } broken[] = {
        {"no delimiter", "just text"},
        {"no closing delimiter", "--b0\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nxyz"},
        {"no disposition", "--b0\r\nContent-Type: text/plain\r\n\r\nx\r\n--b0--"},
        {"not form data", "--b0\r\nContent-Disposition: attachment; name=\"a\"\r\n\r\nx\r\n--b0--"},
        {"nameless", "--b0\r\nContent-Disposition: form-data\r\n\r\nx\r\n--b0--"},
        {"head without end", "--b0\r\nContent-Disposition: form-data; name=\"a\"" + std::string(9000, ' ')},
        {"too many parts", [] {
             std::string b;
             for (size_t i = 0; i <= kMaxFormParts; ++i)
                 b += "--b0\r\nContent-Disposition: form-data; name=\"p\"\r\n\r\nx\r\n";
             return b + "--b0--";
         }()},
    };
    for (const auto& c : broken)
        EXPECT_FALSE(parseForm(c.body, "b0").ok()) << c.name;

    for (const char* type : {"multipart/form-data", "multipart/mixed; boundary=b0", "application/json",
                             "multipart/form-data; boundary=", "multipart/form-data; boundary=\"unclosed"})
        EXPECT_EQ(formBoundary(type), "") << type;
}
