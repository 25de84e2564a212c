/*
 * Maps random session tokens to user ids and keeps their order of creation in a deque, so the
 * oldest can be dropped once there are kMaxSessions. Every change runs under the mutex and
 * rewrites the whole file durably, one "<token> <uid>" line per session in age order. keepIn loads
 * that file, keeping only well-formed lines, and rewrites it. cookieValues pulls token candidates
 * out of raw Cookie headers.
 */
#include "sample-service/SessionStore.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <random>

#include "sample-service/DurableFile.h"

namespace sample {
namespace session_detail {

// Trims only spaces and tabs. Text that is all blanks gives the empty string.
std::string trimmedText(std::string_view text) {
    size_t a = text.find_first_not_of(" \t");
    if (a == std::string_view::npos) return {};
    size_t b = text.find_last_not_of(" \t");
    return std::string(text.substr(a, b - a + 1));
}

// Four 32-bit draws, each giving 8 hex digits low nibble first, make 32 lowercase hex characters:
// exactly the shape keepIn accepts. A word of 0xab gives "ba000000".
std::string randomToken() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device device;
    std::string token;
    token.reserve(32);
    for (int i = 0; i < 4; ++i) {
        std::uint32_t word = device();
        for (int j = 0; j < 8; ++j) {
            token.push_back(kHex[word & 15u]);
            word >>= 4;
        }
    }
    return token;
}

}  // namespace session_detail

// A kept line has exactly 32 lowercase hex characters before its first space, then an integer that
// ends the line. With a duplicate token the first line wins, and reading stops at kMaxSessions.
bool SessionStore::keepIn(const std::filesystem::path& file) {
    std::lock_guard lock(mutex_);
    file_ = file;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line) && sessions_.size() < kMaxSessions) {
        const size_t space = line.find(' ');
        if (space != 32) continue;
        const std::string token = line.substr(0, space);
        if (token.find_first_not_of("0123456789abcdef") != std::string::npos) continue;
        std::int64_t uid = 0;
        const char* first = line.data() + space + 1;
        const char* last = line.data() + line.size();
        auto [end, ec] = std::from_chars(first, last, uid);
        if (ec != std::errc() || end != last || sessions_.count(token)) continue;
        sessions_[token] = uid;
        order_.push_back(token);
    }
    // Rewrites the file without the skipped lines. saveLocked returns nothing, so success is
    // judged by whether the file exists afterwards.
    saveLocked();
    std::error_code ec;
    return std::filesystem::is_regular_file(file_, ec);
}

void SessionStore::saveLocked() const {
    if (file_.empty()) return;
    std::ostringstream text;
    // Writing in order_ means a reload restores the same age order for eviction.
    for (const auto& token : order_) {
        auto it = sessions_.find(token);
        if (it != sessions_.end()) text << token << ' ' << it->second << '\n';
    }
    // A sign-in the app was given outlasts a power cut too.
    replaceFileDurably(file_, text.str());
}

std::string SessionStore::open(std::int64_t uid) {
    // The token is drawn before the lock is taken, so random_device is not called while the lock
    // is held.
    std::string token = session_detail::randomToken();
    std::lock_guard lock(mutex_);
    // With 1024 sessions, the oldest is dropped, and the new one brings the count back to 1024.
    while (sessions_.size() >= kMaxSessions && !order_.empty()) {
        sessions_.erase(order_.front());
        order_.pop_front();
    }
    sessions_[token] = uid;
    order_.push_back(token);
    saveLocked();
    return token;
}

std::optional<std::int64_t> SessionStore::find(std::string_view token) const {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(token);
    if (it == sessions_.end()) return std::nullopt;
    return it->second;
}

bool SessionStore::close(std::string_view token) {
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(token);
    if (it == sessions_.end()) return false;
    sessions_.erase(it);
    // order_ must lose the token too, or a later eviction would erase a token that is already
    // gone.
    order_.erase(std::remove(order_.begin(), order_.end(), token), order_.end());
    saveLocked();
    return true;
}

std::size_t SessionStore::count() const {
    std::lock_guard lock(mutex_);
    return sessions_.size();
}

// Pairs are split at ";" and ",". "sid=abc; Path=/, sid=def" gives "abc" and "def" for "sid".
// Empty values are dropped.
std::vector<std::string> SessionStore::cookieValues(const std::vector<std::string>& cookieHeaders, std::string_view name) {
    std::vector<std::string> values;
    for (const auto& header : cookieHeaders) {
        size_t pos = 0;
        // The "<=" lets the last piece, or an empty header, be read once; end + 1 then passes the
        // size and ends the loop.
        while (pos <= header.size()) {
            size_t end = header.find_first_of(";,", pos);
            if (end == std::string::npos) end = header.size();
            std::string pair = session_detail::trimmedText(std::string_view(header).substr(pos, end - pos));
            size_t eq = pair.find('=');
            if (eq != std::string::npos && session_detail::trimmedText(std::string_view(pair).substr(0, eq)) == name) {
                std::string value = session_detail::trimmedText(std::string_view(pair).substr(eq + 1));
                if (!value.empty()) values.push_back(std::move(value));
            }
            pos = end + 1;
        }
    }
    return values;
}

}  // namespace sample
