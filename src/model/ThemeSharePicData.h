#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// One picture of a post or of a contest entry.
struct ThemeSharePicData {
    // Complete addresses as the reply gives them, handed to the image loader unchanged (which
    // loads http and https only).
    std::optional<std::string> path;    // the full picture (full-screen viewer)
    int64_t width_t = 0;                // the viewer takes the proportions from width_t/height_t
    std::optional<std::string> path_t;  // the thumbnail (rows)
    int64_t height_t = 0;
    // 1 an over-long picture (drawn at 0.625 of the normal height with a long-picture mark);
    // 0 and -1 an ordinary one.
    int64_t overSize = 0;
    // A photo browser's own display state; no reply fills them.
    bool firstShow = false;
    bool save = false;
    int32_t index = 0;

    // One record per object of a "pic_list", in order ("path", "oversize", "path_t",
    // "width_t", "height_t"); empty when the list is missing or not a list.
    static std::vector<std::shared_ptr<ThemeSharePicData>> listFromPicList(const nlohmann::json& picList);
};
