/*
 * Tests starting the service as a child process through LocalService: making, reusing and
 * repairing the private keys file, passing keys by environment, the discovery endpoint, token
 * checks, reaping on shutdown, start failures and the background start that reports on the main
 * run loop. Each test runs in a fixture that points the child at a config home inside a temporary
 * directory and skips when QUILLMERE_BINARY_DIR does not lead to the built service.
 */
#include "ServiceFixture.h"
#include "service/LocalService.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace qm;
namespace fs = std::filesystem;

namespace {

// An unset QUILLMERE_BINARY_DIR gives an empty path, which makes SetUp skip the test.
fs::path serviceBinary()
{
    const char* dir = std::getenv("QUILLMERE_BINARY_DIR");
    return dir ? fs::path(dir) / "server" / "quillmere-service" : fs::path();
}

// Reads bytes unchanged, so key files compare byte for byte and /proc cmdline, whose arguments are
// separated by NUL bytes, can still be searched for substrings.
std::string readAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int portOf(const std::string& base)
{
    return std::stoi(base.substr(base.rfind(':') + 1));
}

// Every test gets a fresh temporary directory, a keys file inside it and a config home of its own.
class LocalServiceTest : public ::testing::Test {
protected:
    // GTEST_SKIP here keeps the test body from running at all.
    void SetUp() override
    {
        if (serviceBinary().empty() || !fs::exists(serviceBinary()))
            GTEST_SKIP() << "QUILLMERE_BINARY_DIR does not hold the service";
        options.executable = serviceBinary();
        // The keys file lives in the temporary directory, so each test starts without keys unless
        // it writes some.
        options.keysFile = dir.path() / "quillmere" / "local-keys.toml";
        // Settings in the surrounding config home (standing in for the user's; these
        // would stop the service at start) must not reach the child.
        if (const auto& outer = configHome.previous()) {
            userConfig = fs::path(*outer) / "config.toml";
            fs::create_directories(userConfig.parent_path());
            std::ofstream(userConfig) << "[service]\ngeneration_base = 5\n";
        }
    }
    // Only the planted file is removed; the error_code overload keeps a missing file from
    // throwing.
    void TearDown() override
    {
        std::error_code ec;
        if (!userConfig.empty())
            fs::remove(userConfig, ec);
    }
    fs::path userConfig;
    // Declared before configHome because members are initialised in declaration order and
    // configHome's initialiser calls dir.path().
    qm::test::TempDir dir;
    // The child inherits our environment: it gets a config home of its own.
    qm::test::ScopedEnv configHome{"QUILLMERE_CONFIG_HOME", (dir.path() / "config").string()};
    // Filled in SetUp; tests may change the executable or time-out before building a LocalService
    // from it.
    LocalService::Options options;
};

} // namespace

TEST_F(LocalServiceTest, StartsServesAndStops)
{
    LocalService service(options);
    auto base = service.launch();
    ASSERT_TRUE(base.ok()) << base.error().message;
    // rfind with position 0 only matches at the start, so this is a prefix check.
    EXPECT_EQ(base->rfind("http://127.0.0.1:", 0), 0u) << *base;
    pid_t pid = service.pid();
    ASSERT_GT(pid, 0);

    // Keys: made once, private, 64 lower-case hex characters each.
    struct stat st {};
    ASSERT_EQ(::stat(options.keysFile.c_str(), &st), 0);
    // Masking with 0777 keeps the permission bits; 0600 is read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Loading an existing file must return the same keys the child was given, which the 200 below
    // confirms.
    auto keys = LocalService::loadOrCreateKeys(options.keysFile);
    ASSERT_TRUE(keys.ok());
    for (const std::string& key : {keys->generationKey, keys->toolKey}) {
        EXPECT_EQ(key.size(), 64u);
        EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
    }
    EXPECT_NE(keys->generationKey, keys->toolKey);

    // The keys travel in the environment, never on the command line.
    std::string cmdline = readAll("/proc/" + std::to_string(pid) + "/cmdline");
    // Finding "--port" shows the right process's command line was read before asserting the keys
    // are absent.
    EXPECT_NE(cmdline.find("--port"), std::string::npos);
    EXPECT_EQ(cmdline.find(keys->generationKey), std::string::npos);
    EXPECT_EQ(cmdline.find(keys->toolKey), std::string::npos);

    // Discovery points at the child, and the child accepts the stored keys.
    httplib::Client client("127.0.0.1", portOf(*base));
    client.set_read_timeout(30, 0);
    auto found = client.Get("/endpoint/quillmere/");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->body, *base);
    auto payload = qm::server::test::generationPayload("a kite over the dunes", 5);
    httplib::Headers auth{{"Authorization", "Bearer " + qm::server::test::makeToken(payload, keys->generationKey)}};
    auto res = client.Post("/txt2img", auth, httplib::MultipartFormDataItems{{"data", payload.dump(2), "", ""}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // A token signed with the fixture's fixed key instead of the stored one must get 401.
    auth = {{"Authorization", "Bearer " + qm::server::test::makeToken(payload, qm::server::test::kGenerationKey)}};
    EXPECT_EQ(client.Post("/txt2img", auth, httplib::MultipartFormDataItems{{"data", payload.dump(2), "", ""}})->status,
              401);

    service.shutdown();
    EXPECT_FALSE(service.running());
    // Reaped: no process and no zombie left under that id.
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST_F(LocalServiceTest, SecondStartReusesTheKeys)
{
    std::string first;
    {
        LocalService service(options);
        ASSERT_TRUE(service.launch().ok());
        first = readAll(options.keysFile);
    }
    ::chmod(options.keysFile.c_str(), 0644); // loosened by someone: tightened again
    LocalService again(options);
    ASSERT_TRUE(again.launch().ok());
    EXPECT_EQ(readAll(options.keysFile), first);
    struct stat st {};
    ASSERT_EQ(::stat(options.keysFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(LocalServiceTest, BrokenKeysFileIsReplaced)
{
    fs::create_directories(options.keysFile.parent_path());
    // A five-character generation key fails the 64-character rule, so the file is rewritten; the
    // second load returning the same key shows the new one was saved.
    std::ofstream(options.keysFile) << "generation_key = \"short\"\n";
    auto keys = LocalService::loadOrCreateKeys(options.keysFile);
    ASSERT_TRUE(keys.ok());
    EXPECT_EQ(keys->generationKey.size(), 64u);
    auto reread = LocalService::loadOrCreateKeys(options.keysFile);
    ASSERT_TRUE(reread.ok());
    EXPECT_EQ(reread->generationKey, keys->generationKey);
}

TEST_F(LocalServiceTest, MissingExecutableFailsWithoutHanging)
{
    options.executable = dir.path() / "no-such-service";
    LocalService service(options);
    auto base = service.launch();
    EXPECT_FALSE(base.ok());
    EXPECT_FALSE(service.running());

    // A program that never says it is listening is stopped after the time-out.
    options.executable = "/bin/cat";
    options.startTimeoutSeconds = 0.2;
    LocalService silent(options);
    EXPECT_FALSE(silent.launch().ok());
    EXPECT_FALSE(silent.running());
}

TEST_F(LocalServiceTest, ServiceRefusesToStartWithoutKeys)
{
    // env -i starts from an empty environment, so only the tool key is given and the generation
    // key is missing; 2>&1 sends stderr into the pipe read below.
    std::string command = "env -i HOME=" + dir.path().string() + " QUILLMERE_CONFIG_HOME=" + dir.path().string() +
                          " QUILLMERE_TOOL_KEY=" + std::string(64, 'b') + " " + serviceBinary().string() +
                          " --port 0 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buf[256];
    // fread returns 0 at end of file, once the child has exited and closed its output.
    while (size_t n = fread(buf, 1, sizeof buf, pipe))
        output.append(buf, n);
    // pclose returns the wait status that WIFEXITED and WEXITSTATUS decode.
    int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(output.find("generation_key"), std::string::npos) << output;
    EXPECT_EQ(output.find(std::string(64, 'b')), std::string::npos) << "a key was printed";
    EXPECT_EQ(output.find("listening"), std::string::npos);
}

TEST_F(LocalServiceTest, StartsInTheBackgroundAndReportsOnTheMainQueue)
{
    LocalService service(options);
    std::optional<Result<std::string>> reported;
    // The callback only stores the result; runUntil pumps the main queue until it is set, with a
    // limit of 20.
    service.launchInBackground([&](Result<std::string> base) { reported = std::move(base); });
    // The child is forked at once; where it listens arrives later, through the main queue.
    EXPECT_TRUE(service.running());
    EXPECT_TRUE(service.baseAddress().empty());
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return reported.has_value(); }, 20));
    ASSERT_TRUE(reported->ok()) << reported->error().message;
    EXPECT_EQ(reported->value().rfind("http://127.0.0.1:", 0), 0u);
    EXPECT_EQ(service.baseAddress(), reported->value());
    service.shutdown();
    EXPECT_FALSE(service.running());
}

TEST_F(LocalServiceTest, BackgroundStartOfAProgramThatSaysNothingReportsWhy)
{
    // true exits at once with no output, so the child ends before any listening line.
    options.executable = "/bin/true";
    LocalService service(options);
    std::optional<Result<std::string>> reported;
    service.launchInBackground([&](Result<std::string> base) { reported = std::move(base); });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return reported.has_value(); }, 20));
    ASSERT_FALSE(reported->ok());
    EXPECT_NE(reported->error().message.find("stopped before it was ready"), std::string::npos)
        << reported->error().message;
    EXPECT_FALSE(service.running());
}
