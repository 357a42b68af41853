#pragma once
// The embedded default: a quillmere-service child process on 127.0.0.1 that stands in
// for the remote service when no discovery_base is set. Its keys are made once and kept
// in local-keys.toml (mode 0600); they reach the child through its environment only.

#include "platform/foundation/Result.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>

namespace qm {

struct LocalServiceKeys {
    std::string generationKey;
    std::string toolKey;
};

class LocalService {
public:
    struct Options {
        // Empty: local-keys.toml in Quillmere's config folder ($XDG_CONFIG_HOME/quillmere).
        std::filesystem::path keysFile;
        // Empty: found by findExecutable().
        std::filesystem::path executable;
        double startTimeoutSeconds = 15;
        // The child's request log goes to our stderr when true, nowhere otherwise.
        bool showLog = false;
    };

    // The shared instance: starts the child on first call and answers its base address
    // ("http://127.0.0.1:PORT"); later calls answer the same address. Stopped at exit.
    // Call it from a thread that lives as long as the program (the child is told to
    // end when that thread's process goes away).
    static Result<std::string> start();
    // The same without waiting: starts the child now and tells `done`, on the main queue,
    // where it listens or why it did not start. Call it on the main thread.
    static void startInBackground(std::function<void(Result<std::string>)> done);
    static void stop();

    explicit LocalService(Options options);
    ~LocalService();
    LocalService(const LocalService&) = delete;
    LocalService& operator=(const LocalService&) = delete;

    Result<std::string> launch();
    // See startInBackground.
    void launchInBackground(std::function<void(Result<std::string>)> done);
    // SIGTERM, then waits for the child (SIGKILL after a grace period). Idempotent.
    void shutdown();

    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    const std::string& baseAddress() const { return base_; }

    static std::filesystem::path defaultKeysFile();
    // Reads the keys, or makes and stores new ones when the file is missing or broken.
    static Result<LocalServiceKeys> loadOrCreateKeys(const std::filesystem::path& file);
    // QUILLMERE_SERVICE_BIN, then beside the running program, then the build folder.
    static std::optional<std::filesystem::path> findExecutable();

private:
    // Forks the child; answers the read end of its output.
    Result<int> spawn();
    // Reads the child's first line from `fd` (then closes it): where it listens.
    static Result<std::string> readListening(int fd, double timeoutSeconds, const std::string& exeText);
    void joinWaiter();

    Options options_;
    std::string exeText_;
    std::thread waiter_;
    pid_t pid_ = -1;
    std::string base_;
};

} // namespace qm
