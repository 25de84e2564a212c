#pragma once
#include <cstdint>
#include <optional>
#include <string>

// The header of a shop package detail (GRDataParser::parseExpressDetialWithDictionary).
struct ExpressionDetails {
    int64_t actNumber = 0;                          // "act"
    std::optional<std::string> bannerPath;          // "banner_path"
    int64_t bindID = 0;                             // "bind_id"
    int64_t collectedFlagNum = 0;                   // "collected"
    int32_t days = 0;                               // "data"
    std::optional<std::string> descriptionString;  // "description"
    int64_t expPackID = 0;                          // "exp_cat_id"
    int64_t kindID = 0;                             // "kind_id"
    std::optional<std::string> kindName;            // "kind_name"
    std::optional<std::string> expPackName;         // "name"
    int64_t relatedId = 0;                          // "related_id"
    int64_t themeId = 0;                            // "theme_id"
    std::optional<std::string> themeName;           // "theme_name"
    std::optional<std::string> tipString;           // "tips"
    int32_t userRemainDays = 0;                     // "user_data"
};
