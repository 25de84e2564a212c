#include "platform/base/DispatchQueue.h"

#include <condition_variable>
#include <deque>
#include <thread>

#include "platform/base/RunLoop.h"

namespace base {
namespace {

// A pool that grows while every worker is busy, so tasks that block (a synchronous transfer,
// a semaphore wait) never starve the others. Workers are never joined: the pool lives for the
// whole process.
class ThreadPool {
public:
    void submit(Task task) {
        RunLoop::main().workStarted();
        std::unique_lock lock(mutex_);
        queue_.push_back(std::move(task));
        if (idle_ == 0 && threads_ < kMaxThreads) {
            ++threads_;
            std::thread([this] { work(); }).detach();
        }
        lock.unlock();
        cv_.notify_one();
    }

private:
    static constexpr int kMaxThreads = 64;

    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_;
            cv_.wait(lock, [this] { return !queue_.empty(); });
            --idle_;
            Task task = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            task();
            task = nullptr;
            RunLoop::main().workFinished();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Task> queue_;
    int threads_ = 0;
    int idle_ = 0;
};

ThreadPool& pool() {
    static ThreadPool* p = new ThreadPool();
    return *p;
}

}  // namespace

std::shared_ptr<DispatchQueue> DispatchQueue::mainQueue() {
    static auto q = std::shared_ptr<DispatchQueue>(new DispatchQueue(Kind::Main, "com.apple.main-thread"));
    return q;
}

std::shared_ptr<DispatchQueue> DispatchQueue::global(Priority priority) {
    static const std::shared_ptr<DispatchQueue> queues[] = {
        std::shared_ptr<DispatchQueue>(new DispatchQueue(Kind::Concurrent, "global.high")),
        std::shared_ptr<DispatchQueue>(new DispatchQueue(Kind::Concurrent, "global.default")),
        std::shared_ptr<DispatchQueue>(new DispatchQueue(Kind::Concurrent, "global.low")),
        std::shared_ptr<DispatchQueue>(new DispatchQueue(Kind::Concurrent, "global.background")),
    };
    return queues[static_cast<int>(priority)];
}

std::shared_ptr<DispatchQueue> DispatchQueue::createConcurrent(std::string label) {
    return std::shared_ptr<DispatchQueue>(new DispatchQueue(Kind::Concurrent, std::move(label)));
}

std::shared_ptr<DispatchQueue> DispatchQueue::createSerial(std::string label) {
    return std::shared_ptr<DispatchQueue>(new DispatchQueue(Kind::Serial, std::move(label)));
}

void DispatchQueue::async(Task task) {
    if (!task) return;
    switch (kind_) {
    case Kind::Main:
        RunLoop::main().post(std::move(task));
        return;
    case Kind::Concurrent:
        pool().submit(std::move(task));
        return;
    case Kind::Serial: {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(task));
        if (draining_) return;
        draining_ = true;
    }
        pool().submit([self = shared_from_this()] { self->drainSerial(); });
        return;
    }
}

void DispatchQueue::drainSerial() {
    for (;;) {
        std::vector<Task> batch;
        {
            std::lock_guard lock(mutex_);
            if (pending_.empty()) {
                draining_ = false;
                return;
            }
            batch.swap(pending_);
        }
        for (auto& t : batch) t();
    }
}

void DispatchQueue::sync(const Task& task) {
    if (!task) return;
    if (kind_ == Kind::Concurrent || (kind_ == Kind::Main && RunLoop::isMainThread())) {
        task();
        return;
    }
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
        if (--count_ == 0) ready.swap(notifies_);
    }
    cv_.notify_all();
    for (auto& [queue, task] : ready) queue->async(std::move(task));
}

void DispatchGroup::async(const std::shared_ptr<DispatchQueue>& queue, Task task) {
    enter();
    queue->async([self = shared_from_this(), task = std::move(task)] {
        task();
        self->leave();
    });
}

void DispatchGroup::notify(const std::shared_ptr<DispatchQueue>& queue, Task task) {
    {
        std::lock_guard lock(mutex_);
        if (count_ > 0) {
            notifies_.emplace_back(queue, std::move(task));
            return;
        }
    }
    queue->async(std::move(task));
}

bool DispatchGroup::wait(double realSeconds) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::duration<double>(realSeconds), [this] { return count_ == 0; });
}

bool Semaphore::waitFor(double realSeconds) {
    return sem_.try_acquire_for(std::chrono::duration<double>(realSeconds));
}

}  // namespace base
