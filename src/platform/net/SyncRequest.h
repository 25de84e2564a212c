#pragma once
#include <string>

#include "platform/net/Request.h"

namespace net {

// The synchronous-transfer request shape (send it with HttpClient::sendSynchronously from a
// worker): GET, the client's whole-transfer limit (60 s), gives up after `noProgressSeconds`
// without a byte moving, with the same connect limit. Any status comes back with its body as bytes; only a
// transport failure is an error. Pass an address with raw JSON in it through escapeUrl first.
Request syncRequest(std::string url, double noProgressSeconds = 10.0);

}  // namespace net
