#include "platform/window/ProcessLauncher.h"

#include "FakeTools.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <thread>

namespace qm::test {
namespace {

class ProcessLauncherTest : public VirtualClockTest {
protected:
    // Launches and runs the main queue until the outcome arrives.
    Result<ProcessOutcome> run(ProcessRequest request)
    {
        std::optional<Result<ProcessOutcome>> outcome;
        std::thread::id deliveredOn;
        ProcessLauncher(tools.env()).launch(std::move(request), [&](Result<ProcessOutcome> r) {
            deliveredOn = std::this_thread::get_id();
            outcome.emplace(std::move(r));
        });
        EXPECT_FALSE(outcome.has_value()) << "the outcome must come later, on the main queue";
        EXPECT_TRUE(loop().runUntil([&] { return outcome.has_value(); }, 20));
        EXPECT_EQ(deliveredOn, std::this_thread::get_id());
        if (!outcome)
            return Result<ProcessOutcome>::failure("no outcome");
        return *outcome;
    }

    FakeTools tools;
};

TEST_F(ProcessLauncherTest, ArgumentsReachTheChildUnchangedAndNeverThroughAShell)
{
    tools.install("echoargs", "printf '[%s]' \"$@\"");
    std::vector<std::string> args{"two words", "$(touch pwned)", "; rm -rf /", "'quoted'", "--flag", ""};
    auto outcome = run({"echoargs", args, 4096, std::nullopt});
    ASSERT_TRUE(outcome.ok()) << outcome.error().message;
    EXPECT_TRUE(outcome->succeeded());
    EXPECT_EQ(outcome->standardOutput, "[two words][$(touch pwned)][; rm -rf /]['quoted'][--flag][]");
    EXPECT_EQ(tools.arguments("echoargs"), args);
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(ProcessLauncherTest, ExitStatusStdinAndSignals)
{
    tools.install("fails", "exit 7");
    tools.install("reads", "cat; echo end");
    tools.install("killed", "kill -9 $$");

    auto failed = run({"fails", {}, 4096, std::nullopt});
    ASSERT_TRUE(failed.ok());
    EXPECT_EQ(failed->exitCode, 7);
    EXPECT_FALSE(failed->succeeded());

    // stdin is /dev/null: a child reading it ends at once instead of waiting for us.
    auto reads = run({"reads", {}, 4096, std::nullopt});
    ASSERT_TRUE(reads.ok());
    EXPECT_EQ(reads->standardOutput, "end\n");

    auto killed = run({"killed", {}, 4096, std::nullopt});
    ASSERT_TRUE(killed.ok());
    EXPECT_EQ(killed->signal, 9);
    EXPECT_FALSE(killed->succeeded());
}

TEST_F(ProcessLauncherTest, OutputIsBoundedButTheChildStillRunsToTheEnd)
{
    tools.install("chatty", "head -c 300000 /dev/zero | tr '\\0' x; echo done > \"$0.finished\"");
    auto outcome = run({"chatty", {}, 1000, std::nullopt});
    ASSERT_TRUE(outcome.ok());
    EXPECT_TRUE(outcome->succeeded());
    EXPECT_TRUE(outcome->truncated);
    EXPECT_EQ(outcome->standardOutput, std::string(1000, 'x'));
    EXPECT_TRUE(std::filesystem::exists(tools.bin() / "chatty.finished"));
}

TEST_F(ProcessLauncherTest, ProgramsThatCannotBeFoundAreErrorsOnTheMainQueue)
{
    for (std::string program : {"no-such-helper", "bin/relative", "", "/nonexistent/absolute"}) {
        auto outcome = run({program, {}, 4096, std::nullopt});
        EXPECT_FALSE(outcome.ok()) << program;
    }
    // A file on PATH without the execute bit is not a program.
    writeFile(tools.bin() / "plain", "#!/bin/sh\nexit 0\n");
    EXPECT_FALSE(ProcessLauncher(tools.env()).isAvailable("plain"));
}

TEST_F(ProcessLauncherTest, ResolvesOnlyAbsolutePathEntries)
{
    tools.install("helper", "exit 0");
    ProcessLauncher launcher(environmentFrom({{"PATH", ":relative:" + tools.bin().string()}}));
    EXPECT_EQ(launcher.resolve("helper"), tools.bin() / "helper");
    EXPECT_EQ(launcher.resolve((tools.bin() / "helper").string()), tools.bin() / "helper");
    EXPECT_FALSE(ProcessLauncher(environmentFrom({{"PATH", "."}})).resolve("helper"));
}

TEST_F(ProcessLauncherTest, AGrandchildHoldingTheOutputDoesNotDelayTheAnswer)
{
    // Like xdg-open starting a browser that inherits stdout: the helper's exit ends the
    // watch. The timeout would turn a hang into a failure here.
    // The grandchild leads a process group of its own and names it (from inside, so the
    // group exists by then) before "started", so the test ends it and everything it
    // started instead of leaving it behind. The fake tools' PATH holds only the fakes.
    const auto groupFile = tools.work() / "grandchild";
    const std::string file = "'" + groupFile.string() + "'";
    tools.install("spawner", "PATH=/usr/bin:/bin; setsid sh -c 'echo $$ > \"$1\"; exec sleep 3' sh " + file
                                 + " & while [ ! -s " + file + " ]; do :; done; echo started");
    auto outcome = run({"spawner", {}, 4096, 2.5});
    const pid_t group = pid_t(std::atoi(readFile(groupFile).c_str()));
    ASSERT_GT(group, 1);
    EXPECT_EQ(::killpg(group, SIGKILL), 0) << "the grandchild should still be running";
    ASSERT_TRUE(outcome.ok());
    EXPECT_FALSE(outcome->timedOut);
    EXPECT_TRUE(outcome->succeeded());
    EXPECT_EQ(outcome->standardOutput, "started\n");
}

TEST_F(ProcessLauncherTest, ATimeoutKillsTheChild)
{
    tools.install("hangs", "exec sleep 30");
    auto outcome = run({"hangs", {}, 4096, 0.05});
    ASSERT_TRUE(outcome.ok());
    EXPECT_TRUE(outcome->timedOut);
    EXPECT_FALSE(outcome->succeeded());
}

TEST_F(ProcessLauncherTest, OffMainThreadWorkIsDeliveredOnTheMainQueue)
{
    std::thread::id workedOn, deliveredOn;
    std::optional<int> value;
    runOffMainThread<int>(
        [&] {
            workedOn = std::this_thread::get_id();
            return 42;
        },
        [&](int v) {
            deliveredOn = std::this_thread::get_id();
            value = v;
        });
    ASSERT_TRUE(loop().runUntil([&] { return value.has_value(); }, 10));
    EXPECT_EQ(*value, 42);
    EXPECT_NE(workedOn, std::this_thread::get_id());
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
}

} // namespace
} // namespace qm::test
