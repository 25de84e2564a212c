#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/net/Request.h"
#include "platform/net/Response.h"

namespace net {

class CookieJar;

namespace detail {
struct TransferState;
}

// A transfer that has been started. Dropping the handle does not stop the transfer.
class TransferHandle {
public:
    TransferHandle() = default;
    explicit TransferHandle(std::shared_ptr<detail::TransferState> state) : state_(std::move(state)) {}
    // Stops the transfer if it is still running: its completion then runs once, with a
    // Cancelled error, and no progress call follows. Any thread.
    void cancel();
    bool isValid() const { return state_ != nullptr; }

private:
    std::shared_ptr<detail::TransferState> state_;
};

class MemoryBudget;

// Bytes taken from a budget for as long as the hold lives (share it to share the bytes).
class BudgetHold {
public:
    BudgetHold(MemoryBudget& budget, size_t bytes) : budget_(budget), bytes_(bytes) {}
    ~BudgetHold();
    BudgetHold(const BudgetHold&) = delete;
    BudgetHold& operator=(const BudgetHold&) = delete;
    size_t bytes() const { return bytes_; }

private:
    MemoryBudget& budget_;
    const size_t bytes_;
};

// Bytes that replies in flight may hold in memory together: reply bodies kept in memory (the
// buffer's whole capacity, and while a body without a declared length moves into a larger
// buffer, both buffers), reply headers (downloads to a file hold only their headers) and the
// trees that replies are read into (net::readJsonReply). A transfer whose reply would take it
// over fails as BodyTooLarge. The bytes come back when a failed transfer ends, and when a
// whole reply's completion (or reader) has run (on its way there the body is still held).
// Any thread.
class MemoryBudget {
public:
    explicit MemoryBudget(size_t limitBytes) : limit_(limitBytes) {}
    // The process's budget: 96 MiB, three replies at the 32 MiB cap.
    static MemoryBudget& shared();

    // False (and nothing taken) when `bytes` more would go over the limit.
    bool take(size_t bytes);
    void give(size_t bytes);
    // `bytes` taken until the hold goes; nothing (and nothing taken) when they would go over
    // the limit. The budget must outlive its holds.
    std::shared_ptr<BudgetHold> hold(size_t bytes);
    size_t inUse() const { return used_.load(); }
    size_t limit() const { return limit_; }

private:
    const size_t limit_;
    std::atomic<size_t> used_{0};
};

// HTTP over libcurl. Every client hands its transfers to the one network thread of the
// process (one multi handle, so connections are reused across clients); completions and
// progress calls are posted to the main run loop, so the app always sees them on the main
// thread in a later turn than the call that started the transfer. Clients are cheap values:
// make one per call or keep one, as the caller likes.
class HttpClient {
public:
    using Completion = std::function<void(Response)>;
    // Reads a whole reply on a pool worker and returns what the main thread does with it.
    using Reader = std::function<std::function<void()>(Response)>;

    struct Config {
        // Whole-transfer limit for requests that set none, downloads to a file excepted. 60 s
        // is the phone platform's own default, and a nine-picture upload on a slow link needs
        // it. A blocking transfer always has one: asked for none, it gets this.
        double timeout = 60.0;
        // Downloads to a file that set no limit get downloadTimeLimit(): this floor plus the
        // time the declared length (or, without one, what has arrived) takes at the minimum
        // rate, so an archive on a slow link may take minutes but a trickle ends.
        double downloadTimeoutFloor = 120.0;
        double downloadMinBytesPerSecond = 16 * 1024;
        // ... and never more than this, whatever the length: 30 minutes. The largest sticker
        // package (about 65 MiB) then needs about 37 KiB/s; a declared 1 GiB, which would
        // otherwise be allowed 18 hours of trickle, ends here too.
        double downloadTimeoutCeiling = 30 * 60.0;
        // Every request that sets none gives up after this long without a byte moving (header
        // bytes and bytes of an unfinished line count).
        double noProgressTimeout = 30.0;
        double connectTimeout = 15.0;
        size_t maxBodyBytes = size_t{32} << 20;       // replies held in memory
        size_t maxDownloadBytes = size_t{1} << 30;    // replies streamed to a file
        int maxRedirects = 10;
        CookieJar* jar = nullptr;                     // nullptr: CookieJar::shared()
        MemoryBudget* budget = nullptr;               // nullptr: MemoryBudget::shared()
    };

    // The whole-transfer limit in seconds of a download to a file without a limit of its own:
    // floor + max(declared, received) / minimum rate, at most the ceiling. `declared` is -1
    // when the reply gave no length.
    static double downloadTimeLimit(const Config& config, int64_t declared, int64_t received);

    HttpClient();
    explicit HttpClient(Config config);
    static HttpClient& shared();

    const Config& config() const { return config_; }

    // Starts `request`; `completion` runs exactly once on the main thread (success, HTTP
    // status of any kind, or error). Outstanding transfers count as background work for
    // base::RunLoop::runUntilIdle.
    TransferHandle send(Request request, Completion completion);

    // Like send, but the reply (or the error) goes first to `read` on a pool worker, so a large
    // one is read without holding the main thread; the task `read` returns runs on the main
    // thread in a later turn. The reply's bytes stay charged to the budget until `read` has
    // returned: what it keeps beyond that it charges itself (MemoryBudget::hold). `read` must
    // not throw.
    TransferHandle sendReading(Request request, Reader read);

    // Blocks the calling worker thread until the transfer ends and returns its result; same
    // jar, caps, budget and redirect rules, its own connection, always a whole-transfer limit
    // (a request asking for none gets the client's). Refused (WrongThread) on the main
    // thread, which must never block. Progress callbacks are not called. There is no reply
    // cache anywhere in this client, so every call goes to the network.
    Response sendSynchronously(Request request);

private:
    Config config_;
};

}  // namespace net
