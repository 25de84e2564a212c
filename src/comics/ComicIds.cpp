/*
 * Turns decimal text into a 64-bit id, giving none for empty text, any non-digit or a value above
 * the int64 maximum. The string and optional forms forward to the string_view form, and an absent
 * optional gives none.
 */
#include "comics/ComicIds.h"

#include <limits>
#include <string>

namespace comics {

std::optional<int64_t> decimalId(std::string_view text) {
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const int digit = c - '0';
        // Checked before multiplying so value * 10 + digit never passes the maximum:
        // 922337203685477580 then digit 7 reaches exactly the maximum, while digit 8 is refused.
        if (value > (kMax - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<int64_t> decimalId(const std::string& text) { return decimalId(std::string_view(text)); }

std::optional<int64_t> decimalId(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return decimalId(std::string_view(*text));
}

}  // namespace comics
