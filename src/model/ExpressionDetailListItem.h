#pragma once
#include <cstdint>
#include <optional>
#include <string>

// One sticker of a shop package detail, made by the detail screens from "result"."list".
struct ExpressionDetailListItem {
    int64_t expID = 0;                          // "exp_id"
    std::optional<std::string> expPathString;  // "path_t": the thumbnail address
    std::optional<std::string> expPathHD;      // "path": the full picture address
};
