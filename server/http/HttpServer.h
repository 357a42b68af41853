#pragma once
// The service's HTTP/1.1 connection layer: one thread waits on every socket (epoll) and
// parses requests as bytes arrive; whole requests go to a pool of workers. A slow or idle
// client costs a socket and a little memory, never a worker. Every request must arrive
// whole within its deadline, bodies are capped (and refused before they are read when the
// head already fails), pipelined requests are answered in order, and the connections are
// bounded, idle ones giving way first.

#include "platform/foundation/Result.h"
#include "server/http/HttpMessage.h"
#include "server/http/RequestParser.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace qm::server {

struct ServerLimits {
    ParserLimits parser;
    double idleTimeout = 15;    // a connection between requests (or before its first)
    double headerTimeout = 10;  // a request's first byte to the end of its head
    double requestTimeout = 60; // a request's first byte to its last
    double writeTimeout = 60;   // an answer to a client that does not read it
    double lingerTimeout = 2;   // draining a refused body so the answer is not reset away
    size_t maxConnections = 512;
    // Request bodies held at once, over all connections.
    size_t bodyBudget = 96 * 1024 * 1024;
    int backlog = 1024;
};

// What the connection layer calls. admit() and log() run on the connection thread and
// must be quick; handle() runs on a worker.
class HttpHandler {
public:
    virtual ~HttpHandler() = default;
    // After the head: an answer here refuses the request before its body is read.
    virtual std::optional<HttpResponse> admit(const HttpRequest& head) = 0;
    // The whole request. `cancelled` turns true when the client goes away.
    virtual HttpResponse handle(const HttpRequest& request, const std::atomic<bool>& cancelled) = 0;
    // Once per answered request, including those refused while being read.
    virtual void log(const HttpRequest& request, const HttpResponse& response, double milliseconds) = 0;
};

class HttpServer {
public:
    // `handler` must outlive the server.
    HttpServer(HttpHandler& handler, ServerLimits limits, int workers);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Listens on host:port (0: any free port) and answers the port.
    Result<int> bind(const std::string& host, int port);
    // Serves until stop(); call after bind().
    void run();
    // From any thread, also before run() has started.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace qm::server
