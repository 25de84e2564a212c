/*
 * Keeps the single handler the application installs for return addresses, in process-wide state
 * guarded by a mutex and cleared by a reset hook. open queues delivery to the main run loop, and
 * parse splits an address into scheme, host, path and decoded query for the handlers to match on.
 */
#include "platform/ext/ReturnAddress.h"

#include <charconv>
#include <memory>
#include <mutex>

#include "platform/base/Log.h"
#include "platform/base/ResetHooks.h"
#include "platform/base/RunLoop.h"
#include "platform/net/Url.h"

namespace ext {

namespace {

struct ReturnAddressState {
    std::mutex mutex;
    std::shared_ptr<ReturnAddress::Handler> handler;
};

ReturnAddressState& returnAddressState() {
    // Created once on first use and never deleted. The reset hook is registered only that one
    // time.
    static ReturnAddressState* state = [] {
        auto* created = new ReturnAddressState();
        base::addResetHook([created] {
            std::lock_guard lock(created->mutex);
            created->handler.reset();
        });
        return created;
    }();
    return *state;
}

}  // namespace

void ReturnAddress::setHandler(Handler handler) {
    auto& state = returnAddressState();
    std::lock_guard lock(state.mutex);
    // An empty function is stored as nullptr, so hasHandler then reports false.
    state.handler = handler ? std::make_shared<Handler>(std::move(handler)) : nullptr;
}

bool ReturnAddress::hasHandler() {
    auto& state = returnAddressState();
    std::lock_guard lock(state.mutex);
    return state.handler != nullptr;
}

void ReturnAddress::open(std::string address) {
    // The handler is looked up when the task runs, not when open is called. A handler set in
    // between therefore still receives the address.
    base::RunLoop::main().post([address = std::move(address)] {
        std::shared_ptr<Handler> handler;
        {
            auto& state = returnAddressState();
            std::lock_guard lock(state.mutex);
            // A copy is taken under the lock and called outside it. The handler can then call
            // setHandler or open without deadlocking, and replacing the handler mid-call does not
            // destroy the one running.
            handler = state.handler;
        }
        if (!handler) {
            const auto parts = parse(address);
            base::Log::linef("No handler for the return address of scheme %s", parts ? parts->scheme.c_str() : "?");
            return;
        }
        (*handler)(address);
    });
}

// With duplicate keys, the first one wins.
std::optional<std::string> ReturnAddress::Parts::value(std::string_view name) const {
    for (const auto& [k, v] : query) {
        if (k == name) {
            return v;
        }
    }
    return std::nullopt;
}

// from_chars must consume the whole text: "-7" gives -7, "42x" or "+5" gives fallback. An
// out-of-range value such as "99999999999999999999" sets an error and also gives fallback.
long long ReturnAddress::Parts::intValue(std::string_view name, long long fallback) const {
    const auto text = value(name);
    if (!text || text->empty()) {
        return fallback;
    }
    long long out = 0;
    const char* begin = text->data();
    const char* end = begin + text->size();
    const auto [ptr, ec] = std::from_chars(begin, end, out);
    return (ec == std::errc() && ptr == end) ? out : fallback;
}

std::optional<ReturnAddress::Parts> ReturnAddress::parse(std::string_view address) {
    const size_t sep = address.find("://");
    // sep == 0 would mean an empty scheme.
    if (sep == std::string_view::npos || sep == 0) {
        return std::nullopt;
    }
    Parts parts;
    parts.scheme = std::string(address.substr(0, sep));
    std::string_view rest = address.substr(sep + 3);
    std::string_view query;
    if (const size_t q = rest.find('?'); q != std::string_view::npos) {
        query = rest.substr(q + 1);
        rest = rest.substr(0, q);
    }
    if (const size_t slash = rest.find('/'); slash != std::string_view::npos) {
        parts.host = std::string(rest.substr(0, slash));
        parts.path = std::string(rest.substr(slash));
    } else {
        parts.host = std::string(rest);
    }
    if (!query.empty()) {
        parts.query = net::parseForm(query);
    }
    return parts;
}

}  // namespace ext
