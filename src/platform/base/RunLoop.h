#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <typeinfo>
#include <vector>

#include "platform/base/TurnWatch.h"

namespace base {

using Task = std::function<void()>;
class RunLoop;

// A main-thread timer on base::Clock. The run loop holds a scheduled timer weakly: the owner
// keeps the returned pointer, and a timer whose owner died never fires again. One-shot delays
// made with RunLoop::after are the exception: the loop keeps them until they fire or are
// invalidated.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Callback = std::function<void(Timer&)>;

    static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Callback callback);

    ~Timer();
    void invalidate();
    bool isValid() const { return valid_; }
    // Runs the callback now. A one-shot timer is invalidated by it; a repeating timer keeps
    // its schedule.
    void fire();
    double fireDate() const { return fireDate_; }
    // kDistantFuture pauses a timer; setting a date again resumes it.
    void setFireDate(double monotonic);
    double timeInterval() const { return interval_; }
    bool repeats() const { return repeats_; }

private:
    friend class RunLoop;
    Timer(double interval, bool repeats, Callback callback);
    double interval_;
    bool repeats_;
    bool valid_ = true;
    double fireDate_ = 0;
    uint64_t seq_ = 0;
    Callback callback_;
    // What the timer runs, as the turn watch names it.
    const std::type_info* source_ = nullptr;
};

// The main thread's loop: a task queue plus the timers, driven by the app's event loop or by
// tests. Everything a person sees runs here.
class RunLoop {
public:
    static RunLoop& main();
    // Marks the calling thread as the main thread (process start, test set-up).
    static void bindMainThread();
    static bool isMainThread();

    // Any thread. The task runs on the main thread in a later turn, never inside the caller,
    // so a handler that posts work has always returned before that work runs.
    void post(Task task);

    // Main thread: a one-shot call `seconds` from now on the clock. The loop owns it; the
    // returned timer can be invalidated to cancel it.
    std::shared_ptr<Timer> after(double seconds, Task task);

    // A delayed call keyed by (target, selector) that a later cancelPerforms can withdraw.
    void performAfter(const void* target, std::string selector, double seconds, Task task);
    // Withdraws the target's pending calls of `selector`, or all of them when it is empty.
    void cancelPerforms(const void* target, std::string_view selector = {});

    // Background work the loop waits for when running until idle (pool tasks, transfers).
    void workStarted();
    void workFinished();
    int outstandingWork() const;

    // One turn: runs the tasks queued before the turn began and the timers that are due.
    // When nothing was ready, waits up to maxWaitSeconds of real time for new work.
    // Returns whether anything ran.
    bool runOnce(double maxWaitSeconds = 0);
    // Runs until quit(); for the app when no window host drives the loop.
    void run();
    void quit();

    // Tests: runs turns until no task is queued, no due timer is left and no background work
    // is outstanding. False on time-out. Without a limit of its own the wait allows the hang
    // limit and tells the hang hook when it gives up; a limit given is part of what a test
    // checks, and running out of it is quiet.
    bool runUntilIdle();
    bool runUntilIdle(double realTimeoutSeconds);
    // Runs turns until `done` holds, waiting for background work; false on time-out (the
    // limits as above).
    bool runUntil(const std::function<bool()>& done);
    bool runUntil(const std::function<bool()>& done, double realTimeoutSeconds);
    // Tests on a ManualClock: moves the clock forward, firing timers in time order and
    // settling the loop after each (background work waited for within the hang limit).
    void advance(double seconds);

    // The real time the waits above allow background work when given no limit: a guard
    // against a hang, never the time work is meant to take (30 s unless set). `onHang` hears
    // of every such wait that gave up, with what it waited for; tests fail the case there.
    // Set once, before the loop runs; reset() keeps it.
    using HangHook = std::function<void(const std::string& what)>;
    void setHangLimit(double seconds, HangHook onHang);
    double hangLimit() const { return hangLimit_; }
    const HangHook& hangHook() const { return onHang_; }

    // Drops every queued task, timer and delayed call, and puts the turn watch back to its
    // defaults (between test cases).
    void reset();

    // Earliest fire date of a live timer, or kDistantFuture.
    double nextFireDate();
    size_t queuedTasks() const;
    size_t liveTimers();

    // Main thread: `observer` runs at the end of every turn that ran something (the view layer
    // lays out and marks what to redraw there). Returns an id for removeTurnObserver. `label`
    // (a lasting text) names it in the turn watch's figures.
    int addTurnObserver(Task observer, const char* label = nullptr);
    void removeTurnObserver(int id);

    // Called from the posting thread whenever a task is posted or background work ends,
    // so a host blocked in its own event wait can wake up.
    void setWakeHook(std::function<void()> hook);

    // Main thread: the figures of every task, timer and end-of-turn observer the loop runs,
    // and of what the hosts run beside it (events, frames).
    TurnWatch& turnWatch() { return watch_; }

private:
    RunLoop() = default;
    friend class Timer;
    void schedule(const std::shared_ptr<Timer>& timer, bool owned);
    void unschedule(Timer* timer);
    bool runQueuedTasks();
    bool fireDueTimers(double now);
    void pruneTimers();
    bool settle(double deadlineReal);
    bool waitUntil(const std::function<bool()>& done, double deadlineReal);
    void gaveUp(const char* waitedFor);
    bool turn();
    void notifyTurnObservers();

    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Task> tasks_;
    int outstanding_ = 0;
    bool quit_ = false;
    std::function<void()> wakeHook_;
    struct TurnObserver {
        int id = 0;
        Task task;
        const char* label = nullptr;
    };
    std::vector<TurnObserver> turnObservers_;
    int nextObserverId_ = 1;

    // Main thread only.
    uint64_t nextSeq_ = 1;
    std::vector<std::weak_ptr<Timer>> timers_;
    std::vector<std::shared_ptr<Timer>> owned_;
    std::multimap<std::pair<const void*, std::string>, std::weak_ptr<Timer>> performs_;
    TurnWatch watch_;
    double hangLimit_ = 30.0;
    HangHook onHang_;
};

// RAII marker for background work that a test's runUntilIdle should wait for.
class WorkToken {
public:
    WorkToken() { RunLoop::main().workStarted(); }
    ~WorkToken() { RunLoop::main().workFinished(); }
    WorkToken(const WorkToken&) = delete;
    WorkToken& operator=(const WorkToken&) = delete;
};

}  // namespace base
