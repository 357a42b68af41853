/*
 * Runs one loop over a mutex-guarded task deque and a min-heap of shared Timer pointers, plus an
 * observer list kept for the loop thread alone. Each runOnce turn runs the whole task batch, then
 * due timers (running posted tasks after each), then observers, whose answers set requestedFrame_,
 * and finally sleeps on the condition variable or the wait hook until wakeUp or the nearest
 * deadline. drain, advance and runUntilIdle run the same steps without sleeping; advance moves a
 * VirtualClock instead.
 */
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace qm {

void Timer::invalidate() { valid_ = false; }
bool Timer::isValid() const { return valid_; }

bool RunLoop::TimerOrder::operator()(const std::shared_ptr<Timer>& a, const std::shared_ptr<Timer>& b) const
{
    // std heaps keep the largest on top; invert so the earliest deadline is on top.
    if (a->deadline_ != b->deadline_)
        return a->deadline_ > b->deadline_;
    // Equal deadlines fall back to sequence, so the timer scheduled or rescheduled first fires
    // first.
    return a->sequence_ > b->sequence_;
}

RunLoop& RunLoop::main()
{
    static RunLoop loop;
    return loop;
}

RunLoop::RunLoop(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {}

RunLoop::~RunLoop() = default;

void RunLoop::reset(std::shared_ptr<Clock> clock)
{
    std::deque<Task> oldTasks;
    std::vector<std::shared_ptr<Timer>> oldTimers;
    {
        std::lock_guard lock(mutex_);
        clock_ = std::move(clock);
        oldTasks.swap(tasks_);
        oldTimers.swap(timers_);
        woken_ = false;
    }
    // Destroy captured state outside the lock; it may post again.
    oldTasks.clear();
    // Invalidated so any holder of the shared_ptr sees isValid() false.
    for (auto& t : oldTimers)
        t->invalidate();
    oldTimers.clear();
    // Observers, the frame request, hooks and the stop flag are loop-thread state, so they are
    // cleared after the lock is released.
    observers_.clear();
    requestedFrame_.reset();
    waitHook_ = nullptr;
    wakeHook_ = nullptr;
    stopRequested_ = false;
}

void RunLoop::async(Task task)
{
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wakeUp();
}

void RunLoop::asyncAfter(double seconds, Task task)
{
    // Negative delays become zero; the task then runs in the timer step of the next turn, after
    // the tasks already queued.
    scheduleTimer(std::max(0.0, seconds), false, [task = std::move(task)](Timer&) { task(); });
}

std::shared_ptr<Timer> RunLoop::scheduleTimer(double interval, bool repeats, std::function<void(Timer&)> fn)
{
    // A one-shot timer with zero or negative interval is accepted and is due at once.
    if (repeats && interval <= 0)
        throw std::invalid_argument("a repeating timer needs a positive interval");
    std::shared_ptr<Timer> timer(new Timer(interval, repeats, std::move(fn)));
    {
        std::lock_guard lock(mutex_);
        timer->deadline_ = clock_->now() + std::max(0.0, interval);
        timer->sequence_ = nextSequence_++;
        timers_.push_back(timer);
        std::push_heap(timers_.begin(), timers_.end(), TimerOrder{});
    }
    wakeUp();
    return timer;
}

void RunLoop::wakeUp()
{
    std::function<void()> hook;
    {
        std::lock_guard lock(mutex_);
        // woken_ lets a waitFor that starts after this call return at once instead of missing the
        // notification.
        woken_ = true;
        // The hook is copied and called outside the lock, since the hook may itself post or wake.
        hook = wakeHook_;
    }
    cv_.notify_all();
    if (hook)
        hook();
}

RunLoop::ObserverId RunLoop::addObserver(Observer observer)
{
    ObserverId id = nextObserverId_++;
    observers_.push_back({id, std::move(observer)});
    return id;
}

void RunLoop::removeObserver(ObserverId id)
{
    // Only the function is cleared; erasing here would shift the indices runObservers is walking.
    for (auto& entry : observers_)
        if (entry.id == id)
            entry.fn = nullptr; // compacted after the current pass
}

void RunLoop::setWaitHooks(std::function<void(double)> wait, std::function<void()> wake)
{
    std::lock_guard lock(mutex_);
    waitHook_ = std::move(wait);
    wakeHook_ = std::move(wake);
}

bool RunLoop::hasReadyTasks()
{
    std::lock_guard lock(mutex_);
    return !tasks_.empty();
}

// Swapping out the whole deque makes tasks posted while the batch runs wait for the next call, so
// a task that reposts itself cannot spin this loop forever.
bool RunLoop::runReadyTasks()
{
    std::deque<Task> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(tasks_);
    }
    for (auto& task : batch)
        task();
    return !batch.empty();
}

bool RunLoop::fireDueTimers()
{
    bool fired = false;
    for (;;) {
        std::shared_ptr<Timer> timer;
        {
            std::lock_guard lock(mutex_);
            // Drop invalidated timers from the top as we meet them.
            while (!timers_.empty() && !timers_.front()->isValid()) {
                std::pop_heap(timers_.begin(), timers_.end(), TimerOrder{});
                timers_.pop_back();
            }
            if (timers_.empty() || timers_.front()->deadline_ > clock_->now())
                break;
            std::pop_heap(timers_.begin(), timers_.end(), TimerOrder{});
            // The timer leaves the heap and the lock is dropped before its function runs, so the
            // callback may schedule, post or invalidate itself.
            timer = std::move(timers_.back());
            timers_.pop_back();
        }
        fired = true;
        timer->fn_(*timer);
        if (timer->repeats_ && timer->isValid()) {
            std::lock_guard lock(mutex_);
            // Counting from the old deadline keeps the period: a 1 s timer due at 10.0 but fired
            // at 10.3 is next due at 11.0. On the virtual clock missed periods are kept and fire
            // one by one.
            double next = timer->deadline_ + timer->interval_;
            // A steady clock may have slept past several periods; skip the missed ones.
            if (next <= clock_->now() && !clock_->isVirtual())
                next = clock_->now() + timer->interval_;
            timer->deadline_ = next;
            // A fresh sequence puts it behind timers already waiting for the same deadline.
            timer->sequence_ = nextSequence_++;
            timers_.push_back(timer);
            std::push_heap(timers_.begin(), timers_.end(), TimerOrder{});
        } else {
            timer->invalidate();
        }
        // Tasks posted by a timer run before later timers, as on the main queue.
        runReadyTasks();
    }
    return fired;
}

std::optional<double> RunLoop::runObservers()
{
    std::optional<double> wanted;
    // Observers may add observers; iterate by index over a stable snapshot size.
    size_t count = observers_.size();
    // Observers added during the pass first run on the next turn.
    for (size_t i = 0; i < count && i < observers_.size(); ++i) {
        if (!observers_[i].fn)
            continue;
        auto fn = observers_[i].fn; // copy: the observer may remove itself
        // The earliest answer wins: 5.0 and 4.2 request a frame at 4.2.
        if (auto t = fn())
            wanted = wanted ? std::min(*wanted, *t) : *t;
    }
    std::erase_if(observers_, [](const ObserverEntry& e) { return !e.fn; });
    requestedFrame_ = wanted;
    return wanted;
}

std::optional<double> RunLoop::nextTimerDeadline(bool oneShotOnly)
{
    std::lock_guard lock(mutex_);
    std::optional<double> best;
    // The whole vector is scanned because invalidated timers may still sit anywhere in the heap.
    for (auto& t : timers_) {
        if (!t->isValid() || (oneShotOnly && t->repeats_))
            continue;
        if (!best || t->deadline_ < *best)
            best = t->deadline_;
    }
    return best;
}

void RunLoop::waitFor(double realSeconds)
{
    // A deadline already past gives zero or less and returns without consuming woken_.
    if (realSeconds <= 0)
        return;
    std::function<void(double)> hook;
    {
        std::unique_lock lock(mutex_);
        // A wake or task that arrived since the turn began cancels the wait and is consumed.
        if (woken_ || !tasks_.empty()) {
            woken_ = false;
            return;
        }
        hook = waitHook_;
        if (!hook) {
            cv_.wait_for(lock, std::chrono::duration<double>(realSeconds),
                         [this] { return woken_ || !tasks_.empty(); });
            woken_ = false;
            return;
        }
    }
    // The hook runs without the lock so that wakeUp, which takes it, can still reach the hook from
    // another thread.
    hook(realSeconds);
    std::lock_guard lock(mutex_);
    woken_ = false;
}

bool RunLoop::runOnce(double maxWaitSeconds)
{
    bool ran = runReadyTasks();
    ran = fireDueTimers() || ran;
    auto frame = runObservers();
    // Work posted by timers or observers this turn skips the wait so the next turn starts at once.
    if (hasReadyTasks())
        return ran;

    double wait = maxWaitSeconds;
    // Virtual time moves only through advance, so the full maxWaitSeconds is used; on the steady
    // clock, at 2.0 with a timer due 2.5 and a frame at 2.016, the wait is 0.016.
    if (!clock_->isVirtual()) {
        double now = clock_->now();
        if (auto deadline = nextTimerDeadline(false))
            wait = std::min(wait, *deadline - now);
        if (frame)
            wait = std::min(wait, *frame - now);
    }
    waitFor(wait);
    return ran;
}

void RunLoop::run()
{
    running_ = true;
    stopRequested_ = false;
    while (!stopRequested_)
        runOnce(3600.0);
    running_ = false;
}

void RunLoop::stop()
{
    // wakeUp cuts the current wait short so run sees the flag.
    stopRequested_ = true;
    wakeUp();
}

void RunLoop::drain()
{
    // Loop until a full pass finds nothing: tasks may post tasks.
    for (int guard = 0; guard < 100000; ++guard) {
        bool ran = runReadyTasks();
        ran = fireDueTimers() || ran;
        if (!ran)
            break;
    }
    // Observers run last so requestedFrame_ holds the frame wanted after all this work, which
    // advance reads.
    runObservers();
}

void RunLoop::advance(double seconds)
{
    auto* virt = dynamic_cast<VirtualClock*>(clock_.get());
    if (!virt)
        throw std::logic_error("RunLoop::advance needs the virtual clock");
    // Each pass jumps to the nearest of the target, the next timer deadline and a frame still
    // ahead: from 0 with target 1, a frame at 0.016 and a timer at 0.25, time stops at 0.016
    // first.
    const double target = virt->now() + std::max(0.0, seconds);
    drain();
    for (;;) {
        double step = target;
        if (auto deadline = nextTimerDeadline(false))
            step = std::min(step, *deadline);
        if (requestedFrame_ && *requestedFrame_ > virt->now())
            step = std::min(step, *requestedFrame_);
        // max keeps time from going back when a deadline is already past.
        virt->setNow(std::max(step, virt->now()));
        drain();
        if (virt->now() >= target)
            break;
    }
}

void RunLoop::runUntilIdle(int maxTurns)
{
    for (int turn = 0; turn < maxTurns; ++turn) {
        drain();
        if (hasReadyTasks())
            continue;
        if (!clock_->isVirtual())
            return;
        // One-shot only, so repeating timers alone end the loop instead of advancing forever.
        auto deadline = nextTimerDeadline(true);
        if (!deadline)
            return;
        advance(std::max(0.0, *deadline - clock_->now()));
    }
}

bool RunLoop::runUntil(const std::function<bool()>& done, double realTimeoutSeconds)
{
    using namespace std::chrono;
    // The timeout is real time from the steady clock, whatever clock the loop uses.
    const auto end = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(realTimeoutSeconds));
    drain();
    while (!done()) {
        const double left = duration<double>(end - steady_clock::now()).count();
        if (left <= 0)
            return done();
        // A turn that ran something may have made `done` true: look before waiting.
        if (!runOnce(0))
            runOnce(std::min(left, 0.05));
    }
    return true;
}

} // namespace qm
