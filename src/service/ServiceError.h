#pragma once
#include <string>

#include "platform/base/Error.h"

namespace net {
struct NetError;
}

// The two error kinds that requests make themselves, besides the service's own error record
// (ZpApiUtil::zgbServerError).
class ServiceError {
public:
    // No connection, time-out, a refused address, or (for the styles that count it so) an HTTP
    // status outside 200-299. Code: the net::ErrorCode; user information: the description,
    // "kind" (the code's name) and "status" when a reply came.
    static constexpr const char* kTransportDomain = "transport";
    // A reply body that is not a JSON object. Code 3840, the description gives positions only.
    static constexpr const char* kJsonDomain = "json";
    static constexpr int kJsonParseCode = 3840;

    static base::Error transport(const net::NetError& error, int httpStatus = 0);
    static base::Error jsonParse(const std::string& why);
    // A reply refused for its size (its bytes, its values or the memory budget: BodyTooLarge):
    // asking again brings the same, so screens of whole lists say so rather than "try again".
    static bool isReplyTooLarge(const base::Error& error);
};
