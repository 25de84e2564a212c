#include "platform/base/Json.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/base/Strings.h"

namespace base {
namespace json_detail {

// Depth of the deepest container, scanning outside strings only; stops early past the limit.
bool jsonDepthWithin(std::string_view bytes, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

template <class J>
bool jsonIsEncodable(const J& value, int depth) {
    if (depth > kJsonMaxDepth) return false;
    switch (value.type()) {
        case nlohmann::json::value_t::number_float:
            return std::isfinite(value.template get<double>());
        case nlohmann::json::value_t::object:
        case nlohmann::json::value_t::array:
            for (const auto& item : value) {
                if (!jsonIsEncodable(item, depth + 1)) return false;
            }
            return true;
        case nlohmann::json::value_t::discarded:
        case nlohmann::json::value_t::binary:
            return false;
        default:
            return true;
    }
}

template <class J>
std::string jsonDumpOrEmpty(const J& value) {
    if (!jsonIsEncodable(value, 0)) return {};
    try {
        return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

}  // namespace json_detail

std::optional<nlohmann::json> parseJson(std::string_view bytes, std::string* error, JsonTopLevel top) {
    auto fail = [&](std::string text) -> std::optional<nlohmann::json> {
        if (error) *error = std::move(text);
        return std::nullopt;
    };
    if (!json_detail::jsonDepthWithin(bytes, kJsonMaxDepth)) {
        return fail(stringf("JSON nested deeper than %d levels", kJsonMaxDepth));
    }
    nlohmann::json value;
    try {
        value = nlohmann::json::parse(bytes.begin(), bytes.end());
    } catch (const nlohmann::json::parse_error& e) {
        if (bytes.empty()) return fail("empty input, not JSON");
        return fail(stringf("invalid JSON at byte %zu", e.byte));
    } catch (const nlohmann::json::exception&) {
        return fail("invalid JSON");
    }
    if (top == JsonTopLevel::Object && !value.is_object()) {
        return fail(std::string("top level is ") + value.type_name() + ", not an object");
    }
    if (error) error->clear();
    return value;
}

std::string jsonStringUTF8(const nlohmann::json& value) { return json_detail::jsonDumpOrEmpty(value); }

std::string jsonStringUTF8(const nlohmann::ordered_json& value) { return json_detail::jsonDumpOrEmpty(value); }

}  // namespace base
