#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace base {

// "%d" of a 64-bit id: the low 32 bits read as a signed number.
std::string formatLow32(int64_t value);

// "%@" of a number: whole numbers without decimals (3.0 -> "3", 100000.0 -> "100000"), other
// numbers with the fewest significant digits that read back to the same double, written as
// %g does (0.1 -> "0.1", 1e20 -> "1e+20", 0.00001 -> "1e-05"). A boolean gives "1"/"0", a
// text itself, anything else "".
std::string describeNumber(const nlohmann::json& value);
std::string describeDouble(double value);

// A constant the original wrote in single precision: (double)0.1f == 0.10000000149011612.
inline double floatRound(double value) { return static_cast<double>(static_cast<float>(value)); }

// A decimal number formatter: the whole text (blanks around allowed) must be a number
// ("12", "-3.5", "+.5", "1e3"); anything else, "nan" and "inf" included, gives nullopt.
std::optional<double> parseDecimal(std::string_view text);

// Skips to the first decimal digit and reads the whole number there (a sign before it is
// skipped too: "v-12" gives 12). Saturates on overflow; nullopt when there is no digit.
std::optional<int64_t> leadingInteger(std::string_view text);

// Integer division truncating toward zero; 0 for a zero divisor, no overflow trap.
int64_t divTowardZero(int64_t numerator, int64_t denominator);

}  // namespace base
