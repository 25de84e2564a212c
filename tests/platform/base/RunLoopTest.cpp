/*
 * Tests for the main run loop, timers, dispatch queues, groups and semaphores, driven from the
 * test thread. advance moves the shared Clock forward and fires each due timer and delay in clock
 * order. runUntilIdle and runUntil drain work posted to the main loop, including work that
 * background queues post back to it. A fixture shortens the hang limit, so a wait that blocks too
 * long gives up and fails the case.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include "platform/base/Clock.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Weak.h"
#include "support/TestEnv.h"

using base::RunLoop;
using base::Timer;

namespace {

TEST(RunLoop, WorkPostedFromAHandlerRunsAfterItReturns) {
    auto& loop = RunLoop::main();
    std::vector<std::string> order;
    // Work posted from inside a handler goes to the back of the queue, after "queued earlier", and
    // is not run inline.
    loop.post([&] {
        order.push_back("handler begins");
        loop.post([&] { order.push_back("posted work"); });
        order.push_back("handler returns");
    });
    loop.post([&] { order.push_back("queued earlier"); });
    loop.runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"handler begins", "handler returns", "queued earlier", "posted work"}));
}

TEST(RunLoop, TimersAndDelaysFireInClockOrderWhenTheClockAdvances) {
    auto& loop = RunLoop::main();
    std::vector<std::string> fired;
    std::vector<double> at;
    auto stamp = [&](std::string what) {
        fired.push_back(std::move(what));
        at.push_back(base::Clock::shared().now());
    };
    const double start = base::Clock::shared().now();
    // Over 1.5 s: the 0.2 delay fires first. At 0.5 the tick precedes the 0.5 delay, and at 1.5
    // the 1.5 delay precedes the tick, so ties fire in scheduling order. The stamps show the clock
    // standing at each due time when its handler runs.
    loop.after(1.5, [&] { stamp("delay 1.5"); });
    loop.after(0.2, [&] { stamp("delay 0.2"); });
    auto repeating = Timer::scheduled(0.5, true, [&](Timer&) { stamp("tick"); });
    loop.after(0.5, [&] { stamp("delay 0.5"); });

    // Nothing is due within 0.1 s; the earliest item is at 0.2.
    loop.advance(0.1);
    EXPECT_TRUE(fired.empty());
    loop.advance(1.4);
    EXPECT_EQ(fired, (std::vector<std::string>{"delay 0.2", "tick", "delay 0.5", "tick", "delay 1.5", "tick"}));
    ASSERT_EQ(at.size(), 6u);
    EXPECT_NEAR(at[0] - start, 0.2, 1e-9);
    EXPECT_NEAR(at[3] - start, 1.0, 1e-9);
    EXPECT_NEAR(at[5] - start, 1.5, 1e-9);
}

TEST(RunLoop, PauseResumeAndInvalidate) {
    auto& loop = RunLoop::main();
    int ticks = 0;
    auto timer = Timer::scheduled(1.0, true, [&](Timer&) { ++ticks; });
    loop.advance(1.0);
    EXPECT_EQ(ticks, 1);
    // kDistantFuture pauses the timer without invalidating it. Setting the fire date to now
    // resumes it, and advance(0) runs what is already due.
    timer->setFireDate(base::kDistantFuture);
    loop.advance(5.0);
    EXPECT_EQ(ticks, 1);
    timer->setFireDate(base::Clock::shared().now());
    loop.advance(0);
    EXPECT_EQ(ticks, 2);
    loop.advance(1.0);
    EXPECT_EQ(ticks, 3);
    timer->invalidate();
    EXPECT_FALSE(timer->isValid());
    loop.advance(3.0);
    EXPECT_EQ(ticks, 3);
    timer->setFireDate(0);  // no effect on an invalid timer
    loop.advance(1.0);
    EXPECT_EQ(ticks, 3);
}

TEST(RunLoop, ATimerWhoseOwnerDiedNeverFires) {
    struct Owner {
        int ticks = 0;
        std::shared_ptr<Timer> timer;
    };
    int fired = 0;
    auto owner = std::make_shared<Owner>();
    // weakly hands the Owner to the handler only while it still exists. After owner is reset the
    // timer no longer fires, and the loop counts no live timers.
    owner->timer = Timer::scheduled(0.3, true, base::weakly(owner, [&](Owner& o, Timer&) {
                                        ++o.ticks;
                                        ++fired;
                                    }));
    RunLoop::main().advance(0.3);
    EXPECT_EQ(fired, 1);
    owner.reset();
    RunLoop::main().advance(3.0);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(RunLoop::main().liveTimers(), 0u);
}

TEST(RunLoop, CancelledPerformsAreWithdrawnByTargetAndSelector) {
    auto& loop = RunLoop::main();
    int a = 0, b = 0, single = 0;
    // Pending performs are matched by target pointer and selector name. Cancelling (&a,
    // "singleTap") withdraws only that one, so &a's "other" and &b's "singleTap" still fire.
    loop.performAfter(&a, "singleTap", 0.3, [&] { ++single; });
    loop.performAfter(&a, "other", 0.3, [&] { ++a; });
    loop.performAfter(&b, "singleTap", 0.3, [&] { ++b; });
    loop.advance(0.1);
    loop.cancelPerforms(&a, "singleTap");
    loop.advance(1.0);
    EXPECT_EQ(single, 0);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
}

TEST(RunLoop, OneShotTimerFiresOnceAndInvalidatesItself) {
    int n = 0;
    // A non-repeating timer fires once within 2 s and then reports itself invalid.
    auto t = Timer::scheduled(0.5, false, [&](Timer&) { ++n; });
    RunLoop::main().advance(2.0);
    EXPECT_EQ(n, 1);
    EXPECT_FALSE(t->isValid());
}

TEST(RunLoop, PostsFromWorkerThreadsAllArriveOnMain) {
    std::atomic<int> onMain{0};
    int total = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            for (int j = 0; j < 100; ++j) {
                // Four threads make 400 posts, and each post must run on the main thread during
                // runUntilIdle. total is touched only there, which is why it can be a plain int.
                RunLoop::main().post([&] {
                    if (RunLoop::isMainThread()) ++onMain;
                    ++total;
                });
            }
        });
    }
    for (auto& t : threads) t.join();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(total, 400);
    EXPECT_EQ(onMain.load(), 400);
}

TEST(DispatchQueue, BackgroundWorkReturnsToMainAndIsWaitedFor) {
    std::thread::id workerId;
    bool back = false;
    // The worker's post to the main queue lands on the run loop. runUntilIdle returns true after
    // the background work and its return trip have both run.
    base::DispatchQueue::createConcurrent("ZGBComics.queue")->async([&] {
        workerId = std::this_thread::get_id();
        base::DispatchQueue::mainQueue()->async([&] { back = RunLoop::isMainThread(); });
    });
    EXPECT_TRUE(RunLoop::main().runUntilIdle());
    EXPECT_TRUE(back);
    EXPECT_NE(workerId, std::this_thread::get_id());
}

TEST(DispatchQueue, SerialQueueRunsInOrderAndSyncWaits) {
    auto q = base::DispatchQueue::createSerial("serial");
    std::vector<int> seen;
    // Serial async tasks run in submission order. sync returns only after its block runs, so all
    // 51 values are in place when checked.
    for (int i = 0; i < 50; ++i) q->async([&, i] { seen.push_back(i); });
    q->sync([&] { seen.push_back(50); });
    ASSERT_EQ(seen.size(), 51u);
    for (int i = 0; i <= 50; ++i) EXPECT_EQ(seen[i], i);
}

TEST(DispatchGroup, NotifyRunsOnMainAfterEveryLeave) {
    auto group = base::DispatchGroup::create();
    std::atomic<int> done{0};
    bool notified = false;
    for (int i = 0; i < 3; ++i) {
        // The three async tasks are tracked by the group. The manual enter needs its own leave
        // before notify runs, so the first drain leaves notified false.
        group->async(base::DispatchQueue::global(), [&] { ++done; });
    }
    group->enter();
    group->notify(base::DispatchQueue::mainQueue(), [&] {
        notified = true;
        EXPECT_EQ(done.load(), 3);
        EXPECT_TRUE(RunLoop::isMainThread());
    });
    RunLoop::main().runUntilIdle();
    EXPECT_FALSE(notified);  // one leave is still missing
    group->leave();
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(notified);
}

TEST(Semaphore, SignalFromAWorkerReleasesTheWaiter) {
    base::Semaphore sem;
    base::DispatchQueue::global()->async([&] { sem.signal(); });
    // The worker's signal lets the first wait succeed. The second, zero-timeout wait finds no
    // signal left and fails at once.
    EXPECT_TRUE(sem.waitFor(10.0));
    EXPECT_FALSE(sem.waitFor(0.0));
}

}  // namespace

namespace {
TEST(RunLoop, TurnObserversSeeTheEndOfEveryTurnThatDidWork) {
    auto& loop = RunLoop::main();
    std::vector<std::string> order;
    // The observer runs after each turn that ran a task, and the task's nested post makes a second
    // turn. Once the observer is removed, "unobserved" gets no end-of-turn entry.
    int id = loop.addTurnObserver([&] { order.push_back("end of turn"); });
    loop.post([&] {
        order.push_back("task");
        loop.post([&] { order.push_back("next turn"); });
    });
    loop.runUntilIdle();
    loop.removeTurnObserver(id);
    loop.post([&] { order.push_back("unobserved"); });
    loop.runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"task", "end of turn", "next turn", "end of turn", "unobserved"}));
}
// The hang limit made short for one case; `beforeHook` runs when a wait gives up, then the
// test program's own hook.
class RunLoopShortHangLimit {
public:
    // Saves the current hang limit and hook, then installs a short limit whose hook runs
    // beforeHook before the saved hook. The destructor restores both.
    RunLoopShortHangLimit(double seconds, std::function<void()> beforeHook)
        : limit_(RunLoop::main().hangLimit()), hook_(RunLoop::main().hangHook()), before_(std::move(beforeHook)) {
        RunLoop::main().setHangLimit(seconds, [this](const std::string& what) {
            before_();
            if (hook_) hook_(what);
        });
    }
    ~RunLoopShortHangLimit() { RunLoop::main().setHangLimit(limit_, hook_); }

private:
    double limit_;
    RunLoop::HangHook hook_;
    std::function<void()> before_;
};

// A wait without a limit of its own that gives up fails the case saying it hung, and the work
// it waited for still ends while the waiting frame lives: a completion that comes later than
// the wait (a reply a busy machine delivers late) writes into that frame, never into one that
// has returned.
TEST(RunLoopHangLimit, AWaitThatGivesUpFailsSayingSoAndItsLateCompletionFindsItsFrame) {
    std::atomic<bool> answer{false};
    // The worker's answer is released only when the hang hook fires, so the wait has to give up
    // first.
    RunLoopShortHangLimit shortLimit(0.01, [&answer] { answer = true; });  // the answer comes only then
    int helperReturned = 0;
    auto waitForAnswer = [&] {
        std::optional<int> got;
        base::DispatchQueue::global()->async([&got, &answer] {
            while (!answer) std::this_thread::yield();
            // got lives in waitForAnswer's frame. The test requires this late post to have run
            // before that frame returns, so the helper still sees 7.
            RunLoop::main().post([&got] { got = 7; });
        });
        EXPECT_FALSE(RunLoop::main().runUntil([&got] { return got.has_value(); }));
        ++helperReturned;
        return got;
    };
    std::optional<int> got;
    EXPECT_NONFATAL_FAILURE(got = waitForAnswer(), "hang: the main run loop waited 0.01 s of real time for a condition");
    EXPECT_EQ(helperReturned, 1);
    EXPECT_EQ(got, 7) << "the late completion did not run before the waiting helper returned";
    // No posted work remains pending once the helper has returned.
    EXPECT_EQ(RunLoop::main().outstandingWork(), 0);
}

}  // namespace
