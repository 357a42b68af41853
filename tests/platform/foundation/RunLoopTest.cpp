/*
 * Exercises the run loop's task queue, one-shot and repeating timers, observers and posting from
 * other threads, against a virtual clock that moves only when a test advances it. The expectations
 * treat that clock as starting at 1000, so tests subtract 1000 to get elapsed seconds. A plain
 * RunLoop on the real clock is used twice: to show that advance is refused, and to show that run
 * returns once a task calls stop.
 */
#include "support/TestSupport.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace qm::test {
namespace {

class RunLoopTest : public VirtualClockTest {};

TEST_F(RunLoopTest, AsyncRunsInPostingOrderOnDrain)
{
    std::vector<int> order;
    loop().async([&] { order.push_back(1); });
    loop().async([&] {
        order.push_back(2);
        // A task posted during a drain goes to the end of the same queue instead of waiting for a
        // later drain.
        loop().async([&] { order.push_back(4); }); // posted while draining: runs in the same drain
    });
    loop().async([&] { order.push_back(3); });
    EXPECT_TRUE(order.empty());
    loop().drain();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(RunLoopTest, AsyncAfterFiresAtItsTimeAndNotBefore)
{
    std::vector<std::string> fired;
    loop().asyncAfter(5.0, [&] { fired.push_back("5s@" + std::to_string(int(loop().now() - 1000))); });
    loop().asyncAfter(0.25, [&] { fired.push_back("0.25s"); });
    loop().advance(0.2);
    EXPECT_TRUE(fired.empty());
    loop().advance(0.05);
    EXPECT_EQ(fired, (std::vector<std::string>{"0.25s"}));
    loop().advance(4.74);
    EXPECT_EQ(fired.size(), 1u);
    // The advances add up to 14.99 seconds, yet the callback records 5. Each timer runs with the
    // clock set to its own deadline.
    loop().advance(10);
    EXPECT_EQ(fired, (std::vector<std::string>{"0.25s", "5s@5"}));
}

TEST_F(RunLoopTest, RepeatingTimerFiresEachPeriodUntilInvalidated)
{
    std::vector<double> times;
    auto timer = loop().scheduleTimer(1.0, true, [&](Timer& t) {
        times.push_back(loop().now() - 1000);
        if (times.size() == 3)
            t.invalidate();
    });
    loop().advance(10);
    // Firings land exactly on 1, 2 and 3. Invalidating from inside the callback stops every later
    // period within the same advance.
    EXPECT_EQ(times, (std::vector<double>{1, 2, 3}));
    EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTest, RunUntilIdleFollowsOneShotChainsButIgnoresRepeatingTimers)
{
    int ticks = 0;
    loop().scheduleTimer(1.0, true, [&](Timer&) { ++ticks; });
    bool done = false;
    loop().asyncAfter(2.5, [&] { loop().asyncAfter(2.5, [&] { done = true; }); });
    loop().runUntilIdle();
    EXPECT_TRUE(done);
    // Two chained 2.5-second delays end at 1005. The second is scheduled only when the first
    // fires, and the repeating timer ticked at 1 through 5 on the way.
    EXPECT_DOUBLE_EQ(loop().now(), 1005.0);
    EXPECT_EQ(ticks, 5); // the repeating timer fired on the way, and did not keep the loop busy
}

TEST_F(RunLoopTest, TimersAtTheSameDeadlineFireInSchedulingOrder)
{
    std::string order;
    loop().asyncAfter(1, [&] { order += "a"; });
    loop().asyncAfter(1, [&] { order += "b"; });
    loop().asyncAfter(0.5, [&] { order += "c"; });
    loop().advance(1);
    // c has the earliest deadline. a and b share a deadline and keep the order they were scheduled
    // in.
    EXPECT_EQ(order, "cab");
}

TEST_F(RunLoopTest, PostsFromWorkerThreadsAreDeliveredOnTheLoopThread)
{
    constexpr int kThreads = 4, kPerThread = 250;
    std::atomic<int> posted{0};
    // A plain int is enough here because only tasks touch it, and tasks run on the loop thread.
    int received = 0;
    const auto loopThread = std::this_thread::get_id();
    bool allOnLoopThread = true;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&] {
            for (int i = 0; i < kPerThread; ++i) {
                loop().async([&] {
                    ++received;
                    allOnLoopThread = allOnLoopThread && std::this_thread::get_id() == loopThread;
                });
                ++posted;
            }
        });
    // The loop runs on this thread, so the workers are joined only after all 1000 posts have been
    // received.
    EXPECT_TRUE(loop().runUntil([&] { return received == kThreads * kPerThread; }, 30));
    for (auto& w : workers)
        w.join();
    EXPECT_TRUE(allOnLoopThread);
}

TEST_F(RunLoopTest, ObserversRunEachTurnAndRequestedFramesStopAdvance)
{
    std::vector<double> seen;
    double nextFrame = 1000.1;
    loop().addObserver([&]() -> std::optional<double> {
        seen.push_back(loop().now());
        // Successive calls return the frame times 1000.1, 1000.2 and 1000.3, then nullopt once the
        // next one would pass 1000.35.
        if (nextFrame > 1000.35)
            return std::nullopt;
        double f = nextFrame;
        nextFrame += 0.1;
        return f;
    });
    loop().advance(1.0);
    ASSERT_GE(seen.size(), 4u);
    // seen[0] is the turn before the first frame. Each requested frame makes advance stop at that
    // time, so the following turns see exactly those values.
    EXPECT_NEAR(seen[1], 1000.1, 1e-9);
    EXPECT_NEAR(seen[2], 1000.2, 1e-9);
    EXPECT_NEAR(seen[3], 1000.3, 1e-9);
}

TEST_F(RunLoopTest, AdvanceNeedsTheVirtualClock)
{
    RunLoop steady;
    // A default-constructed loop has no virtual clock, so advance throws std::logic_error instead
    // of moving time.
    EXPECT_THROW(steady.advance(1), std::logic_error);
}

TEST(RunLoopSteady, RunStopsWhenAskedFromATask)
{
    RunLoop loop;
    int n = 0;
    loop.async([&] {
        ++n;
        // run keeps going until this second task calls stop, so n ends at 2.
        loop.async([&] { ++n; loop.stop(); });
    });
    loop.run();
    EXPECT_EQ(n, 2);
}

} // namespace
} // namespace qm::test
