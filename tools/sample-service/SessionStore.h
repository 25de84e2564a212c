#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sample {

// Live login sessions: random token -> user id. Memory only; the oldest session goes first
// when there are too many, so a client looping over logins cannot grow it without bound.
class SessionStore {
public:
    static constexpr std::size_t kMaxSessions = 1024;

    std::string open(std::int64_t uid);
    std::optional<std::int64_t> find(std::string_view token) const;
    bool close(std::string_view token);
    std::size_t count() const;

    // Values of every cookie named `name` in the request's "Cookie" headers. The app sends back
    // the raw "Set-Cookie" text it was given, attributes and all, so "; Path=/" is skipped too.
    static std::vector<std::string> cookieValues(const std::vector<std::string>& cookieHeaders, std::string_view name);

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::int64_t, std::less<>> sessions_;
    std::deque<std::string> order_;
};

}  // namespace sample
