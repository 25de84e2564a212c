// libFuzzer target for the JSON parser and the reply readers: any bytes may arrive as a service
// reply or a stored document. Parsing must not throw or crash and must refuse what it cannot
// carry with a description; everything parsed reads through every reader the way the reply
// builders read it (a key of an object, a value of whatever type arrives), and writes out to
// text that parses back to the same value.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "FuzzCheck.h"
#include "FuzzEntries.h"
#include "platform/base/Json.h"
#include "platform/base/ReplyValue.h"

namespace {

constexpr const char* kReplyFuzzTarget = "reply_values_fuzz";

void replyFuzzReadValue(const nlohmann::json& value) {
    const std::int64_t integer = base::integerValue(value);
    zgbFuzzCheck(base::int32Value(value) == static_cast<std::int32_t>(integer), kReplyFuzzTarget,
                 "the 32-bit reading is not the 64-bit one narrowed");
    (void)base::doubleValue(value);
    (void)base::boolValue(value);
    (void)base::stringValue(value);
    zgbFuzzCheck(base::isDictionary(value) == value.is_object() && base::isList(value) == value.is_array(),
                 kReplyFuzzTarget, "a container read as the wrong kind");
    if (!value.is_object()) {
        zgbFuzzCheck(base::valueForKey(value, "data").is_null() && !base::hasKey(value, "data"), kReplyFuzzTarget,
                     "a member read from something that is not an object");
    }
}

void replyFuzzWalk(const nlohmann::json& value) {
    replyFuzzReadValue(value);
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            zgbFuzzCheck(base::hasKey(value, key) && base::valueForKey(value, key) == member, kReplyFuzzTarget,
                         "a member not found under its own key");
            zgbFuzzCheck(base::integerValue(value, key) == base::integerValue(member) &&
                             base::int32Value(value, key) == base::int32Value(member) &&
                             base::boolValue(value, key) == base::boolValue(member) &&
                             base::stringValue(value, key) == base::stringValue(member),
                         kReplyFuzzTarget, "a member reads differently through its key");
            const double byKey = base::doubleValue(value, key), direct = base::doubleValue(member);
            zgbFuzzCheck(byKey == direct || (byKey != byKey && direct != direct), kReplyFuzzTarget,
                         "a member's number reads differently through its key");
            replyFuzzWalk(member);
        }
        zgbFuzzCheck(base::checkDictionary(value, "fuzz"), kReplyFuzzTarget, "an object refused as a dictionary");
    } else if (value.is_array()) {
        for (const auto& item : value) replyFuzzWalk(item);
    }
}

void replyFuzzCheckCapped(const nlohmann::json& value, std::size_t cap) {
    if (value.is_array()) zgbFuzzCheck(value.size() <= cap, kReplyFuzzTarget, "a list kept more elements than its cap");
    if (value.is_structured()) {
        for (const auto& item : value) replyFuzzCheckCapped(item, cap);
    }
}

// The reader agrees with the JSON library's own parser on what is JSON and what it holds,
// except where it keeps a text the library refuses whole: a number no double holds (null here)
// and nesting past the depth limit (refused here).
void replyFuzzCompareWithLibrary(std::string_view bytes, const std::optional<nlohmann::json>& ours,
                                 const std::string& ourError) {
    const std::string_view text = bytes.substr(0, bytes.find('\0'));
    if (ourError.find("nested deeper") != std::string::npos) return;
    nlohmann::json library;
    std::string libraryError;
    try {
        library = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::exception& e) {
        libraryError = e.what();
    }
    if (libraryError.empty()) {
        zgbFuzzCheck(ours.has_value(), kReplyFuzzTarget, "the reader refuses what the library reads");
        if (ours) zgbFuzzCheck(*ours == library, kReplyFuzzTarget, "the reader reads a value other than the library's");
    } else if (libraryError.find("number overflow") == std::string::npos) {
        zgbFuzzCheck(!ours.has_value(), kReplyFuzzTarget, "the reader reads what the library refuses");
    }
}

}  // namespace

int zgbFuzzReplyValues(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string replyError, fileError;
    const auto reply = base::parseJson(bytes, &replyError);
    const auto file = base::parseJson(bytes, &fileError, base::JsonTopLevel::Any);
    zgbFuzzCheck(reply || !replyError.empty(), kReplyFuzzTarget, "a refused reply without a description");
    zgbFuzzCheck(file || !fileError.empty(), kReplyFuzzTarget, "a refused file without a description");
    zgbFuzzCheck(reply.has_value() == (file && file->is_object()), kReplyFuzzTarget,
                 "reply and file parsing disagree about an object");
    replyFuzzCompareWithLibrary(bytes, file, fileError);
    // The capped reader of replies: without caps it reads exactly what the parser reads; with
    // small ones every list is a prefix of at most that many elements, and nothing else changes
    // what is readable.
    base::JsonReadLimits open;
    open.maxListElements = open.maxValues = static_cast<std::size_t>(-1);
    const auto uncapped = base::readJsonCapped(bytes, open, base::JsonTopLevel::Any);
    zgbFuzzCheck(uncapped.value.has_value() == file.has_value() && (!file || *uncapped.value == *file), kReplyFuzzTarget,
                 "the capped reader without caps reads differently from the parser");
    base::JsonReadLimits small;
    small.maxListElements = 2;
    small.maxValues = static_cast<std::size_t>(-1);
    const auto capped = base::readJsonCapped(bytes, small, base::JsonTopLevel::Any);
    zgbFuzzCheck(capped.value.has_value() == file.has_value() && (capped.value || !capped.error.empty()), kReplyFuzzTarget,
                 "the list cap changed what is readable, or a refusal has no description");
    if (capped.value) replyFuzzCheckCapped(*capped.value, 2);
    if (!file) return 0;
    if (reply) zgbFuzzCheck(*reply == *file, kReplyFuzzTarget, "reply and file parsing give different values");

    replyFuzzWalk(*file);

    // Infinite numbers ("1e400") cannot be written: the writer gives "" for those.
    const std::string text = base::jsonStringUTF8(*file);
    if (!text.empty()) {
        const auto again = base::parseJson(text, nullptr, base::JsonTopLevel::Any);
        zgbFuzzCheck(again && *again == *file, kReplyFuzzTarget, "written text does not parse back to the value");
    }
    return 0;
}
