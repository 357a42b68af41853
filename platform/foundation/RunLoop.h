#pragma once
// The main thread's loop: the main queue (async, asyncAfter), timers and per-turn
// observers (layout, animation, drawing), all timed by one Clock. Posting is safe from
// any thread; everything else belongs to the thread that runs the loop.

#include "platform/foundation/Clock.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace qm {

class RunLoop;

// A one-shot or repeating timer on a run loop. The loop keeps it alive until it is
// invalidated (or, for a one-shot timer, has fired).
class Timer {
public:
    void invalidate();
    bool isValid() const;
    double interval() const { return interval_; }
    bool repeats() const { return repeats_; }

private:
    friend class RunLoop;
    Timer(double interval, bool repeats, std::function<void(Timer&)> fn)
        : interval_(interval), repeats_(repeats), fn_(std::move(fn)) {}
    double interval_;
    bool repeats_;
    std::function<void(Timer&)> fn_;
    double deadline_ = 0;
    uint64_t sequence_ = 0;
    std::atomic<bool> valid_{true};
};

class RunLoop {
public:
    using Task = std::function<void()>;
    // An observer runs once per loop turn, after tasks and timers. It answers the
    // clock time at which it wants to run again (a frame), or nothing when idle.
    using Observer = std::function<std::optional<double>()>;
    using ObserverId = uint64_t;

    // The app's main loop, created on first use with the steady clock.
    static RunLoop& main();

    explicit RunLoop(std::shared_ptr<Clock> clock = std::make_shared<SteadyClock>());
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // Replaces the clock and forgets everything queued, scheduled or observed: a fresh
    // loop for the next test or the app's start.
    void reset(std::shared_ptr<Clock> clock);
    const Clock& clock() const { return *clock_; }
    std::shared_ptr<Clock> sharedClock() const { return clock_; }
    double now() const { return clock_->now(); }
    bool isVirtual() const { return clock_->isVirtual(); }

    // --- any thread ---
    void async(Task task);
    void asyncAfter(double seconds, Task task);
    std::shared_ptr<Timer> scheduleTimer(double interval, bool repeats, std::function<void(Timer&)> fn);
    void wakeUp();

    // --- loop thread ---
    ObserverId addObserver(Observer observer);
    void removeObserver(ObserverId id);

    // Runs until stop(). Sleeps when there is nothing to do.
    void run();
    void stop();
    bool isRunning() const { return running_; }

    // One turn: runs ready tasks, due timers and the observers, then waits at most
    // maxWaitSeconds (real time) for new work. Answers whether any task or timer ran.
    bool runOnce(double maxWaitSeconds);

    // Runs everything that is ready now, without waiting and without moving time.
    void drain();

    // Virtual clock only: moves time forward by `seconds`, stopping at every timer
    // deadline and requested frame on the way so each fires at its own time.
    void advance(double seconds);

    // Runs ready work and, on the virtual clock, advances through pending one-shot timers
    // until none is left. Repeating timers fire when their time comes on the way but do
    // not keep the loop busy; frames requested by observers do not either.
    void runUntilIdle(int maxTurns = 100000);

    // Runs turns until `done` answers true or `realTimeoutSeconds` of real time pass,
    // waiting for work posted from other threads (network answers). Answers `done()`.
    bool runUntil(const std::function<bool()>& done, double realTimeoutSeconds);

    // Hooks for a window back end that must wait on its own event source.
    // `wait` blocks for at most the given real seconds or until `wake` is called.
    void setWaitHooks(std::function<void(double)> wait, std::function<void()> wake);

private:
    struct TimerOrder {
        bool operator()(const std::shared_ptr<Timer>& a, const std::shared_ptr<Timer>& b) const;
    };

    bool runReadyTasks();
    bool fireDueTimers();
    std::optional<double> runObservers();
    std::optional<double> nextTimerDeadline(bool oneShotOnly);
    bool hasReadyTasks();
    void waitFor(double realSeconds);

    std::shared_ptr<Clock> clock_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Task> tasks_;
    std::vector<std::shared_ptr<Timer>> timers_; // heap ordered by TimerOrder
    uint64_t nextSequence_ = 0;
    bool woken_ = false;

    struct ObserverEntry {
        ObserverId id;
        Observer fn;
    };
    std::vector<ObserverEntry> observers_;
    ObserverId nextObserverId_ = 1;
    std::optional<double> requestedFrame_;

    std::function<void(double)> waitHook_;
    std::function<void()> wakeHook_;
    bool running_ = false;
    bool stopRequested_ = false;
};

} // namespace qm
