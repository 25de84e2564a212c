#pragma once

namespace base {
class Timer;
}

// The NSTimer(Addition) category for repeating timers. Each does nothing for no timer or a
// timer that is no longer valid.
// The next fire date becomes the distant future.
void pauseTimer(base::Timer* timer);
// The next fire date becomes now.
void resumeTimer(base::Timer* timer);
// The next fire date becomes now plus `interval` seconds.
void resumeTimerAfterTimeInterval(base::Timer* timer, double interval);
