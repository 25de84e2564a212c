#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace test {

// One scripted answer of the fake service.
struct FakeReply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers;  // several Set-Cookie allowed
    double delay = 0;                  // real seconds before answering; keep it short
    bool stall = false;                // never answers; ends when the client gives up
    std::optional<size_t> stallAfter;  // headers and this many body bytes, then silence
    bool drop = false;                 // closes the connection without a reply
    std::optional<size_t> dropAfter;   // headers and this many body bytes, then closes
    bool noLength = false;             // body sent chunked, without a Content-Length
    // These bytes go out as they are instead of a built reply (status line and headers
    // included: garbage, lying lengths), then the connection closes. With `trickle`, one byte
    // every `trickle` real seconds (from `trickleFrom` on), until the client leaves.
    std::optional<std::string> raw;
    double trickle = 0;
    size_t trickleFrom = 0;            // the bytes before this offset go at once
    bool reset = false;                // the connection is reset (RST) instead of answered

    static FakeReply json(std::string body, int status = 200);
    static FakeReply text(std::string body, std::string contentType = "text/html; charset=utf-8", int status = 200);
    FakeReply& header(std::string name, std::string value);
};

struct RecordedPart {
    std::string name;
    std::string filename;
    std::string contentType;
    std::string bytes;
};

enum class CookieHeader { Absent, Empty, Valued };

// One request as it arrived.
struct RecordedRequest {
    std::string method;
    std::string path;    // decoded
    std::string action;  // the path after "/app/" ("show_article", "admin/add_theme_admin"), else empty
    std::string query;   // raw, without "?"
    std::string host;    // the Host header
    std::vector<std::pair<std::string, std::string>> queryParams;  // decoded, in order
    std::vector<std::pair<std::string, std::string>> formFields;   // decoded form body, in order
    std::optional<std::string> valueText;  // "value" from the form body, else from the query
    std::vector<RecordedPart> parts;       // multipart parts, in order
    std::vector<std::pair<std::string, std::string>> headers;  // exactly as sent, in order
    CookieHeader cookie = CookieHeader::Absent;
    std::string cookieValue;
    std::string body;  // raw body (empty for multipart)
    // The bytes after the header block exactly as they arrived (a multipart body whole:
    // boundaries, part headers, line ends; a chunked one with its chunk framing).
    std::string rawBody;

    std::optional<std::string> header(std::string_view name) const;
    // valueText parsed as JSON; null when absent or not JSON.
    nlohmann::json value() const;
};

// The community service on 127.0.0.1, a free port, its own threads (cpp-httplib does the
// HTTP; the connections are read through a recording stream so every header arrives exactly
// as sent, an empty "Cookie:" included). Unscripted paths answer 404.
class FakeService {
public:
    struct Options {
        bool keepAlive = true;
    };
    FakeService();
    explicit FakeService(Options options);
    ~FakeService();
    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;

    int port() const;
    // "http://127.0.0.1:<port>/"; another host name that reaches loopback ("localhost") may
    // be given to test what goes to which host.
    std::string baseUrl(std::string_view host = "127.0.0.1") const;
    std::string appBase(std::string_view host = "127.0.0.1") const;  // baseUrl + "app/"
    std::string url(std::string_view path, std::string_view host = "127.0.0.1") const;

    // Standing reply of an action under /app/, or of any other path ("/pics/a.jpg").
    void reply(std::string_view action, FakeReply reply);
    void replyAt(std::string_view path, FakeReply reply);
    // A standing reply of `action` for requests whose "value" has `key` with the text `text`
    // (a number compares as it is written: 12 matches "12"); it comes before the queued and the
    // standing replies.
    void replyWhen(std::string_view action, std::string_view key, std::string_view text, FakeReply reply);
    // The same, ahead of every reply given for a condition before it (a case that changes what
    // a page answers after its fixture gave one).
    void replyWhenFirst(std::string_view action, std::string_view key, std::string_view text, FakeReply reply);
    // One-time replies, used in order before the standing one.
    void queueReply(std::string_view action, FakeReply reply);
    void queueReplyAt(std::string_view path, FakeReply reply);

    // Replies of `action` wait (the request is recorded at once) until release(action), so a
    // test can let the clock run while a request is in flight. The transfer stays outstanding
    // work meanwhile: move the clock with UiDriver::advanceWhileInFlight, not advance(). A
    // stopping service answers everything it held.
    void hold(std::string_view action);
    void release(std::string_view action);

    std::vector<RecordedRequest> requests() const;
    // The requests of one action, in the order they arrived.
    std::vector<RecordedRequest> requestsFor(std::string_view action) const;
    size_t requestCount() const;
    RecordedRequest lastRequest() const;
    void clearRequests();
    // Runs the main run loop until `count` requests have arrived, at most `realSeconds`, or
    // the loop's hang limit when none is given (a hang fails the case).
    bool waitForRequests(size_t count, std::optional<double> realSeconds = std::nullopt) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace test
