/*
 * Converts one stored value to an integer, a real or text the way SQLite coerces column values,
 * clamping where a plain C++ conversion would overflow or be undefined. asInteger sends text
 * through the leading-integer parser and reals through the truncation helper. Input that cannot be
 * read gives 0 or an empty string, never an error.
 */
#include "platform/store/Value.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace store {
namespace {

// Skips leading spaces, tabs and line breaks, then one '+', which from_chars does not accept, and
// reads digits up to the first non-digit. "  42abc" gives 42, "abc" and "" give 0, and a number
// too long for 64 bits clamps to the limit of its sign.
std::int64_t storeValueLeadingInteger(const std::string& text) {
    // SQLite reads a text as the longest numeric prefix after leading spaces.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    std::int64_t out = 0;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, out);
    if (ec == std::errc::result_out_of_range) {
        return (first != last && *first == '-') ? std::numeric_limits<std::int64_t>::min()
                                                : std::numeric_limits<std::int64_t>::max();
    }
    if (ec != std::errc()) return 0;
    return out;
}

std::int64_t storeValueTruncate(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

}  // namespace

std::int64_t Value::asInteger() const {
    switch (type()) {
        case Type::Integer: return std::get<std::int64_t>(v_);
        case Type::Real: return storeValueTruncate(std::get<double>(v_));
        case Type::Text: return storeValueLeadingInteger(std::get<std::string>(v_));
        default: return 0;
    }
}

double Value::asReal() const {
    switch (type()) {
        case Type::Integer: return static_cast<double>(std::get<std::int64_t>(v_));
        case Type::Real: return std::get<double>(v_);
        case Type::Text: {
            const auto& s = std::get<std::string>(v_);
            double out = 0;
            std::size_t i = s.find_first_not_of(" \t\r\n");
            if (i == std::string::npos) return 0;
            auto [ptr, ec] = std::from_chars(s.data() + i, s.data() + s.size(), out);
            return ec == std::errc() ? out : 0.0;
        }
        default: return 0;
    }
}

std::string Value::asText() const {
    switch (type()) {
        case Type::Integer: return std::to_string(std::get<std::int64_t>(v_));
        case Type::Real: {
            char buf[64];
            // to_chars with no format writes the shortest text that reads back as the same double,
            // so 0.1 gives "0.1".
            auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, std::get<double>(v_));
            return ec == std::errc() ? std::string(buf, ptr) : std::string();
        }
        case Type::Text: return std::get<std::string>(v_);
        case Type::Blob: {
            const auto& b = std::get<Blob>(v_).bytes;
            return std::string(b.begin(), b.end());
        }
        default: return {};
    }
}

std::optional<std::string> Value::asOptionalText() const {
    if (isNull()) return std::nullopt;
    return asText();
}

// The pointer aims into this value, so it stays valid only while the value lives unchanged; it is
// null for every type but a blob.
const std::vector<std::uint8_t>* Value::blob() const {
    const auto* b = std::get_if<Blob>(&v_);
    return b ? &b->bytes : nullptr;
}

}  // namespace store
