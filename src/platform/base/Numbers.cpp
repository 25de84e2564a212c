/*
 * Converts between numbers and text: printf-style output of ids and doubles, text forms of JSON
 * values, and strict and lenient reading of decimal text. parseDecimal checks the whole text by
 * hand before from_chars reads it. leadingInteger scans the digits itself and saturates.
 */
#include "platform/base/Numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/base/Strings.h"
#include "platform/base/Text.h"

namespace base {

std::string formatLow32(int64_t value) {
    // Casting through uint64_t and uint32_t keeps the low 32 bits without signed overflow:
    // 4294967297 gives "1", 4294967295 gives "-1".
    return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))));
}

std::string describeDouble(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    // Also catches -0.0, which compares equal to zero and so gives "0".
    if (value == 0) return "0";
    // Whole numbers as integers (100000.0 -> "100000", not "1e+05").
    if (std::fabs(value) < 1e16 && value == std::trunc(value)) return stringf("%.0f", value);
    // Else the fewest significant digits that read back to the same double, in %g form.
    for (int precision = 1; precision <= 17; ++precision) {
        std::string text = stringf("%.*g", precision, value);
        // Precision grows until the text parses back exactly: 0.1 stops at precision 1, giving
        // "0.1".
        if (std::strtod(text.c_str(), nullptr) == value) return text;
    }
    return stringf("%.17g", value);
}

std::string describeNumber(const nlohmann::json& value) {
    // A JSON boolean gives "1" or "0" and a string gives itself; null, arrays and objects give an
    // empty text.
    switch (value.type()) {
        case nlohmann::json::value_t::number_integer:
            return std::to_string(value.get<int64_t>());
        case nlohmann::json::value_t::number_unsigned:
            return std::to_string(value.get<uint64_t>());
        case nlohmann::json::value_t::number_float:
            return describeDouble(value.get<double>());
        case nlohmann::json::value_t::boolean:
            return value.get<bool>() ? "1" : "0";
        case nlohmann::json::value_t::string:
            return value.get<std::string>();
        default:
            return {};
    }
}

std::optional<double> parseDecimal(std::string_view text) {
    std::string trimmed = trimWhitespace(text);
    std::string_view s = trimmed;
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // Only digits, one point, and an exponent: from_chars alone would take "inf", "nan"
    // and a trailing remainder.
    size_t i = 0;
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    // At least one digit is needed before or after the point: "." and "+" alone are refused, while
    // ".5" and "5." are accepted.
    if (digits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        size_t expDigits = 0;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j, ++expDigits;
        if (expDigits == 0) return std::nullopt;
        i = j;
    }
    if (i != s.size()) return std::nullopt;
    double value = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), value);
    if (res.ec == std::errc::result_out_of_range) {
        // Huge magnitudes saturate, tiny ones underflow to zero.
        bool tiny = s.find_first_of("eE") != std::string_view::npos &&
                    s.find('-', s.find_first_of("eE")) != std::string_view::npos;
        // The mantissa's sign was stripped earlier, so any '-' after the exponent mark belongs to
        // the exponent: "1e-400" becomes 0 and "1e400" infinity.
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (res.ec != std::errc() || res.ptr != s.data() + s.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<int64_t> leadingInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && !(text[i] >= '0' && text[i] <= '9')) ++i;
    if (i == text.size()) return std::nullopt;
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        int digit = text[i] - '0';
        // Checked before multiplying, so the value never overflows: "9223372036854775807" reads
        // exactly, while "9223372036854775808" saturates to kMax.
        if (value > (kMax - digit) / 10) return kMax;
        value = value * 10 + digit;
    }
    return value;
}

int64_t divTowardZero(int64_t numerator, int64_t denominator) {
    if (denominator == 0) return 0;
    // The one quotient that overflows int64 is saturated to the maximum instead of trapping.
    if (numerator == std::numeric_limits<int64_t>::min() && denominator == -1) return std::numeric_limits<int64_t>::max();
    return numerator / denominator;
}

}  // namespace base
