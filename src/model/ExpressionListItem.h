#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One package in a sticker-shop list (GRDataParser::parseExpressionArrayToItem).
struct ExpressionListItem {
    int64_t expPackAct = 0;                          // "act"
    std::optional<std::string> expPackDiscription;  // "tips"
    int64_t expPackID = 0;                           // "exp_cat_id"
    std::optional<std::string> expPackName;          // "name"
    // "sample": the "path" of each sample object, in reply order; nothing for an entry that is
    // not an object or has no text "path".
    std::vector<std::optional<std::string>> expSampleArray;
};
