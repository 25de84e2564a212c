#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/NetError.h"
#include "platform/net/Request.h"

namespace net {

// What came back: the last reply of the redirect chain, or the error that ended the transfer.
// A transfer that failed after the reply began keeps the status and headers it had seen.
struct Response {
    int status = 0;                // 0 when no reply came
    Headers headers;               // in arrival order; several Set-Cookie entries kept
    std::string contentType;       // the Content-Type header as sent, or empty
    std::string body;              // raw bytes of a whole reply (empty on error and for downloads to a file)
    std::string url;               // the address that answered, after redirects
    std::optional<NetError> error; // transport error; unset when a reply arrived whole

    bool ok2xx() const { return !error && status >= 200 && status <= 299; }
    // First value of a header, names compared without regard to case.
    std::optional<std::string> header(std::string_view name) const;
    std::vector<std::string> headerValues(std::string_view name) const;
    // Media type of the reply, lower case, parameters dropped ("text/html").
    std::string mimeType() const;
    // Every Set-Cookie value joined with ", " (the form the service's login reply is read in);
    // nothing when the reply set none.
    std::optional<std::string> setCookieJoined() const;
    std::optional<std::string> lastSetCookie() const;
};

bool equalsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace net
