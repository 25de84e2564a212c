#pragma once
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace base {

enum class JsonTopLevel {
    Object,  // replies and stored documents: anything else is an error
    Any,     // "info.json"-style files whose top level may be a list, text or number
};

// Deeper nesting is refused before parsing: nothing a reply or a file holds legitimately
// comes close, and it keeps the recursive writers and comparisons within the stack.
inline constexpr int kJsonMaxDepth = 512;

// Parses bytes; never throws. On failure returns nullopt and, when `error` is given, a short
// description that carries positions only, never the content (a damaged file may hold a
// cookie or a key).
std::optional<nlohmann::json> parseJson(std::string_view bytes, std::string* error = nullptr,
                                        JsonTopLevel top = JsonTopLevel::Object);

// Compact UTF-8 text. A value that JSON cannot carry (invalid UTF-8 in a text, a NaN or
// infinite number) gives "".
std::string jsonStringUTF8(const nlohmann::json& value);
std::string jsonStringUTF8(const nlohmann::ordered_json& value);

}  // namespace base
