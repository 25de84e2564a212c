#pragma once
#include <cstdint>
#include <optional>
#include <string>

// A use of a shop sticker: a row of "ExpHistoryTbl".
struct ExpHistoryInfo {
    int64_t exp_cat_id = 0;
    int64_t exp_id = 0;
    // Not read or written by the database, which takes the time from the clock.
    std::optional<std::string> exp_used_time;
};
