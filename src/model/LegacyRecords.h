#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/DataTransform.h"
#include "model/LegacyValue.h"
#include "platform/net/NetError.h"

namespace net {
class BudgetHold;
}

// The records of the first-generation screens. They are filled by property name from a reply
// whose keys were renamed as it was read (DataTransform): each key naming a property sets it, null
// leaves nothing, an object becomes the property's record, a list becomes a list whose
// objects become the registered element record. Numbers and texts are kept as they came.
// Elements of a record list that are not objects, and objects in a list of numbers, are
// skipped, so no reply breaks a record. A text longer than any view lays out (gfx::kMaxLaidOutUnits)
// keeps only what one would show.

using LegacyList = std::optional<std::vector<LegacyValue>>;

struct PicSize {
    LegacyValue width;
    LegacyValue height;

    static std::shared_ptr<PicSize> fromJson(const nlohmann::json& object);
};

// The nested "article" of a post; it declares no fields, so it keeps none of the content.
struct Article {
    static std::shared_ptr<Article> fromJson(const nlohmann::json& object);
};

// A user who liked a post. The screens also make one after their own like.
struct Liked_user {
    LegacyValue user_id;
    LegacyValue avatar_path;

    static std::shared_ptr<Liked_user> fromJson(const nlohmann::json& object);
};

// One comment.
struct Comment_list {
    LegacyValue comment_id, nickname, avatar_id, gender, rank, datetime, content, author, avatar_path, author_id;
    LegacyValue to_id;  // the comment replied to
    LegacyValue to_user_id, to_user_name;

    static std::shared_ptr<Comment_list> fromJson(const nlohmann::json& object);
};

// A post, or a topic in the topic lists.
struct Result {
    LegacyValue xx_id;  // "id"
    LegacyValue type, author_avatar_id, author_gender, like_count, read_count, pending, hot;
    LegacyValue has_liked;  // the screens set 1 after a like
    LegacyValue author_rank, kind, theme_id, author_user_id, vote_intervention;
    LegacyValue author, title, author_avatar_path;
    LegacyValue xx_description;  // "description"
    LegacyValue datetime, thumb_image, comment_count, online_datetime;
    std::optional<std::vector<std::shared_ptr<Liked_user>>> liked_user;
    std::optional<std::vector<std::shared_ptr<Comment_list>>> comment_list;
    LegacyValue image, image2, thumb1, thumb2, thumb3;
    LegacyValue order, joined_count, packageId, be_vote_theme, version;
    std::shared_ptr<PicSize> image_size, image2_size, banner_size;
    LegacyValue banner_path, image2_path, liked;
    std::shared_ptr<Article> article;
    LegacyValue emotion_id;
    LegacyList keyword_list;
    LegacyList xx_new_keyword_list;  // "new_keyword_list"
    LegacyList emotion_count_list;
    LegacyValue featured_image_hd_w, featured_image_hd_h, featured_image_w, featured_image_h, featured_image_size;

    static std::shared_ptr<Result> fromJson(const nlohmann::json& object);
};

// A topic with its posts.
struct ResultObject {
    std::optional<std::vector<std::shared_ptr<Result>>> list;
    LegacyValue has_faved, name, theme_id, joined_count, image, image2;
    LegacyValue xx_description;  // "description"
    LegacyValue exp_cat_id;
    std::shared_ptr<PicSize> image_size, image2_size;
    int32_t act_type = 0;  // 0 when absent or null

    static std::shared_ptr<ResultObject> fromJson(const nlohmann::json& object);
};

// One post with its detail.
struct ResultArticle {
    std::optional<std::vector<std::shared_ptr<Comment_list>>> comment_list;
    LegacyList emoticon_count_list;
    LegacyValue read_count, like_count, liked, has_faved, type, author_avatar_id, author_rank, author_gender, emoticon_id;
    LegacyValue datetime, author, author_avatar_path, internal_desc, emoticon_image_list, article;
    std::shared_ptr<nlohmann::json> keyword_list;  // as the reply gives it

    static std::shared_ptr<ResultArticle> fromJson(const nlohmann::json& object);
};

struct LegacyReply;

// The reply envelope. Which of the four "result" properties is filled depends on the key
// renames the screen chose.
struct ResponseObject {
    LegacyValue status;
    std::optional<std::vector<std::shared_ptr<Result>>> result;
    LegacyValue version, time, uid, api;
    std::shared_ptr<ResultObject> result_theme;
    std::shared_ptr<Comment_list> result_comment;
    std::shared_ptr<ResultArticle> result_article;

    // From a tree whose keys carry the records' names already.
    static std::shared_ptr<ResponseObject> fromJson(const nlohmann::json& object);
    // A reply body read into records, its keys renamed as they are read: with the caps of every
    // reply (net::readJsonReply: lists of 1,000, the tree charged to the memory budget) and
    // no text rewritten. For the worker that received the reply: it costs time in its size.
    // `what` names the reply in the log (an action).
    static LegacyReply fromReply(std::string_view body, DataTransform::Mapping mapping, std::string_view what);
};

// A first-generation reply as the screens receive it: read into records on the worker that
// received it (ResponseObject::fromReply).
struct LegacyReply {
    std::shared_ptr<ResponseObject> response;  // nothing when the body is not a JSON object
    // "status" false (a flag): the service refused, `message` its "error" "message" when given.
    bool refused = false;
    std::string message;
    // The records' bytes, charged to the memory budget while this lives (or a copy of it).
    std::shared_ptr<net::BudgetHold> charge;
    // The memory budget could not hold the reply's tree (BodyTooLarge): nothing was read.
    std::optional<net::NetError> tooLarge;
    // 0; or a post's detail held more values than a reply may and each of its lists kept its
    // first this many elements (its comments may be only the first of them).
    size_t listsCutTo = 0;
};

// Declared for a comment-detail screen that was never built; nothing makes or reads one.
struct CommitDetailModel {
    std::shared_ptr<nlohmann::json> like_list, comment_list, keyword_list, news_kewword_list;
    std::optional<std::string> descriptions, author, author_avatar_path, thumb_image;
    std::shared_ptr<nlohmann::json> article;
    int64_t author_avatar_id = 0;
};
