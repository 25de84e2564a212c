#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Error.h"
#include "platform/net/NetError.h"
#include "platform/net/Request.h"
#include "platform/net/Response.h"

// One blocking HTTP transfer on the calling thread, handing back the raw reply bytes. For the
// few requests that need one; callers run it inside work on their own queue, never on the
// main thread (where the transfer is refused with a transport error).
//
// Set the address first: it makes a new request, so a method, header or body set before it is
// lost. The request has no reply cache, ends after the client's whole-transfer limit (60 s),
// and gives up after 10 s without progress. Cookies come from and go to
// the shared cookie store unless turned off; this class never writes a "Cookie" header of its
// own. Any reply with a body counts as bytes, whatever its status; only a transport failure is
// an error. Nothing is logged but the refused-body line.
class HttpUtil {
public:
    using Success = std::function<void(const std::string& bytes)>;
    using Failure = std::function<void(const base::Error& error)>;
    using Completion = std::function<void(const std::optional<std::string>& bytes, const std::optional<base::Error>& error)>;
    // What carries a transfer; tests put a scripted one in place.
    using Transport = std::function<net::Response(const net::Request& request)>;

    static constexpr double kNoProgressSeconds = 10.0;

    HttpUtil() = default;
    // initWithUrl:
    explicit HttpUtil(std::string_view address);

    // Escapes the whole address (blanks, quotes and braces of inline JSON become %XX; ":" "/"
    // "?" "=" "&" stay) and starts a fresh GET request for it. An address that is not http or
    // https is kept as refused: its transfer fails as a transport error without going out.
    void setHttpUrl(std::string_view address);
    // false: the shared cookie store neither adds its cookies nor keeps the reply's.
    void setHTTPShouldHandleCookies(bool handle);
    // "GET" or "POST" (any case); any other method makes the transfer fail.
    void setHttpMethod(std::string_view method);
    // Only on a POST request; otherwise logs "http request method is get" and sets nothing.
    void setHttpBody(std::string bytes);
    void setHttpBodyByString(std::string_view text);
    // Sets header `name` to `value`.
    void setHttpHead(std::string name, std::string value);

    // getStringFromHttp:failure: — bytes to success or the error to failure, exactly one, on
    // the calling thread. Empty callbacks are skipped.
    void getStringFromHttpFailure(const Success& success, const Failure& failure);
    // getStringFromHttp: — one callback with the bytes or the error.
    void getStringFromHttp(const Completion& completion);
    // The bytes, or nothing when the transfer failed.
    std::optional<std::string> getDataFromHTTP();
    // The "Set-Cookie" of the last reply (several joined with ", "); nothing before the first
    // transfer and when the last reply set none.
    const std::optional<std::string>& getHttpCookie() const { return cookie_; }

    const std::optional<std::string>& httpUrl() const { return httpUrl_; }
    const net::Request& request() const { return request_; }

    // Tests: replaces the transport of every HttpUtil (nullptr restores the real one).
    static void setTransportForTesting(Transport transport);

private:
    net::Response transfer();

    std::optional<std::string> httpUrl_;
    net::Request request_;
    // Why the address cannot go out; a fresh object has none yet.
    std::optional<net::NetError> addressRefused_ = net::NetError{net::ErrorCode::InvalidUrl, "no address was set", 0};
    bool methodRefused_ = false;
    std::optional<std::string> cookie_;
};
