/*
 * Runs an HTTP/1.1 server with one epoll thread that owns every connection, plus a pool of workers
 * that call the handler. The loop thread accepts sockets, feeds their bytes to each connection's
 * RequestParser, admits the head, charges body bytes to a shared budget and queues a Job. A worker
 * answers it, pushes a Done under its own mutex and writes to an eventfd; the loop reads that and
 * writes the answer. Connections move through reading, working, writing and lingering, and
 * deadlines are enforced before each epoll_wait. bind must succeed before run, and stop may come
 * from another thread.
 */
#include "server/http/HttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace qm::server {
namespace {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;

// Negative values clamp to zero, so a negative limit makes a deadline fall due at once.
Clock::duration seconds(double s)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(0.0, s)));
}

double millisecondsSince(TimePoint start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Treats IPv4 127/8, ::1 and IPv4-mapped ::ffff:127.x.x.x as loopback. Byte 12 is the first octet
// of the embedded IPv4 address. Returns false when getpeername fails.
bool peerIsLoopback(int fd)
{
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return false;
    if (addr.ss_family == AF_INET)
        return (ntohl(reinterpret_cast<sockaddr_in*>(&addr)->sin_addr.s_addr) >> 24) == 127;
    if (addr.ss_family == AF_INET6) {
        const in6_addr& a = reinterpret_cast<sockaddr_in6*>(&addr)->sin6_addr;
        if (IN6_IS_ADDR_LOOPBACK(&a))
            return true;
        return IN6_IS_ADDR_V4MAPPED(&a) && a.s6_addr[12] == 127;
    }
    return false;
}

// Size of the stack buffer that readSome fills on each recv.
constexpr size_t kReadChunk = 64 * 1024;
// Unparsed bytes kept while a request is being answered (pipelining); more is not read.
constexpr size_t kMaxPendingInput = 256 * 1024;

// Carries a request from the loop thread to a worker. The cancel flag is shared with the
// Connection, so a hang-up seen by the loop reaches the handler while it works.
struct Job {
    uint64_t connection;
    HttpRequest request;
    std::shared_ptr<std::atomic<bool>> cancelled;
};

// A worker's result, matched back to its connection by id. A Done whose connection has closed is
// dropped.
struct Done {
    uint64_t connection;
    HttpRequest request; // method and path only, for the log line
    HttpResponse response;
};

} // namespace

// Only jobs, done, their mutexes, the condition variable, workersStop and stopping are shared with
// workers. Everything else is touched by the loop thread alone.
struct HttpServer::Impl {
    enum class Phase { reading, working, writing, lingering };

    // in holds unparsed bytes. written counts bytes sent across head and then body. inEpoll turns
    // false once the socket is unregistered. admitted records that admit ran for the current
    // request. budgetHeld is this connection's share of budgetUsed. events mirrors the epoll mask
    // so unchanged masks skip a syscall.
    struct Connection {
        int fd = -1;
        uint64_t id = 0;
        Phase phase = Phase::reading;
        RequestParser parser;
        std::string in;
        std::string head; // status line and headers of the answer being written
        std::string body;
        size_t written = 0;
        bool closeAfterWrite = false;
        bool inEpoll = true;
        bool admitted = false;
        bool processing = false;
        TimePoint lastActivity;
        TimePoint requestStart;
        TimePoint writeStart;
        TimePoint lingerUntil;
        size_t budgetHeld = 0;
        std::shared_ptr<std::atomic<bool>> cancelled;
        uint32_t events = 0;

        explicit Connection(const ParserLimits& limits) : parser(limits) {}
    };

    HttpHandler& handler;
    ServerLimits limits;
    int workerCount;
    int listenFd = -1;
    int epollFd = -1;
    int wakeFd = -1;
    uint64_t nextId = 1;
    size_t budgetUsed = 0;
    std::unordered_map<uint64_t, std::unique_ptr<Connection>> connections;
    std::unordered_map<int, uint64_t> byFd;

    std::mutex jobMutex;
    std::condition_variable jobReady;
    std::deque<Job> jobs;
    bool workersStop = false;
    std::mutex doneMutex;
    std::vector<Done> done;
    std::atomic<bool> stopping{false};

    // Connection ids start at 1, so data 0 marks the wake descriptor. The descriptor cap keeps 32
    // spare: a soft limit of 1024 caps maxConnections at 992. Soft limits of 64 or less, or
    // unlimited ones, leave the limit as given.
    Impl(HttpHandler& h, ServerLimits l, int workers) : handler(h), limits(l), workerCount(std::max(1, workers))
    {
        epollFd = ::epoll_create1(EPOLL_CLOEXEC);
        wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = 0; // the wake-up descriptor
        ::epoll_ctl(epollFd, EPOLL_CTL_ADD, wakeFd, &ev);
        // Sockets beyond the descriptor limit cannot be accepted; stay under it.
        rlimit rl{};
        if (::getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur > 64)
            limits.maxConnections = std::min<size_t>(limits.maxConnections, size_t(rl.rlim_cur) - 32);
    }

    // Runs after loop has joined the workers, so no worker still refers to these descriptors.
    ~Impl()
    {
        for (auto& [id, c] : connections)
            ::close(c->fd);
        if (listenFd >= 0)
            ::close(listenFd);
        ::close(wakeFd);
        ::close(epollFd);
    }

    // Adding 1 to the eventfd counter makes it readable and ends epoll_wait. The result is ignored
    // because a counter that is already full is still readable.
    void wake()
    {
        uint64_t one = 1;
        ssize_t n = ::write(wakeFd, &one, sizeof one);
        (void)n;
    }

    // --- epoll bookkeeping ---------------------------------------------------------

    void watch(Connection& c, uint32_t events)
    {
        // Calls are cheap when the mask is unchanged, and they do nothing once the socket has been
        // unregistered.
        if (!c.inEpoll || c.events == events)
            return;
        epoll_event ev{};
        ev.events = events;
        ev.data.u64 = c.id;
        ::epoll_ctl(epollFd, EPOLL_CTL_MOD, c.fd, &ev);
        c.events = events;
    }

    // Stops events for the socket but leaves it open until closeConnection.
    void forget(Connection& c)
    {
        if (c.inEpoll)
            ::epoll_ctl(epollFd, EPOLL_CTL_DEL, c.fd, nullptr);
        c.inEpoll = false;
    }

    // Releases the budget and sets the cancel flag so a worker still busy can stop. It then
    // unregisters, closes and erases the connection. Any Connection reference is dangling
    // afterwards, which is why callers recheck connections by id.
    void closeConnection(uint64_t id)
    {
        auto it = connections.find(id);
        if (it == connections.end())
            return;
        Connection& c = *it->second;
        releaseBudget(c);
        if (c.cancelled)
            c.cancelled->store(true);
        forget(c);
        ::close(c.fd);
        connections.erase(it);
    }

    // The min guards against underflow if held exceeds the recorded total.
    void releaseBudget(Connection& c)
    {
        budgetUsed -= std::min(budgetUsed, c.budgetHeld);
        c.budgetHeld = 0;
    }

    // --- accepting -----------------------------------------------------------------

    // Makes room for one more connection: an idle one goes first, then the oldest one
    // still sending its head. False when every connection is busy with a request.
    bool evictOne()
    {
        // First choice is the idle connection, waiting for a new request, with the oldest
        // lastActivity.
        Connection* victim = nullptr;
        for (auto& [id, c] : connections)
            if (c->phase == Phase::reading && !c->parser.started() &&
                (!victim || c->lastActivity < victim->lastActivity))
                victim = c.get();
        // Otherwise a lingering connection, or the one whose head has been trickling longest, is
        // picked. Working and writing connections, and those past their head, are never evicted.
        if (!victim)
            for (auto& [id, c] : connections)
                if (c->phase == Phase::lingering ||
                    (c->phase == Phase::reading && c->parser.started() && !c->parser.headersParsed() &&
                     (!victim || c->requestStart < victim->requestStart)))
                    victim = c.get();
        if (!victim)
            return false;
        closeConnection(victim->id);
        return true;
    }

    // Accepts until accept4 would block. On EMFILE or ENFILE it evicts one connection to free a
    // descriptor and retries.
    void acceptAll()
    {
        while (true) {
            int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                if ((errno == EMFILE || errno == ENFILE) && evictOne())
                    continue;
                return; // EAGAIN, or no descriptor to be had right now
            }
            // At the connection limit with nothing to evict, a fixed 503 is sent best-effort and
            // the socket is closed without being registered.
            if (connections.size() >= limits.maxConnections && !evictOne()) {
                static constexpr char busy[] = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n"
                                               "Connection: close\r\n\r\n";
                ssize_t n = ::send(fd, busy, sizeof busy - 1, MSG_NOSIGNAL);
                (void)n;
                ::close(fd);
                continue;
            }
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            auto c = std::make_unique<Connection>(limits.parser);
            c->parser.setFromLoopback(peerIsLoopback(fd));
            c->fd = fd;
            c->id = nextId++;
            c->lastActivity = Clock::now();
            // EPOLLRDHUP reports the client's half-close.
            c->events = EPOLLIN | EPOLLRDHUP;
            epoll_event ev{};
            ev.events = c->events;
            ev.data.u64 = c->id;
            // A socket that cannot be registered is closed and never tracked.
            if (::epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev) != 0) {
                ::close(fd);
                continue;
            }
            connections.emplace(c->id, std::move(c));
        }
    }

    // --- answering -----------------------------------------------------------------

    void queueAnswer(Connection& c, HttpResponse response, bool forceClose)
    {
        // Closes when the caller forces it, when the handler asked for it, or when the parser saw
        // no keep-alive. The head carries Content-Length from the body size and a matching
        // Connection header.
        const bool close = forceClose || response.close || !c.parser.keepAlive();
        c.closeAfterWrite = close;
        c.head = "HTTP/1.1 " + std::to_string(response.status) + " " + std::string(reasonPhrase(response.status)) +
                 "\r\nContent-Type: " + response.contentType +
                 "\r\nContent-Length: " + std::to_string(response.body.size()) +
                 (close ? "\r\nConnection: close\r\n\r\n" : "\r\nConnection: keep-alive\r\n\r\n");
        c.body = std::move(response.body);
        c.written = 0;
        c.phase = Phase::writing;
        c.writeStart = Clock::now();
        // inEpoll is false here only when a hang-up during working made onEvent forget the socket.
        if (!c.inEpoll) { // the client is gone
            closeConnection(c.id);
            return;
        }
        // Hang-ups show as errors on writing; a half-closed client still gets its answer.
        watch(c, EPOLLOUT);
        // Tries to write at once; whatever remains waits for EPOLLOUT.
        writeSome(c);
    }

    // Refuses the request being read: logs it, answers and closes.
    void refuse(Connection& c, HttpResponse response)
    {
        // Logs 0 ms when no byte of a request has arrived. Closing is forced because the rest of
        // the input is unread.
        handler.log(c.parser.request(), response, c.parser.started() ? millisecondsSince(c.requestStart) : 0.0);
        releaseBudget(c);
        queueAnswer(c, std::move(response), true);
    }

    // sendmsg gathers the rest of the head and the body in one call. Example: head 120, body 1000,
    // written 50 sends 70 head bytes and then the body. After 200 more bytes, written is 250 and
    // the next pass sends the body from offset 130.
    void writeSome(Connection& c)
    {
        while (true) {
            const size_t total = c.head.size() + c.body.size();
            if (c.written >= total)
                break;
            iovec parts[2];
            int count = 0;
            if (c.written < c.head.size()) {
                parts[count++] = {c.head.data() + c.written, c.head.size() - c.written};
                if (!c.body.empty())
                    parts[count++] = {c.body.data(), c.body.size()};
            } else {
                size_t off = c.written - c.head.size();
                parts[count++] = {c.body.data() + off, c.body.size() - off};
            }
            msghdr msg{};
            msg.msg_iov = parts;
            msg.msg_iovlen = size_t(count);
            ssize_t n = ::sendmsg(c.fd, &msg, MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    return;
                closeConnection(c.id);
                return;
            }
            c.written += size_t(n);
            c.lastActivity = Clock::now();
        }
        // Frees the answer's memory; shrink_to_fit returns large bodies to the allocator.
        c.head.clear();
        c.body.clear();
        c.body.shrink_to_fit();
        // SHUT_WR sends FIN. Incoming bytes are then read and discarded until lingerUntil or the
        // client closes.
        if (c.closeAfterWrite) {
            // Drain what the client still sends for a moment, so that closing does not
            // reset the connection before the answer is read.
            ::shutdown(c.fd, SHUT_WR);
            c.phase = Phase::lingering;
            c.lingerUntil = Clock::now() + seconds(limits.lingerTimeout);
            c.in.clear();
            c.in.shrink_to_fit();
            watch(c, EPOLLIN | EPOLLRDHUP);
            return;
        }
        // On keep-alive the parser and admission are reset, and pipelined bytes still in c.in are
        // parsed at once.
        c.phase = Phase::reading;
        c.parser.reset();
        c.admitted = false;
        c.lastActivity = Clock::now();
        watch(c, EPOLLIN | EPOLLRDHUP);
        process(c); // a pipelined request may already be here
    }

    // --- reading -------------------------------------------------------------------

    void readSome(Connection& c, bool peerHungUp)
    {
        char buffer[kReadChunk];
        while (true) {
            // With 256 KiB unparsed behind a parsed head, reading pauses so process consumes
            // first. The socket keeps the rest.
            if (c.phase == Phase::reading && c.in.size() >= kMaxPendingInput && c.parser.headersParsed())
                break; // parse what is here first
            ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (errno == EAGAIN || errno == EWOULDBLOCK)
                    break;
                closeConnection(c.id);
                return;
            }
            if (n == 0) {
                peerHungUp = true;
                break;
            }
            c.lastActivity = Clock::now();
            if (c.phase == Phase::lingering)
                continue; // drained and dropped
            c.in.append(buffer, size_t(n));
            // The id is saved because process may close and erase the connection, leaving c
            // dangling.
            const uint64_t id = c.id;
            process(c);
            // Stops once the connection is gone or has moved to working or writing. Further bytes
            // wait in the socket.
            if (!connections.count(id) || c.phase != Phase::reading)
                return;
        }
        if (peerHungUp && (c.phase == Phase::reading || c.phase == Phase::lingering)) {
            // A request cut short is not answered: nobody is left to read it.
            closeConnection(c.id);
        }
    }

    // Parses what has arrived and acts on it. Answers written at once lead back here;
    // the flag keeps that a loop rather than a recursion per pipelined request.
    void process(Connection& c)
    {
        // writeSome reached from inside processLoop calls process again. This guard returns at
        // once, and the outer loop carries on because the phase is back to reading.
        if (c.processing)
            return;
        const uint64_t id = c.id;
        c.processing = true;
        processLoop(c);
        // Looked up by id because processLoop may have erased c.
        if (auto it = connections.find(id); it != connections.end())
            it->second->processing = false;
    }

    void processLoop(Connection& c)
    {
        const uint64_t id = c.id;
        while (c.phase == Phase::reading) {
            const bool wasStarted = c.parser.started();
            std::string_view view(c.in);
            RequestParser::Step step = c.parser.feed(view);
            // Drops the prefix the parser consumed: with 300 bytes held and 100 left in the view,
            // 200 are erased.
            c.in.erase(0, c.in.size() - view.size());
            // requestStart marks a request's first byte and is the base of the header and request
            // deadlines.
            if (!wasStarted && c.parser.started())
                c.requestStart = Clock::now();

            if (step == RequestParser::Step::failed) {
                refuse(c, HttpResponse::error(c.parser.errorStatus(), c.parser.errorMessage()));
                return;
            }
            // After a refusal the phase is writing, or the connection is gone, so the loop test
            // ends it. After admission, parsing continues with the body.
            if (step == RequestParser::Step::headersDone) {
                if (!admitHead(c) && !connections.count(id))
                    return;
                continue; // the body, or the next request once a refusal is written
            }
            // Runs on every pass after the head so that chunked growth is charged as it arrives.
            if (c.parser.headersParsed() && !takeBudget(c))
                return;
            if (step == RequestParser::Step::complete) {
                // Covers a request that reached complete before admit ran for it.
                if (!c.admitted && !admitHead(c)) {
                    if (!connections.count(id))
                        return;
                    continue;
                }
                dispatch(c);
                return;
            }
            if (step == RequestParser::Step::needMore)
                return;
        }
    }

    // Chunked bodies grow; their growth is taken from the shared budget as it comes.
    bool takeBudget(Connection& c)
    {
        // With Content-Length 1000 already held and 1000 bytes read, nothing more is taken. A
        // chunked body held at 0 that has grown to 4096 takes 4096 if the budget allows it.
        size_t have = c.parser.request().body.size();
        if (have <= c.budgetHeld)
            return true;
        size_t more = have - c.budgetHeld;
        if (budgetUsed + more > limits.bodyBudget) {
            refuse(c, HttpResponse::error(503, "too many uploads at once"));
            return false;
        }
        budgetUsed += more;
        c.budgetHeld += more;
        return true;
    }

    // handler.admit returns a refusal or nothing. A refused request with a body is closed, since
    // its body stays unread. One without a body is answered and the connection kept.
    bool admitHead(Connection& c)
    {
        c.admitted = true;
        if (auto refusal = handler.admit(c.parser.request())) {
            if (c.parser.hasBody()) {
                refuse(c, std::move(*refusal)); // the unread body ends the connection
            } else {
                handler.log(c.parser.request(), *refusal, millisecondsSince(c.requestStart));
                queueAnswer(c, std::move(*refusal), false);
            }
            return false;
        }
        // A sized body is reserved whole, so it is held against the budget up front.
        size_t announced = size_t(c.parser.contentLength());
        if (announced > 0) {
            if (budgetUsed + announced > limits.bodyBudget) {
                refuse(c, HttpResponse::error(503, "too many uploads at once"));
                return false;
            }
            budgetUsed += announced;
            c.budgetHeld += announced;
        }
        // 100 Continue goes out only after admission and budget, so a refused client is not
        // invited to send its body.
        if (c.parser.expectsContinue()) {
            static constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
            ssize_t n = ::send(c.fd, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL);
            (void)n; // a client that cannot take 23 bytes now sends its body anyway
        }
        return true;
    }

    // Working has no deadline. Only hang-ups are watched, and takeRequest moves the request out of
    // the parser. notify_one wakes a single worker.
    void dispatch(Connection& c)
    {
        c.phase = Phase::working;
        c.cancelled = std::make_shared<std::atomic<bool>>(false);
        // While the request is worked on, only a hang-up is of interest.
        watch(c, EPOLLRDHUP);
        Job job{c.id, c.parser.takeRequest(), c.cancelled};
        {
            std::lock_guard lock(jobMutex);
            jobs.push_back(std::move(job));
        }
        jobReady.notify_one();
    }

    // The swap keeps doneMutex held only briefly, so logging and writing run without blocking
    // workers. The budget is released before the answer is written.
    void finishJobs()
    {
        std::vector<Done> finished;
        {
            std::lock_guard lock(doneMutex);
            finished.swap(done);
        }
        for (Done& d : finished) {
            auto it = connections.find(d.connection);
            if (it == connections.end())
                continue;
            Connection& c = *it->second;
            handler.log(d.request, d.response, millisecondsSince(c.requestStart));
            releaseBudget(c);
            c.cancelled.reset();
            queueAnswer(c, std::move(d.response), false);
        }
    }

    // workersStop is checked before the queue, so stopping discards jobs not yet started. A job
    // cancelled before it starts gets a 400 without calling the handler, and exceptions become a
    // 500. Only method, path and target travel back for the log line.
    void workerLoop()
    {
        while (true) {
            Job job;
            {
                std::unique_lock lock(jobMutex);
                jobReady.wait(lock, [this] { return workersStop || !jobs.empty(); });
                if (workersStop)
                    return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            HttpResponse response;
            if (job.cancelled->load()) {
                response = HttpResponse::error(400, "the client went away");
            } else {
                try {
                    response = handler.handle(job.request, *job.cancelled);
                } catch (const std::exception&) {
                    response = HttpResponse::error(500, "the request could not be processed");
                }
            }
            Done d{job.connection, {}, std::move(response)};
            d.request.method = std::move(job.request.method);
            d.request.path = std::move(job.request.path);
            d.request.target = std::move(job.request.target);
            {
                std::lock_guard lock(doneMutex);
                done.push_back(std::move(d));
            }
            wake();
        }
    }

    // --- deadlines -----------------------------------------------------------------

    std::optional<TimePoint> deadlineOf(const Connection& c) const
    {
        switch (c.phase) {
        case Phase::reading:
            if (!c.parser.started())
                return c.lastActivity + seconds(limits.idleTimeout);
            if (!c.parser.headersParsed())
                return c.requestStart + seconds(limits.headerTimeout);
            return c.requestStart + seconds(limits.requestTimeout);
        case Phase::writing:
            return c.writeStart + seconds(limits.writeTimeout);
        case Phase::lingering:
            return c.lingerUntil;
        case Phase::working:
            return std::nullopt;
        }
        return std::nullopt;
    }

    // Ends what is overdue and answers the time to the next deadline (ms, -1: none).
    int enforceDeadlines()
    {
        const TimePoint now = Clock::now();
        std::optional<TimePoint> next;
        std::vector<uint64_t> overdue;
        for (auto& [id, c] : connections) {
            auto deadline = deadlineOf(*c);
            if (!deadline)
                continue;
            if (*deadline <= now)
                overdue.push_back(id);
            else if (!next || *deadline < *next)
                next = deadline;
        }
        for (uint64_t id : overdue) {
            auto it = connections.find(id);
            if (it == connections.end())
                continue;
            Connection& c = *it->second;
            if (c.phase == Phase::reading && c.parser.started())
                refuse(c, HttpResponse::error(408, "the request did not arrive in time"));
            else
                closeConnection(id);
        }
        if (!overdue.empty())
            return 0;
        if (!next)
            return -1;
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(*next - now).count() + 1;
        return int(std::clamp<long long>(ms, 1, 60'000));
    }

    // --- the loop ------------------------------------------------------------------

    void loop()
    {
        // Workers start with the loop. The listening socket's data is UINT64_MAX, which no id from
        // nextId reaches in practice.
        std::vector<std::thread> workers;
        for (int i = 0; i < workerCount; ++i)
            workers.emplace_back([this] { workerLoop(); });

        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = UINT64_MAX; // the listening socket
        ::epoll_ctl(epollFd, EPOLL_CTL_ADD, listenFd, &ev);

        std::vector<epoll_event> events(256);
        while (!stopping.load()) {
            int timeout = enforceDeadlines();
            int n = ::epoll_wait(epollFd, events.data(), int(events.size()), timeout);
            // EINTR only repeats the loop; any other error ends it.
            if (n < 0 && errno != EINTR)
                break;
            for (int i = 0; i < n; ++i) {
                const uint64_t id = events[size_t(i)].data.u64;
                const uint32_t what = events[size_t(i)].events;
                if (id == UINT64_MAX) {
                    acceptAll();
                    continue;
                }
                if (id == 0) {
                    uint64_t count;
                    ssize_t r = ::read(wakeFd, &count, sizeof count);
                    (void)r;
                    finishJobs();
                    continue;
                }
                auto it = connections.find(id);
                if (it == connections.end())
                    continue;
                onEvent(*it->second, what);
            }
        }

        {
            // Shutdown clears queued jobs, wakes every worker, marks in-flight requests cancelled
            // and joins. A handler already running finishes its call first.
            std::lock_guard lock(jobMutex);
            workersStop = true;
            jobs.clear();
        }
        jobReady.notify_all();
        for (auto& [id, c] : connections)
            if (c->cancelled)
                c->cancelled->store(true);
        for (std::thread& t : workers)
            t.join();
    }

    void onEvent(Connection& c, uint32_t what)
    {
        // In working, any event marks the request cancelled. A full hang-up unregisters the
        // socket, and anything else sets the mask to 0 until queueAnswer watches EPOLLOUT.
        const bool hungUp = what & (EPOLLHUP | EPOLLERR);
        const bool readHungUp = what & EPOLLRDHUP;
        switch (c.phase) {
        case Phase::working:
            // The answer is being made: note the client left, stop listening to it.
            c.cancelled->store(true);
            if (hungUp)
                forget(c);
            else
                watch(c, 0);
            return;
        case Phase::writing:
            if (hungUp) {
                closeConnection(c.id);
                return;
            }
            if (what & EPOLLOUT)
                writeSome(c);
            return;
        case Phase::reading:
        case Phase::lingering:
            // A hang-up with no pending data closes at once; otherwise the data is read first.
            if (hungUp && !(what & EPOLLIN)) {
                closeConnection(c.id);
                return;
            }
            readSome(c, readHungUp || hungUp);
            return;
        }
    }
};

HttpServer::HttpServer(HttpHandler& handler, ServerLimits limits, int workers)
    : impl_(std::make_unique<Impl>(handler, limits, workers))
{
}

HttpServer::~HttpServer() = default;

// Tries each resolved address until one binds and listens; an empty host binds the wildcard. Port
// 0 lets the kernel choose, and getsockname reads back the port, which is returned. A second bind
// replaces the earlier listening socket.
Result<int> HttpServer::bind(const std::string& host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    std::string service = std::to_string(port);
    if (::getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found) != 0 || !found)
        return Error{"cannot resolve " + host};
    int fd = -1;
    for (addrinfo* ai = found; ai; ai = ai->ai_next) {
        fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0)
            continue;
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(fd, ai->ai_addr, ai->ai_addrlen) == 0 && ::listen(fd, impl_->limits.backlog) == 0)
            break;
        ::close(fd);
        fd = -1;
    }
    ::freeaddrinfo(found);
    if (fd < 0)
        return Error{"cannot listen on " + host + ":" + std::to_string(port)};
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    int bound = addr.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port)
                                           : ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
    if (impl_->listenFd >= 0)
        ::close(impl_->listenFd);
    impl_->listenFd = fd;
    return bound;
}

void HttpServer::run()
{
    // Returns without running when nothing is bound or stop came first. Otherwise it blocks until
    // stop.
    if (impl_->listenFd < 0 || impl_->stopping.load())
        return;
    impl_->loop();
}

void HttpServer::stop()
{
    // Touches only the atomic and the eventfd, so it can be called from any thread.
    impl_->stopping.store(true);
    impl_->wake();
}

} // namespace qm::server
