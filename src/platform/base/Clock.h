#pragma once
#include <atomic>
#include <memory>

namespace base {

// The one source of time. The app runs on the real clock; tests install a ManualClock and
// advance it, so nothing ever waits for real time to pass.
class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic seconds from an arbitrary origin: timers, delays, animations.
    virtual double now() const = 0;
    // Seconds since 1970-01-01 UTC: dates shown to people and stored in files.
    virtual double wallNow() const = 0;
    virtual bool isManual() const { return false; }

    static Clock& shared();
    static std::shared_ptr<Clock> sharedPtr();
    static void install(std::shared_ptr<Clock> clock);
};

class RealClock final : public Clock {
public:
    double now() const override;
    double wallNow() const override;
};

// A clock that only moves when told. Wall time moves together with monotonic time.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double wallStart = 1781049600.0 /* 2026-06-10 00:00:00 UTC */);
    double now() const override { return now_.load(); }
    double wallNow() const override { return wallStart_.load() + now_.load(); }
    bool isManual() const override { return true; }
    void advance(double seconds);
    void setNow(double monotonic);
    // Moves wall time to `wall` without touching monotonic time.
    void setWall(double wall);

private:
    std::atomic<double> now_{1000.0};
    std::atomic<double> wallStart_;
};

inline constexpr double kDistantFuture = 1e18;

// Real seconds since the process started (taken when the program's statics are made, before
// main): how long start-up took, whatever clock the run loop follows.
double secondsSinceProcessStart();

}  // namespace base
