#include "platform/foundation/AtomicFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <set>
#include <string>

#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace qm {
namespace {

namespace fs = std::filesystem;

// A process id that belonged to a process that has ended (and been reaped).
pid_t endedProcess()
{
    pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

// A child that lives until the returned guard goes.
struct LiveProcess {
    LiveProcess()
    {
        pid = ::fork();
        if (pid == 0) {
            ::pause();
            ::_exit(0);
        }
    }
    ~LiveProcess()
    {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    pid_t pid;
};

std::set<std::string> namesIn(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

void touch(const fs::path& p, long ageSeconds = 0)
{
    std::ofstream(p) << "partial";
    if (ageSeconds > 0) {
        struct utimbuf times {};
        times.actime = times.modtime = ::time(nullptr) - ageSeconds;
        ::utime(p.c_str(), &times);
    }
}

TEST(AtomicFile, TheNextSuccessfulWriteRemovesTempFilesOfWritersThatAreGone)
{
    test::TempDir dir;
    const fs::path file = dir.path() / "defaults.json";
    LiveProcess live;
    const std::string ended = std::to_string(endedProcess());
    const std::string prefix = ".defaults.json.tmp-";
    struct Case {
        std::string name;
        long age;
        bool removed;
    } cases[] = {
        {prefix + ended + "-a1B2c3", 0, true},                          // its writer was killed
        {prefix + std::to_string(live.pid) + "-d4E5f6", 0, false},      // still being written
        {prefix + std::to_string(::getpid()) + "-g7H8i9", 0, false},    // another thread of ours
        {prefix + "j1K2l3", kStaleTempSeconds + 60, true},              // old name, abandoned long ago
        {prefix + "m4N5o6", 5, false},                                  // old name, maybe in progress
        {".other.json.tmp-" + ended + "-p7Q8r9", 0, false},             // another file's
        {"defaults.json.corrupt-20240101T000000Z", kStaleTempSeconds + 60, false},
    };
    for (const auto& c : cases)
        touch(dir.path() / c.name, c.age);

    // A failed write cleans nothing up.
    fs::create_directory(dir.path() / "blocked");
    ASSERT_FALSE(writeFileAtomically(dir.path() / "blocked", "x").ok());
    EXPECT_EQ(namesIn(dir.path()).size(), std::size(cases) + 1);

    ASSERT_TRUE(writeFileAtomically(file, "{}\n").ok());
    auto names = namesIn(dir.path());
    for (const auto& c : cases)
        EXPECT_EQ(names.count(c.name), c.removed ? 0u : 1u) << c.name;
    EXPECT_TRUE(names.count("defaults.json"));
}

} // namespace
} // namespace qm
