#include "platform/net/CurlEngine.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/FileManager.h"
#include "platform/base/Log.h"
#include "platform/base/ProcessMemory.h"
#include "platform/base/Strings.h"
#include "platform/net/CookieJar.h"

namespace net::detail {
namespace {

constexpr size_t kEngineMaxHeaderBytes = size_t{1} << 20;
// A reply buffer this large, once freed, is given back to the system (base::returnFreedMemorySoon).
constexpr size_t kEngineLargeBlock = size_t{1} << 20;

NetError engineError(ErrorCode code, std::string message, int curlCode = 0) {
    return NetError{code, std::move(message), curlCode};
}

std::string engineTrim(std::string_view text) {
    size_t a = text.find_first_not_of(" \t\r\n");
    if (a == std::string_view::npos) return {};
    size_t b = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(a, b - a + 1));
}

// Header names are tokens; values may not hold line breaks or NUL (they would split the request).
bool engineHeaderOk(const std::string& name, const std::string& value) {
    if (name.empty()) return false;
    for (unsigned char c : name) {
        if (c <= 0x20 || c >= 0x7f || c == ':' || c == ';') return false;
    }
    for (unsigned char c : value) {
        if (c == '\r' || c == '\n' || c == 0) return false;
    }
    return true;
}

const std::string& engineNoProxy() {
    // Loopback never goes through a proxy, whatever the environment names.
    static const std::string* list = [] {
        const char* env = std::getenv("no_proxy");
        if (!env || !*env) env = std::getenv("NO_PROXY");
        std::string s = env ? env : "";
        if (!s.empty()) s += ',';
        s += "localhost,127.0.0.1,::1";
        return new std::string(s);  // never destroyed: the network thread may outlive statics
    }();
    return *list;
}

bool engineIsRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

NetError engineMapCurl(CURLcode rc, const TransferState& st) {
    std::string detail = st.errorBuffer[0] ? std::string(st.errorBuffer) : std::string(curl_easy_strerror(rc));
    int code = static_cast<int>(rc);
    switch (rc) {
        case CURLE_UNSUPPORTED_PROTOCOL:
            // Schemes are checked before curl sees an address; after connecting this is a reply
            // without an HTTP status line ("HTTP/0.9").
            if (st.connected) return engineError(ErrorCode::ProtocolError, "the reply is not HTTP: " + detail, code);
            return engineError(ErrorCode::UnsupportedScheme, detail, code);
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_BAD_CONTENT_ENCODING: return engineError(ErrorCode::ProtocolError, detail, code);
        case CURLE_OUT_OF_MEMORY:
            // curl refuses a header line over its own size cap this way.
            if (st.connected && !st.headersDone)
                return engineError(ErrorCode::BodyTooLarge, "a reply header line is larger than allowed", code);
            return engineError(ErrorCode::Other, detail, code);
        case CURLE_URL_MALFORMAT: return engineError(ErrorCode::InvalidUrl, detail, code);
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST: return engineError(ErrorCode::CannotFindHost, detail, code);
        case CURLE_COULDNT_CONNECT: return engineError(ErrorCode::CannotConnect, detail, code);
        case CURLE_OPERATION_TIMEDOUT: return engineError(ErrorCode::TimedOut, detail, code);
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM: return engineError(ErrorCode::ConnectionLost, detail, code);
        case CURLE_FILESIZE_EXCEEDED: return engineError(ErrorCode::BodyTooLarge, "reply is larger than allowed", code);
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS: return engineError(ErrorCode::SecureConnectionFailed, detail, code);
        case CURLE_ABORTED_BY_CALLBACK:
            if (st.cancelRequested) return engineError(ErrorCode::Cancelled, "cancelled", code);
            return engineError(ErrorCode::Other, detail, code);
        default: return engineError(ErrorCode::Other, detail, code);
    }
}

// The header as a whole and each value in it ("a=1; path=/, b=2") are kept out of the log.
void engineHideCookies(const std::string& header) {
    base::Log::addSecret(header);
    size_t pos = 0;
    while (pos < header.size()) {
        size_t end = header.find_first_of(";,", pos);
        if (end == std::string::npos) end = header.size();
        std::string segment = engineTrim(std::string_view(header).substr(pos, end - pos));
        if (size_t eq = segment.find('='); eq != std::string::npos) base::Log::addSecret(segment.substr(eq + 1));
        pos = end + 1;
    }
}

bool engineTakeBudget(TransferState& st, size_t bytes) {
    if (!st.limits.budget || bytes == 0) return true;
    if (!st.limits.budget->take(bytes)) {
        st.abortError = engineError(ErrorCode::BodyTooLarge, "replies in flight would take more memory than allowed");
        return false;
    }
    st.budgetTaken += bytes;
    return true;
}

void engineGiveBudget(TransferState& st, size_t bytes) {
    if (!st.limits.budget || bytes == 0) return;
    st.limits.budget->give(bytes);
    st.budgetTaken -= bytes;
}

// Grows the reply buffer to hold `need` bytes, charging what it takes to the budget first.
// The buffer's capacity is exactly what is charged (a plain reserve may round it up to twice
// the old one), and while the body moves into the larger buffer both are held, so both are
// charged until the old one is gone. A declared length takes its buffer once, without a move.
bool engineMakeRoom(TransferState& st, size_t need) {
    if (need <= st.bodyCharged) return true;
    size_t want = need;
    if (st.bodyCharged > 0) {
        // A body without a declared length doubles. A step that would leave less than its own
        // size below the cap goes to the cap at once: one more move of the whole body for the
        // last few bytes would cost as much again.
        want = std::max(need, std::min(st.bodyCharged * 2, st.limits.maxBody));
        if (want > st.limits.maxBody / 2) want = std::max(want, st.limits.maxBody);
    }
    if (!engineTakeBudget(st, want)) return false;
    std::string grown;
    grown.reserve(want);
    grown.append(st.response.body);
    st.response.body.swap(grown);
    std::string().swap(grown);  // frees it (assigning an empty string would keep the buffer)
    if (st.bodyCharged >= kEngineLargeBlock) base::returnFreedMemorySoon();
    engineGiveBudget(st, st.bodyCharged);
    st.bodyCharged = want;
    return true;
}

void enginePostProgress(TransferState& st, bool upload) {
    if (!st.async) return;
    ProgressCallback& cb = upload ? st.request.uploadProgress : st.request.downloadProgress;
    if (!cb) return;
    std::atomic<bool>& posted = upload ? st.upPosted : st.downPosted;
    if (posted.exchange(true)) return;  // the queued call will read the latest numbers
    base::RunLoop::main().post([self = st.shared_from_this(), upload] {
        (upload ? self->upPosted : self->downPosted) = false;
        if (self->delivered || self->cancelRequested) return;
        int64_t done = upload ? self->upDone.load() : self->downDone.load();
        int64_t total = upload ? self->upTotal.load() : self->downTotal.load();
        ProgressCallback& callback = upload ? self->request.uploadProgress : self->request.downloadProgress;
        if (callback) callback(done, total);
    });
}

void engineHeadersComplete(TransferState& st) {
    auto& r = st.response;
    if (st.request.storeReplyCookies) {
        auto lines = r.headerValues("Set-Cookie");
        if (!lines.empty()) st.limits.jar->storeSetCookieHeaders(lines, st.currentUrl.text);
    }
    r.contentType = r.header("Content-Type").value_or("");
    if (st.request.followRedirects && engineIsRedirect(r.status) && r.header("Location")) {
        st.discardBody = true;
        return;
    }
    if (auto length = r.header("Content-Length")) {
        char* end = nullptr;
        long long n = std::strtoll(length->c_str(), &end, 10);
        if (end != length->c_str() && n >= 0) st.expected = n;
    }
    if (st.expected >= 0 && static_cast<uint64_t>(st.expected) > st.limits.maxBody) {
        st.abortError = engineError(ErrorCode::BodyTooLarge, "reply is larger than allowed");
        return;
    }
    st.headersDone = true;
    // A declared length is held in memory at once, so a reply over the budget fails before
    // its body comes.
    if (st.fd < 0 && st.expected > 0 && !engineMakeRoom(st, static_cast<size_t>(st.expected))) return;
    st.downTotal = st.expected;
}

size_t engineOnHeader(char* data, size_t size, size_t count, void* user) {
    auto& st = *static_cast<TransferState*>(user);
    const size_t length = size * count;
    st.lastActivity = realSeconds();
    st.headerBytes += length;
    if (st.headerBytes > kEngineMaxHeaderBytes) {
        st.abortError = engineError(ErrorCode::BodyTooLarge, "reply headers are larger than allowed");
        return 0;
    }
    if (!engineTakeBudget(st, length)) return 0;
    std::string_view line(data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    auto& r = st.response;
    if (line.substr(0, 5) == "HTTP/") {
        r.status = 0;
        size_t space = line.find(' ');
        if (space != std::string_view::npos) r.status = std::atoi(std::string(line.substr(space + 1, 3)).c_str());
        r.headers.clear();
        r.contentType.clear();
        st.expected = -1;
    } else if (line.empty()) {
        if (r.status >= 100 && r.status < 200) return length;  // an interim reply; the real one follows
        engineHeadersComplete(st);
        if (st.abortError) return 0;
    } else if ((line.front() == ' ' || line.front() == '\t') && !r.headers.empty()) {
        r.headers.back().second += ' ' + engineTrim(line);
    } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
        r.headers.emplace_back(engineTrim(line.substr(0, colon)), engineTrim(line.substr(colon + 1)));
    }
    return length;
}

size_t engineOnBody(char* data, size_t size, size_t count, void* user) {
    auto& st = *static_cast<TransferState*>(user);
    const size_t length = size * count;
    st.lastActivity = realSeconds();
    if (st.discardBody) return length;
    if (static_cast<uint64_t>(st.received) + length > st.limits.maxBody) {
        st.abortError = engineError(ErrorCode::BodyTooLarge, "reply is larger than allowed");
        return 0;
    }
    if (st.fd >= 0) {
        size_t written = 0;
        while (written < length) {
            ssize_t n = ::write(st.fd, data + written, length - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                st.abortError = engineError(ErrorCode::FileError, std::string("cannot write the download file: ") + std::strerror(errno));
                return 0;
            }
            written += static_cast<size_t>(n);
        }
    } else {
        if (!engineMakeRoom(st, st.response.body.size() + length)) return 0;
        st.response.body.append(data, length);
    }
    st.received += static_cast<int64_t>(length);
    st.downDone = st.received;
    st.downTotal = st.expected;
    enginePostProgress(st, false);
    return length;
}

int engineOnProgress(void* user, curl_off_t, curl_off_t downNow, curl_off_t, curl_off_t upNow) {
    auto& st = *static_cast<TransferState*>(user);
    if (st.cancelRequested) {
        st.abortError = engineError(ErrorCode::Cancelled, "cancelled");
        return 1;
    }
    if (downNow != st.lastDown) {
        st.lastDown = downNow;
        st.lastActivity = realSeconds();
    }
    if (upNow != st.lastUp) {
        st.lastUp = upNow;
        st.lastActivity = realSeconds();
        st.upDone = static_cast<int64_t>(upNow);
        st.upTotal = static_cast<int64_t>(st.body.size());
        if (upNow > 0) enginePostProgress(st, true);
    }
    return 0;
}

int engineOnSocketOpened(void* user, curl_socket_t fd, curlsocktype) {
    static_cast<Driver*>(user)->socketOpened(static_cast<int>(fd));
    return CURL_SOCKOPT_OK;
}

int engineOnSocketClosing(void* user, curl_socket_t fd) {
    static_cast<Driver*>(user)->socketClosed(static_cast<int>(fd));
    return ::close(fd);
}

// Called once the hop has a connection (new or reused), just before its request goes out.
int engineOnConnected(void* user, char*, char* localIp, int, int localPort) {
    auto& st = *static_cast<TransferState*>(user);
    // A second call for the same hop is curl about to send the request again (a reused
    // connection that closed without a reply, a stream the server refused). The service may
    // have read and stored it: only a pure read goes again.
    if (++st.sends > 1 && !st.request.mayResend) {
        st.abortError = engineError(ErrorCode::ConnectionLost,
                                    "the connection closed before a reply came; the request is not sent again");
        return CURL_PREREQFUNC_ABORT;
    }
    st.connected = true;
    st.localIp = localIp ? localIp : "";
    st.localPort = localPort;
    st.socket = -1;
    return CURL_PREREQFUNC_OK;
}

}  // namespace

void releaseBudget(TransferState& st) {
    // A large reply's buffer has just gone (or is about to, with its completion's copy).
    if (st.budgetTaken >= kEngineLargeBlock) base::returnFreedMemorySoon();
    if (st.budgetTaken > 0 && st.limits.budget) st.limits.budget->give(st.budgetTaken);
    st.budgetTaken = 0;
    st.bodyCharged = 0;
}

double scaledLimit(double floor, double rate, double ceiling, int64_t declared, int64_t received) {
    const double size = static_cast<double>(std::max<int64_t>({declared, received, 0}));
    const double limit = std::max(0.0, floor) + (rate > 0 ? size / rate : 0.0);
    return ceiling > 0 ? std::min(limit, ceiling) : limit;
}

double realSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void ensureCurlReady() {
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // A peer that closes mid-write must not kill the process; every write reports it.
        std::signal(SIGPIPE, SIG_IGN);
    });
}

Driver::Driver(Finished onFinished) : onFinished_(std::move(onFinished)) {
    ensureCurlReady();
    multi_ = curl_multi_init();
}

Driver::~Driver() {
    auto active = active_;
    for (auto& [easy, st] : active) finish(st, engineError(ErrorCode::Cancelled, "cancelled"));
    curl_multi_cleanup(multi_);
}

void Driver::wakeup() { curl_multi_wakeup(multi_); }

void Driver::start(const std::shared_ptr<TransferState>& st) {
    st->startReal = st->lastActivity = realSeconds();
    NetError why;
    auto url = Url::parse(st->request.url, &why);
    if (!url) return finish(st, why);
    st->originalUrl = *url;
    st->currentUrl = *url;
    st->method = st->request.method;
    // The body moves: an upload is held once, not once per copy of the request.
    st->body = st->method == Method::Post ? std::move(st->request.body) : std::string();
    st->explicitCookie = st->request.cookieMode == CookieMode::Explicit;
    std::string cookie = st->request.cookieHeader;
    for (const auto& [name, value] : st->request.headers) {
        if (!engineHeaderOk(name, value))
            return finish(st, engineError(ErrorCode::InvalidRequest, "a header name or value would break the request"));
        if (equalsIgnoringCase(name, "Cookie")) {
            st->explicitCookie = true;
            cookie = value;
        } else {
            st->hopHeaders.emplace_back(name, value);
        }
    }
    if (st->explicitCookie) {
        if (!engineHeaderOk("Cookie", cookie))
            return finish(st, engineError(ErrorCode::InvalidRequest, "a header name or value would break the request"));
        st->request.cookieHeader = cookie;
        engineHideCookies(cookie);
    }
    if (!st->request.downloadPath.empty()) {
        const std::string& dest = st->request.downloadPath;
        struct stat info {};
        if (!st->request.overwriteDownload && ::lstat(dest.c_str(), &info) == 0)
            return finish(st, engineError(ErrorCode::DestinationExists, "a file is already at the download destination"));
        std::string pattern = dest + ".part-XXXXXX";
        st->fd = ::mkostemp(pattern.data(), O_CLOEXEC);
        // Claimed, so a clean-up of stale partial files leaves it alone while it is written.
        if (st->fd >= 0) base::FileManager::claimAsWriter(st->fd);
        if (st->fd < 0)
            return finish(st, engineError(ErrorCode::FileError, std::string("cannot create the download file: ") + std::strerror(errno)));
        st->tempPath = pattern;
    }
    startHop(st);
}

void Driver::startHop(const std::shared_ptr<TransferState>& st) {
    auto& r = st->response;
    r.status = 0;
    r.headers.clear();
    r.contentType.clear();
    r.body.clear();
    st->discardBody = false;
    st->expected = -1;
    st->received = 0;
    st->connected = false;
    st->sends = 0;
    st->headersDone = false;
    st->localIp.clear();
    st->localPort = 0;
    st->socket = -1;
    st->lastUp = st->lastDown = -1;
    st->errorBuffer[0] = 0;
    if (st->fd >= 0 && (::ftruncate(st->fd, 0) != 0 || ::lseek(st->fd, 0, SEEK_SET) != 0))
        return finish(st, engineError(ErrorCode::FileError, "cannot rewind the download file"));

    long timeoutMs = 0;
    if (st->limits.timeout > 0) {
        double left = st->limits.timeout - (realSeconds() - st->startReal);
        if (left <= 0) return finish(st, engineError(ErrorCode::TimedOut, "timed out", CURLE_OPERATION_TIMEDOUT));
        timeoutMs = std::max(1L, static_cast<long>(std::lround(left * 1000)));
    }

    CURL* easy = curl_easy_init();
    if (!easy) return finish(st, engineError(ErrorCode::Other, "out of memory"));
    st->easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, st->currentUrl.text.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, not by curl, so cookies are chosen again for every hop.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, engineNoProxy().c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, st.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, st->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &engineOnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, st.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &engineOnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, st.get());
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &engineOnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, st.get());
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, &engineOnSocketOpened);
    curl_easy_setopt(easy, CURLOPT_SOCKOPTDATA, this);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &engineOnSocketClosing);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &engineOnConnected);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, st.get());
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(st->limits.maxBody));
    if (timeoutMs > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
    if (st->limits.connectTimeout > 0)
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, static_cast<long>(std::lround(st->limits.connectTimeout * 1000))));
    // No CURLOPT_LOW_SPEED_*: curl counts only body bytes, so a reply trickling its headers
    // would be cut as idle. The driver's own check (step) sees every byte.
    // A post or upload takes a new connection and leaves it closed. On a reused one, a reset
    // before any reply byte cannot be told from the service having closed it while idle before
    // the request came; curl would send it again (and the service may store it twice), and
    // refused that (engineOnConnected) it would fail without having reached the service. On a
    // new connection a failure is a real one. Other requests keep reusing connections: one that
    // may write through a GET is still never sent twice, and fails in that rare case.
    if (!st->request.mayResend && st->method == Method::Post) {
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    }
    if (st->method == Method::Post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(st->body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, st->body.data());
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }

    curl_slist* list = nullptr;
    bool hasExpect = false;
    for (const auto& [name, value] : st->hopHeaders) {
        if (equalsIgnoringCase(name, "Expect")) hasExpect = true;
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        list = curl_slist_append(list, line.c_str());
    }
    // No "100-continue" round trip before a body: the service never asks for it.
    if (!hasExpect) list = curl_slist_append(list, "Expect:");
    // The explicit cookie header belongs to the address it was written for; any other host
    // gets only what the jar holds for it.
    if (st->explicitCookie && st->currentUrl.sameOrigin(st->originalUrl)) {
        const std::string& value = st->request.cookieHeader;
        list = curl_slist_append(list, value.empty() ? "Cookie;" : ("Cookie: " + value).c_str());
    } else if (st->request.cookieMode != CookieMode::None) {
        std::string jarCookies = st->limits.jar->cookieHeaderForUrl(st->currentUrl.text);
        if (!jarCookies.empty()) list = curl_slist_append(list, ("Cookie: " + jarCookies).c_str());
    }
    st->headerList = list;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);

    if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
        return finish(st, engineError(ErrorCode::Other, "cannot start the transfer"));
    }
    active_[easy] = st;
}

void Driver::releaseHop(TransferState& st) {
    if (st.easy) {
        active_.erase(st.easy);
        curl_multi_remove_handle(multi_, st.easy);
        curl_easy_cleanup(st.easy);
        st.easy = nullptr;
    }
    if (st.headerList) {
        curl_slist_free_all(st.headerList);
        st.headerList = nullptr;
    }
}

void Driver::cancel(const std::shared_ptr<TransferState>& st) {
    st->cancelRequested = true;
    if (!st->finished) finish(st, engineError(ErrorCode::Cancelled, "cancelled"));
}

void Driver::hopDone(CURL* easy, CURLcode rc) {
    auto it = active_.find(easy);
    if (it == active_.end()) return;
    std::shared_ptr<TransferState> st = it->second;
    if (st->abortError) return finish(st, st->abortError);
    if (rc != CURLE_OK) return finish(st, engineMapCurl(rc, *st));
    if (st->discardBody) {
        char* location = nullptr;
        curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
        if (location) return followRedirect(st, std::string(location));
        st->discardBody = false;  // a Location curl could not read: hand the reply over as it is
    }
    complete(st);
}

void Driver::followRedirect(const std::shared_ptr<TransferState>& st, const std::string& location) {
    const int status = st->response.status;
    releaseHop(*st);
    if (++st->redirects > st->limits.maxRedirects)
        return finish(st, engineError(ErrorCode::TooManyRedirects, "too many redirects"));
    NetError why;
    auto next = Url::parse(location, &why);
    if (!next) return finish(st, why);
    if (st->method == Method::Post && (status == 301 || status == 302 || status == 303)) {
        st->method = Method::Get;
        st->body.clear();
        std::erase_if(st->hopHeaders, [](const auto& h) {
            return equalsIgnoringCase(h.first, "Content-Type") || equalsIgnoringCase(h.first, "Content-Length");
        });
    }
    if (!next->sameOrigin(st->originalUrl)) {
        std::erase_if(st->hopHeaders, [](const auto& h) { return equalsIgnoringCase(h.first, "Authorization"); });
    }
    st->currentUrl = *next;
    startHop(st);
}

void Driver::complete(const std::shared_ptr<TransferState>& st) {
    auto& r = st->response;
    r.url = st->currentUrl.text;
    std::optional<NetError> error;
    const auto& accepted = st->request.acceptContentTypes;
    if (!accepted.empty() && st->received > 0) {
        const std::string mime = r.mimeType();
        bool ok = std::any_of(accepted.begin(), accepted.end(),
                              [&](const std::string& type) { return equalsIgnoringCase(type, mime); });
        if (!ok) error = engineError(ErrorCode::ContentTypeRefused, "reply content type \"" + mime + "\" is not accepted");
    }
    if (!error && st->fd >= 0 && r.status >= 200 && r.status <= 299) {
        const std::string& dest = st->request.downloadPath;
        if (::fsync(st->fd) != 0 || ::close(st->fd) != 0) {
            st->fd = -1;
            error = engineError(ErrorCode::FileError, "cannot finish the download file");
        } else {
            st->fd = -1;
            int rc = st->request.overwriteDownload
                         ? ::rename(st->tempPath.c_str(), dest.c_str())
                         : ::renameat2(AT_FDCWD, st->tempPath.c_str(), AT_FDCWD, dest.c_str(), RENAME_NOREPLACE);
            if (rc == 0) {
                st->tempPath.clear();
            } else if (errno == EEXIST) {
                error = engineError(ErrorCode::DestinationExists, "a file is already at the download destination");
            } else {
                error = engineError(ErrorCode::FileError, std::string("cannot move the download into place: ") + std::strerror(errno));
            }
        }
    }
    finish(st, error);
}

void Driver::finish(const std::shared_ptr<TransferState>& st, std::optional<NetError> error) {
    if (st->finished) return;
    st->finished = true;
    releaseHop(*st);
    if (st->fd >= 0) {
        ::close(st->fd);
        st->fd = -1;
    }
    if (!st->tempPath.empty()) {
        ::unlink(st->tempPath.c_str());
        st->tempPath.clear();
    }
    Response response = std::move(st->response);
    st->response = Response();
    if (response.url.empty()) response.url = st->currentUrl.text.empty() ? st->request.url : st->currentUrl.text;
    // A body cut short is not a reply: only a whole one is handed over. A whole one stays
    // charged to the budget on its way to the caller (releaseBudget after its completion).
    if (!st->request.downloadPath.empty() || error) {
        std::string().swap(response.body);  // freed here, not when the completion task goes
        releaseBudget(*st);
    }
    response.error = std::move(error);
    onFinished_(st, std::move(response));
}

void Driver::findSocket(TransferState& st) {
    if (st.socket >= 0 || st.localPort <= 0) return;
    for (int fd : sockets_) {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) continue;
        char text[INET6_ADDRSTRLEN] = {};
        int port = 0;
        if (addr.ss_family == AF_INET) {
            auto* in = reinterpret_cast<sockaddr_in*>(&addr);
            ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
            port = ntohs(in->sin_port);
        } else if (addr.ss_family == AF_INET6) {
            auto* in6 = reinterpret_cast<sockaddr_in6*>(&addr);
            ::inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
            port = ntohs(in6->sin6_port);
        }
        if (port == st.localPort && st.localIp == text) {
            st.socket = fd;
            return;
        }
    }
}

// When the kernel last took a byte in on the hop's connection (0 when unknown).
double Driver::lastByteArrived(TransferState& st) {
    findSocket(st);
    if (st.socket < 0 || !sockets_.contains(st.socket)) return 0;
    tcp_info info{};
    socklen_t len = sizeof info;
    if (::getsockopt(st.socket, IPPROTO_TCP, TCP_INFO, &info, &len) != 0) return 0;
    return realSeconds() - info.tcpi_last_data_recv / 1000.0;
}

void Driver::step(int maxWaitMs) {
    int running = 0;
    curl_multi_perform(multi_, &running);
    std::vector<std::pair<CURL*, CURLcode>> done;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg == CURLMSG_DONE) done.emplace_back(msg->easy_handle, msg->data.result);
    }
    for (auto& [easy, rc] : done) hopDone(easy, rc);

    // The limits curl cannot keep exactly (a byte of a header line it has not finished, a
    // download's limit that follows its length), and cancellations that arrived while curl had
    // nothing to report.
    const double now = realSeconds();
    std::vector<std::pair<std::shared_ptr<TransferState>, NetError>> stopped;
    bool watching = false;
    for (auto& [easy, st] : active_) {
        if (st->cancelRequested) {
            stopped.emplace_back(st, engineError(ErrorCode::Cancelled, "cancelled"));
            continue;
        }
        double whole = st->limits.timeout;
        if (whole <= 0 && st->limits.scaledTimeout)
            whole = scaledLimit(st->limits.downloadFloor, st->limits.downloadRate, st->limits.downloadCeiling,
                                st->expected, st->received);
        if (whole > 0) {
            watching = true;
            if (now - st->startReal >= whole) {
                stopped.emplace_back(st, engineError(ErrorCode::TimedOut, base::stringf("took longer than %g s", whole),
                                                     CURLE_OPERATION_TIMEDOUT));
                continue;
            }
        }
        if (st->limits.noProgress > 0) {
            watching = true;
            if (now - st->lastActivity >= st->limits.noProgress)
                st->lastActivity = std::max(st->lastActivity, lastByteArrived(*st));
            if (now - st->lastActivity >= st->limits.noProgress) {
                stopped.emplace_back(st, engineError(ErrorCode::NoProgress,
                                                     base::stringf("no progress for %g s", st->limits.noProgress),
                                                     CURLE_OPERATION_TIMEDOUT));
            }
        }
    }
    for (auto& [st, error] : stopped) finish(st, error);
    if (!stopped.empty() || !done.empty()) return;  // let the caller look before waiting

    int wait = maxWaitMs;
    if (watching) wait = std::min(wait, 20);
    curl_multi_poll(multi_, nullptr, 0, wait, nullptr);
}

}  // namespace net::detail
