#pragma once
// A real HTTP server on 127.0.0.1 and a free port, run in the background for a test:
// it records every request (multipart parts in wire order) and answers through
// per-route handlers; anything without a handler gets 404. Stops on destruction.

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace qm::test {

struct RecordedPart {
    std::string name;
    std::string fileName;    // empty when the part has none
    std::string contentType; // empty when the part has none
    std::string content;
};

struct RecordedRequest {
    std::string method;
    std::string path;        // without the query
    httplib::Params query;
    httplib::Headers headers; // names compare case-insensitively
    std::string body;         // raw body, except for multipart
    bool multipart = false;
    bool bodyParsed = true;   // false when a multipart body did not parse
    std::vector<RecordedPart> parts;

    std::string header(const std::string& name) const;
    size_t headerCount(const std::string& name) const;
    const RecordedPart* part(const std::string& name) const;
};

// Blocks server handlers until the test opens it. Waiting gives up after a long real
// time limit so a failing test cannot hang the suite.
class Gate {
public:
    void open();
    bool wait(double limitSeconds = 30);
    bool isOpen() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

class LoopbackServer {
public:
    // Runs on a server thread, after the request is recorded.
    using Handler = std::function<void(const RecordedRequest&, httplib::Response&)>;

    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    std::string baseUrl() const; // "http://127.0.0.1:PORT"
    std::string url(const std::string& path) const { return baseUrl() + path; }

    // Method is "GET", "POST", "PUT" or "DELETE"; the path matches exactly.
    void on(const std::string& method, const std::string& path, Handler handler);
    // Answers every request that no route takes.
    void onAny(Handler handler);

    std::vector<RecordedRequest> requests() const;
    size_t requestCount() const;

    // Closes the listening socket and waits for running handlers. Idempotent.
    void stop();

    httplib::Server& server() { return server_; }

private:
    void answer(RecordedRequest request, httplib::Response& response);

    httplib::Server server_;
    std::thread thread_;
    std::atomic<bool> listenEnded_{false};
    int port_ = -1;
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, Handler> routes_;
    Handler fallback_;
    std::vector<RecordedRequest> requests_;
    bool stopped_ = false;
};

} // namespace qm::test
