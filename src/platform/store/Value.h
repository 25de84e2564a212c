#pragma once
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace store {

struct Blob {
    std::vector<std::uint8_t> bytes;
    bool operator==(const Blob&) const = default;
};

// One SQL value: a bound parameter or a column of a row. Values only ever reach SQLite as
// bound parameters; nothing here turns a value into SQL text.
class Value {
public:
    enum class Type { Null, Integer, Real, Text, Blob };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(std::nullopt_t) {}
    template <std::integral T>
    Value(T v) : v_(static_cast<std::int64_t>(v)) {}
    Value(double v) : v_(v) {}
    Value(float v) : v_(static_cast<double>(v)) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(std::string_view v) : v_(std::string(v)) {}
    Value(const char* v) : v_(std::string(v ? v : "")) {}
    Value(Blob v) : v_(std::move(v)) {}
    template <class T>
    Value(const std::optional<T>& v) : Value(v ? Value(*v) : Value()) {}

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isNull() const { return type() == Type::Null; }

    // Read the way SQLite converts: text gives its leading integer, a real is truncated,
    // null and blobs give 0.
    std::int64_t asInteger() const;
    // Keeps the low 32 bits, like reading the column as a C int.
    std::int32_t asInt32() const { return static_cast<std::int32_t>(asInteger()); }
    double asReal() const;
    // Null reads as empty; numbers as their decimal text; a blob as its bytes.
    std::string asText() const;
    std::optional<std::string> asOptionalText() const;
    const std::vector<std::uint8_t>* blob() const;

    bool operator==(const Value&) const = default;

private:
    std::variant<std::monostate, std::int64_t, double, std::string, Blob> v_;
};

// Positional parameters for the "?" marks of a statement, first to last.
using Params = std::vector<Value>;

}  // namespace store
