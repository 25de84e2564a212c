#pragma once
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sample {

// Live login sessions: random token -> user id. In memory, and in a file when one is given
// (so a sign-in outlasts a restart of the service); the oldest session goes first when there
// are too many, so a client looping over logins cannot grow it without bound.
class SessionStore {
public:
    static constexpr std::size_t kMaxSessions = 1024;

    // Keeps the sessions in `file` from now on: the ones it holds are read (lines
    // "<token> <uid>"; anything else is skipped) and every change rewrites it (owner-only,
    // through a temporary file). False when it cannot be written.
    bool keepIn(const std::filesystem::path& file);

    std::string open(std::int64_t uid);
    std::optional<std::int64_t> find(std::string_view token) const;
    bool close(std::string_view token);
    std::size_t count() const;

    // Values of every cookie named `name` in the request's "Cookie" headers. The app sends back
    // the raw "Set-Cookie" text it was given, attributes and all, so "; Path=/" is skipped too.
    static std::vector<std::string> cookieValues(const std::vector<std::string>& cookieHeaders, std::string_view name);

private:
    void saveLocked() const;

    mutable std::mutex mutex_;
    std::filesystem::path file_;
    std::map<std::string, std::int64_t, std::less<>> sessions_;
    std::deque<std::string> order_;
};

}  // namespace sample
