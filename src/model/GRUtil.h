#pragma once
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

// Shape checks of sticker-shop replies. Anything of another shape counts as absent.
class GRUtil {
public:
    // The reply's "result" when the reply is an object and "result" is an object.
    static std::optional<nlohmann::json> checkResultDictionary(const nlohmann::json& reply);
    // The array under `argName` inside that "result" ("list", "banner_list").
    static std::optional<nlohmann::json> checkDictionary(const nlohmann::json& reply, std::string_view argName);
};
