#pragma once
// Internal to the net module: the libcurl side of HttpClient. Never include it from outside
// src/platform/net (it pulls in curl.h).
#include <curl/curl.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/RunLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Request.h"
#include "platform/net/Response.h"
#include "platform/net/Url.h"

namespace net::detail {

// Limits of one transfer, resolved from the request and its client's defaults.
struct Limits {
    double timeout = 0;          // whole transfer; <= 0: none (unless scaledTimeout)
    // A download to a file: the whole-transfer limit follows its length (scaledLimit).
    bool scaledTimeout = false;
    double downloadFloor = 0;
    double downloadRate = 0;
    double downloadCeiling = 0;  // <= 0: none
    double connectTimeout = 0;   // <= 0: the library's own
    double noProgress = 0;       // <= 0: none
    size_t maxBody = 0;
    int maxRedirects = 10;
    CookieJar* jar = nullptr;
    MemoryBudget* budget = nullptr;
};

// Gives the transfer's bytes back to the memory budget. A whole reply held in memory keeps
// them until its completion has run (the body is still held on its way there); the one who
// hands the reply over calls this, on any thread, once the transfer has finished.
void releaseBudget(TransferState& st);

// floor + max(declared, received) / rate, at most `ceiling`; a rate of 0 or less adds nothing,
// a ceiling of 0 or less caps nothing.
double scaledLimit(double floor, double rate, double ceiling, int64_t declared, int64_t received);

// One logical transfer; a redirect chain uses one easy handle per hop. The fields below
// `cancelRequested` belong to the thread that drives the transfer.
struct TransferState : std::enable_shared_from_this<TransferState> {
    Request request;
    Limits limits;
    HttpClient::Completion completion;
    HttpClient::Reader reader;  // set: the reply goes to it on a pool worker instead
    bool async = false;
    std::unique_ptr<base::WorkToken> work;  // held until the completion is posted

    std::atomic<bool> cancelRequested{false};
    // Progress mailboxes read by the main thread; one posted task at a time per direction.
    std::atomic<int64_t> downDone{0}, downTotal{-1}, upDone{0}, upTotal{-1};
    std::atomic<bool> downPosted{false}, upPosted{false};
    bool delivered = false;  // main thread

    // ---- driving thread only ----
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    Url originalUrl;
    Url currentUrl;
    Method method = Method::Get;
    std::string body;
    Headers hopHeaders;         // request headers without Cookie, adjusted on redirects
    bool explicitCookie = false;
    int redirects = 0;
    bool finished = false;

    Response response;          // the current hop's reply
    bool discardBody = false;   // a redirect we follow: its body is of no interest
    int64_t expected = -1;
    int64_t received = 0;
    size_t headerBytes = 0;
    bool connected = false;     // this hop reached the server: what fails now is its reply
    int sends = 0;              // times this hop's request went out (curl resends on a dead reused connection)
    bool headersDone = false;   // this hop's final headers have all arrived
    std::string localIp;        // this hop's end of the connection, to find its socket
    int localPort = 0;
    int socket = -1;            // this hop's connection, once found; -1: not (yet) known
    size_t bodyCharged = 0;     // body buffer bytes taken from the memory budget
    size_t budgetTaken = 0;     // all bytes taken from the memory budget
    std::optional<NetError> abortError;  // why a callback stopped the transfer
    int fd = -1;                // download file
    std::string tempPath;
    double startReal = 0;
    double lastActivity = 0;
    curl_off_t lastUp = -1, lastDown = -1;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

// Drives transfers on one multi handle from one thread: the network thread, or the caller of
// a synchronous transfer.
class Driver {
public:
    using Finished = std::function<void(const std::shared_ptr<TransferState>&, Response)>;
    explicit Driver(Finished onFinished);
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    void start(const std::shared_ptr<TransferState>& state);
    void cancel(const std::shared_ptr<TransferState>& state);
    // One round: lets curl work, ends what is done, then waits up to maxWaitMs for activity.
    void step(int maxWaitMs);
    bool busy() const { return !active_.empty(); }
    void wakeup();

    // Every connection curl opens for this driver is kept here (curl callbacks only), so a
    // transfer can find its own and ask the kernel when a byte last arrived on it, headers and
    // unfinished lines included.
    void socketOpened(int fd) { sockets_.insert(fd); }
    void socketClosed(int fd) { sockets_.erase(fd); }

private:
    void startHop(const std::shared_ptr<TransferState>& st);
    void hopDone(CURL* easy, CURLcode rc);
    void followRedirect(const std::shared_ptr<TransferState>& st, const std::string& location);
    void complete(const std::shared_ptr<TransferState>& st);
    void finish(const std::shared_ptr<TransferState>& st, std::optional<NetError> error);
    void releaseHop(TransferState& st);
    void findSocket(TransferState& st);
    double lastByteArrived(TransferState& st);

    CURLM* multi_ = nullptr;
    Finished onFinished_;
    std::map<CURL*, std::shared_ptr<TransferState>> active_;
    std::set<int> sockets_;
};

void ensureCurlReady();
double realSeconds();

}  // namespace net::detail
