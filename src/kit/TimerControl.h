#pragma once
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"

// Pausing and resuming a repeating timer by its next fire date; nothing happens to a timer
// that is missing or no longer valid.
namespace kit_timer {

inline void pauseTimer(base::Timer* timer) {
    if (timer && timer->isValid()) timer->setFireDate(base::kDistantFuture);
}

inline void resumeTimerAfterTimeInterval(base::Timer* timer, double interval) {
    if (timer && timer->isValid()) timer->setFireDate(base::Clock::shared().now() + interval);
}

}  // namespace kit_timer
