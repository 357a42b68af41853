#pragma once
// The app's HTTP client: GET and multipart/form-data POST on libcurl, run by one worker
// thread, with every completion delivered exactly once on the main queue. The app never
// blocks on the network.

#include "platform/foundation/Result.h"
#include "platform/net/HttpError.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qm {

class HttpWorker;

// One part of a multipart/form-data body, sent in the order given.
struct HttpPart {
    std::string name;
    std::optional<std::string> fileName;
    std::optional<std::string> contentType;
    std::string data; // any bytes, NULs included
};

using HttpHeader = std::pair<std::string, std::string>;

struct HttpRequest {
    enum class Method { Get, PostMultipart };
    Method method = Method::Get;
    std::string url;
    // Sent as given. A "Content-Type" set here for a multipart POST keeps its value and
    // gets the body's boundary parameter appended by libcurl.
    std::vector<HttpHeader> headers;
    std::vector<HttpPart> parts; // PostMultipart only; may be empty
    // Unset: the client's defaults.
    std::optional<double> connectTimeout;
    std::optional<double> totalTimeout;
    std::optional<size_t> maxBodyBytes;
};

// Exactly one of `status` and `error` is set. On error the body is empty.
struct HttpResponse {
    std::optional<int> status;
    std::string body;
    std::optional<Error> error;

    bool is(HttpErrorKind kind) const { return error && isHttpError(*error, kind); }
    bool cancelled() const { return is(HttpErrorKind::Cancelled); }
};

// A running exchange. The client keeps it alive until its completion has run, so a
// caller may hold it weakly to cancel the latest request.
class HttpTask {
public:
    // Ends the transfer if it is still running. The completion still runs once, with a
    // Cancelled error, unless it has already run. Safe from any thread.
    void cancel();
    bool isCancelled() const { return cancelled_.load(); }

private:
    friend class HttpClient;
    explicit HttpTask(std::weak_ptr<HttpWorker> worker) : worker_(std::move(worker)) {}
    std::atomic<bool> cancelled_{false};
    std::weak_ptr<HttpWorker> worker_;
};

class HttpClient {
public:
    using Completion = std::function<void(HttpResponse)>;

    struct Defaults {
        double connectTimeout = 10;
        double totalTimeout = 120;
        size_t maxBodyBytes = size_t(64) << 20;
    };

    // The app's client, created on first use, stopped at exit.
    static HttpClient& shared();

    HttpClient();
    // Stops the worker and drops unfinished exchanges without calling their completions.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Safe from any thread. The completion runs on RunLoop::main(), never inside send().
    std::shared_ptr<HttpTask> send(HttpRequest request, Completion completion);
    std::shared_ptr<HttpTask> get(std::string url, Completion completion);
    std::shared_ptr<HttpTask> postMultipart(std::string url, std::vector<HttpHeader> headers,
                                            std::vector<HttpPart> parts, Completion completion);

    void setDefaults(const Defaults& defaults);
    Defaults defaults() const;

    // Exchanges handed to the worker and not finished yet.
    size_t activeCount() const;

private:
    std::shared_ptr<HttpWorker> worker_;
};

} // namespace qm
