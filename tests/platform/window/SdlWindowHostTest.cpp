#include "platform/foundation/RunLoop.h"
#include "platform/window/SdlWindowHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace qm {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        ::setenv(name, value, 1);
    }
    ~ScopedEnv()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The offscreen and dummy drivers cannot wait for events, so the loop waits for its own wakes there:
// work posted from another thread while the loop sleeps must still end the sleep.
TEST(SdlWindowHost, AnOffscreenLoopWakesForWorkPostedFromOtherThreads)
{
    // The dummy driver waits for no events either, and loads no GL libraries that leak.
    ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    auto& loop = RunLoop::main();
    loop.reset(std::make_shared<SteadyClock>());
    auto host = SdlWindowHost::create("wake", {100, 100}, 1);
    if (!host)
        GTEST_SKIP() << host.error().message;

    bool timedOut = false;
    // Far longer than a wake takes; only a lost wake reaches it.
    auto guard = loop.scheduleTimer(30, false, [&](Timer&) {
        timedOut = true;
        loop.stop();
    });
    int handled = 0;
    std::thread poster;
    // Each round starts a thread from inside the loop, which then goes to sleep; the
    // thread's task is the only thing that can wake it before the guard.
    std::function<void()> round = [&] {
        if (poster.joinable())
            poster.join();
        if (++handled == 20) {
            loop.stop();
            return;
        }
        poster = std::thread([&] { loop.async(round); });
    };
    loop.async(round);
    loop.run();
    if (poster.joinable())
        poster.join();
    guard->invalidate();
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(handled, 20);
    host->reset();
    loop.reset(std::make_shared<VirtualClock>());
}

} // namespace
} // namespace qm
