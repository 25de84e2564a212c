/*
 * Reads loosely typed JSON reply values as integers, doubles, booleans and strings, falling back
 * to fixed defaults instead of throwing; requireList is the only reader that throws. valueForKey
 * hands back one shared static null for an absent member, so each keyed overload goes through the
 * single-value reader with the same defaults. Text is parsed by the reply_detail helpers, which
 * saturate and accept only plain decimal syntax. stringValue reports the bytes it copies to
 * countReplyTextCopied, which adds them to a relaxed atomic total only on the main thread.
 */
#include "platform/base/ReplyValue.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/base/Numbers.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Text.h"

namespace base {
namespace reply_detail {

// A function-local static, so the reference stays valid for the whole process and every miss
// shares the same object.
const nlohmann::json& replyNull() {
    static const nlohmann::json kNull;
    return kNull;
}

// 2^63 is exactly representable as a double, but INT64_MAX is not and would round up to it, so the
// upper test uses >= 2^63. -2^63 is itself INT64_MIN, so only values strictly below it saturate.
// In-range values truncate toward zero: -2.7 gives -2.
int64_t replyDoubleToInt(double d) {
    if (std::isnan(d)) return 0;
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (d >= kLimit) return std::numeric_limits<int64_t>::max();
    if (d < -kLimit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

// "  -42abc" skips the blanks, records the minus sign, reads 4 and 2, and stops at 'a', giving
// -42. Text with no digits gives 0.
int64_t replyTextToInt(std::string_view text) {
    text.remove_prefix(leadingWhitespaceBytes(text));
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Accumulate negatively so INT64_MIN is reachable; saturate on overflow.
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        int digit = c - '0';
        // C++ division truncates toward zero, which for this negative quotient is the ceiling, so
        // the test is exact. With digit 8 the bound is -922337203685477580, which passes, and
        // value*10-8 lands exactly on INT64_MIN.
        if (value < (kMin + digit) / 10) {
            value = kMin;
            if (!negative) return std::numeric_limits<int64_t>::max();
            return kMin;
        }
        value = value * 10 - digit;
    }
    if (negative) return value;
    // "9223372036854775808" accumulates to INT64_MIN, whose negation would overflow, so a positive
    // text of that size saturates to INT64_MAX.
    return value == kMin ? std::numeric_limits<int64_t>::max() : -value;
}

// "12.5px" stops the scan at 'p', and only "12.5" reaches strtod. The prefix is copied into a
// std::string because a string_view need not be null-terminated. Out-of-range exponents such as
// "1e999" follow strtod and give HUGE_VAL.
double replyTextToDouble(std::string_view text) {
    text.remove_prefix(leadingWhitespaceBytes(text));
    // Only plain decimal syntax: strtod alone would also read hex, "inf" and "nan".
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    // Digits are counted across the integer and fraction parts, so ".5" parses, while ".", "-" or
    // "e5" give 0.
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        size_t expStart = j;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
        // An exponent without digits is left out: for "2e+" the cut stays before 'e', and strtod
        // sees "2".
        if (j > expStart) i = j;
    }
    std::string number(text.substr(0, i));
    return std::strtod(number.c_str(), nullptr);
}

// "-007" drops the sign and the zeros, leaving '7', so it is true. "000" empties and is false.
// "0.5" leaves '.', so it is false.
bool replyTextToBool(std::string_view text) {
    text.remove_prefix(leadingWhitespaceBytes(text));
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
    while (!text.empty() && text[0] == '0') text.remove_prefix(1);
    if (text.empty()) return false;
    char c = text[0];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

}  // namespace reply_detail

const nlohmann::json& valueForKey(const nlohmann::json& value, std::string_view key) {
    if (!value.is_object()) return reply_detail::replyNull();
    auto it = value.find(key);
    return it == value.end() ? reply_detail::replyNull() : *it;
}

int64_t integerValue(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::number_integer:
            return value.get<int64_t>();
        case nlohmann::json::value_t::number_unsigned:
            return static_cast<int64_t>(value.get<uint64_t>());
        case nlohmann::json::value_t::number_float:
            return reply_detail::replyDoubleToInt(value.get<double>());
        case nlohmann::json::value_t::boolean:
            return value.get<bool>() ? 1 : 0;
        case nlohmann::json::value_t::string:
            return reply_detail::replyTextToInt(value.get_ref<const std::string&>());
        default:
            return 0;
    }
}

// Only the low 32 bits of the 64-bit result survive, taken modulo 2^32. For example, 4294967297
// gives 1 and 2147483648 gives -2147483648.
int32_t int32Value(const nlohmann::json& value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(integerValue(value))));
}

// Integers beyond 2^53 may lose precision when they are read as double.
double doubleValue(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            return value.get<double>();
        case nlohmann::json::value_t::boolean:
            return value.get<bool>() ? 1 : 0;
        case nlohmann::json::value_t::string:
            return reply_detail::replyTextToDouble(value.get_ref<const std::string&>());
        default:
            return 0;
    }
}

bool boolValue(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::boolean:
            return value.get<bool>();
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
            return value.get<int64_t>() != 0;
        case nlohmann::json::value_t::number_float: {
            double d = value.get<double>();
            // NaN compares unequal to 0, so it needs its own test to read as false.
            return d != 0 && !std::isnan(d);
        }
        case nlohmann::json::value_t::string:
            return reply_detail::replyTextToBool(value.get_ref<const std::string&>());
        default:
            return false;
    }
}

// The size is counted before the copy is made. Null, objects and arrays give an empty string.
std::string stringValue(const nlohmann::json& value) {
    if (value.is_string()) {
        countReplyTextCopied(value.get_ref<const std::string&>().size());
        return value.get<std::string>();
    }
    if (value.is_number() || value.is_boolean()) return describeNumber(value);
    return {};
}

// A missing key or a non-object receiver yields the shared null, which each reader maps to its
// default of 0, false or "".
int64_t integerValue(const nlohmann::json& object, std::string_view key) { return integerValue(valueForKey(object, key)); }
int32_t int32Value(const nlohmann::json& object, std::string_view key) { return int32Value(valueForKey(object, key)); }
double doubleValue(const nlohmann::json& object, std::string_view key) { return doubleValue(valueForKey(object, key)); }
bool boolValue(const nlohmann::json& object, std::string_view key) { return boolValue(valueForKey(object, key)); }
std::string stringValue(const nlohmann::json& object, std::string_view key) { return stringValue(valueForKey(object, key)); }

namespace {
// Relaxed ordering is enough because only the running total is read, and it orders no other data.
std::atomic<size_t> gReplyTextCopiedOnMain{0};
}  // namespace

size_t replyTextBytesCopiedOnMainThread() { return gReplyTextCopiedOnMain.load(std::memory_order_relaxed); }

void countReplyTextCopied(size_t bytes) {
    // A zero size, or a call from any thread but the main one, leaves the counter untouched.
    if (bytes > 0 && RunLoop::isMainThread()) gReplyTextCopiedOnMain.fetch_add(bytes, std::memory_order_relaxed);
}

bool isDictionary(const nlohmann::json& value) { return value.is_object(); }
bool isList(const nlohmann::json& value) { return value.is_array(); }

const nlohmann::json& requireList(const nlohmann::json& reply, std::string_view key) {
    const auto& list = valueForKey(reply, key);
    if (!list.is_array()) {
        // The message names the key, and the offending value is passed as the exception's context.
        throw nlohmann::json::type_error::create(302, "\"" + std::string(key) + "\" is not a list", &list);
    }
    return list;
}

bool hasKey(const nlohmann::json& value, std::string_view key) {
    return value.is_object() && value.find(key) != value.end();
}

bool checkDictionary(const nlohmann::json& value, std::string_view argName) {
    if (value.is_object()) return true;
    // The log line includes the JSON type name actually received, for example "array" or "null".
    Log::line(std::string(argName) + " is not a dictionary (" + value.type_name() + ")");
    return false;
}

}  // namespace base
