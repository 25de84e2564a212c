#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

namespace base {

using Task = std::function<void()>;

// The threads behind the concurrent and serial queues. A worker starts whenever queued tasks
// outnumber the idle workers (up to the cap), so a task that blocks (a synchronous transfer,
// a semaphore wait) never holds up one submitted beside it. Each task counts as outstanding
// work of the main run loop until it has run.
class WorkerPool {
public:
    explicit WorkerPool(int maxThreads);
    // Lets the workers finish what is queued, then joins them.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The process's pool (64 threads at most), never destroyed.
    static WorkerPool& shared();

    void submit(Task task);
    int threadCount() const;
    int idleCount() const;

private:
    void work();

    const int maxThreads_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Task> queue_;
    std::vector<std::thread> threads_;
    int idle_ = 0;
    bool stopping_ = false;
};

// Work queues over one shared thread pool, plus the main queue (the main run loop).
// Pool tasks count as outstanding work, so a test that runs the loop until idle also waits
// for them.
class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
public:
    enum class Kind { Main, Concurrent, Serial };
    enum class Priority { High, Default, Low, Background };

    static std::shared_ptr<DispatchQueue> mainQueue();
    static std::shared_ptr<DispatchQueue> global(Priority priority = Priority::Default);
    // A new concurrent queue; the label only names it in logs. With a width, at most that many
    // of its tasks run at once and the others wait in the queue, not on pool threads: work
    // that may block or come in storms (picture decodes waiting for their memory) then never
    // takes the pool from everyone else.
    static std::shared_ptr<DispatchQueue> createConcurrent(std::string label, int width = 0);
    static std::shared_ptr<DispatchQueue> createSerial(std::string label);

    void async(Task task);
    // Blocks until the task has run. On a concurrent queue (one with a width too) the task runs
    // on the caller's thread; on the main queue from the main thread it runs at once.
    void sync(const Task& task);

    const std::string& label() const { return label_; }
    Kind kind() const { return kind_; }

private:
    DispatchQueue(Kind kind, std::string label, int width = 0)
        : kind_(kind), label_(std::move(label)), width_(width) {}
    // Runs the queue's waiting tasks on one pool thread until none is left.
    void drain();

    Kind kind_;
    std::string label_;
    // Serial queues (width 1) and concurrent ones with a width.
    const int width_ = 0;
    std::mutex mutex_;
    std::deque<Task> pending_;
    int draining_ = 0;
};

// Tracks a set of tasks; notify runs once every enter has been matched by a leave.
class DispatchGroup : public std::enable_shared_from_this<DispatchGroup> {
public:
    static std::shared_ptr<DispatchGroup> create();
    void enter();
    void leave();
    void async(const std::shared_ptr<DispatchQueue>& queue, Task task);
    // Runs `task` on `queue` when the group is (or becomes) empty.
    void notify(const std::shared_ptr<DispatchQueue>& queue, Task task);
    // Blocks up to `realSeconds`; true when the group emptied.
    bool wait(double realSeconds);

private:
    DispatchGroup() = default;
    std::mutex mutex_;
    std::condition_variable_any cv_;
    long count_ = 0;
    std::vector<std::pair<std::shared_ptr<DispatchQueue>, Task>> notifies_;
};

class Semaphore {
public:
    explicit Semaphore(long initial = 0) : sem_(initial) {}
    void signal() { sem_.release(); }
    void wait() { sem_.acquire(); }
    // Real-time bounded wait; true when the semaphore was taken.
    bool waitFor(double realSeconds);

private:
    std::counting_semaphore<> sem_;
};

}  // namespace base
