/*
 * Runs a real HTTP server on a loopback port in a background thread and records each request
 * before handing it to a handler. The constructor registers catch-all GET, DELETE, POST and PUT
 * handlers that turn an httplib request into a RecordedRequest, then binds and starts the accept
 * loop. answer() then picks the exact method-and-path route or the fallback. One mutex guards the
 * routes, the fallback, the request log and the stopped flag, while Gate lets a test hold handlers
 * until it opens.
 */
#include "support/LoopbackServer.h"

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <stdexcept>

namespace qm::test {

std::string RecordedRequest::header(const std::string& name) const
{
    auto it = headers.find(name);
    // An absent header reads as empty, the same as one sent empty; headerCount tells the two
    // apart.
    return it == headers.end() ? std::string() : it->second;
}

size_t RecordedRequest::headerCount(const std::string& name) const { return headers.count(name); }

// Returns the first part with that name, pointing into parts, so it stays valid only while this
// request is unchanged.
const RecordedPart* RecordedRequest::part(const std::string& name) const
{
    for (const auto& p : parts)
        if (p.name == name)
            return &p;
    return nullptr;
}

void Gate::open()
{
    {
        std::lock_guard lock(mutex_);
        open_ = true;
    }
    cv_.notify_all();
}

// Returns false if the limit passes before open(); the predicate also handles an already open gate
// and spurious wake-ups.
bool Gate::wait(double limitSeconds)
{
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::duration<double>(limitSeconds), [this] { return open_; });
}

bool Gate::isOpen() const
{
    std::lock_guard lock(mutex_);
    return open_;
}

namespace {

RecordedRequest recordHead(const httplib::Request& req)
{
    RecordedRequest r;
    r.method = req.method;
    r.path = req.path;
    r.query = req.params;
    r.headers = req.headers;
    return r;
}

} // namespace

LoopbackServer::LoopbackServer()
{
    // One request per connection: an idle kept-alive connection would hold a server
    // thread (and the test's teardown) for the whole keep-alive time-out.
    server_.set_keep_alive_max_count(1);

    // GET and DELETE arrive with the body already read by the library.
    auto plain = [this](const httplib::Request& req, httplib::Response& res) {
        RecordedRequest r = recordHead(req);
        r.body = req.body;
        answer(std::move(r), res);
    };
    // POST and PUT stream the body through the content reader. For multipart, each part header
    // starts a new RecordedPart and the following data is appended to the last one, keeping wire
    // order; bodyParsed keeps the reader's result.
    auto withBody = [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        RecordedRequest r = recordHead(req);
        if (req.is_multipart_form_data()) {
            r.multipart = true;
            r.bodyParsed = reader(
                [&](const httplib::MultipartFormData& f) {
                    r.parts.push_back({f.name, f.filename, f.content_type, {}});
                    return true;
                },
                [&](const char* data, size_t n) {
                    if (!r.parts.empty())
                        r.parts.back().content.append(data, n);
                    return true;
                });
        } else {
            reader([&](const char* data, size_t n) {
                r.body.append(data, n);
                return true;
            });
        }
        answer(std::move(r), res);
    };
    server_.Get(".*", plain);
    server_.Delete(".*", plain);
    server_.Post(".*", withBody);
    server_.Put(".*", withBody);

    // The library listens with a tiny backlog; a burst of parallel connections would be
    // reset. Listening again on the same socket raises it.
    std::atomic<int> listenFd{-1};
    // Records the listening descriptor as the library creates it, so it can be listened on again
    // below with a larger backlog.
    server_.set_socket_options([&listenFd](socket_t fd) {
        httplib::default_socket_options(fd);
        listenFd = fd;
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("loopback server: cannot bind");
    if (listenFd >= 0)
        ::listen(listenFd, 256);
    // The socket already listens, so clients may connect before the accept loop runs.
    thread_ = std::thread([this] {
        server_.listen_after_bind();
        listenEnded_ = true;
    });
    // stop() is ignored until the accept loop has started; wait for it so a quick
    // teardown cannot leave the thread listening forever.
    while (!server_.is_running() && !listenEnded_)
        std::this_thread::yield();
}

LoopbackServer::~LoopbackServer() { stop(); }

std::string LoopbackServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

void LoopbackServer::on(const std::string& method, const std::string& path, Handler handler)
{
    std::lock_guard lock(mutex_);
    routes_[{method, path}] = std::move(handler);
}

void LoopbackServer::onAny(Handler handler)
{
    std::lock_guard lock(mutex_);
    fallback_ = std::move(handler);
}

std::vector<RecordedRequest> LoopbackServer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

size_t LoopbackServer::requestCount() const
{
    std::lock_guard lock(mutex_);
    return requests_.size();
}

// The stopped flag makes a second call, such as the destructor after an explicit stop, return at
// once.
void LoopbackServer::stop()
{
    {
        std::lock_guard lock(mutex_);
        if (stopped_)
            return;
        stopped_ = true;
    }
    server_.stop();
    if (thread_.joinable())
        thread_.join();
}

// The request is logged before routing, so requests answered with 404 still appear in requests().
// The handler is copied under the lock and run outside it, so a handler blocked on a Gate does not
// stop the test from calling on() or requests().
void LoopbackServer::answer(RecordedRequest request, httplib::Response& response)
{
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        auto it = routes_.find({request.method, request.path});
        handler = it != routes_.end() ? it->second : fallback_;
    }
    if (handler) {
        handler(request, response);
    } else {
        response.status = 404;
        response.set_content("not found", "text/plain");
    }
}

} // namespace qm::test
