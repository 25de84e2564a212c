/*
 * Reads ids, counts and flags from reply values in whatever JSON type they arrive, and writes new
 * values back in the type the field already has. idText is the base for the readers: integer,
 * integerAt and idAt all go through it. postIdOf and voteIn build on integerAt and flag, and
 * addToCount combines integer with setNumber. nowText and todayText format the current local time.
 */
#include "sample-service/Values.h"

#include <charconv>
#include <ctime>

namespace sample::values {

using nlohmann::json;

std::string idText(const json& value) {
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
    if (value.is_number_float()) {
        double d = value.get<double>();
        // Only whole values strictly inside ±9e15 convert, which keeps the cast to int64 in range:
        // 12.0 gives "12", while 12.5 or 1e20 gives empty.
        if (d > -9e15 && d < 9e15 && d == static_cast<double>(static_cast<std::int64_t>(d))) {
            return std::to_string(static_cast<std::int64_t>(d));
        }
        return {};
    }
    if (!value.is_string()) return {};
    const auto& text = value.get_ref<const std::string&>();
    // Leading spaces and tabs are skipped. from_chars then stops at the first non-digit, so "
    // 12abc" gives "12". A leading '+', a non-digit start or a value beyond int64 makes it fail,
    // which gives empty.
    size_t a = text.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    std::int64_t n = 0;
    auto [end, ec] = std::from_chars(text.data() + a, text.data() + text.size(), n);
    if (ec != std::errc()) return {};
    return std::to_string(n);
}

std::int64_t integer(const json& value) {
    std::string text = idText(value);
    std::int64_t n = 0;
    // An empty text makes from_chars fail without writing, so n stays 0.
    std::from_chars(text.data(), text.data() + text.size(), n);
    return n;
}

bool flag(const json& value) {
    if (value.is_boolean()) return value.get<bool>();
    // Numbers are compared as doubles, so 0.5 is true, and 0 and negatives are false.
    if (value.is_number()) return value.get<double>() > 0;
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        size_t a = text.find_first_not_of(" \t\r\n");
        if (a == std::string::npos) return false;
        char c = text[a];
        // Only the first non-blank character decides: "yes", "True" and "12" are true; "0", "no"
        // and "-1" are false.
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    return false;
}

std::int64_t integerAt(const json& object, std::string_view key) {
    if (!object.is_object()) return 0;
    auto it = object.find(key);
    return it == object.end() ? 0 : integer(*it);
}

std::string idAt(const json& object, std::string_view key) {
    if (!object.is_object()) return {};
    auto it = object.find(key);
    return it == object.end() ? std::string() : idText(*it);
}

namespace {
constexpr const char* kLikeFlags[] = {"is_liked", "has_liked", "liked", "is_like", "isLike"};
}

std::int64_t postIdOf(const json& object) {
    if (!object.is_object()) return 0;
    // "article_id" wins even when "id" is also present. An unreadable article_id still returns
    // early, with 0.
    if (object.contains("article_id")) return integerAt(object, "article_id");
    if (!object.contains("id")) return 0;
    bool post = object.contains("like_count") || object.contains("comment_count") || object.contains("comment_list");
    for (const char* key : kLikeFlags) post = post || object.contains(key);
    return post ? integerAt(object, "id") : 0;
}

int voteIn(const json& object) {
    // The first key found in kLikeFlags order decides, and later keys are ignored. A negative
    // integer is checked before flag: "is_liked": -1 gives -1, "1" gives 1, 0 gives 0.
    for (const char* key : kLikeFlags) {
        auto it = object.find(key);
        if (it == object.end()) continue;
        if (integer(*it) < 0) return -1;
        return flag(*it) ? 1 : 0;
    }
    return 0;
}

// Anything neither boolean nor text, null included, becomes the number 1 or 0.
void setFlag(json& field, bool on) {
    if (field.is_boolean()) field = on;
    else if (field.is_string()) field = on ? "1" : "0";
    else field = on ? 1 : 0;
}

void setNumber(json& field, std::int64_t n) {
    if (field.is_string()) field = std::to_string(n);
    else field = n;
}

void addToCount(json& field, std::int64_t delta) {
    // Example: the field "3" with delta -5 gives -2, which is clamped to 0 and written back as the
    // text "0".
    std::int64_t n = integer(field) + delta;
    setNumber(field, n < 0 ? 0 : n);
}

namespace {
std::string localTime(const char* format) {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    // The 32-byte buffer holds the longer format's 19 characters plus the terminator.
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, format, &local);
    return text;
}
}  // namespace

std::string nowText() { return localTime("%Y-%m-%d %H:%M:%S"); }
std::string todayText() { return localTime("%Y-%m-%d"); }

}  // namespace sample::values
