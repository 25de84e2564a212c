/*
 * Implements the main-thread loop. It keeps a mutex-guarded task queue and timers held weakly in
 * timers_, with one-shot after() timers also held strongly in owned_. A condition variable wakes
 * waiters when a task is posted, background work ends or quit() is called. Each turn first drains
 * the tasks queued before it, then fires the due timers in fire-date order (schedule order on
 * ties), then runs the turn observers if anything ran, and each step is a TurnWatch unit. The test
 * waits repeat turns and sleep in real-time slices of at most 50 ms until the loop is idle, a
 * condition holds or a deadline passes, reporting give-ups through the hang hook.
 */
#include "platform/base/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <optional>
#include <sstream>

#include "platform/base/Clock.h"

namespace base {
namespace {
// Defaults to the thread that ran static initialisation; bindMainThread replaces it.
std::atomic<std::thread::id> gMainThread{std::this_thread::get_id()};

// Uses the steady clock rather than Clock::shared, so deadlines still pass when a test's manual
// clock stands still.
double realNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Repeating timers never spin: the platform clamps tiny intervals the same way.
constexpr double kMinRepeatInterval = 0.0001;
}  // namespace

// ---- Timer ----

Timer::Timer(double interval, bool repeats, Callback callback)
    : interval_(interval > 0 ? interval : 0),
      repeats_(repeats),
      callback_(std::move(callback)),
      source_(callback_ ? &callback_.target_type() : nullptr) {
    // A repeating timer with interval 0 gets 0.0001, so each reschedule moves its date forward. A
    // one-shot timer keeps 0 and is due at the first turn after scheduling.
    if (repeats_ && interval_ < kMinRepeatInterval) interval_ = kMinRepeatInterval;
}

Timer::~Timer() = default;

// Not owned by the loop, so the pointer returned here is the only strong reference. Dropping it
// stops the timer.
std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Callback callback) {
    std::shared_ptr<Timer> timer(new Timer(interval, repeats, std::move(callback)));
    timer->fireDate_ = Clock::shared().now() + timer->interval_;
    RunLoop::main().schedule(timer, false);
    return timer;
}

// Calling it again does nothing. unschedule drops the loop's strong reference, if it holds one;
// the weak entry in timers_ is pruned later.
void Timer::invalidate() {
    if (!valid_) return;
    valid_ = false;
    callback_ = nullptr;  // drops whatever the callback captured
    RunLoop::main().unschedule(this);
}

void Timer::fire() {
    if (!valid_) return;
    // Keep the callback and the timer alive while it runs: it may invalidate or drop us.
    auto self = weak_from_this().lock();
    Callback callback = callback_;
    // The callback was copied first, because invalidate clears callback_. A one-shot timer is
    // invalid before its callback runs, so the callback cannot make it fire twice.
    if (!repeats_) invalidate();
    if (callback) callback(*this);
}

void Timer::setFireDate(double monotonic) { fireDate_ = monotonic; }

void creditTurn(const std::type_info& type) {
    // The turn watch is main-thread only, so calls from other threads are ignored.
    if (RunLoop::isMainThread()) RunLoop::main().turnWatch().credit(type);
}

// ---- RunLoop ----

RunLoop& RunLoop::main() {
    static RunLoop* loop = new RunLoop();  // lives for the whole process
    return *loop;
}

void RunLoop::bindMainThread() { gMainThread.store(std::this_thread::get_id()); }

bool RunLoop::isMainThread() { return std::this_thread::get_id() == gMainThread.load(); }

// Empty tasks are dropped. The wake hook is copied under the lock but called after it is released,
// so a hook that posts or takes the lock cannot deadlock.
void RunLoop::post(Task task) {
    if (!task) return;
    std::function<void()> hook;
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        hook = wakeHook_;
    }
    cv_.notify_all();
    if (hook) hook();
}

std::shared_ptr<Timer> RunLoop::after(double seconds, Task task) {
    // The source is the posted task's type, not the wrapping lambda's, so the turn watch names the
    // real work.
    const std::type_info* source = task ? &task.target_type() : nullptr;
    std::shared_ptr<Timer> timer(
        new Timer(seconds, false, [task = std::move(task)](Timer&) {
            if (task) task();
        }));
    timer->source_ = source;
    timer->fireDate_ = Clock::shared().now() + timer->interval_;
    schedule(timer, true);
    return timer;
}

void RunLoop::performAfter(const void* target, std::string selector, double seconds, Task task) {
    auto timer = after(seconds, std::move(task));
    std::lock_guard lock(mutex_);
    // A multimap, so repeated calls with the same target and selector each stay pending. The
    // entries hold the timer weakly and are pruned once it dies.
    performs_.emplace(std::make_pair(target, std::move(selector)), timer);
}

void RunLoop::cancelPerforms(const void* target, std::string_view selector) {
    std::vector<std::shared_ptr<Timer>> doomed;
    {
        std::lock_guard lock(mutex_);
        for (auto it = performs_.begin(); it != performs_.end();) {
            if (it->first.first == target && (selector.empty() || it->first.second == selector)) {
                if (auto t = it->second.lock()) doomed.push_back(std::move(t));
                it = performs_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Invalidation happens after the lock is released because invalidate calls unschedule, which
    // takes the same non-recursive mutex.
    for (auto& t : doomed) t->invalidate();
}

void RunLoop::workStarted() {
    std::lock_guard lock(mutex_);
    ++outstanding_;
}

void RunLoop::workFinished() {
    std::function<void()> hook;
    {
        std::lock_guard lock(mutex_);
        // Never drops below zero, even when finishes outnumber starts. The notify wakes settle and
        // waitUntil so they can recheck.
        if (outstanding_ > 0) --outstanding_;
        hook = wakeHook_;
    }
    cv_.notify_all();
    if (hook) hook();
}

int RunLoop::outstandingWork() const {
    std::lock_guard lock(mutex_);
    return outstanding_;
}

void RunLoop::schedule(const std::shared_ptr<Timer>& timer, bool owned) {
    std::lock_guard lock(mutex_);
    // seq_ gives timers with equal fire dates the order in which they were scheduled.
    timer->seq_ = nextSeq_++;
    timers_.push_back(timer);
    if (owned) owned_.push_back(timer);
}

void RunLoop::unschedule(Timer* timer) {
    // Declared before the lock, so it is destroyed after the lock is released, and the timer's
    // destructor runs unlocked.
    std::shared_ptr<Timer> release;  // destroyed outside the lock
    std::lock_guard lock(mutex_);
    auto it = std::find_if(owned_.begin(), owned_.end(),
                           [timer](const std::shared_ptr<Timer>& t) { return t.get() == timer; });
    if (it != owned_.end()) {
        release = std::move(*it);
        owned_.erase(it);
    }
}

void RunLoop::pruneTimers() {
    std::lock_guard lock(mutex_);
    std::erase_if(timers_, [](const std::weak_ptr<Timer>& w) {
        auto t = w.lock();
        return !t || !t->valid_;
    });
    std::erase_if(performs_, [](const auto& entry) {
        auto t = entry.second.lock();
        return !t || !t->valid_;
    });
}

// The swap takes only the tasks queued so far. Tasks posted while this batch runs wait for the
// next turn, which keeps post's promise never to run work inside its caller.
bool RunLoop::runQueuedTasks() {
    std::deque<Task> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(tasks_);
    }
    if (batch.empty()) return false;
    // Each task is a unit of the watch, its captures freed within it.
    TurnWatch::Unit unit(watch_, TurnSource{nullptr, &batch.front().target_type()});
    for (size_t i = 0; i < batch.size(); ++i) {
        if (i > 0) unit.next(TurnSource{nullptr, &batch[i].target_type()});
        batch[i]();
        // Releases the task's captures within its own watch unit.
        batch[i] = nullptr;
    }
    return true;
}

// Due timers are gathered under the lock but fired without it, since callbacks may schedule,
// invalidate or reset timers, and those calls take the lock.
bool RunLoop::fireDueTimers(double now) {
    std::vector<std::shared_ptr<Timer>> due;
    {
        std::lock_guard lock(mutex_);
        for (auto& w : timers_) {
            if (auto t = w.lock(); t && t->valid_ && t->fireDate_ <= now) due.push_back(std::move(t));
        }
    }
    std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
        return a->fireDate_ != b->fireDate_ ? a->fireDate_ < b->fireDate_ : a->seq_ < b->seq_;
    });
    std::optional<TurnWatch::Unit> unit;
    for (auto& t : due) {
        // A callback earlier in this batch may have invalidated or postponed a timer, so each one
        // is checked again before firing.
        if (!t->valid_ || t->fireDate_ > now) continue;  // changed by an earlier callback
        const TurnSource source{"timer", t->source_};
        if (unit) {
            unit->next(source);
        } else {
            unit.emplace(watch_, source);
        }
        // The next date is set before the callback runs, so a setFireDate call inside the callback
        // wins.
        if (t->repeats_) {
            // The next date follows the schedule, skipping the ticks that were missed.
            double next = t->fireDate_ + t->interval_;
            // With interval 1, fire date 10 and now 13.5, next starts at 11 and ceil(2.5) = 3
            // steps give 14. With now 13, the 1e-9 makes ceil(2) become 3, again 14, so a date
            // equal to now is skipped.
            if (next <= now) next += std::ceil((now - next) / t->interval_ + 1e-9) * t->interval_;
            // A fallback in case floating-point rounding still leaves the date at or before now.
            if (next <= now) next = now + t->interval_;
            t->fireDate_ = next;
        }
        t->fire();
    }
    unit.reset();
    pruneTimers();
    // True when any timer was due at collection, even if an earlier callback cancelled it.
    return !due.empty();
}

double RunLoop::nextFireDate() {
    std::lock_guard lock(mutex_);
    double best = kDistantFuture;
    for (auto& w : timers_) {
        // A paused timer sits at kDistantFuture and so never wins.
        if (auto t = w.lock(); t && t->valid_) best = std::min(best, t->fireDate_);
    }
    return best;
}

size_t RunLoop::queuedTasks() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

size_t RunLoop::liveTimers() {
    // Called before taking the lock because pruneTimers locks the mutex itself; dead timers are
    // not counted.
    pruneTimers();
    std::lock_guard lock(mutex_);
    return timers_.size();
}

void RunLoop::setWakeHook(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    wakeHook_ = std::move(hook);
}

int RunLoop::addTurnObserver(Task observer, const char* label) {
    std::lock_guard lock(mutex_);
    int id = nextObserverId_++;
    turnObservers_.push_back(TurnObserver{id, std::move(observer), label});
    return id;
}

void RunLoop::removeTurnObserver(int id) {
    std::lock_guard lock(mutex_);
    std::erase_if(turnObservers_, [id](const TurnObserver& entry) { return entry.id == id; });
}

void RunLoop::notifyTurnObservers() {
    // Runs on a copy, so an observer may add or remove observers. One removed during this pass
    // still runs in this turn.
    std::vector<TurnObserver> observers;
    {
        std::lock_guard lock(mutex_);
        observers = turnObservers_;
    }
    for (auto& observer : observers) {
        // A label says all (the view layer's "layout"); an observer without one is named by its type.
        TurnWatch::Unit unit(watch_, TurnSource{observer.label, observer.label ? nullptr : &observer.task.target_type()});
        observer.task();
    }
}

// Runs the queued tasks and the due timers; observers see the end of a turn that did work.
bool RunLoop::turn() {
    bool ran = runQueuedTasks();
    ran = fireDueTimers(Clock::shared().now()) || ran;
    if (ran) notifyTurnObservers();
    return ran;
}

// On a real clock the wait ends by the next timer's date. A manual clock only moves when a test
// sets it, so there the full wait applies. The predicate wakes only for a task or quit, and work
// ending without a post keeps waiting. It returns false, and the tasks run in the next call.
bool RunLoop::runOnce(double maxWaitSeconds) {
    bool ran = turn();
    if (ran || maxWaitSeconds <= 0) return ran;

    double wait = maxWaitSeconds;
    auto& clock = Clock::shared();
    if (!clock.isManual()) wait = std::min(wait, std::max(0.0, nextFireDate() - clock.now()));
    TurnWatch::Idle idle(watch_);
    std::unique_lock lock(mutex_);
    if (tasks_.empty() && !quit_ && wait > 0) {
        cv_.wait_for(lock, std::chrono::duration<double>(wait),
                     [this] { return !tasks_.empty() || quit_; });
    }
    return false;
}

// quit_ is cleared at the start, so a quit() issued before run() is forgotten.
void RunLoop::run() {
    {
        std::lock_guard lock(mutex_);
        quit_ = false;
    }
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (quit_) break;
        }
        runOnce(1.0);
    }
}

void RunLoop::quit() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    cv_.notify_all();
}

// Timers not yet due do not count against idleness. The queue is rechecked under the lock because
// a task may arrive after the turn. The lock is a per-iteration local, so continue releases it.
bool RunLoop::settle(double deadlineReal) {
    for (;;) {
        if (turn()) continue;
        std::unique_lock lock(mutex_);
        if (!tasks_.empty()) continue;
        if (outstanding_ == 0) return true;
        double left = deadlineReal - realNow();
        if (left <= 0) return false;
        TurnWatch::Idle idle(watch_);
        cv_.wait_for(lock, std::chrono::duration<double>(std::min(left, 0.05)));
    }
}

bool RunLoop::runUntilIdle() {
    if (settle(realNow() + hangLimit_)) return true;
    gaveUp("background work to end");
    return false;
}

bool RunLoop::runUntilIdle(double realTimeoutSeconds) { return settle(realNow() + realTimeoutSeconds); }

bool RunLoop::runUntil(const std::function<bool()>& done) {
    if (waitUntil(done, realNow() + hangLimit_)) return true;
    gaveUp("a condition to hold");
    return false;
}

bool RunLoop::runUntil(const std::function<bool()>& done, double realTimeoutSeconds) {
    return waitUntil(done, realNow() + realTimeoutSeconds);
}

// done is checked both before and after each turn, so a turn that satisfies it returns without
// sleeping.
bool RunLoop::waitUntil(const std::function<bool()>& done, double deadlineReal) {
    for (;;) {
        if (done()) return true;
        bool ran = turn();
        if (done()) return true;
        if (ran) continue;
        double left = deadlineReal - realNow();
        if (left <= 0) return false;
        TurnWatch::Idle idle(watch_);
        std::unique_lock lock(mutex_);
        if (!tasks_.empty()) continue;
        cv_.wait_for(lock, std::chrono::duration<double>(std::min(left, 0.05)));
    }
}

void RunLoop::setHangLimit(double seconds, HangHook onHang) {
    hangLimit_ = seconds;
    onHang_ = std::move(onHang);
}

void RunLoop::gaveUp(const char* waitedFor) {
    // Without a hook, a give-up is silent.
    if (!onHang_) return;
    std::ostringstream what;
    what << "the main run loop waited " << hangLimit_ << " s of real time for " << waitedFor << " and gave up ("
         << queuedTasks() << " tasks queued, " << outstandingWork() << " pieces of background work outstanding)";
    onHang_(what.str());
}

// Starting at 0 with timers at 1 and 2.5, advance(2) settles, sets the clock to 1 and settles
// again (firing the first timer), stops at 2.5 > 2 and ends at 2. Every settle shares one
// deadline, set at the start. On a real clock it only settles.
void RunLoop::advance(double seconds) {
    auto clockPtr = Clock::sharedPtr();
    auto* manual = dynamic_cast<ManualClock*>(clockPtr.get());
    const double deadline = realNow() + hangLimit_;
    bool settled = settle(deadline);
    if (manual) {
        const double target = manual->now() + std::max(0.0, seconds);
        for (;;) {
            double next = nextFireDate();
            if (next > target) break;
            manual->setNow(next);
            settled = settle(deadline) && settled;
        }
        manual->setNow(target);
        settled = settle(deadline) && settled;
    }
    if (!settled) gaveUp("background work while advancing the clock");
}

// Everything is swapped out under the lock. Timers are invalidated by setting their fields
// directly, because invalidate would take the lock again. The swapped-out tasks and owned timers
// are destroyed when the function returns, outside the lock. Turn observers, the wake hook,
// outstanding work and the hang settings are kept.
void RunLoop::reset() {
    std::deque<Task> tasks;
    std::vector<std::shared_ptr<Timer>> owned;
    std::vector<std::weak_ptr<Timer>> timers;
    {
        std::lock_guard lock(mutex_);
        tasks.swap(tasks_);
        owned.swap(owned_);
        timers.swap(timers_);
        performs_.clear();
        quit_ = false;
    }
    watch_.restoreDefaults();
    for (auto& w : timers) {
        if (auto t = w.lock()) {
            t->valid_ = false;
            t->callback_ = nullptr;
        }
    }
}

}  // namespace base
