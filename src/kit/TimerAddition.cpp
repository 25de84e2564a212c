/*
 * Pauses and resumes a timer only by moving its next fire date. Nothing is invalidated or added to
 * a run loop again.
 */
#include "kit/TimerAddition.h"

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"

void pauseTimer(base::Timer* timer) {
    if (!timer || !timer->isValid()) return;
    timer->setFireDate(base::kDistantFuture);
}

void resumeTimer(base::Timer* timer) {
    if (!timer || !timer->isValid()) return;
    // A fire date of now makes a paused timer fire at the next chance, not one interval later.
    timer->setFireDate(base::Clock::shared().now());
}

void resumeTimerAfterTimeInterval(base::Timer* timer, double interval) {
    if (!timer || !timer->isValid()) return;
    timer->setFireDate(base::Clock::shared().now() + interval);
}
