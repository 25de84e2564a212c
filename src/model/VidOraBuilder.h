#pragma once
#include <memory>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/VidOraArticleInfo.h"

// Builds post, comment and liker records from replies. Missing, null or wrong-kind entries
// leave a field at its empty value; no reply shape makes them fail. Lists are always present
// in the records made here, empty when the reply had none.
class VidOraBuilder {
public:
    using VidOraList = std::vector<std::shared_ptr<VidOraArticleInfo>>;

    enum class ListKeys {
        All,      // the shared list parser: also "kind" (when present) and both follow flags
        OwnFeed,  // the own-and-friends feed: neither "kind" nor the follow flags
    };

    // One post dictionary of a list reply ("list_singlepic2", a topic's "list").
    static std::shared_ptr<VidOraArticleInfo> fromListElement(const nlohmann::json& element, ListKeys keys = ListKeys::All);
    // One record per element, in order; anything but a list gives an empty list.
    static VidOraList fromList(const nlohmann::json& list, ListKeys keys = ListKeys::All);
    // The "result" of "show_article": "article" and "article"."image" hold the post's topic
    // and picture, likers come from "like_list", comments from "comment_list".
    static std::shared_ptr<VidOraArticleInfo> fromDetail(const nlohmann::json& result);
    // The "result" of "add_comment" (no nickname).
    static std::shared_ptr<VidOraCommentInfo> commentFromReply(const nlohmann::json& result);
};
