#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/ThemeSharePicData.h"

// One contest entry ("work") with its ratings, awards and comments. Shared by reference
// between an entry screen's list and its cells, which set is_liked_comment_hot after a like.
// Lists of dictionaries are kept as the reply gives them (nothing when the reply has no list
// there); picList may be empty whatever file_count says.
struct WorkDetailData {
    int64_t article_id = 0;
    int64_t type = 0;  // 4 single picture, 6 several pictures
    int64_t theme_id = 0;
    std::optional<std::string> name;  // the topic's name
    int64_t is_liked = 0;
    int64_t like_count = 0;
    int64_t unLike_count = 0;
    int64_t share_count = 0;
    int64_t comment_count = 0;
    int64_t privilege = 0;  // 0 everyone, 2 only the author
    int64_t is_friend = 0;
    int64_t is_in_blacklist = 0;
    std::optional<std::string> nickName;     // the author's
    std::optional<std::string> path_square;  // the author's avatar, a complete address
    int64_t user_id_art = 0;
    std::optional<std::string> description_art;
    std::optional<std::string> create_time;
    int64_t file_count = 0;
    std::vector<std::shared_ptr<ThemeSharePicData>> picList;
    // The featured comment.
    int64_t comment_id_hot = 0;
    int64_t is_liked_comment_hot = 0;
    std::optional<std::string> content_hot;
    int64_t user_id_hot = 0;
    std::optional<std::string> nickName_hot;
    // "0": the reply has a featured comment to show; "1": it has none.
    std::optional<std::string> ifShowShen;
    int64_t hd_id = 0;
    std::optional<std::string> hd_name;
    // The rating categories in display order: {"name", "count", "sum", "self", "avg"}.
    std::shared_ptr<nlohmann::json> hd_info;
    int64_t next_id = 0;
    std::shared_ptr<nlohmann::json> opinion_list;  // {"avatar", "nickname", "content"}
    std::shared_ptr<nlohmann::json> award_list;
    bool ifComment = false;  // the reply's "last_comment" has comments
    int64_t work_status = 0;  // the activity as the entry screen knows it: 1 running, 2 finished
    std::optional<std::string> award_name;
    std::shared_ptr<nlohmann::json> c_list;  // {"givers_avatar", "givers_name", "givers_content"}
    std::shared_ptr<nlohmann::json> commentList;
    // Declared beside the others; nothing fills them.
    std::optional<std::string> brain_mark;
    std::optional<std::string> subject_mark;
    std::optional<std::string> beautify_mark;
    int64_t hd_status = 0;
    int64_t kind = 0;
    std::optional<std::string> comeFrom;
    bool isComment = false;
    int64_t user_privilege = 0;

    // The entry detail: the "result" object of "show_hd_article_detail", with the entry
    // screen's own activity state.
    static std::shared_ptr<WorkDetailData> fromDetailResult(const nlohmann::json& result, int64_t work_status);
    // The awarded list: one record per object of the "result" list of "list_huodong_awards".
    static std::vector<std::shared_ptr<WorkDetailData>> listFromAwards(const nlohmann::json& result);

    // A category's score on the own-entries rows: "sum" / "count" as integers, 0 when no one
    // has rated it (a "count" of 0 or below).
    static int64_t categoryScore(const nlohmann::json& category);
    // The sum of the scores of the first three categories (the ones the rows show).
    int64_t totalScore() const;
};
