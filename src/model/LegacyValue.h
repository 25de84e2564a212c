#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include <nlohmann/json_fwd.hpp>

// A number, flag or text of the earliest screens' records, held as the reply sent it: those
// records are filled by property name, and a property meant for a text may receive a number.
// The readers answer like the reply-value readers whatever is held.
class LegacyValue {
public:
    LegacyValue() = default;
    // Implicit, so that screens can fill a record they make themselves with plain values.
    LegacyValue(int64_t number) : value_(number) {}
    LegacyValue(std::string text) : value_(std::move(text)) {}
    LegacyValue(const char* text) : value_(std::string(text)) {}

    // A JSON number, flag or text; null, lists and objects give nothing.
    static LegacyValue fromJson(const nlohmann::json& value);

    bool isNothing() const { return std::holds_alternative<std::monostate>(value_); }
    bool isNumber() const { return !isNothing() && !isText(); }
    bool isText() const { return std::holds_alternative<std::string>(value_); }

    int64_t integerValue() const;
    double doubleValue() const;
    bool boolValue() const;
    // A text as it is, a number as it prints; "" for nothing.
    std::string stringValue() const;
    // The text when a text is held.
    std::optional<std::string> text() const;

    friend bool operator==(const LegacyValue&, const LegacyValue&) = default;

private:
    std::variant<std::monostate, bool, int64_t, double, std::string> value_;
};
