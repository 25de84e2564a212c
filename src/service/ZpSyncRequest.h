#pragma once
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "service/ZpRequestFrame.h"

// The few service requests that use the blocking transfer (HttpUtil) instead of the HTTP client:
// on a new concurrent queue "ZGBComics.queue", a GET of the base address followed by
// `addressTail` (its inline JSON is escaped by the transfer), typed
// application/x-www-form-urlencoded, with no "Cookie" header of its own: only the shared
// cookie store's cookies go along. Callers write only integers into the tail, never reply text.
//
// On the work queue the reply is parsed; "status" true runs `build` there (records are made
// off the main thread) and its result delivers success on the main thread. Every other outcome
// reaches failure on the main thread: the transfer's error (no console line), the parse error,
// or the service's error record of a refusal (nothing when it has none).
class ZpSyncRequest {
public:
    // The tree is the builder's: it may move parts out of it rather than copy them.
    using Build = std::function<std::function<void()>(nlohmann::json& reply)>;

    static void send(std::string addressTail, Build build, ZpRequestFrame::Failure failure);
};
