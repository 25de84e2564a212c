#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/base/DispatchQueue.h"
#include "platform/base/RunLoop.h"
#include "support/TestEnv.h"

namespace {

// A gate the test opens; tasks that wait on it block their worker until then.
class PoolTestGate {
public:
    void wait() {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return open_; });
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        cv_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

// Waits (real time, up to the hang limit) for a condition set by pool workers; a failure says
// it hung.
template <class Condition>
::testing::AssertionResult poolTestEventually(Condition condition) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(test::kHangSeconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) {
            return ::testing::AssertionFailure() << "hang: the pool's workers did not get there within "
                                                 << test::kHangSeconds << " s";
        }
        std::this_thread::yield();
    }
    return ::testing::AssertionSuccess();
}

TEST(WorkerPool, AQuickTaskBesideBlockedOnesRunsAtOnce) {
    base::WorkerPool pool(16);
    PoolTestGate gate;
    // Idle workers first: the case where a woken worker still counted as free, so tasks
    // submitted in the same instant queued behind the ones it was about to run.
    constexpr int kIdle = 6;
    std::atomic<int> warmed{0};
    for (int i = 0; i < kIdle; ++i) {
        pool.submit([&] {
            ++warmed;
            gate.wait();
        });
    }
    ASSERT_TRUE(poolTestEventually([&] { return warmed == kIdle; }));
    gate.open();
    ASSERT_TRUE(poolTestEventually([&] { return pool.idleCount() == kIdle; }));

    PoolTestGate blocker;
    std::atomic<int> blockedStarted{0};
    std::atomic<bool> quickRan{false};
    for (int i = 0; i < kIdle; ++i) {
        pool.submit([&] {
            ++blockedStarted;
            blocker.wait();
        });
    }
    pool.submit([&] { quickRan = true; });
    const bool quickInTime = poolTestEventually([&] { return quickRan.load(); });
    blocker.open();
    EXPECT_TRUE(quickInTime) << "the quick task waited behind the blocked ones";
    EXPECT_EQ(pool.threadCount(), kIdle + 1);
    base::RunLoop::main().runUntilIdle();
}

TEST(WorkerPool, GrowsOnlyUpToItsCap) {
    base::WorkerPool pool(2);
    PoolTestGate gate;
    std::atomic<int> started{0}, ran{0};
    for (int i = 0; i < 3; ++i) {
        pool.submit([&] {
            ++started;
            gate.wait();
            ++ran;
        });
    }
    ASSERT_TRUE(poolTestEventually([&] { return started == 2; }));
    EXPECT_EQ(pool.threadCount(), 2);
    gate.open();
    ASSERT_TRUE(poolTestEventually([&] { return ran == 3; }));
    base::RunLoop::main().runUntilIdle();
}

TEST(DispatchQueue, AQueueWithAWidthRunsThatManyAtOnceAndLeavesThePoolToOthers) {
    // 64 tasks that block, as decodes waiting for memory do, on a queue four wide: four run,
    // the rest wait in the queue without a thread, and a task on a global queue still runs.
    auto queue = base::DispatchQueue::createConcurrent("width-test", 4);
    base::WorkerPool& pool = base::WorkerPool::shared();
    PoolTestGate gate;
    std::atomic<int> running{0}, most{0}, finished{0};
    const int threadsBefore = pool.threadCount();
    for (int i = 0; i < 64; ++i) {
        queue->async([&] {
            const int now = ++running;
            for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
            }
            gate.wait();
            --running;
            ++finished;
        });
    }
    // No ASSERT before the gate opens: a task left waiting on it would outlive the test.
    const bool fourRunning = poolTestEventually([&] { return running == 4; });
    std::atomic<bool> quickRan{false};
    base::DispatchQueue::global()->async([&] { quickRan = true; });
    const bool quickInTime = poolTestEventually([&] { return quickRan.load(); });
    const int threadsWhileBlocked = pool.threadCount();
    gate.open();
    ASSERT_TRUE(poolTestEventually([&] { return finished == 64; }));
    EXPECT_TRUE(fourRunning);
    EXPECT_TRUE(quickInTime) << "the global task waited behind the queue's tasks";
    EXPECT_EQ(most, 4);
    EXPECT_LE(threadsWhileBlocked - threadsBefore, 5);
    base::RunLoop::main().runUntilIdle();
}

}  // namespace
