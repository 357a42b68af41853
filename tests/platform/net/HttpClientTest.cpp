/*
 * Runs HttpClient against a LoopbackServer on loopback and against a raw TCP listener. It checks
 * delivery of status and body, multipart encoding, transport errors, timeouts, body caps,
 * cancellation, URL and header checks, concurrency and teardown. Exchanges run off the main
 * thread, while completions wait on the main queue until the virtual-clock loop runs it.
 * waitForCompletion runs that loop until the first callback, then until the client has no active
 * exchange, then drains it, so a second completion would be counted. A Gate lets handlers block
 * until the test opens it.
 */
#include "platform/net/HttpClient.h"

#include "support/LoopbackServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qm {
namespace {

using test::Gate;
using test::LoopbackServer;
using test::RecordedRequest;

// The same limit serves as the runUntil limit and as the spinUntil deadline.
constexpr double kNetLimit = 20; // real seconds; only reached when something is broken

// calls counts every invocation so duplicates show, and thread records where the completion ran.
struct Outcome {
    int calls = 0;
    HttpResponse response;
    std::thread::id thread;
};

HttpClient::Completion recordInto(Outcome& outcome)
{
    // Captures outcome by reference, so each Outcome must stay alive until its completion has run;
    // every test keeps it on the stack past waitForCompletion.
    return [&outcome](HttpResponse r) {
        ++outcome.calls;
        outcome.response = std::move(r);
        outcome.thread = std::this_thread::get_id();
    };
}

// Waits without running the main queue, so answers stay queued there.
bool spinUntil(const std::function<bool()>& done)
{
    // The deadline is wall-clock. Between checks, yield gives other threads a turn, and the
    // function returns false once the deadline passes.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kNetLimit);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

class HttpClientTest : public test::VirtualClockTest {
protected:
    // Most tests share the process-wide client; tests that change defaults build a local
    // HttpClient instead, so the shared one keeps its settings.
    HttpClient& client() { return HttpClient::shared(); }

    // Waits for the first call, then for the worker to hand over everything it still
    // holds, so a second call would be visible too.
    void waitForCompletion(const Outcome& outcome, HttpClient& c)
    {
        ASSERT_TRUE(loop().runUntil([&] { return outcome.calls > 0; }, kNetLimit)) << "no completion";
        // activeCount at zero means nothing is left in flight; drain then runs whatever was
        // posted.
        ASSERT_TRUE(loop().runUntil([&] { return c.activeCount() == 0; }, kNetLimit));
        loop().drain();
    }
    void waitForCompletion(const Outcome& outcome) { waitForCompletion(outcome, client()); }

    // Opened on teardown too, so a failed assertion cannot leave a handler blocked.
    void TearDown() override
    {
        gate.open();
        VirtualClockTest::TearDown();
    }

    // A fresh server per test. Handlers are matched by method and path, and a path without a
    // handler answers 404.
    LoopbackServer server;
    // Handlers call gate.wait() to hold a response open until the test opens it.
    Gate gate;
};

TEST_F(HttpClientTest, GetDeliversStatusAndBodyOnceOnTheMainThread)
{
    server.on("GET", "/hello", [](const RecordedRequest&, httplib::Response& res) {
        res.set_content("hi there", "text/plain");
    });
    Outcome outcome;
    client().get(server.url("/hello"), recordInto(outcome));
    EXPECT_EQ(outcome.calls, 0) << "completion must never run inside the call";
    waitForCompletion(outcome);

    EXPECT_EQ(outcome.calls, 1);
    // The same thread id as the test body shows the completion ran on the main queue.
    EXPECT_EQ(outcome.thread, std::this_thread::get_id());
    EXPECT_FALSE(outcome.response.error);
    EXPECT_EQ(outcome.response.status, 200);
    EXPECT_EQ(outcome.response.body, "hi there");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/hello");
    // A GET sends no body.
    EXPECT_TRUE(requests[0].body.empty());
}

TEST_F(HttpClientTest, ErrorStatusesArriveAsStatusesWithTheirBodies)
{
    server.on("GET", "/fail", [](const RecordedRequest&, httplib::Response& res) {
        res.status = 500;
        res.set_content("boom", "text/plain");
    });
    server.on("GET", "/refuse", [](const RecordedRequest&, httplib::Response& res) {
        res.status = 403;
        res.set_content(R"({"error":"unsafe"})", "application/json");
    });
    server.on("GET", "/moved", [](const RecordedRequest&, httplib::Response& res) {
        res.set_redirect("/elsewhere");
    });
    struct Case {
        const char* path;
        int status;
        const char* body;
    } cases[] = {
        {"/missing", 404, "not found"},
        {"/fail", 500, "boom"},
        {"/refuse", 403, R"({"error":"unsafe"})"},
        {"/moved", 302, ""}, // redirects are not followed
    };
    // A fresh Outcome per case; each exchange finishes before the next request starts.
    for (const auto& c : cases) {
        Outcome outcome;
        client().get(server.url(c.path), recordInto(outcome));
        waitForCompletion(outcome);
        EXPECT_EQ(outcome.calls, 1) << c.path;
        EXPECT_FALSE(outcome.response.error) << c.path;
        EXPECT_EQ(outcome.response.status, c.status) << c.path;
        EXPECT_EQ(outcome.response.body, c.body) << c.path;
    }
    // The server log confirms the 302 target was never requested.
    for (const auto& r : server.requests())
        EXPECT_NE(r.path, "/elsewhere");
}

TEST_F(HttpClientTest, MultipartPostPutsPartsAndHeadersOnTheWire)
{
    // Every byte value 0 to 255, repeated 64 times for 16384 bytes, then the extra bytes below, so
    // the part is compared byte for byte.
    std::string binary;
    for (int round = 0; round < 64; ++round)
        for (int b = 0; b < 256; ++b)
            binary.push_back(static_cast<char>(b));
    binary += "\r\n--\r\n"; // boundary-like bytes inside a part must survive
    binary.push_back('\0');

    server.on("POST", "/txt2img", [](const RecordedRequest&, httplib::Response& res) {
        res.set_content("ok", "text/plain");
    });
    Outcome outcome;
    // The header is passed as Content-type. The check below counts Content-Type and expects
    // exactly one, so the client must not add a second under different case.
    client().postMultipart(server.url("/txt2img"),
                           {{"Authorization", "Bearer aaa.bbb.ccc="}, {"Content-type", "multipart/form-data"}},
                           {
                               {"img", "test.jpeg", "image/jpeg", binary},
                               {"data", std::nullopt, std::nullopt, "{\n  \"prompt\": \"a cat\"\n}"},
                               {"outscale", std::nullopt, std::nullopt, "4"},
                           },
                           recordInto(outcome));
    waitForCompletion(outcome);
    EXPECT_EQ(outcome.response.status, 200);
    EXPECT_EQ(outcome.response.body, "ok");

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const RecordedRequest& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.header("Authorization"), "Bearer aaa.bbb.ccc=");
    // The caller's Content-type survives as the one content type, with the body's
    // own boundary added; otherwise the server could not have split the parts.
    ASSERT_EQ(r.headerCount("Content-Type"), 1u);
    // rfind from position 0 is a starts-with check.
    EXPECT_EQ(r.header("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u) << r.header("Content-Type");
    // A boundary value must follow the prefix.
    EXPECT_GT(r.header("Content-Type").size(), std::string("multipart/form-data; boundary=").size());
    EXPECT_TRUE(r.multipart);
    EXPECT_TRUE(r.bodyParsed);

    ASSERT_EQ(r.parts.size(), 3u);
    EXPECT_EQ(r.parts[0].name, "img");
    EXPECT_EQ(r.parts[0].fileName, "test.jpeg");
    EXPECT_EQ(r.parts[0].contentType, "image/jpeg");
    EXPECT_EQ(r.parts[0].content, binary);
    EXPECT_EQ(r.parts[1].name, "data");
    // Parts given without a file name or content type arrive with both empty.
    EXPECT_EQ(r.parts[1].fileName, "");
    EXPECT_EQ(r.parts[1].contentType, "");
    EXPECT_EQ(r.parts[1].content, "{\n  \"prompt\": \"a cat\"\n}");
    EXPECT_EQ(r.parts[2].name, "outscale");
    EXPECT_EQ(r.parts[2].content, "4");
}

TEST_F(HttpClientTest, MultipartPostWithoutPartsStillGoesOut)
{
    server.on("POST", "/txt2img", [](const RecordedRequest&, httplib::Response& res) { res.status = 204; });
    Outcome outcome;
    // Even with zero parts, a multipart body with a boundary is sent.
    client().postMultipart(server.url("/txt2img"), {{"Content-type", "multipart/form-data"}}, {}, recordInto(outcome));
    waitForCompletion(outcome);
    EXPECT_FALSE(outcome.response.error);
    ASSERT_EQ(server.requestCount(), 1u);
    const auto r = server.requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_TRUE(r.parts.empty());
    EXPECT_EQ(r.header("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u);
}

TEST_F(HttpClientTest, ConnectionRefusedIsATransportError)
{
    std::string url;
    {
        // The server is destroyed at the end of this block, so the URL points at a port nobody
        // listens on.
        LoopbackServer closed;
        url = closed.url("/x");
    }
    Outcome outcome;
    client().get(url, recordInto(outcome));
    waitForCompletion(outcome);
    EXPECT_EQ(outcome.calls, 1);
    // A transport failure carries no status, unlike the HTTP error statuses above.
    EXPECT_FALSE(outcome.response.status);
    EXPECT_TRUE(outcome.response.is(HttpErrorKind::Transport)) << (outcome.response.error ? outcome.response.error->message : "");
    EXPECT_TRUE(outcome.response.body.empty());
}

// A bare TCP listener on 127.0.0.1 for answers no HTTP server would give: each accepted
// connection reads the request head, gets `reply` written verbatim and is closed.
class RawListener {
public:
    // The zeroed address has port 0, so the kernel picks a free port, which getsockname reads
    // back. A failure is recorded with ADD_FAILURE and construction carries on.
    RawListener(std::string reply, int backlog = 8) : reply_(std::move(reply))
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd_, backlog) != 0
            || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            ADD_FAILURE() << "cannot listen on loopback";
        port_ = ntohs(addr.sin_port);
    }
    // shutdown wakes the thread blocked in accept, which then gets an error and returns. Only then
    // is the thread joined and the descriptor closed.
    ~RawListener()
    {
        ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable())
            thread_.join();
        ::close(fd_);
    }
    // Answers connections on a thread of its own until destroyed.
    void serve()
    {
        thread_ = std::thread([this] {
            for (;;) {
                // A failing accept ends the loop, and that is how destruction stops the thread.
                int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (c < 0)
                    return;
                std::string head;
                char buf[4096];
                // Reads until the blank line that ends the request head, or until the peer closes;
                // no request body is read.
                while (head.find("\r\n\r\n") == std::string::npos) {
                    ssize_t n = ::recv(c, buf, sizeof buf, 0);
                    if (n <= 0)
                        break;
                    head.append(buf, size_t(n));
                }
                (void)!::send(c, reply_.data(), reply_.size(), MSG_NOSIGNAL);
                ::close(c);
            }
        });
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int port() const { return port_; }

private:
    std::string reply_;
    // Stays -1 if socket creation fails.
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

TEST_F(HttpClientTest, ConnectionsThatEndWithoutAWholeAnswerAreTransportErrors)
{
    // Each reply stops short: no bytes at all, a cut-off head, 10 of 1000 announced body bytes, or
    // 20 bytes of a chunk announced as hex 100, which is 256.
    struct Case {
        const char* name;
        std::string reply;
    } cases[] = {
        {"accepted and closed without a word", ""},
        {"closed in the middle of the head", "HTTP/1.1 200 OK\r\nContent-Len"},
        {"closed in the middle of the body", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(10, 'x')},
        {"closed in the middle of a chunk",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n100\r\n" + std::string(20, 'y')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new listener per case, so each serves one connection and is torn down before the next
        // case.
        RawListener raw(c.reply);
        raw.serve();
        Outcome outcome;
        client().get(raw.url("/x"), recordInto(outcome));
        waitForCompletion(outcome);
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_TRUE(outcome.response.is(HttpErrorKind::Transport))
            << (outcome.response.error ? outcome.response.error->message : "no error");
        EXPECT_FALSE(outcome.response.status);
        EXPECT_TRUE(outcome.response.body.empty()) << "no partial body is handed over";
    }
}

TEST_F(HttpClientTest, AConnectThatNeverCompletesTimesOut)
{
    // A listener that never accepts, its queue already full: the handshake of the next
    // connection is never answered.
    RawListener raw("", 0);
    // The sockets are non-blocking, so each connect returns at once. They stay open until the
    // client is done, keeping the queue full.
    std::vector<int> queued;
    for (int i = 0; i < 4; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(uint16_t(raw.port()));
        (void)::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        queued.push_back(fd);
    }
    // A local client, so the 0.3 s connect timeout stays out of the shared one.
    HttpClient local;
    HttpClient::Defaults d = local.defaults();
    d.connectTimeout = 0.3;
    local.setDefaults(d);
    Outcome outcome;
    local.get(raw.url("/x"), recordInto(outcome));
    // Passes local, so activeCount is read from the client that owns the exchange.
    waitForCompletion(outcome, local);
    for (int fd : queued)
        ::close(fd);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.response.is(HttpErrorKind::Timeout))
        << (outcome.response.error ? outcome.response.error->message : "no error");
    EXPECT_FALSE(outcome.response.status);
}

TEST_F(HttpClientTest, AnswersAreCappedAndAnOversizedOneIsAnError)
{
    server.on("GET", "/exact", [](const RecordedRequest&, httplib::Response& res) {
        res.set_content(std::string(4096, 'x'), "application/octet-stream");
    });
    server.on("GET", "/big", [](const RecordedRequest&, httplib::Response& res) {
        res.set_content(std::string(1 << 20, 'x'), "application/octet-stream");
    });
    // No length announced and no end: only an early abort can finish this exchange.
    server.on("GET", "/endless", [](const RecordedRequest&, httplib::Response& res) {
        res.set_chunked_content_provider("application/octet-stream", [](size_t, httplib::DataSink& sink) {
            // Each call writes 16384 bytes. Four calls reach 65536, exactly the cap, so the fifth
            // crosses it.
            static const std::string chunk(16384, 'y');
            return sink.write(chunk.data(), chunk.size());
        });
    });
    // A body of exactly the cap passes, and one byte more does not: 4096 bytes fit a cap of 4096
    // but not one of 4095.
    struct Case {
        const char* path;
        size_t cap;
        bool tooLarge;
    } cases[] = {
        {"/exact", 4096, false},
        {"/exact", 4095, true},
        {"/big", 4096, true},
        {"/endless", 64 * 1024, true},
    };
    for (const auto& c : cases) {
        HttpRequest request;
        request.url = server.url(c.path);
        // The cap is set on this request.
        request.maxBodyBytes = c.cap;
        Outcome outcome;
        client().send(request, recordInto(outcome));
        waitForCompletion(outcome);
        EXPECT_EQ(outcome.calls, 1) << c.path;
        if (c.tooLarge) {
            EXPECT_TRUE(outcome.response.is(HttpErrorKind::TooLarge)) << c.path << " cap " << c.cap;
            EXPECT_FALSE(outcome.response.status);
            EXPECT_TRUE(outcome.response.body.empty());
        } else {
            EXPECT_EQ(outcome.response.status, 200) << c.path;
            EXPECT_EQ(outcome.response.body.size(), c.cap);
        }
    }
}

TEST_F(HttpClientTest, CancelEndsTheTransferAndCompletesOnceAsCancelled)
{
    // The handler blocks on the gate, so the exchange is still in flight when it is cancelled.
    server.on("GET", "/slow", [this](const RecordedRequest&, httplib::Response& res) {
        gate.wait();
        res.set_content("late", "text/plain");
    });
    Outcome outcome;
    std::weak_ptr<HttpTask> handle = client().get(server.url("/slow"), recordInto(outcome));
    // Waiting until the server holds the request makes cancel hit a transfer in progress, not one
    // that was never sent.
    ASSERT_TRUE(loop().runUntil([&] { return server.requestCount() == 1; }, kNetLimit));
    ASSERT_FALSE(handle.expired()) << "the client keeps a running exchange alive";
    // lock() succeeds because the client still holds the task.
    handle.lock()->cancel();
    handle.lock()->cancel(); // a second cancel changes nothing
    waitForCompletion(outcome);
    // Opened only after the client has given up, so the blocked handler can finish.
    gate.open();

    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.response.cancelled());
    EXPECT_FALSE(outcome.response.status);
    EXPECT_TRUE(outcome.response.body.empty());
    EXPECT_TRUE(handle.expired()) << "released once the completion has run";
}

TEST_F(HttpClientTest, CancelBeforeTheAnswerIsHandedOverStillWins)
{
    server.on("GET", "/quick", [](const RecordedRequest&, httplib::Response& res) { res.set_content("done", "text/plain"); });
    // Cancelled right away, and cancelled after the answer arrived but before the main
    // queue ran its completion: both report cancelled, never the answer.
    for (bool waitForAnswer : {false, true}) {
        Outcome outcome;
        auto task = client().get(server.url("/quick"), recordInto(outcome));
        if (waitForAnswer) {
            // activeCount at zero means the answer is already queued. The main loop has not been
            // turned, so its completion has not run.
            ASSERT_TRUE(spinUntil([&] { return client().activeCount() == 0; }));
        }
        EXPECT_EQ(outcome.calls, 0);
        task->cancel();
        // isCancelled becomes true at once, before any completion.
        EXPECT_TRUE(task->isCancelled());
        waitForCompletion(outcome);
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_TRUE(outcome.response.cancelled());
    }
}

TEST_F(HttpClientTest, PlainHttpIsOnlyForLoopbackAndBadUrlsFailAsValues)
{
    // Plain http to a non-loopback host is InsecureUrl, even for a name that merely starts with
    // 127.0.0.1. A missing host, a bare path or another scheme is InvalidUrl.
    struct Case {
        std::string url;
        HttpErrorKind kind;
    } cases[] = {
        {"http://example.com/endpoint", HttpErrorKind::InsecureUrl},
        {"http://10.0.0.1:" + std::to_string(server.port()) + "/", HttpErrorKind::InsecureUrl},
        {"http://127.0.0.1.example.com/", HttpErrorKind::InsecureUrl},
        {"", HttpErrorKind::InvalidUrl},
        {"https://", HttpErrorKind::InvalidUrl},
        {"/txt2img", HttpErrorKind::InvalidUrl},
        {"ftp://127.0.0.1:" + std::to_string(server.port()) + "/", HttpErrorKind::InvalidUrl},
        {"file:///etc/passwd", HttpErrorKind::InvalidUrl},
    };
    for (const auto& c : cases) {
        Outcome outcome;
        client().postMultipart(c.url, {}, {{"data", std::nullopt, std::nullopt, "x"}}, recordInto(outcome));
        // Even a refused URL completes later, on the main queue, never inside the call.
        EXPECT_EQ(outcome.calls, 0) << c.url;
        waitForCompletion(outcome);
        EXPECT_EQ(outcome.calls, 1) << c.url;
        EXPECT_TRUE(outcome.response.is(c.kind)) << c.url << ": " << (outcome.response.error ? outcome.response.error->message : "no error");
        EXPECT_FALSE(outcome.response.status) << c.url;
    }
    // None of the refused URLs reached the server.
    EXPECT_EQ(server.requestCount(), 0u);

    // Loopback by name or number is fine over plain http.
    for (const std::string host : {"127.0.0.1", "localhost"}) {
        Outcome outcome;
        client().get("http://" + host + ":" + std::to_string(server.port()) + "/p", recordInto(outcome));
        waitForCompletion(outcome);
        // 404 because /p has no handler; what matters is that the request went out.
        EXPECT_EQ(outcome.response.status, 404) << host;
    }
}

TEST_F(HttpClientTest, HeadersThatCouldSmuggleLinesAreRefused)
{
    // Each list holds one header with CR LF in its value, a NUL in its value, a space in its name,
    // or an empty name; each one alone refuses the whole request.
    const std::vector<HttpHeader> bad[] = {
        {{"Authorization", "Bearer x\r\nX-Evil: 1"}},
        {{"X-Test", std::string("a\0b", 3)}},
        {{"Bad Name", "v"}},
        {{"", "v"}},
    };
    for (const auto& headers : bad) {
        Outcome outcome;
        client().postMultipart(server.url("/x"), headers, {}, recordInto(outcome));
        waitForCompletion(outcome);
        EXPECT_TRUE(outcome.response.is(HttpErrorKind::InvalidRequest)) << headers[0].first;
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HttpClientTest, WholeExchangeTimeOutIsAnError)
{
    server.on("GET", "/stuck", [this](const RecordedRequest&, httplib::Response&) { gate.wait(); });
    HttpClient local;
    HttpClient::Defaults d = local.defaults();
    // Out-of-the-box defaults: 10 s to connect, 120 s in total and a 64 MiB body cap.
    EXPECT_EQ(d.connectTimeout, 10);
    EXPECT_EQ(d.totalTimeout, 120);
    EXPECT_EQ(d.maxBodyBytes, size_t(64) << 20);
    // The connection succeeds but the handler never answers, so only the total timeout can end the
    // exchange.
    d.totalTimeout = 0.3;
    local.setDefaults(d);
    Outcome outcome;
    local.get(server.url("/stuck"), recordInto(outcome));
    waitForCompletion(outcome, local);
    gate.open();
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.response.is(HttpErrorKind::Timeout)) << (outcome.response.error ? outcome.response.error->message : "");
}

TEST_F(HttpClientTest, ManyConcurrentRequestsEachCompleteOnceWithTheirOwnAnswer)
{
    server.onAny([](const RecordedRequest& r, httplib::Response& res) {
        // Echoes the path and X-Index so each answer matches its request: request 7 gets item7:7.
        res.set_content(r.path.substr(1) + ":" + r.header("X-Index"), "text/plain");
    });
    constexpr int kCount = 40;
    std::vector<Outcome> outcomes(kCount);
    for (int i = 0; i < kCount; ++i) {
        HttpRequest request;
        // Odd indices POST one multipart part of 1000 + i bytes; even ones GET.
        request.method = i % 2 ? HttpRequest::Method::PostMultipart : HttpRequest::Method::Get;
        request.url = server.url("/item" + std::to_string(i));
        request.headers = {{"X-Index", std::to_string(i)}};
        if (i % 2)
            request.parts = {{"data", std::nullopt, std::nullopt, std::string(1000 + i, 'd')}};
        client().send(request, recordInto(outcomes[i]));
    }
    // Waits for every outcome, then for the client to go idle, then drains, so any second
    // completion would show as calls of 2.
    ASSERT_TRUE(loop().runUntil([&] {
        for (const auto& o : outcomes)
            if (o.calls == 0)
                return false;
        return true;
    }, kNetLimit));
    ASSERT_TRUE(loop().runUntil([&] { return client().activeCount() == 0; }, kNetLimit));
    loop().drain();
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(outcomes[i].calls, 1) << i;
        EXPECT_EQ(outcomes[i].thread, std::this_thread::get_id());
        EXPECT_EQ(outcomes[i].response.status, 200) << i << ": " << (outcomes[i].response.error ? outcomes[i].response.error->message : "");
        EXPECT_EQ(outcomes[i].response.body, "item" + std::to_string(i) + ":" + std::to_string(i));
    }
    EXPECT_EQ(server.requestCount(), size_t(kCount));
}

TEST_F(HttpClientTest, DestroyingAClientWithExchangesInFlightIsClean)
{
    server.on("GET", "/slow", [this](const RecordedRequest&, httplib::Response&) { gate.wait(); });
    Outcome outcome;
    // The completion becomes the only other holder of owned; after the reset below, the client's
    // copy is the last reference.
    auto owned = std::make_shared<int>(7); // captured state must be released, not leaked
    std::weak_ptr<int> watch = owned;
    {
        // Destroyed at the end of the block while the handler still blocks on the gate.
        HttpClient local;
        local.get(server.url("/slow"), [&outcome, owned](HttpResponse r) {
            ++outcome.calls;
            outcome.response = std::move(r);
        });
        owned.reset();
        ASSERT_TRUE(loop().runUntil([&] { return server.requestCount() == 1; }, kNetLimit));
    }
    // Opened only after the client is gone.
    gate.open();
    loop().drain();
    // Destroying the client dropped its pending completion without calling it, and dropping it
    // released owned.
    EXPECT_EQ(outcome.calls, 0);
    EXPECT_TRUE(watch.expired());
}

} // namespace
} // namespace qm
