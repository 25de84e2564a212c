/*
 * Runs tasks on a growable shared thread pool and builds queues and groups on top of it.
 * Concurrent queues without a width hand tasks straight to the pool. Serial and width-limited
 * queues keep their own pending list and submit at most `width` drainer tasks, each of which
 * empties that list. The main queue posts to the main run loop. Every pool task is bracketed by
 * the run loop's workStarted and workFinished. Groups count enters and leaves under a mutex and
 * dispatch their stored notifications when the count reaches zero.
 */
#include "platform/base/DispatchQueue.h"

#include <algorithm>
#include <array>

#include "platform/base/RunLoop.h"

namespace base {
namespace {

WorkerPool& pool() { return WorkerPool::shared(); }

}  // namespace

// A cap below 1 becomes 1, so submit can always start at least one worker.
WorkerPool::WorkerPool(int maxThreads) : maxThreads_(std::max(1, maxThreads)) {}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so no worker can test its wait predicate between the flag change
        // and the notify.
        stopping_ = true;
    }
    cv_.notify_all();
    for (auto& t : threads_) t.join();
}

WorkerPool& WorkerPool::shared() {
    // Never destroyed: workers run to the end of the process.
    static WorkerPool* p = new WorkerPool(64);
    return *p;
}

void WorkerPool::submit(Task task) {
    // Counted before the task is queued, so the run loop never sees zero outstanding work while
    // this task waits.
    RunLoop::main().workStarted();
    std::unique_lock lock(mutex_);
    queue_.push_back(std::move(task));
    // A worker that was woken but has not yet taken its task still counts as idle, so the
    // queue is compared with the idle count: while it is longer, some task would wait behind
    // a task that may block.
    if (queue_.size() > static_cast<size_t>(idle_) && static_cast<int>(threads_.size()) < maxThreads_) {
        threads_.emplace_back([this] { work(); });
    }
    lock.unlock();
    // Notified after unlocking, so the woken worker does not block on the mutex at once.
    cv_.notify_one();
}

int WorkerPool::threadCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(threads_.size());
}

int WorkerPool::idleCount() const {
    std::lock_guard lock(mutex_);
    return idle_;
}

void WorkerPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // A worker counts as idle only while it waits; submit reads this count under the same
        // mutex.
        ++idle_;
        cv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        --idle_;
        // The wait also ends on stopping_, but a worker returns only once the queue is empty, so
        // the destructor lets queued tasks run first.
        if (queue_.empty()) return;  // stopping, nothing left
        Task task = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        task();
        // The task and its captures are destroyed before workFinished, so whatever they own is
        // released before the run loop counts the work as done.
        task = nullptr;
        RunLoop::main().workFinished();
        lock.lock();
    }
}

// The shared queues are never destroyed: pool workers run on through the process's exit, and
// work on them hands work on to these queues.
std::shared_ptr<DispatchQueue> DispatchQueue::mainQueue() {
    static const auto& q = *new std::shared_ptr<DispatchQueue>(new DispatchQueue(Kind::Main, "com.apple.main-thread"));
    return q;
}

std::shared_ptr<DispatchQueue> DispatchQueue::global(Priority priority) {
    using Queues = std::array<std::shared_ptr<DispatchQueue>, 4>;
    static const Queues& queues = *new Queues{
        std::shared_ptr<DispatchQueue>(new DispatchQueue(Kind::Concurrent, "global.high")),
        std::shared_ptr<DispatchQueue>(new DispatchQueue(Kind::Concurrent, "global.default")),
        std::shared_ptr<DispatchQueue>(new DispatchQueue(Kind::Concurrent, "global.low")),
        std::shared_ptr<DispatchQueue>(new DispatchQueue(Kind::Concurrent, "global.background")),
    };
    // The order High, Default, Low, Background maps to indexes 0 to 3.
    return queues[static_cast<size_t>(priority)];
}

std::shared_ptr<DispatchQueue> DispatchQueue::createConcurrent(std::string label, int width) {
    // Negative widths become 0, which means the tasks go straight to the pool.
    return std::shared_ptr<DispatchQueue>(new DispatchQueue(Kind::Concurrent, std::move(label), std::max(0, width)));
}

std::shared_ptr<DispatchQueue> DispatchQueue::createSerial(std::string label) {
    return std::shared_ptr<DispatchQueue>(new DispatchQueue(Kind::Serial, std::move(label), 1));
}

void DispatchQueue::async(Task task) {
    if (!task) return;
    if (kind_ == Kind::Main) {
        RunLoop::main().post(std::move(task));
        return;
    }
    if (width_ == 0) {
        pool().submit(std::move(task));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(task));
        // With width 2 and two drainers already running, a third task only joins pending_, and a
        // running drainer picks it up.
        if (draining_ >= width_) return;  // a running drainer takes it
        ++draining_;
    }
    // The drainer holds a shared_ptr to the queue, so the queue lives until its pending tasks have
    // run.
    pool().submit([self = shared_from_this()] { self->drain(); });
}

void DispatchQueue::drain() {
    for (;;) {
        Task task;
        {
            std::lock_guard lock(mutex_);
            if (pending_.empty()) {
                // The count drops under the same lock that async checks, so a task added
                // afterwards starts a new drainer instead of being stranded.
                --draining_;
                return;
            }
            task = std::move(pending_.front());
            pending_.pop_front();
        }
        task();
    }
}

void DispatchQueue::sync(const Task& task) {
    if (!task) return;
    // A width-limited concurrent queue also runs the task inline, outside its width.
    if (kind_ == Kind::Concurrent || (kind_ == Kind::Main && RunLoop::isMainThread())) {
        task();
        return;
    }
    // Capturing by reference is valid because this thread waits on the semaphore until the task
    // has run.
    std::binary_semaphore done(0);
    async([&] {
        task();
        done.release();
    });
    done.acquire();
}

std::shared_ptr<DispatchGroup> DispatchGroup::create() {
    return std::shared_ptr<DispatchGroup>(new DispatchGroup());
}

void DispatchGroup::enter() {
    std::lock_guard lock(mutex_);
    ++count_;
}

void DispatchGroup::leave() {
    std::vector<std::pair<std::shared_ptr<DispatchQueue>, Task>> ready;
    {
        std::lock_guard lock(mutex_);
        if (count_ <= 0) return;  // an unbalanced leave is ignored rather than crashing
        // Notifications are taken out under the lock but dispatched after it is released, so a
        // notified task can enter the group again without deadlocking.
        if (--count_ == 0) ready.swap(notifies_);
    }
    cv_.notify_all();
    for (auto& [queue, task] : ready) queue->async(std::move(task));
}

void DispatchGroup::async(const std::shared_ptr<DispatchQueue>& queue, Task task) {
    enter();
    // The wrapper keeps the group alive until its leave has run.
    queue->async([self = shared_from_this(), task = std::move(task)] {
        task();
        self->leave();
    });
}

void DispatchGroup::notify(const std::shared_ptr<DispatchQueue>& queue, Task task) {
    {
        std::lock_guard lock(mutex_);
        // Checked under the same lock as leave, so a notification is either stored before the
        // count reaches zero or dispatched here, and is never lost.
        if (count_ > 0) {
            notifies_.emplace_back(queue, std::move(task));
            return;
        }
    }
    queue->async(std::move(task));
}

bool DispatchGroup::wait(double realSeconds) {
    std::unique_lock lock(mutex_);
    // Measured in real time whatever clock is installed, so a ManualClock does not shorten the
    // wait.
    return cv_.wait_for(lock, std::chrono::duration<double>(realSeconds), [this] { return count_ == 0; });
}

bool Semaphore::waitFor(double realSeconds) {
    // Also real time; false means the timeout passed without the semaphore being taken.
    return sem_.try_acquire_for(std::chrono::duration<double>(realSeconds));
}

}  // namespace base
