#pragma once
#include <cstdint>
#include <optional>
#include <string>

// One picture of a user's post grid. Made by the user-picture requests (the path as the reply
// gives it) and by the interest feed (the base address put in front).
struct PersonVidOraData {
    int64_t article_id = 0;
    std::optional<std::string> vidOra_path;
    std::optional<std::string> vidOra_date;
    int64_t privilege = 0;  // the post's visibility code as the reply gives it
    bool check = false;     // selected in the grid's edit mode
};
