#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

enum class Method { Get, Post };

// "GET" / "post" / "Get"... -> the method; any other text (PUT, DELETE, "") -> nothing, so the
// caller drops the request.
std::optional<Method> methodFromName(std::string_view name);
const char* methodName(Method method);

using Headers = std::vector<std::pair<std::string, std::string>>;

// Where the "Cookie" header of a request comes from.
enum class CookieMode {
    Jar,       // the shared jar's cookies for the address (no header when it has none)
    Explicit,  // exactly Request::cookieHeader, sent even when empty; the jar is not consulted
    None,      // no Cookie header at all, the jar is not consulted
};

// Progress: bytes so far and the expected total, or -1 when the other side did not say.
using ProgressCallback = std::function<void(int64_t done, int64_t expected)>;

struct Request {
    Method method = Method::Get;
    std::string url;
    // Sent in this order. A "Cookie" entry here is taken as an explicit cookie header.
    Headers headers;
    std::string body;  // POST only

    CookieMode cookieMode = CookieMode::Jar;
    std::string cookieHeader;  // for CookieMode::Explicit
    // Set-Cookie of every reply (redirects included) goes into the jar unless this is off.
    bool storeReplyCookies = true;

    // Seconds. Unset: the client's default (see HttpClient::Config). Zero or less: no limit,
    // except on a blocking transfer, which then gets the client's whole-transfer limit.
    std::optional<double> timeout;          // whole transfer, redirects included
    std::optional<double> connectTimeout;   // each connection attempt
    std::optional<double> noProgressTimeout;  // gives up after this long without a byte moving
    // Reply body cap in bytes; unset: the client's default.
    std::optional<size_t> maxBodyBytes;
    // Media types ("text/html") the reply may have when it has a body; empty accepts any.
    std::vector<std::string> acceptContentTypes;
    bool followRedirects = true;
    // A pure read (pictures, package downloads): the transport may send it again by itself
    // when the kept-alive connection it went out on turns out closed before a byte of the
    // reply came. Anything else may change data (posts, uploads, actions that write through a
    // GET), and the service may have stored it before the connection went: it goes out once
    // and fails once, and only the user's own retry sends it again. A post or upload also
    // takes a new connection, so a kept-alive one closed while idle cannot fail it.
    bool mayResend = false;

    // Streams the body into this file instead of memory. The file appears there only when the
    // transfer ends with a 2xx status: it is written under a temporary name next to it and
    // renamed at the end, and removed on any failure.
    std::string downloadPath;
    bool overwriteDownload = false;  // else an existing file at downloadPath is an error

    // Called on the main thread, coalesced (the latest numbers when the call runs).
    ProgressCallback uploadProgress;
    ProgressCallback downloadProgress;

    void setHeader(std::string name, std::string value);
    // Explicit cookie header; empty text sends a present-but-empty header.
    void setCookieHeader(std::string value);
};

}  // namespace net
