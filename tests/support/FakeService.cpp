#include "support/FakeService.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <list>
#include <map>
#include <set>
#include <mutex>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "platform/base/RunLoop.h"

namespace test {
namespace fake_detail {

// Case-insensitive ASCII comparison, used for header names. Each byte is cast to unsigned char
// before tolower so bytes above 127 never reach it as negative values.
bool sameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

// Strips only spaces and tabs from both ends; an all-blank input gives an empty string. For
// example "  a b\t" becomes "a b".
std::string trimmed(std::string_view text) {
    size_t a = text.find_first_not_of(" \t");
    if (a == std::string_view::npos) return {};
    size_t b = text.find_last_not_of(" \t");
    return std::string(text.substr(a, b - a + 1));
}

// Splits on '&', then each segment at its first '=', URL-decoding both halves with '+' read as a
// space. Empty segments are skipped, a name without '=' gets an empty value, and duplicates are
// kept in order, so "a=1&&b" gives (a,1),(b,""). The loop runs while pos <= size so the last
// segment is read; setting pos = end + 1 then ends it.
std::vector<std::pair<std::string, std::string>> decodeForm(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('&', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string segment(text.substr(pos, end - pos));
        if (!segment.empty()) {
            size_t eq = segment.find('=');
            std::string name = eq == std::string::npos ? segment : segment.substr(0, eq);
            std::string value = eq == std::string::npos ? std::string() : segment.substr(eq + 1);
            out.emplace_back(httplib::detail::decode_url(name, true), httplib::detail::decode_url(value, true));
        }
        pos = end + 1;
    }
    return out;
}

void pauseBriefly(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Reads and writes one accepted socket for cpp-httplib, keeping the bytes of the current
// request as they were sent.
class RecordingStream final : public httplib::Stream {
public:
    // stopping refers to the owner's flag, which must outlive the stream; every wait loop checks
    // it so stop() can end a connection promptly.
    RecordingStream(int fd, const std::atomic<bool>& stopping) : fd_(fd), stopping_(stopping) {}

    // Bytes left over from the last recv count as readable without touching the socket; otherwise
    // this waits up to 5 seconds.
    bool is_readable() const override { return pos_ < buffer_.size() || waitReadable(5.0); }
    // Reports false once the stream is dropped, or if the socket does not become writable within 5
    // seconds or shows an error or hang-up.
    bool is_writable() const override {
        pollfd p{fd_, POLLOUT, 0};
        return !dropped_ && ::poll(&p, 1, 5000) > 0 && !(p.revents & (POLLERR | POLLHUP));
    }
    // Refills from the socket only after the buffer is used up, passing fill's 0 (peer closed) or
    // -1 straight back. Each byte handed to cpp-httplib is also appended to raw_, so raw() holds
    // exactly what it has consumed; bytes of a following pipelined request stay in buffer_ until
    // read.
    ssize_t read(char* ptr, size_t size) override {
        if (pos_ == buffer_.size()) {
            int got = fill(5.0);
            if (got <= 0) return got;
        }
        size_t n = std::min(size, buffer_.size() - pos_);
        std::memcpy(ptr, buffer_.data() + pos_, n);
        raw_.append(buffer_.data() + pos_, n);
        pos_ += n;
        return static_cast<ssize_t>(n);
    }
    // Loops until every byte is sent. MSG_NOSIGNAL makes a closed peer return an error instead of
    // raising SIGPIPE; EINTR and EAGAIN wait up to 50 ms for writability and retry. Once the
    // stream is dropped or the service stops, it returns -1 at once.
    ssize_t write(const char* ptr, size_t size) override {
        size_t sent = 0;
        while (sent < size) {
            if (dropped_ || stopping_) return -1;
            ssize_t n = ::send(fd_, ptr + sent, size - sent, MSG_NOSIGNAL);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
                pollfd p{fd_, POLLOUT, 0};
                ::poll(&p, 1, 50);
                continue;
            }
            if (n <= 0) return -1;
            sent += static_cast<size_t>(n);
        }
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { address(false, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { address(true, ip, port); }
    socket_t socket() const override { return fd_; }

    // Waits for the next request; false when the peer closed, time ran out or the service stops.
    bool waitForRequest(double seconds) { return pos_ < buffer_.size() || fill(seconds) > 0; }
    void beginRequest() { raw_.clear(); }
    const std::string& raw() const { return raw_; }

    // Closes the connection under the server's feet: the client sees it dropped.
    void drop() {
        // The flag is set before the shutdown so write, is_writable and waitReadable give up
        // instead of touching the dead socket. The client then reads end-of-stream.
        dropped_ = true;
        ::shutdown(fd_, SHUT_RDWR);
    }
    bool dropped() const { return dropped_; }

    // Resets the connection: closing it then sends RST, not FIN.
    void reset() {
        // A linger of zero makes close() send RST. There is no shutdown here, and serve skips its
        // own shutdown after a reset, since a shutdown would send FIN first.
        linger hard{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        dropped_ = true;
        reset_ = true;
    }
    bool wasReset() const { return reset_; }

    // Blocks until the client has closed its side (it gave up) or the service stops.
    void waitUntilClientLeaves() {
        // Capped at 60 seconds. POLLRDHUP reports a peer half-close. When data is pending instead,
        // it is only peeked and never consumed, so poll keeps returning at once; the 5 ms pause
        // keeps this from spinning.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!stopping_ && std::chrono::steady_clock::now() < limit) {
            pollfd p{fd_, static_cast<short>(POLLIN | POLLRDHUP), 0};
            int r = ::poll(&p, 1, 20);
            if (r < 0 && errno != EINTR) return;
            if (r > 0) {
                if (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) return;
                char byte;
                if (::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0) return;
                pauseBriefly(5);
            }
        }
    }

private:
    // Polls in 10 ms slices so a stop or drop is noticed quickly. EINTR retries, other poll errors
    // return false, and running out of time returns false.
    bool waitReadable(double seconds) const {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!stopping_ && !dropped_) {
            pollfd p{fd_, POLLIN, 0};
            int r = ::poll(&p, 1, 10);
            if (r > 0) return true;
            if (r < 0 && errno != EINTR) return false;
            if (std::chrono::steady_clock::now() >= limit) return false;
        }
        return false;
    }
    // >0: bytes buffered; 0: peer closed; -1: error, time-out or stop.
    int fill(double seconds) {
        // The buffer is emptied before waiting, so on any failure it stays empty with pos_ at 0. A
        // single recv takes at most 64 KiB.
        buffer_.clear();
        pos_ = 0;
        if (!waitReadable(seconds)) return -1;
        char chunk[65536];
        ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) return n == 0 ? 0 : -1;
        buffer_.assign(chunk, static_cast<size_t>(n));
        return static_cast<int>(n);
    }
    void address(bool local, std::string& ip, int& port) const {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        int rc = local ? ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len)
                       : ::getpeername(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        // Only IPv4 addresses are filled in; otherwise ip and port are left as they were.
        if (rc != 0 || addr.ss_family != AF_INET) return;
        auto* in = reinterpret_cast<sockaddr_in*>(&addr);
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        ip = text;
        port = ntohs(in->sin_port);
    }

    int fd_;
    const std::atomic<bool>& stopping_;
    // buffer_ holds the last chunk received and pos_ how much of it has been handed out. raw_
    // holds this request's bytes since beginRequest.
    std::string buffer_;
    size_t pos_ = 0;
    std::string raw_;
    bool dropped_ = false;
    bool reset_ = false;
};

// handle is called by cpp-httplib on the connection's own thread, so this per-thread pointer lets
// it find that connection's stream. serve sets it and clears it again; it is null on any other
// thread.
thread_local RecordingStream* tCurrentStream = nullptr;

// Only to reach process_request, which parses one request from any Stream. cpp-httplib
// stops streaming a reply body when it believes it is shutting down, which it reads from its
// listening socket: ours stands in for it.
class RecordingServer : public httplib::Server {
public:
    using httplib::Server::process_request;
    // Set to the live listening socket while running and to -1 in stop.
    void setListeningSocket(int fd) { svr_sock_ = fd; }
};

// Rebuilds the header list from the raw bytes, keeping the order, case and duplicates as sent. It
// reads only up to the blank line, skips the request line and any line without ':', and trims
// names and values. For example "GET / HTTP/1.1\r\nHost: x\r\n\r\n" gives [(Host, x)].
std::vector<std::pair<std::string, std::string>> rawHeaders(const std::string& raw) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t end = raw.find("\r\n\r\n");
    std::string_view block(raw.data(), end == std::string::npos ? raw.size() : end);
    size_t pos = block.find("\r\n");  // skip the request line
    while (pos != std::string_view::npos && pos < block.size()) {
        pos += 2;
        size_t next = block.find("\r\n", pos);
        std::string_view line = block.substr(pos, next == std::string_view::npos ? std::string_view::npos : next - pos);
        size_t colon = line.find(':');
        if (colon != std::string_view::npos) out.emplace_back(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
        pos = next;
    }
    return out;
}

}  // namespace fake_detail

using namespace fake_detail;

struct FakeService::Impl {
    struct Route {
        // Used when nothing else matches; it is copied out for each request, so it serves every
        // one.
        std::optional<FakeReply> standing;
        // Each entry is used once, first in first out, ahead of the standing reply.
        std::deque<FakeReply> queued;
        // Standing replies for requests whose "value" has a key with a given text.
        std::vector<std::pair<std::pair<std::string, std::string>, FakeReply>> when;
    };
    // done is set by the thread after serve returns, which lets acceptLoop join and remove
    // finished entries.
    struct Connection {
        std::thread thread;
        std::atomic<bool> done{false};
    };

    Options options;
    RecordingServer server;
    int listenFd = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::thread acceptThread;

    // Guards recorded, routes and held; heldChanged waits on it.
    mutable std::mutex mutex;
    std::vector<RecordedRequest> recorded;
    std::map<std::string, Route> routes;
    std::set<std::string> held;         // actions whose replies wait for release()
    std::condition_variable heldChanged;

    std::mutex connectionsMutex;
    // A std::list, so an element's address stays valid while its thread's lambda holds a reference
    // to it.
    std::list<Connection> connections;

    void start();
    void stop();
    void acceptLoop();
    void serve(int fd);
    void handle(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader);
    FakeReply pick(const std::string& path, const nlohmann::json& value);
    void apply(const FakeReply& reply, httplib::Response& res, RecordingStream* stream);
    void pause(double seconds) const;
};

// SIGPIPE is ignored for the whole process, so writes to closed sockets fail with an error. Every
// method matches the ".*" pattern and goes to handle; the methods that carry a body get a
// ContentReader so handle can read multipart parts itself. Port 0 lets the kernel choose a port,
// which getsockname then reads back. Throws if binding or listening fails.
void FakeService::Impl::start() {
    std::signal(SIGPIPE, SIG_IGN);
    auto get = [this](const httplib::Request& req, httplib::Response& res) { handle(req, res, nullptr); };
    auto withBody = [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
        handle(req, res, &reader);
    };
    server.Get(".*", get);
    server.Post(".*", withBody);
    server.Put(".*", withBody);
    server.Patch(".*", withBody);
    server.Delete(".*", withBody);
    server.Options(".*", get);

    listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    ::setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd, 128) != 0) {
        throw std::runtime_error("fake service: cannot listen on 127.0.0.1");
    }
    socklen_t len = sizeof addr;
    ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    server.setListeningSocket(listenFd);
    acceptThread = std::thread([this] { acceptLoop(); });
}

// stopping is set and held is cleared under the mutex, so every handler waiting in handle sees its
// predicate as true once notified. The accept thread is joined before the connection threads so no
// new connection can appear during those joins. Connection threads end because their waits check
// stopping.
void FakeService::Impl::stop() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
        held.clear();
    }
    heldChanged.notify_all();
    ::shutdown(listenFd, SHUT_RDWR);  // wakes the accept loop at once
    if (acceptThread.joinable()) acceptThread.join();
    {
        std::lock_guard lock(connectionsMutex);
        for (auto& c : connections) {
            if (c.thread.joinable()) c.thread.join();
        }
        connections.clear();
    }
    server.setListeningSocket(-1);
    if (listenFd >= 0) ::close(listenFd);
}

// The 50 ms poll lets the loop notice stopping. After stop's shutdown, poll wakes, accept fails
// and the loop checks the flag again. TCP_NODELAY makes small writes, such as byte-by-byte
// trickles, leave at once. Finished connections are pruned on each new accept.
void FakeService::Impl::acceptLoop() {
    while (!stopping) {
        pollfd p{listenFd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        std::lock_guard lock(connectionsMutex);
        connections.remove_if([](Connection& c) {
            if (!c.done) return false;
            c.thread.join();
            return true;
        });
        auto& c = connections.emplace_back();
        c.thread = std::thread([this, fd, &c] {
            serve(fd);
            c.done = true;
        });
    }
}

// The first request is awaited for up to 5 seconds, and later ones on a kept-alive connection for
// up to 60. The loop ends on a parse failure, on a close the request asked for, when keep-alive is
// off, or after a drop.
void FakeService::Impl::serve(int fd) {
    RecordingStream stream(fd, stopping);
    tCurrentStream = &stream;
    double idle = 5.0;
    while (!stopping && stream.waitForRequest(idle)) {
        stream.beginRequest();
        bool closed = false;
        bool ok = server.process_request(stream, !options.keepAlive, closed, nullptr);
        if (!ok || closed || !options.keepAlive || stream.dropped()) break;
        idle = 60.0;  // a kept-alive connection waits for the client's next request
    }
    tCurrentStream = nullptr;
    // After a reset, shutdown is skipped so that close sends RST, not FIN.
    if (!stream.wasReset()) ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

// Checks in this order: the conditional entries in list order (only when value is a JSON object),
// then the front of the queue, then the standing reply, else 404. A string field is compared by
// its content and any other field by its JSON text, so {"id":3} matches the text "3" and
// {"ok":true} matches "true". An unknown path also gets 404.
FakeReply FakeService::Impl::pick(const std::string& path, const nlohmann::json& value) {
    std::lock_guard lock(mutex);
    auto it = routes.find(path);
    if (it == routes.end()) return FakeReply::text("not found", "text/plain", 404);
    if (value.is_object()) {
        for (const auto& [condition, reply] : it->second.when) {
            auto field = value.find(condition.first);
            if (field == value.end()) continue;
            const std::string text = field->is_string() ? field->get<std::string>() : field->dump();
            if (text == condition.second) return reply;
        }
    }
    if (!it->second.queued.empty()) {
        FakeReply reply = std::move(it->second.queued.front());
        it->second.queued.pop_front();
        return reply;
    }
    if (it->second.standing) return *it->second.standing;
    return FakeReply::text("not found", "text/plain", 404);
}

// Sleeps in 5 ms slices so a stop cuts the pause short.
void FakeService::Impl::pause(double seconds) const {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!stopping && std::chrono::steady_clock::now() < limit) pauseBriefly(5);
}

// The action is the path after "/app/", for example "/app/login" gives "login"; other paths have
// none. Headers come from the raw bytes, so Host and Cookie are matched case-insensitively and a
// later duplicate overwrites an earlier one. A Cookie header that is present but empty is recorded
// as Empty.
void FakeService::Impl::handle(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader) {
    RecordingStream* stream = tCurrentStream;
    RecordedRequest rec;
    rec.method = req.method;
    rec.path = req.path;
    if (rec.path.rfind("/app/", 0) == 0) rec.action = rec.path.substr(5);
    if (size_t q = req.target.find('?'); q != std::string::npos) rec.query = req.target.substr(q + 1);
    rec.queryParams = decodeForm(rec.query);
    if (stream) rec.headers = rawHeaders(stream->raw());
    for (const auto& [name, value] : rec.headers) {
        if (sameText(name, "Host")) rec.host = value;
        if (sameText(name, "Cookie")) {
            rec.cookie = value.empty() ? CookieHeader::Empty : CookieHeader::Valued;
            rec.cookieValue = value;
        }
    }
    if (reader) {
        if (req.is_multipart_form_data()) {
            (*reader)(
                [&](const httplib::MultipartFormData& part) {
                    rec.parts.push_back(RecordedPart{part.name, part.filename, part.content_type, {}});
                    return true;
                },
                [&](const char* data, size_t size) {
                    if (!rec.parts.empty()) rec.parts.back().bytes.append(data, size);
                    return true;
                });
        } else {
            (*reader)([&](const char* data, size_t size) {
                rec.body.append(data, size);
                return true;
            });
        }
    }
    // Read after the body so raw() includes it; rawBody holds the bytes after the header block as
    // they came over the wire.
    if (stream) {
        const std::string& raw = stream->raw();
        if (const size_t end = raw.find("\r\n\r\n"); end != std::string::npos) rec.rawBody = raw.substr(end + 4);
    }
    // A prefix match, so a type followed by "; charset=..." still counts.
    if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0) {
        rec.formFields = decodeForm(rec.body);
    }
    // "value" is taken from form fields first and from the query only if the form has none; the
    // first occurrence wins.
    for (const auto* list : {&rec.formFields, &rec.queryParams}) {
        if (rec.valueText) break;
        for (const auto& [name, value] : *list) {
            if (name == "value") {
                rec.valueText = value;
                break;
            }
        }
    }
    // The reply is chosen and the request recorded before any hold, so a held request already
    // counts as arrived, and replies set while it is held do not change its answer.
    FakeReply reply = pick(rec.path, rec.value());
    const std::string action = rec.action;
    {
        std::lock_guard lock(mutex);
        recorded.push_back(std::move(rec));
    }
    // The empty task wakes a run loop blocked in waitForRequests so its condition is checked
    // again.
    base::RunLoop::main().post([] {});  // wakes a test waiting on the run loop
    if (!action.empty()) {
        std::unique_lock lock(mutex);
        heldChanged.wait(lock, [&] { return stopping || !held.contains(action); });
    }
    apply(reply, res, stream);
}

// The delay applies first to every reply. Then the first match wins: reset, raw bytes, drop or
// stall, or else a normal response. The failure branches need a stream, and the 500 they set never
// reaches the client because writes to a dropped stream fail.
void FakeService::Impl::apply(const FakeReply& reply, httplib::Response& res, RecordingStream* stream) {
    if (reply.delay > 0) pause(reply.delay);
    if (reply.reset && stream) {
        stream->reset();
        res.status = 500;
        return;
    }
    if (reply.raw && stream) {
        const std::string& bytes = *reply.raw;
        // Without a trickle all bytes go at once. Otherwise the first trickleFrom bytes go at once
        // and the rest go one byte at a time with a pause after each. For example, 10 bytes with
        // trickleFrom 4 and trickle 0.1 send 4 bytes, then 6 single bytes 0.1 s apart. The drop
        // afterwards keeps cpp-httplib's own response from following.
        const size_t atOnce = reply.trickle <= 0 ? bytes.size() : std::min(reply.trickleFrom, bytes.size());
        if (atOnce > 0) stream->write(bytes.data(), atOnce);
        if (reply.trickle > 0) {
            for (size_t i = atOnce; i < bytes.size() && !stopping; ++i) {
                if (stream->write(bytes.data() + i, 1) < 0) break;
                pause(reply.trickle);
            }
        }
        stream->drop();
        res.status = 500;
        return;
    }
    if ((reply.drop || reply.stall) && stream) {
        if (reply.stall) stream->waitUntilClientLeaves();
        stream->drop();
        res.status = 500;
        return;
    }
    res.status = reply.status;
    for (const auto& [name, value] : reply.headers) res.set_header(name, value);
    // stallAfter takes precedence over dropAfter, and the limit is capped at the body size. For
    // example, a 100-byte body with dropAfter 40 declares a length of 100, writes 40 bytes, and
    // then the provider returns false so the reply ends short.
    const bool cut = reply.stallAfter || reply.dropAfter;
    if (!cut && !reply.noLength) {
        res.set_content(reply.body, reply.contentType);
        return;
    }
    const size_t limit = std::min(reply.body.size(), reply.stallAfter ? *reply.stallAfter
                                                     : reply.dropAfter ? *reply.dropAfter
                                                                       : reply.body.size());
    // The body is copied into a shared_ptr because the provider lambda is kept by the response and
    // runs after this function returns.
    auto body = std::make_shared<std::string>(reply.body);
    const bool stall = reply.stallAfter.has_value();
    auto emit = [body, limit, cut, stall, stream](size_t offset, httplib::DataSink& sink) {
        // Writes everything from offset up to the limit in one call; later calls at or past the
        // limit write nothing.
        if (offset < limit && !sink.write(body->data() + offset, limit - offset)) return false;
        if (cut) {
            if (stall && stream) stream->waitUntilClientLeaves();
            return false;
        }
        return true;
    };
    if (reply.noLength) {
        // With no length the body is sent chunked. sink.done() ends it properly only when no cut
        // was asked for.
        res.set_chunked_content_provider(reply.contentType, [emit](size_t offset, httplib::DataSink& sink) {
            if (!emit(offset, sink)) return false;
            sink.done();
            return true;
        });
    } else {
        res.set_content_provider(body->size(), reply.contentType,
                                 [emit](size_t offset, size_t, httplib::DataSink& sink) { return emit(offset, sink); });
    }
}

// ---- FakeReply / RecordedRequest ----

FakeReply FakeReply::json(std::string body, int status) {
    FakeReply reply;
    reply.body = std::move(body);
    reply.status = status;
    return reply;
}

FakeReply FakeReply::text(std::string body, std::string contentType, int status) {
    FakeReply reply;
    reply.body = std::move(body);
    reply.contentType = std::move(contentType);
    reply.status = status;
    return reply;
}

// Returns the reply so calls can be chained; repeated names are kept and all of them are sent.
FakeReply& FakeReply::header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
}

// Returns the first header whose name matches case-insensitively.
std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& [n, v] : headers) {
        if (sameText(n, name)) return v;
    }
    return std::nullopt;
}

// Parses without throwing. A missing or invalid value gives JSON null, so pick skips the
// conditional replies for it.
nlohmann::json RecordedRequest::value() const {
    if (!valueText) return nullptr;
    auto parsed = nlohmann::json::parse(*valueText, nullptr, false);
    return parsed.is_discarded() ? nlohmann::json() : parsed;
}

// ---- FakeService ----

FakeService::FakeService() : FakeService(Options{}) {}

// The options are stored before start so serve reads the final keepAlive.
FakeService::FakeService(Options options) : impl_(std::make_unique<Impl>()) {
    impl_->options = options;
    impl_->start();
}

FakeService::~FakeService() { impl_->stop(); }

int FakeService::port() const { return impl_->port; }

std::string FakeService::baseUrl(std::string_view host) const {
    return "http://" + std::string(host) + ":" + std::to_string(impl_->port) + "/";
}

std::string FakeService::appBase(std::string_view host) const { return baseUrl(host) + "app/"; }

std::string FakeService::url(std::string_view path, std::string_view host) const {
    // One leading slash is stripped so the base's trailing slash is not doubled.
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    return baseUrl(host) + std::string(path);
}

// Replaces any earlier standing reply for the route "/app/<action>".
void FakeService::reply(std::string_view action, FakeReply reply) { replyAt("/app/" + std::string(action), std::move(reply)); }

void FakeService::replyAt(std::string_view path, FakeReply reply) {
    // Adds a leading slash, so "x" and "/x" name the same route.
    std::string key = path.empty() || path.front() != '/' ? "/" + std::string(path) : std::string(path);
    std::lock_guard lock(impl_->mutex);
    impl_->routes[key].standing = std::move(reply);
}

// Appends, so conditions added earlier are checked first; replyWhenFirst inserts at the front to
// win over them.
void FakeService::replyWhen(std::string_view action, std::string_view key, std::string_view text, FakeReply reply) {
    std::lock_guard lock(impl_->mutex);
    impl_->routes["/app/" + std::string(action)].when.push_back({{std::string(key), std::string(text)}, std::move(reply)});
}

void FakeService::replyWhenFirst(std::string_view action, std::string_view key, std::string_view text, FakeReply reply) {
    std::lock_guard lock(impl_->mutex);
    auto& when = impl_->routes["/app/" + std::string(action)].when;
    when.insert(when.begin(), {{std::string(key), std::string(text)}, std::move(reply)});
}

// Requests to this action are still recorded, but their reply waits until release() or stop. This
// also covers requests already waiting in handle.
void FakeService::hold(std::string_view action) {
    std::lock_guard lock(impl_->mutex);
    impl_->held.insert(std::string(action));
}

// Notifies outside the lock, so woken handlers can take the mutex at once.
void FakeService::release(std::string_view action) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->held.erase(std::string(action));
    }
    impl_->heldChanged.notify_all();
}

void FakeService::queueReply(std::string_view action, FakeReply reply) {
    queueReplyAt("/app/" + std::string(action), std::move(reply));
}

void FakeService::queueReplyAt(std::string_view path, FakeReply reply) {
    std::string key = path.empty() || path.front() != '/' ? "/" + std::string(path) : std::string(path);
    std::lock_guard lock(impl_->mutex);
    impl_->routes[key].queued.push_back(std::move(reply));
}

std::vector<RecordedRequest> FakeService::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->recorded;
}

// Only paths under /app/ carry an action, so other requests never match.
std::vector<RecordedRequest> FakeService::requestsFor(std::string_view action) const {
    std::lock_guard lock(impl_->mutex);
    std::vector<RecordedRequest> out;
    for (const auto& r : impl_->recorded) {
        if (r.action == action) out.push_back(r);
    }
    return out;
}

size_t FakeService::requestCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->recorded.size();
}

// Returns a default-constructed record when nothing has arrived yet.
RecordedRequest FakeService::lastRequest() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->recorded.empty() ? RecordedRequest{} : impl_->recorded.back();
}

void FakeService::clearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->recorded.clear();
}

// Runs the main run loop until enough requests are recorded; handle's posted task wakes it after
// each one. Held requests already count. With realSeconds it passes that limit, otherwise it calls
// the one-argument runUntil.
bool FakeService::waitForRequests(size_t count, std::optional<double> realSeconds) const {
    auto arrived = [&] { return requestCount() >= count; };
    auto& loop = base::RunLoop::main();
    return realSeconds ? loop.runUntil(arrived, *realSeconds) : loop.runUntil(arrived);
}

}  // namespace test
