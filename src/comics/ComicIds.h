#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace comics {

// An id the comic screens send, from the decimal text a record or an opener carries: digits
// only ("007" is 7), within 64 bits. Anything else is no id, and nothing is sent for it.
std::optional<int64_t> decimalId(std::string_view text);
std::optional<int64_t> decimalId(const std::string& text);
std::optional<int64_t> decimalId(const std::optional<std::string>& text);

}  // namespace comics
