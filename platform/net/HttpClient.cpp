/*
 * Runs HTTP requests on one background thread that drives a libcurl multi handle. send checks the
 * URL, builds a Transfer holding the easy handle and its buffers, and queues it on the shared
 * HttpWorker. The worker thread starts queued transfers, drops cancelled ones, and turns each
 * finished exchange into an HttpResponse. Every answer, including failures found before queuing,
 * reaches its completion through deliver on the main run loop. The worker's mutex guards the
 * queue, the active count, the stop flag and the defaults; the map of running transfers belongs to
 * the worker thread alone.
 */
#include "platform/net/HttpClient.h"

#include "platform/foundation/RunLoop.h"
#include "platform/net/UrlPolicy.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace qm {
namespace {

// 1.5 seconds gives 1500 ms and 0.0001 seconds rounds up to 1 ms. The negated comparison also
// sends NaN to the 1 ms case. Very large values saturate at the long maximum.
long toMilliseconds(double seconds)
{
    if (!(seconds > 0))
        return 1; // 0 would mean "no time-out" to libcurl
    const double ms = std::ceil(seconds * 1000.0);
    return ms >= double(std::numeric_limits<long>::max()) ? std::numeric_limits<long>::max() : long(ms);
}

// Runs the completion on the main run loop; the response is checked against the task's cancel flag
// only when it runs there.
void deliver(std::shared_ptr<HttpTask> task, HttpClient::Completion completion, HttpResponse response)
{
    RunLoop::main().async([task = std::move(task), completion = std::move(completion),
                           response = std::move(response)]() mutable {
        // A cancel that arrives while the answer is on its way still wins, so a caller
        // that cancelled never sees a result.
        if (task->isCancelled() && !response.cancelled())
            response = HttpResponse{std::nullopt, {}, httpError(HttpErrorKind::Cancelled, "cancelled")};
        // A request may be sent without a completion; its response is then dropped.
        if (completion)
            completion(std::move(response));
    });
}

// One exchange and everything libcurl needs kept alive for it.
struct Transfer {
    std::shared_ptr<HttpTask> task;
    HttpClient::Completion completion;
    CURL* easy = nullptr;
    curl_mime* mime = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    // Byte limit for the body; onData refuses anything that would go past it.
    size_t maxBody = 0;
    bool tooLarge = false;
    // Whether the blank line ending the (last) answer's head has arrived: libcurl takes a
    // connection closed inside the head for a whole answer.
    bool headEnded = false;
    // libcurl writes error details here. It starts zeroed, so an empty first byte means there are
    // no details.
    char errorBuffer[CURL_ERROR_SIZE] = {};

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    // The easy handle is cleaned up before the mime body and header list it refers to are freed.
    ~Transfer()
    {
        if (easy)
            curl_easy_cleanup(easy);
        if (mime)
            curl_mime_free(mime);
        if (headers)
            curl_slist_free_all(headers);
    }

    // Writing the check as a subtraction avoids overflowing size + n, and body.size() never
    // exceeds maxBody, so the subtraction does not wrap. With maxBody 10, 8 bytes held and 4
    // arriving, 4 > 2 stops the transfer.
    static size_t onData(char* data, size_t size, size_t count, void* user)
    {
        auto* self = static_cast<Transfer*>(user);
        const size_t n = size * count;
        if (n > self->maxBody - self->body.size()) {
            self->tooLarge = true;
            return 0; // aborts the transfer with CURLE_WRITE_ERROR
        }
        self->body.append(data, n);
        return n;
    }

    // Every status line resets the flag and the blank line after the headers sets it, so the flag
    // describes the last head received.
    static size_t onHeaderLine(char* data, size_t size, size_t count, void* user)
    {
        auto* self = static_cast<Transfer*>(user);
        const std::string_view line(data, size * count);
        if (line.rfind("HTTP/", 0) == 0)
            self->headEnded = false; // a new head (after a 1xx or a redirect)
        else if (line == "\r\n" || line == "\n")
            self->headEnded = true;
        return size * count;
    }

    // Checks run in order: size limit, libcurl error, missing status, unfinished head. The size
    // limit comes first because an oversize body surfaces from libcurl as a write error.
    HttpResponse result(CURLcode code)
    {
        if (tooLarge || code == CURLE_FILESIZE_EXCEEDED)
            return failure(HttpErrorKind::TooLarge, "answer larger than " + std::to_string(maxBody) + " bytes");
        if (code != CURLE_OK) {
            HttpErrorKind kind = HttpErrorKind::Transport;
            if (code == CURLE_OPERATION_TIMEDOUT)
                kind = HttpErrorKind::Timeout;
            else if (code == CURLE_URL_MALFORMAT || code == CURLE_UNSUPPORTED_PROTOCOL)
                kind = HttpErrorKind::InvalidUrl;
            std::string message = curl_easy_strerror(code);
            if (errorBuffer[0])
                message += std::string(": ") + errorBuffer;
            return failure(kind, std::move(message));
        }
        // The status stays 0 when no status line was ever parsed.
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        if (status <= 0)
            return failure(HttpErrorKind::Transport, "no HTTP answer");
        if (!headEnded)
            return failure(HttpErrorKind::Transport, "the connection closed inside the answer's head");
        return HttpResponse{int(status), std::move(body), std::nullopt};
    }

    static HttpResponse failure(HttpErrorKind kind, std::string message)
    {
        return HttpResponse{std::nullopt, {}, httpError(kind, std::move(message))};
    }
};

// Builds the easy handle; errors here are the caller's (bad part data, out of memory).
Result<std::unique_ptr<Transfer>> makeTransfer(HttpRequest& request, const CheckedUrl& url,
                                               const HttpClient::Defaults& defaults)
{
    auto t = std::make_unique<Transfer>();
    t->easy = curl_easy_init();
    if (!t->easy)
        return httpError(HttpErrorKind::Transport, "cannot create transfer");
    t->maxBody = request.maxBodyBytes.value_or(defaults.maxBodyBytes);
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L); // a redirect is delivered as its status
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, toMilliseconds(request.connectTimeout.value_or(defaults.connectTimeout)));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, toMilliseconds(request.totalTimeout.value_or(defaults.totalTimeout)));
    // Lets libcurl refuse at once an answer whose declared length is too large. The limit is
    // clamped to the range curl_off_t can hold.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(std::min<size_t>(t->maxBody, size_t(std::numeric_limits<curl_off_t>::max()))));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeaderLine);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Quillmere/1.0");
    if (url.loopback)
        curl_easy_setopt(e, CURLOPT_PROXY, ""); // loopback never goes through a proxy
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());

    for (const auto& [name, value] : request.headers) {
        // Refuse anything that could end the header line early and smuggle in another.
        auto unsafe = [](const std::string& s) { return s.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; };
        // A colon or space in the name would change where libcurl splits the name from the value.
        if (name.empty() || unsafe(name) || unsafe(value) || name.find_first_of(": ") != std::string::npos)
            return httpError(HttpErrorKind::InvalidRequest, "invalid header");
        // In libcurl, "name;" sends a header with an empty value, whereas "name:" would remove the
        // header.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        curl_slist* next = curl_slist_append(t->headers, line.c_str());
        if (!next)
            return httpError(HttpErrorKind::Transport, "out of memory");
        t->headers = next;
    }

    if (request.method == HttpRequest::Method::PostMultipart) {
        // Waiting for "100 Continue" only costs a round trip with servers that never send it.
        t->headers = curl_slist_append(t->headers, "Expect:");
        t->mime = curl_mime_init(e);
        if (!t->mime)
            return httpError(HttpErrorKind::Transport, "out of memory");
        for (const auto& p : request.parts) {
            curl_mimepart* part = curl_mime_addpart(t->mime);
            if (!part || curl_mime_name(part, p.name.c_str()) != CURLE_OK
                || curl_mime_data(part, p.data.data(), p.data.size()) != CURLE_OK
                || (p.fileName && curl_mime_filename(part, p.fileName->c_str()) != CURLE_OK)
                || (p.contentType && curl_mime_type(part, p.contentType->c_str()) != CURLE_OK))
                return httpError(HttpErrorKind::Transport, "cannot build multipart body");
        }
        curl_easy_setopt(e, CURLOPT_MIMEPOST, t->mime);
    }
    // Custom headers are attached only when at least one exists.
    if (t->headers)
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    return t;
}

} // namespace

// Owns the multi handle and the thread that drives it.
class HttpWorker {
public:
    // curl_global_init runs once per process. The thread starts in the constructor body, after
    // every member is constructed, because run uses them all.
    HttpWorker()
    {
        static std::once_flag globalInit;
        std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi_ = curl_multi_init();
        // Like a browser: a burst of requests queues here instead of flooding one host.
        curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, 8L);
        thread_ = std::thread([this] { run(); });
    }

    // Transfers still queued or still running at shutdown are freed without their completions
    // being called. Their handles leave the multi handle before it is cleaned up.
    ~HttpWorker()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        curl_multi_wakeup(multi_);
        thread_.join();
        pending_.clear();
        curl_multi_cleanup(multi_);
    }

    // The transfer counts as active from the moment it is queued. The wakeup interrupts the
    // worker's poll so that it is started promptly.
    void add(std::unique_ptr<Transfer> transfer)
    {
        {
            std::lock_guard lock(mutex_);
            pending_.push_back(std::move(transfer));
            ++active_;
        }
        curl_multi_wakeup(multi_);
    }

    void wake() { curl_multi_wakeup(multi_); }

    size_t activeCount() const
    {
        std::lock_guard lock(mutex_);
        return active_;
    }

    HttpClient::Defaults defaults() const
    {
        std::lock_guard lock(mutex_);
        return defaults_;
    }

    void setDefaults(const HttpClient::Defaults& d)
    {
        std::lock_guard lock(mutex_);
        defaults_ = d;
    }

private:
    // Each turn takes the queued transfers, adds them to the multi handle, drops cancelled ones,
    // performs pending I/O, and collects finished exchanges. It then waits in poll for at most one
    // second, or until woken.
    void run()
    {
        std::unordered_map<CURL*, std::unique_ptr<Transfer>> running;
        for (;;) {
            std::vector<std::unique_ptr<Transfer>> incoming;
            {
                std::lock_guard lock(mutex_);
                if (stopping_)
                    break;
                incoming.swap(pending_);
            }
            for (auto& t : incoming) {
                CURL* easy = t->easy;
                // A transfer the multi handle refuses still gets an answer.
                if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
                    finish(std::move(t), Transfer::failure(HttpErrorKind::Transport, "cannot start transfer"));
                    continue;
                }
                running.emplace(easy, std::move(t));
            }
            for (auto it = running.begin(); it != running.end();) {
                // Cancellation is noticed at the start of the next turn; HttpTask::cancel wakes
                // the poll so that this is prompt.
                if (it->second->task->isCancelled()) {
                    curl_multi_remove_handle(multi_, it->first);
                    finish(std::move(it->second), Transfer::failure(HttpErrorKind::Cancelled, "cancelled"));
                    it = running.erase(it);
                } else {
                    ++it;
                }
            }

            int stillRunning = 0;
            curl_multi_perform(multi_, &stillRunning);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
                if (msg->msg != CURLMSG_DONE)
                    continue;
                auto it = running.find(msg->easy_handle);
                // Messages for handles not in the map are ignored.
                if (it == running.end())
                    continue;
                const CURLcode code = msg->data.result;
                curl_multi_remove_handle(multi_, it->first);
                auto transfer = std::move(it->second);
                running.erase(it);
                HttpResponse response = transfer->result(code);
                finish(std::move(transfer), std::move(response));
            }
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
        for (auto& [easy, t] : running)
            curl_multi_remove_handle(multi_, easy);
    }

    // Moves the task and completion out before the Transfer is destroyed.
    void finish(std::unique_ptr<Transfer> t, HttpResponse response)
    {
        auto task = std::move(t->task);
        auto completion = std::move(t->completion);
        t.reset(); // release libcurl's resources before the answer is handed on
        deliver(std::move(task), std::move(completion), std::move(response));
        // Counted down only once the answer is queued: a count of 0 means every
        // completion is already on the main queue.
        std::lock_guard lock(mutex_);
        --active_;
    }

    CURLM* multi_ = nullptr;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Transfer>> pending_;
    size_t active_ = 0;
    bool stopping_ = false;
    HttpClient::Defaults defaults_;
};

// The exchange makes only the first cancel wake the worker. If the worker is already gone, only
// the flag is set.
void HttpTask::cancel()
{
    if (cancelled_.exchange(true))
        return;
    if (auto worker = worker_.lock())
        worker->wake();
}

HttpClient& HttpClient::shared()
{
    // The main loop must outlive the client: the worker posts to it until it is joined.
    RunLoop::main();
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() : worker_(std::make_shared<HttpWorker>()) {}

HttpClient::~HttpClient() = default;

// A task is created first, so URL and build failures also return one and still report through
// deliver. Defaults are read now, so a later setDefaults does not affect this request.
std::shared_ptr<HttpTask> HttpClient::send(HttpRequest request, Completion completion)
{
    std::shared_ptr<HttpTask> task(new HttpTask(worker_));
    auto checked = checkRequestUrl(request.url);
    if (!checked) {
        deliver(task, std::move(completion), HttpResponse{std::nullopt, {}, checked.error()});
        return task;
    }
    auto transfer = makeTransfer(request, *checked, worker_->defaults());
    if (!transfer) {
        deliver(task, std::move(completion), HttpResponse{std::nullopt, {}, transfer.error()});
        return task;
    }
    (*transfer)->task = task;
    (*transfer)->completion = std::move(completion);
    worker_->add(std::move(*transfer));
    return task;
}

std::shared_ptr<HttpTask> HttpClient::get(std::string url, Completion completion)
{
    HttpRequest request;
    request.url = std::move(url);
    return send(std::move(request), std::move(completion));
}

std::shared_ptr<HttpTask> HttpClient::postMultipart(std::string url, std::vector<HttpHeader> headers,
                                                    std::vector<HttpPart> parts, Completion completion)
{
    HttpRequest request;
    request.method = HttpRequest::Method::PostMultipart;
    request.url = std::move(url);
    request.headers = std::move(headers);
    request.parts = std::move(parts);
    return send(std::move(request), std::move(completion));
}

void HttpClient::setDefaults(const Defaults& defaults) { worker_->setDefaults(defaults); }

HttpClient::Defaults HttpClient::defaults() const { return worker_->defaults(); }

// Counts requests that are queued or running. It drops only after a request's completion has been
// queued.
size_t HttpClient::activeCount() const { return worker_->activeCount(); }

} // namespace qm
