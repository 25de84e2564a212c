#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace base {

// Readers of values in service replies and stored dictionaries. A reply may carry a number
// where a text is expected and the other way round, or nothing at all; these give the same
// answers whatever arrives, and never throw.

// The member `key` of an object; a shared null when `value` is not an object or lacks it.
const nlohmann::json& valueForKey(const nlohmann::json& value, std::string_view key);

// Number -> truncated toward zero (saturated when out of range, NaN -> 0); text -> after
// leading blanks an optional sign and the leading decimal digits (saturated), else 0;
// true/false -> 1/0; null, missing, object, list -> 0.
int64_t integerValue(const nlohmann::json& value);
int64_t integerValue(const nlohmann::json& object, std::string_view key);
// The same, narrowed to 32 bits like a C cast.
int32_t int32Value(const nlohmann::json& value);
int32_t int32Value(const nlohmann::json& object, std::string_view key);
// Number -> itself; text -> the leading decimal number after blanks ("12.5px" -> 12.5), else
// 0; true/false -> 1/0; anything else 0.
double doubleValue(const nlohmann::json& value);
double doubleValue(const nlohmann::json& object, std::string_view key);
// true; a non-zero number; a text that, after blanks, an optional sign and leading zeros,
// starts with Y, y, T, t or 1-9. Everything else false.
bool boolValue(const nlohmann::json& value);
bool boolValue(const nlohmann::json& object, std::string_view key);
// A text itself; a number as "%@" writes it; true/false -> "1"/"0"; anything else "".
std::string stringValue(const nlohmann::json& value);
std::string stringValue(const nlohmann::json& object, std::string_view key);

bool isDictionary(const nlohmann::json& value);
bool isList(const nlohmann::json& value);
bool hasKey(const nlohmann::json& value, std::string_view key);
// The member `key` of `reply` when it is a list; otherwise throws nlohmann::json::type_error,
// which a request's reading turns into its failure. For the pages of a paged list: a page whose
// rows are not a list is a failed page (asked again), not an empty one (the end of the list).
// The one reader here that throws.
const nlohmann::json& requireList(const nlohmann::json& reply, std::string_view key);
// false with a console line naming the argument when `value` is not a dictionary.
bool checkDictionary(const nlohmann::json& value, std::string_view argName);

// Bytes of text copied out of reply values on the main thread (by stringValue and the model's
// record readers, which call countReplyTextCopied), since the process started. Records are
// made on the worker that read their reply, so this stays small whatever the replies' size:
// tests assert that a road of outside JSON does not move it.
size_t replyTextBytesCopiedOnMainThread();
// What a reader that copies a text out of a reply value calls with the text's size.
void countReplyTextCopied(size_t bytes);

}  // namespace base
