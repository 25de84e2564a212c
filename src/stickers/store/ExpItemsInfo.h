#pragma once
#include <cstdint>
#include <optional>
#include <string>

// A shop sticker: a row of "ExpItemsTbl". Lists of them are shared (std::shared_ptr) because
// the picture download fills the local paths in place.
struct ExpItemsInfo {
    int64_t exp_id = 0;
    int64_t exp_cat_id = 0;
    // Full addresses of the picture and its thumbnail on the service.
    std::optional<std::string> exp_path;
    std::optional<std::string> exp_path_t;
    // Where they were saved, relative to Documents ("ExpDownload/<exp_cat_id>/<file>"), or
    // "save_failed". Read them through StickerPaths::resolveStoredPath.
    std::optional<std::string> exp_local_path;
    std::optional<std::string> exp_local_path_t;
};
