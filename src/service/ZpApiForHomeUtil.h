#pragma once
#include <memory>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/VidOraArticleInfo.h"

// The request set of the home feeds, and the post-list parser that the feeds and a topic's
// post list share.
class ZpApiForHomeUtil {
public:
    // A new list of posts, one per element of `list` in its order (the "result" of
    // "list_singlepic2", the "list" of a topic's "show_singlepic2_theme"). Never fails: a
    // missing, empty or non-list value gives an empty list. Every record has both lists present.
    static std::vector<std::shared_ptr<VidOraArticleInfo>> listNormalVidOra(const nlohmann::json& list);

    // ==== home feeds ====


    // ==== end of home feeds ====
};
