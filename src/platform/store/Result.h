#pragma once
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace store {

// A failure of the SQLite layer. `code` is SQLite's primary result code (SQLITE_CORRUPT 11,
// SQLITE_CANTOPEN 14, SQLITE_NOTADB 26, ...); misuse of this layer reports kMisuse.
struct Error {
    int code = 0;
    std::string message;

    static constexpr int kError = 1;
    static constexpr int kCorrupt = 11;
    static constexpr int kCantOpen = 14;
    static constexpr int kMisuse = 21;
    static constexpr int kNotADatabase = 26;

    // The file holds something that is not (or no longer) a database.
    bool isDamage() const { return code == kCorrupt || code == kNotADatabase; }
};

// A value or the reason there is none. Ignoring one is a compile warning: every failure here
// is either handled or deliberately dropped with (void).
template <class T, class E = Error>
class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : v_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    // The value, or `fallback` on failure (callers that treat a failure as an empty list).
    T valueOr(T fallback) const& { return ok() ? value() : std::move(fallback); }
    T valueOr(T fallback) && { return ok() ? std::move(value()) : std::move(fallback); }

    const E& error() const { return std::get<1>(v_); }

private:
    std::variant<T, E> v_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    Result(E error) : error_(std::move(error)) {}
    static Result success() { return {}; }

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const E& error() const { return *error_; }

private:
    std::optional<E> error_;
};

}  // namespace store
