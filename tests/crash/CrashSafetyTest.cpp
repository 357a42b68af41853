// `quillmere-cli generate --keep` against the embedded local service, killed with SIGKILL
// at random moments, again and again: whatever moment a run dies at, the defaults file
// still parses, every stored record's picture is there and decodes, nothing kept before
// is lost, no picture file is named twice, and the temp files of killed writers are gone
// after the next successful write.

#include "library/store/HistoryStore.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Picture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qm {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr int kKilledRuns = 20; // each run is several times slower under the sanitizers
#else
constexpr int kKilledRuns = 100;
#endif

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct CliRun {
    bool finished = false; // exited by itself (not killed)
    int code = -1;
    std::string out;
};

class CrashSafetyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* binaryDir = std::getenv("QUILLMERE_BINARY_DIR");
        ASSERT_NE(binaryDir, nullptr) << "CTest sets QUILLMERE_BINARY_DIR";
        cli = fs::path(binaryDir) / "cli" / "quillmere-cli";
        service = fs::path(binaryDir) / "server" / "quillmere-service";
        ASSERT_TRUE(fs::exists(cli)) << cli;
        ASSERT_TRUE(fs::exists(service)) << service;
        for (const char* sub : {"docs", "data", "config", "home", "out"})
            fs::create_directories(dir.path() / sub);
    }

    fs::path defaultsFile() const { return dir.path() / "data" / "defaults.json"; }
    fs::path pictureFolder() const { return dir.path() / "docs" / "Quillmere" / "ArtImages"; }

    // Starts one `generate --keep` on the embedded service; kills it after `killAfter`
    // seconds unless it ends first (no limit when empty).
    CliRun generate(int index, std::optional<double> killAfter)
    {
        std::map<std::string, std::string> env{
            {"HOME", (dir.path() / "home").string()},
            {"PATH", "/usr/bin:/bin"},
            {"QUILLMERE_DOCUMENTS_DIR", (dir.path() / "docs").string()},
            {"QUILLMERE_DATA_HOME", (dir.path() / "data").string()},
            {"QUILLMERE_CONFIG_HOME", (dir.path() / "config").string()},
            {"QUILLMERE_PICTURES_DIR", (dir.path() / "home").string()},
            {"QUILLMERE_SERVICE_BIN", service.string()},
        };
        for (const char* pass : {"QUILLMERE_RESOURCE_DIR", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* v = std::getenv(pass))
                env[pass] = v;
        std::vector<std::string> envText;
        for (const auto& [k, v] : env)
            envText.push_back(k + "=" + v);
        std::vector<char*> envp;
        for (auto& e : envText)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> args{cli.string(), "generate", "a lighthouse in a storm, run " + std::to_string(index),
                                      "--quick", "-o", (dir.path() / "out" / (std::to_string(index) + ".jpeg")).string(),
                                      "--keep"};
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        const fs::path outFile = dir.path() / "stdout.txt";
        int outFd = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        int nullFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(outFd, 1);
            ::dup2(nullFd, 2);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(outFd);
        ::close(nullFd);
        CliRun run;
        if (pid < 0) {
            ADD_FAILURE() << "fork failed";
            return run;
        }
        // Wait for the run to end or for its moment to die, whichever comes first.
        int pidFd = int(::syscall(SYS_pidfd_open, pid, 0));
        if (killAfter && pidFd >= 0) {
            pollfd ended{pidFd, POLLIN, 0};
            if (::poll(&ended, 1, int(*killAfter * 1000)) == 0)
                ::kill(pid, SIGKILL);
        } else if (killAfter) {
            ::kill(pid, SIGKILL); // no pidfd: kill at once, still a moment of its own
        }
        if (pidFd >= 0)
            ::close(pidFd);
        int status = 0;
        ::waitpid(pid, &status, 0);
        run.finished = WIFEXITED(status);
        run.code = run.finished ? WEXITSTATUS(status) : -1;
        run.out = readFile(outFile);
        return run;
    }

    // The id a finished keep printed (its second line).
    static std::string keptId(const CliRun& run)
    {
        auto first = run.out.find('\n');
        if (first == std::string::npos)
            return {};
        auto second = run.out.find('\n', first + 1);
        return run.out.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    }

    test::TempDir dir;
    fs::path cli, service;
};

TEST_F(CrashSafetyTest, KeepSurvivesSigkillAtAnyMoment)
{
    // Records kept before the kills; their runs also say how long a whole run takes.
    std::set<std::string> kept;
    double longest = 0;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        CliRun run = generate(i, std::nullopt);
        longest = std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.code, 0) << run.out;
        kept.insert(keptId(run));
    }
    ASSERT_EQ(kept.size(), 3u);

    // Moments spread over a whole run and a little past it, so deaths fall in start-up,
    // generation, the picture writes, the defaults write and the clean-up alike.
    unsigned seed = std::random_device{}();
    if (const char* fixed = std::getenv("QUILLMERE_CRASH_SEED"))
        seed = unsigned(std::strtoul(fixed, nullptr, 10));
    SCOPED_TRACE(::testing::Message() << "QUILLMERE_CRASH_SEED=" << seed);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> moment(0.0, 1.2 * longest);
    int killed = 0;
    for (int i = 0; i < kKilledRuns; ++i) {
        CliRun run = generate(100 + i, moment(random));
        if (!run.finished) {
            ++killed;
            continue;
        }
        EXPECT_EQ(run.code, 0) << "run " << i << ": " << run.out;
        if (run.code == 0)
            kept.insert(keptId(run)); // a keep that reported success must stay
    }
    // Run times vary with the machine's load; a tenth of the runs killed mid-way is still
    // enough for the checks below to mean something.
    EXPECT_GT(killed, kKilledRuns / 10) << "too few moments fell inside a run";

    // One more run, left to finish: its write clears what killed writers left.
    CliRun last = generate(1000, std::nullopt);
    ASSERT_EQ(last.code, 0) << last.out;
    kept.insert(keptId(last));

    auto text = readFileBounded(defaultsFile(), UserDefaults::kMaxFileBytes);
    ASSERT_TRUE(text.ok());
    auto decoded = UserDefaults::decode(*text);
    ASSERT_TRUE(decoded.ok()) << decoded.error().message;
    for (const auto& entry : fs::directory_iterator(dir.path() / "data")) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".corrupt-"), std::string::npos) << name << ": the defaults file was damaged";
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name << ": a killed writer's temp file stayed";
    }

    auto records = decoded->find(HistoryStore::kDefaultsKey);
    ASSERT_NE(records, decoded->end());
    ASSERT_TRUE(records->second.asList());
    std::set<std::string> ids;
    std::multiset<std::string> files;
    for (const auto& entry : *records->second.asList()) {
        const auto* record = entry.asDictionary();
        ASSERT_TRUE(record);
        const std::string id = *record->at("id").asString();
        ids.insert(id);
        const std::string output = *record->at("outputImage").asString();
        const std::string input = *record->at("inputImage").asString();
        files.insert(output);
        files.insert(input);
        auto picture = Picture::decodeFile(pictureFolder() / output);
        EXPECT_TRUE(picture.ok()) << id << ": " << output << (picture.ok() ? "" : " " + picture.error().message);
        EXPECT_FALSE(fs::exists(pictureFolder() / input)) << id << ": no input picture was sent";
    }
    for (const auto& id : kept)
        EXPECT_TRUE(ids.count(id)) << "kept record " << id << " was lost";
    for (const auto& name : files)
        EXPECT_EQ(files.count(name), 1u) << name << " is named by more than one record";
}

} // namespace
} // namespace qm
