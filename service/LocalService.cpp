#include "service/LocalService.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/Random.h"
#include "platform/foundation/RunLoop.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace qm {
namespace fs = std::filesystem;

namespace {

constexpr const char* kListening = "listening on ";

bool isKey(const std::string& key)
{
    // Only 64 lower-case hex digits pass, so a key in upper case or of another length makes the
    // file be replaced.
    return key.size() == 64 &&
           std::all_of(key.begin(), key.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Eight random 32-bit words of eight hex digits each give 64 characters. The leading zeros are
// kept, so the word 0x1f adds "0000001f".
std::string randomKey()
{
    static const char* hex = "0123456789abcdef";
    std::string key;
    for (int i = 0; i < 8; ++i) {
        uint32_t word = systemRandom32();
        for (int shift = 28; shift >= 0; shift -= 4)
            key.push_back(hex[(word >> shift) & 15]);
    }
    return key;
}

std::optional<LocalServiceKeys> readKeys(const fs::path& file)
{
    try {
        toml::table t = toml::parse_file(file.string());
        // A missing key reads as an empty string and then fails isKey. A parse error and invalid
        // keys both end in nullopt.
        LocalServiceKeys keys{t["generation_key"].value_or(std::string()), t["tool_key"].value_or(std::string())};
        if (isKey(keys.generationKey) && isKey(keys.toolKey))
            return keys;
    } catch (const toml::parse_error&) {
    }
    return std::nullopt;
}

Status writeKeys(const fs::path& file, const LocalServiceKeys& keys)
{
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    // Written to a private temporary file and renamed, so the keys are never readable
    // by others, not even for a moment, and a crash leaves no half-written file.
    fs::path temp = file;
    temp += ".tmp";
    ::unlink(temp.c_str());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return Error{"cannot write " + file.string() + ": " + std::strerror(errno), errno};
    std::string text = "# Signing keys of the local image service. Private: keep this file to yourself.\n"
                       "generation_key = \"" + keys.generationKey + "\"\n"
                       "tool_key = \"" + keys.toolKey + "\"\n";
    // A short write counts as failure, and fsync runs before the rename so the renamed file has
    // its contents on disk.
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
    // close runs even after a failed write, and its own failure also fails the whole write.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), file.c_str()) != 0) {
        // errno is saved before unlink can overwrite it.
        int err = errno;
        ::unlink(temp.c_str());
        return Error{"cannot write " + file.string() + ": " + std::strerror(err), err};
    }
    return success();
}

std::string envValue(const char* name)
{
    const char* v = std::getenv(name);
    return v ? v : "";
}

} // namespace

fs::path LocalService::defaultKeysFile() { return Paths().configDir() / "local-keys.toml"; }

Result<LocalServiceKeys> LocalService::loadOrCreateKeys(const fs::path& file)
{
    struct stat st {};
    // An existing file with valid keys is kept. An unreadable or invalid one is replaced by fresh
    // keys.
    if (::stat(file.c_str(), &st) == 0) {
        if (auto keys = readKeys(file)) {
            // Group or other permission bits are cleared to 0600 before the keys are used.
            if ((st.st_mode & 077) != 0)
                ::chmod(file.c_str(), 0600);
            return *keys;
        }
    }
    LocalServiceKeys keys{randomKey(), randomKey()};
    if (auto written = writeKeys(file, keys); !written)
        return written.error();
    return keys;
}

std::optional<fs::path> LocalService::findExecutable()
{
    const char* name = "quillmere-service";
    std::vector<fs::path> candidates;
    if (auto bin = envValue("QUILLMERE_SERVICE_BIN"); !bin.empty())
        return fs::path(bin); // explicit: used as given, even when wrong, so the error says so
    std::error_code ec;
    // The candidates are searched in order: next to this program, then ../server beside it, then
    // the directory from the environment, then the build directory. The first executable file
    // wins.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        candidates.push_back(self.parent_path() / name);
        candidates.push_back(self.parent_path().parent_path() / "server" / name);
    }
    if (auto dir = envValue("QUILLMERE_BINARY_DIR"); !dir.empty())
        candidates.push_back(fs::path(dir) / "server" / name);
#ifdef QUILLMERE_BUILD_DIR
    candidates.push_back(fs::path(QUILLMERE_BUILD_DIR) / "server" / name);
#endif
    for (const auto& c : candidates)
        if (::access(c.c_str(), X_OK) == 0)
            return c;
    return std::nullopt;
}

LocalService::LocalService(Options options) : options_(std::move(options)) {}

LocalService::~LocalService() { shutdown(); }

Result<int> LocalService::spawn()
{
    fs::path exe = options_.executable;
    if (exe.empty()) {
        auto found = findExecutable();
        if (!found)
            return Error{"cannot find quillmere-service (set QUILLMERE_SERVICE_BIN)"};
        exe = *found;
    }
    auto keys = loadOrCreateKeys(options_.keysFile.empty() ? defaultKeysFile() : options_.keysFile);
    if (!keys)
        return keys.error();

    // Everything the child needs is prepared before fork: after it, only exec-safe calls.
    std::vector<std::string> env;
    // Inherited key variables are dropped, so the child sees exactly one value for each, taken
    // from the key file.
    for (char** e = environ; *e; ++e) {
        std::string_view entry(*e);
        if (entry.starts_with("QUILLMERE_GENERATION_KEY=") || entry.starts_with("QUILLMERE_TOOL_KEY="))
            continue;
        env.emplace_back(entry);
    }
    env.push_back("QUILLMERE_GENERATION_KEY=" + keys->generationKey);
    env.push_back("QUILLMERE_TOOL_KEY=" + keys->toolKey);
    // envp and argv point into `env` and `args`, which stay alive in the child until execve
    // replaces it.
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exeText = exe.string();
    // Port 0 lets the service pick a free port, which is why its address must be read back from
    // its output.
    std::vector<std::string> args{exeText, "--host", "127.0.0.1", "--port", "0"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    // Both pipe ends close on exec. Only the copy made by dup2 onto stdout survives into the
    // service.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return Error{std::string("cannot start the local service: ") + std::strerror(errno), errno};
    // Without showLog, the child's stderr goes to /dev/null; with it, stderr is inherited.
    int devnull = options_.showLog ? -1 : ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // The parent's pid is taken before fork so the child can tell whether the parent died before
    // prctl took effect.
    pid_t parent = ::getpid();

    pid_t pid = ::fork();
    if (pid < 0) {
        int err = errno;
        ::close(out[0]);
        ::close(out[1]);
        if (devnull >= 0)
            ::close(devnull);
        return Error{std::string("cannot start the local service: ") + std::strerror(err), err};
    }
    if (pid == 0) {
        // The service ends with us, even when we are killed.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A changed parent pid means we were already gone, so the death signal would never come.
        if (::getppid() != parent)
            ::_exit(127);
        ::dup2(out[1], STDOUT_FILENO);
        if (devnull >= 0)
            ::dup2(devnull, STDERR_FILENO);
        // The signal mask survives exec, so it is emptied for the service. If execve fails, the
        // child exits with 127 and the parent sees the pipe end.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(out[1]);
    if (devnull >= 0)
        ::close(devnull);
    pid_ = pid;
    exeText_ = exeText;
    return out[0];
}

Result<std::string> LocalService::readListening(int fd, double timeoutSeconds, const std::string& exeText)
{
    // Wait for the one line that says where it listens.
    std::string line;
    std::string base;
    // One deadline covers the whole wait; every poll gets only the milliseconds that remain.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    std::string failure;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            failure = "the local service did not start in time";
            break;
        }
        pollfd p{fd, POLLIN, 0};
        int r = ::poll(&p, 1, int(left.count()));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            continue;
        char buf[256];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        // End of file means the child exited or closed stdout before it printed its address.
        if (n <= 0) {
            failure = "the local service stopped before it was ready (" + exeText + ")";
            break;
        }
        line.append(buf, size_t(n));
        // More than 4096 bytes without a newline is treated as unexpected output.
        if (line.size() > 4096) {
            failure = "the local service said something unexpected";
            break;
        }
        if (auto nl = line.find('\n'); nl != std::string::npos) {
            line.resize(nl);
            if (line.rfind(kListening, 0) == 0 && line.size() > std::strlen(kListening))
                base = line.substr(std::strlen(kListening));
            else
                failure = "the local service said something unexpected";
            break;
        }
    }
    ::close(fd);
    // The fd is closed on every path. An empty base means one of the failures above was set.
    if (base.empty())
        return Error{failure};
    return base;
}

Result<std::string> LocalService::launch()
{
    // When the child is already running, the address found earlier is answered without spawning
    // again.
    if (running())
        return base_;
    auto fd = spawn();
    if (!fd)
        return fd.error();
    auto base = readListening(*fd, options_.startTimeoutSeconds, exeText_);
    if (!base) {
        // After a failed wait, the child is stopped so that a later launch starts from scratch.
        shutdown();
        return base.error();
    }
    base_ = *base;
    return base_;
}

void LocalService::launchInBackground(std::function<void(Result<std::string>)> done)
{
    if (running()) {
        // The answer is posted rather than called, so `done` never runs inside this call. An empty
        // base means a background start is still waiting.
        RunLoop::main().async([this, done = std::move(done)] {
            if (!base_.empty())
                done(base_);
            else
                done(Error{"the local service is still starting"});
        });
        return;
    }
    auto fd = spawn();
    if (!fd) {
        RunLoop::main().async([done = std::move(done), error = fd.error()] { done(error); });
        return;
    }
    // Only the wait happens on the side: the child is forked here, on a thread that lives
    // as long as the program, so it still ends with us.
    waiter_ = std::thread([this, fd = *fd, timeout = options_.startTimeoutSeconds, exe = exeText_,
                           done = std::move(done)]() mutable {
        auto base = readListening(fd, timeout, exe);
        // base_ is written only on the main run loop, and a failed start stops the child only when
        // it has not been stopped already.
        RunLoop::main().async([this, base = std::move(base), done = std::move(done)] {
            if (base)
                base_ = *base;
            else if (pid_ > 0)
                shutdown();
            done(base);
        });
    });
}

void LocalService::shutdown()
{
    if (pid_ <= 0) {
        joinWaiter();
        return;
    }
    ::kill(pid_, SIGTERM);
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        pid_t r = ::waitpid(pid_, &status, WNOHANG);
        // A waitpid error other than EINTR, such as no such child, also ends the wait.
        if (r == pid_ || (r < 0 && errno != EINTR))
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
    base_.clear();
    // The child is gone, so its pipe has ended and the waiter returns.
    joinWaiter();
}

void LocalService::joinWaiter()
{
    // The waiter thread cannot join itself, because std::thread::join on the current thread
    // throws.
    if (waiter_.joinable() && waiter_.get_id() != std::this_thread::get_id())
        waiter_.join();
}

namespace {
// One mutex serialises the static start, background start and stop on the shared instance.
std::mutex sharedMutex;
LocalService& sharedInstance()
{
    // The instance is built on first use. It is destroyed at program exit, and its destructor
    // stops the child.
    static LocalService instance{LocalService::Options{}};
    return instance;
}
} // namespace

Result<std::string> LocalService::start()
{
    std::lock_guard lock(sharedMutex);
    return sharedInstance().launch();
}

void LocalService::startInBackground(std::function<void(Result<std::string>)> done)
{
    std::lock_guard lock(sharedMutex);
    sharedInstance().launchInBackground(std::move(done));
}

void LocalService::stop()
{
    std::lock_guard lock(sharedMutex);
    sharedInstance().shutdown();
}

} // namespace qm
