/*
 * Holds the process-wide clock in one mutex-guarded slot, which starts as a RealClock and can be
 * swapped by install. RealClock reads the steady and system clocks. ManualClock keeps its two
 * times in atomics, so tests can move them from any thread.
 */
#include "platform/base/Clock.h"

#include <chrono>
#include <mutex>

namespace base {
namespace {
std::mutex gClockMutex;
std::shared_ptr<Clock>& clockSlot() {
    static std::shared_ptr<Clock> slot = std::make_shared<RealClock>();
    return slot;
}
}  // namespace

Clock& Clock::shared() { return *sharedPtr(); }

std::shared_ptr<Clock> Clock::sharedPtr() {
    std::lock_guard lock(gClockMutex);
    return clockSlot();
}

void Clock::install(std::shared_ptr<Clock> clock) {
    std::lock_guard lock(gClockMutex);
    // A null clock installs a fresh RealClock rather than leaving the slot empty.
    clockSlot() = clock ? std::move(clock) : std::make_shared<RealClock>();
}

double RealClock::now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double RealClock::wallNow() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// now_ starts at 1000, so 1000 is taken off the offset; wallNow() then returns wallStart exactly
// until the clock is moved.
ManualClock::ManualClock(double wallStart) : wallStart_(wallStart - 1000.0) {}

void ManualClock::advance(double seconds) {
    // Non-positive steps are ignored, so monotonic time never goes back.
    if (seconds > 0) now_.store(now_.load() + seconds);
}

void ManualClock::setNow(double monotonic) {
    // Only moves forward: setNow(500) after advancing to 1200 leaves 1200.
    if (monotonic > now_.load()) now_.store(monotonic);
}

// Sets the offset so wallNow() equals `wall` now and keeps moving with monotonic time afterwards.
void ManualClock::setWall(double wall) { wallStart_.store(wall - now_.load()); }

namespace {
const std::chrono::steady_clock::time_point kProcessStart = std::chrono::steady_clock::now();
}  // namespace

double secondsSinceProcessStart() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - kProcessStart).count();
}

}  // namespace base
