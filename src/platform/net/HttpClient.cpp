/*
 * Runs every asynchronous transfer on one detached network thread that owns a Driver, and each
 * blocking transfer on a private Driver in the caller's thread. send and sendReading fill a shared
 * TransferState with limits resolved from Config and Request plus a work token, and then queue it
 * as a start command. The thread swaps out the queued commands, starts or cancels each one, and
 * steps the driver. The driver's callback posts delivery to the main run loop, passing first
 * through a pool worker when a reader is set. MemoryBudget is an atomic byte counter that
 * BudgetHold pays back on destruction.
 */
#include "platform/net/HttpClient.h"

#include <deque>
#include <thread>

#include "platform/base/DispatchQueue.h"
#include "platform/base/RunLoop.h"
#include "platform/net/CookieJar.h"
#include "platform/net/CurlEngine.h"

namespace net {
namespace {

// The process's one network thread: a command queue in front of a Driver. Never destroyed,
// like the other process-wide loops, so a transfer still running at exit does not race a
// destructor.
class NetworkThread {
public:
    static NetworkThread& shared() {
        // Allocated once and never deleted, so the detached thread always has a live object to
        // use. Initialization of a function-local static happens once even when several threads
        // make the first call together.
        static NetworkThread* thread = new NetworkThread();
        return *thread;
    }

    // Starts and cancels share one queue, so a cancel pushed after its submit is handled after the
    // start, in the same batch or a later one.
    void submit(std::shared_ptr<detail::TransferState> st) { push({std::move(st), false}); }
    void cancel(std::shared_ptr<detail::TransferState> st) { push({std::move(st), true}); }

private:
    struct Command {
        std::shared_ptr<detail::TransferState> state;
        bool cancel = false;
    };

    NetworkThread()
        : driver_([](const std::shared_ptr<detail::TransferState>& st, Response response) {
              if (st->reader) {
                  base::WorkerPool::shared().submit([st, response = std::move(response)]() mutable {
                      // The reader runs on the pool worker, and the task it returns is carried to
                      // the main thread.
                      std::function<void()> then = st->reader(std::move(response));
                      // Read (and the body gone with the reader's copy): its bytes leave the budget.
                      detail::releaseBudget(*st);
                      base::RunLoop::main().post([st, then = std::move(then)] {
                          st->delivered = true;
                          // Clearing the reader and both progress callbacks frees what they
                          // captured once delivery is done.
                          st->reader = nullptr;
                          st->request.uploadProgress = nullptr;
                          st->request.downloadProgress = nullptr;
                          if (then) {
                              base::creditTurn(then.target_type());
                              then();
                          }
                      });
                  });
                  // The work mark is dropped as soon as the reply has been handed to the pool.
                  st->work.reset();
                  return;
              }
              // Post first, then let go of the work mark: runUntilIdle never sees a gap.
              base::RunLoop::main().post([st, response = std::move(response)]() mutable {
                  st->delivered = true;
                  auto completion = std::move(st->completion);
                  // A moved-from std::function is left valid but unspecified, so it is set to null
                  // explicitly.
                  st->completion = nullptr;
                  st->request.uploadProgress = nullptr;
                  st->request.downloadProgress = nullptr;
                  if (completion) {
                      base::creditTurn(completion.target_type());
                      completion(std::move(response));
                  }
                  // The body has reached its caller (or is gone): its bytes leave the budget.
                  detail::releaseBudget(*st);
              });
              st->work.reset();
          }) {
        // The lambda captures this, which stays valid because the object is never destroyed.
        std::thread([this] { run(); }).detach();
    }

    void push(Command command) {
        {
            std::lock_guard lock(mutex_);
            commands_.push_back(std::move(command));
        }
        driver_.wakeup();
    }

    void run() {
        for (;;) {
            std::deque<Command> batch;
            {
                std::lock_guard lock(mutex_);
                // Taking the whole queue under the lock lets the driver calls run without mutex_
                // held, so push only waits for the swap.
                batch.swap(commands_);
            }
            for (auto& c : batch) {
                if (c.cancel) {
                    driver_.cancel(c.state);
                } else {
                    driver_.start(c.state);
                }
            }
            // The argument is 1000 while the driver reports busy and 60000 otherwise; push's
            // wakeup() follows the append, so a new command is already in the queue when the
            // driver is woken.
            driver_.step(driver_.busy() ? 1000 : 60000);
        }
    }

    std::mutex mutex_;
    std::deque<Command> commands_;
    detail::Driver driver_;
};

detail::Limits resolveLimits(const HttpClient::Config& config, const Request& request, bool blocking) {
    const bool toFile = !request.downloadPath.empty();
    detail::Limits limits;
    // With no request timeout, a download to a file gets 0 and a scaled limit, while an in-memory
    // request gets config.timeout (60 by default).
    limits.timeout = request.timeout.value_or(toFile ? 0.0 : config.timeout);
    limits.scaledTimeout = toFile && !request.timeout;
    // A blocking transfer holds a worker: it never runs without a limit.
    if (blocking && limits.timeout <= 0 && !limits.scaledTimeout) {
        // For example, a blocking request that explicitly asks for a timeout of 0 gets the scaled
        // limit if it goes to a file, and config.timeout otherwise.
        if (toFile) limits.scaledTimeout = true;
        else limits.timeout = config.timeout;
    }
    limits.downloadFloor = config.downloadTimeoutFloor;
    limits.downloadRate = config.downloadMinBytesPerSecond;
    limits.downloadCeiling = config.downloadTimeoutCeiling;
    limits.connectTimeout = request.connectTimeout.value_or(config.connectTimeout);
    limits.noProgress = request.noProgressTimeout.value_or(config.noProgressTimeout);
    // The default cap depends on the destination: maxDownloadBytes (1 GiB by default) for files
    // and maxBodyBytes (32 MiB) for bodies kept in memory.
    limits.maxBody = request.maxBodyBytes.value_or(toFile ? config.maxDownloadBytes : config.maxBodyBytes);
    limits.maxRedirects = config.maxRedirects;
    // A null jar or budget in Config falls back to the process-wide instance.
    limits.jar = config.jar ? config.jar : &CookieJar::shared();
    limits.budget = config.budget ? config.budget : &MemoryBudget::shared();
    return limits;
}

}  // namespace

MemoryBudget& MemoryBudget::shared() {
    static MemoryBudget* budget = new MemoryBudget(size_t{96} << 20);
    return *budget;
}

bool MemoryBudget::take(size_t bytes) {
    size_t used = used_.load();
    do {
        // The test is written so that the sum cannot overflow: bytes > limit is checked first, so
        // limit - bytes cannot wrap. With a limit of 96 MiB, 90 MiB in use and 8 MiB asked, 90 >
        // 88 refuses. On a failed exchange, `used` is reloaded and the test runs again.
        if (bytes > limit_ || used > limit_ - bytes) return false;
    } while (!used_.compare_exchange_weak(used, used + bytes));
    return true;
}

void MemoryBudget::give(size_t bytes) { used_.fetch_sub(bytes); }

std::shared_ptr<BudgetHold> MemoryBudget::hold(size_t bytes) {
    // A full budget gives a null hold and takes nothing.
    if (!take(bytes)) return nullptr;
    return std::make_shared<BudgetHold>(*this, bytes);
}

BudgetHold::~BudgetHold() { budget_.give(bytes_); }

double HttpClient::downloadTimeLimit(const Config& config, int64_t declared, int64_t received) {
    return detail::scaledLimit(config.downloadTimeoutFloor, config.downloadMinBytesPerSecond,
                               config.downloadTimeoutCeiling, declared, received);
}

void TransferHandle::cancel() {
    // exchange makes only the first cancel act, and for a blocking transfer only the flag is set.
    if (!state_ || state_->cancelRequested.exchange(true)) return;
    if (state_->async) NetworkThread::shared().cancel(state_);
}

HttpClient::HttpClient() = default;

HttpClient::HttpClient(Config config) : config_(config) {}

HttpClient& HttpClient::shared() {
    static HttpClient* client = new HttpClient();
    return *client;
}

TransferHandle HttpClient::send(Request request, Completion completion) {
    auto st = std::make_shared<detail::TransferState>();
    st->limits = resolveLimits(config_, request, false);
    st->request = std::move(request);
    st->completion = std::move(completion);
    st->async = true;
    st->work = std::make_unique<base::WorkToken>();
    NetworkThread::shared().submit(st);
    return TransferHandle(st);
}

TransferHandle HttpClient::sendReading(Request request, Reader read) {
    auto st = std::make_shared<detail::TransferState>();
    st->limits = resolveLimits(config_, request, false);
    st->request = std::move(request);
    // A null reader is replaced by one that returns no task, so the reply still goes through the
    // worker path and is dropped there.
    st->reader = read ? std::move(read) : [](Response) -> std::function<void()> { return nullptr; };
    st->async = true;
    st->work = std::make_unique<base::WorkToken>();
    NetworkThread::shared().submit(st);
    return TransferHandle(st);
}

Response HttpClient::sendSynchronously(Request request) {
    // The refusal happens before any state is built, so nothing is sent.
    if (base::RunLoop::isMainThread()) {
        Response refused;
        refused.url = request.url;
        refused.error = NetError{ErrorCode::WrongThread, "a blocking transfer may not run on the main thread", 0};
        return refused;
    }
    auto st = std::make_shared<detail::TransferState>();
    st->limits = resolveLimits(config_, request, true);
    st->request = std::move(request);
    Response result;
    // The callback writes into result by reference, which stays valid because the driver lives
    // only in this frame.
    detail::Driver driver([&result](const std::shared_ptr<detail::TransferState>&, Response response) {
        result = std::move(response);
    });
    driver.start(st);
    while (!st->finished) driver.step(1000);
    detail::releaseBudget(*st);  // handed over: the caller holds the body from here
    return result;
}

}  // namespace net
