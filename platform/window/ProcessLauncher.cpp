/*
 * Resolves a program on PATH and spawns it with posix_spawn, stdout piped back and stdin and
 * stderr on /dev/null. A detached worker then polls the pipe and a pid descriptor until the child
 * exits or its deadline passes, and posts the outcome to the main queue. Failures before the spawn
 * are posted the same way. The pipe's read end moves from launch to the worker, which closes it.
 * The parent closes the write end right after spawning, so only the child holds it.
 */
#include "platform/window/ProcessLauncher.h"

#include "platform/foundation/RunLoop.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace qm {
namespace fs = std::filesystem;

namespace detail {

// Detached, so nothing joins it: the job must own everything it uses.
void startWorker(std::function<void()> job)
{
    std::thread(std::move(job)).detach();
}

void postToMain(std::function<void()> task)
{
    RunLoop::main().async(std::move(task));
}

} // namespace detail

namespace {

// stat follows symlinks; the target must be a regular file the process may execute.
bool isExecutableFile(const fs::path& p)
{
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

// Owns one descriptor and closes it on destruction or reset; release gives it up without closing
// it.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release()
    {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// A pid descriptor becomes readable when the child exits, so poll can sleep until then. It is -1
// when the syscall is absent or fails, and the watch falls back to 50 ms rounds.
int openPidFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

// Reads whatever is ready; answers false at end of file or on error.
bool readAvailable(int fd, ProcessOutcome& out, size_t limit)
{
    char buffer[8192];
    // Drains until EAGAIN; this needs the descriptor to be non-blocking, which launch sets.
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            // Past the limit, reading goes on and the bytes are dropped, so the pipe never fills
            // up. With a 4096 limit, 4000 bytes held and 200 read, 96 are kept and `truncated` is
            // set.
            size_t room = limit > out.standardOutput.size() ? limit - out.standardOutput.size() : 0;
            size_t take = std::min(room, static_cast<size_t>(n));
            out.standardOutput.append(buffer, take);
            if (take < static_cast<size_t>(n))
                out.truncated = true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        return false;
    }
}

void recordStatus(int status, ProcessOutcome& out)
{
    // A status that shows neither exit nor signal leaves exitCode -1 and signal 0.
    if (WIFEXITED(status))
        out.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        out.signal = WTERMSIG(status);
}

// Watches one child until it exits. A grandchild that keeps our pipe open (xdg-open
// starting a browser) must not keep us waiting, so the child's exit ends the watch,
// not the end of its output.
ProcessOutcome watchChild(pid_t pid, int outFd, const ProcessRequest& request)
{
    ProcessOutcome out;
    Fd pidFd(openPidFd(pid));
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> deadline;
    if (request.timeoutSeconds)
        deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(std::max(0.0, *request.timeoutSeconds)));
    bool pipeOpen = true;
    int status = 0;
    for (;;) {
        // -1 makes poll wait with no timeout.
        int wait = pidFd.get() >= 0 ? -1 : 50; // without a pid descriptor, look now and then
        if (deadline) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            left = std::max<long long>(0, left);
            // With a deadline, an unlimited wait becomes the time left, capped at 2^30 ms to fit
            // an int. With a pid descriptor and 1.5 s left, poll waits 1500 ms; without one and 20
            // ms left, 20 ms.
            wait = wait < 0 ? static_cast<int>(std::min<long long>(left, 1 << 30)) : std::min<int>(wait, static_cast<int>(left));
        }
        pollfd fds[2];
        nfds_t count = 0;
        // When the pipe is watched it is always fds[0], which the read below relies on.
        if (pipeOpen)
            fds[count++] = {outFd, POLLIN, 0};
        if (pidFd.get() >= 0)
            fds[count++] = {pidFd.get(), POLLIN, 0};
        int ready = ::poll(fds, count, wait);
        // Any poll error other than EINTR leaves the loop for the blocking reap at the end.
        if (ready < 0 && errno != EINTR)
            break;
        // End of file also sets revents; readAvailable then answers false, and the pipe drops out
        // of later polls.
        if (pipeOpen && count > 0 && fds[0].revents)
            pipeOpen = readAvailable(outFd, out, request.maxOutputBytes);
        // Checked every round, whichever descriptor woke poll and also on timeouts.
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            // One last drain picks up output the child wrote just before exiting.
            if (pipeOpen)
                readAvailable(outFd, out, request.maxOutputBytes);
            recordStatus(status, out);
            return out;
        }
        // An error such as ECHILD returns without a status; exitCode stays -1, so the outcome does
        // not count as succeeded.
        if (done < 0 && errno != EINTR)
            return out;
        // Kills the child and then reaps it with a blocking wait, so no zombie is left.
        if (deadline && Clock::now() >= *deadline) {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            recordStatus(status, out);
            out.timedOut = true;
            return out;
        }
    }
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    recordStatus(status, out);
    return out;
}

Result<pid_t> spawnChild(const fs::path& executable, const ProcessRequest& request, int outWrite)
{
    std::vector<std::string> args;
    args.reserve(request.arguments.size() + 1);
    // argv[0] is the program as the caller named it, not the resolved path.
    args.push_back(request.program);
    for (const auto& a : request.arguments)
        args.push_back(a);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // dup2 clears close-on-exec on fd 1, so stdout survives exec while both original pipe
    // descriptors, made with O_CLOEXEC, close.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outWrite, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Closes every descriptor from 3 up in the child; this is compiled only with glibc 2.34 or
    // later.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    // The child starts with default signal handling and nothing blocked, whatever the
    // app (or a test runner) set up for itself.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    // posix_spawn returns its error number rather than setting errno, hence strerror(rc) below.
    int rc = ::posix_spawn(&pid, executable.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0)
        return Result<pid_t>::failure("cannot start " + request.program + ": " + std::strerror(rc), rc);
    return pid;
}

} // namespace

ProcessLauncher::ProcessLauncher(EnvLookup env) : env_(std::move(env)) {}

std::optional<fs::path> ProcessLauncher::resolve(const std::string& program) const
{
    // A NUL would cut the name short when it is passed as a C string.
    if (program.empty() || program.find('\0') != std::string::npos)
        return std::nullopt;
    // A name with a slash must be absolute: "bin/tool" is refused even if it exists.
    if (program.find('/') != std::string::npos) {
        fs::path p(program);
        if (p.is_absolute() && isExecutableFile(p))
            return p;
        return std::nullopt;
    }
    // This fallback list is used only when PATH is unset.
    std::string path = env_("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
    size_t start = 0;
    // The <= also visits the entry after a final colon. "/usr/bin::/bin" yields "/usr/bin", "" and
    // "/bin".
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        std::string dir = path.substr(start, end - start);
        // An empty entry means the current folder; helpers are never taken from there.
        if (!dir.empty() && fs::path(dir).is_absolute()) {
            fs::path candidate = fs::path(dir) / program;
            if (isExecutableFile(candidate))
                return candidate;
        }
        start = end + 1;
    }
    return std::nullopt;
}

void ProcessLauncher::launch(ProcessRequest request, Completion completion) const
{
    // Captures `completion` by reference and moves it into the posted task, so it may be called
    // only before `completion` is handed to the worker.
    auto fail = [&](std::string message, int code) {
        auto error = std::make_shared<Error>(Error{std::move(message), code});
        RunLoop::main().async([completion = std::move(completion), error] { completion(Result<ProcessOutcome>(*error)); });
    };
    auto executable = resolve(request.program);
    if (!executable)
        return fail(request.program + " was not found", ENOENT);

    int fds[2];
    // O_CLOEXEC keeps both ends from surviving exec; the child gets the write end only as its
    // stdout.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return fail(std::string("cannot make a pipe: ") + std::strerror(errno), errno);
    Fd readEnd(fds[0]);
    Fd writeEnd(fds[1]);
    auto pid = spawnChild(*executable, request, writeEnd.get());
    // The parent must drop its write end, or the pipe would never reach end of file.
    writeEnd.reset();
    if (!pid.ok())
        return fail(pid.error().message, pid.error().code);
    // Non-blocking, so readAvailable stops at EAGAIN instead of stalling the worker.
    int flags = ::fcntl(readEnd.get(), F_GETFL);
    ::fcntl(readEnd.get(), F_SETFL, flags | O_NONBLOCK);

    // Released so that readEnd's destructor does not close it when launch returns.
    int outFd = readEnd.release(); // the worker owns it now
    pid_t child = *pid;
    runOffMainThread<Result<ProcessOutcome>>(
        [child, outFd, request = std::move(request)]() -> Result<ProcessOutcome> {
            // Closes the read end when the worker finishes, on every path out of watchChild.
            Fd owned(outFd);
            return watchChild(child, outFd, request);
        },
        std::move(completion));
}

} // namespace qm
