#pragma once
// Runs helper programs (file dialogs, xdg-open, xdg-email) without a shell and without
// blocking the main thread: each child is watched by its own worker thread, and its exit
// status and captured output arrive on the main queue.

#include "platform/foundation/Environment.h"
#include "platform/foundation/Result.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qm {

struct ProcessRequest {
    // A bare name looked up on PATH, or an absolute path. Relative paths are refused.
    std::string program;
    // Arguments after the program name; each entry reaches the child unchanged.
    std::vector<std::string> arguments;
    // Output beyond this is read and dropped, so a chatty child never stalls.
    size_t maxOutputBytes = 64 * 1024;
    // Real seconds before the child is killed; nothing waits forever (a dialog).
    std::optional<double> timeoutSeconds;
};

struct ProcessOutcome {
    int exitCode = -1;       // the child's exit status, -1 when it did not exit normally
    int signal = 0;          // the signal that ended it, 0 otherwise
    bool timedOut = false;
    bool truncated = false;  // stdout exceeded maxOutputBytes
    std::string standardOutput;
    bool succeeded() const { return exitCode == 0 && signal == 0 && !timedOut; }
};

class ProcessLauncher {
public:
    using Completion = std::function<void(Result<ProcessOutcome>)>;

    // PATH comes from `env` (the process environment by default); the child inherits
    // the process environment.
    explicit ProcessLauncher(EnvLookup env = processEnvironment());

    // The executable a program name resolves to, when there is one.
    std::optional<std::filesystem::path> resolve(const std::string& program) const;
    bool isAvailable(const std::string& program) const { return resolve(program).has_value(); }

    // Starts the child (stdin from /dev/null, stderr discarded) and delivers the outcome
    // on the main queue. A program that cannot be found or started is an error value,
    // also delivered on the main queue.
    void launch(ProcessRequest request, Completion completion) const;

private:
    EnvLookup env_;
};

// Runs `work` on a worker thread and hands its value to `deliver` on the main queue.
template <class T>
void runOffMainThread(std::function<T()> work, std::function<void(T)> deliver);

namespace detail {
void startWorker(std::function<void()> job);
void postToMain(std::function<void()> task);
} // namespace detail

template <class T>
void runOffMainThread(std::function<T()> work, std::function<void(T)> deliver)
{
    detail::startWorker([work = std::move(work), deliver = std::move(deliver)]() mutable {
        auto value = std::make_shared<T>(work());
        detail::postToMain([deliver = std::move(deliver), value]() mutable { deliver(std::move(*value)); });
    });
}

} // namespace qm
