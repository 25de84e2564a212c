#pragma once
#include <cstdint>
#include <optional>
#include <string>

// A shop package: a row of "ExpCatTbl".
struct ExpCatInfo {
    int64_t exp_cat_id = 0;
    int64_t exp_kind_id = 0;
    std::optional<std::string> exp_cat_name;
    std::optional<std::string> exp_cat_desc;
    // The package detail stores its banner path here.
    std::optional<std::string> exp_cat_icon_path;
};
