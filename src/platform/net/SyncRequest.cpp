/*
 * Builds a GET whose connect limit equals its no-progress limit, leaving the whole-transfer limit
 * unset.
 */
#include "platform/net/SyncRequest.h"

namespace net {

Request syncRequest(std::string url, double noProgressSeconds) {
    Request request;
    request.url = std::move(url);
    request.noProgressTimeout = noProgressSeconds;
    request.connectTimeout = noProgressSeconds;
    return request;
}

}  // namespace net
