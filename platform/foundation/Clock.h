#pragma once
// Time source for the run loop, timers and animations: the steady clock in the app,
// a virtual clock that only moves when a test says so.

#include <atomic>
#include <memory>

namespace qm {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary, fixed origin; never goes backwards.
    virtual double now() const = 0;
    virtual bool isVirtual() const { return false; }
};

class SteadyClock final : public Clock {
public:
    double now() const override;
};

class VirtualClock final : public Clock {
public:
    explicit VirtualClock(double start = 0.0) : now_(start) {}
    double now() const override { return now_.load(); }
    bool isVirtual() const override { return true; }
    // Moves time forward; the run loop's advance() also fires what comes due.
    void setNow(double t);

private:
    std::atomic<double> now_;
};

} // namespace qm
