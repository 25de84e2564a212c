#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/VidOraArticleLikeUserInfo.h"
#include "model/VidOraCommentInfo.h"

// A post as the second-generation screens keep it. Screens share it by reference and change
// `isLiked`, `like_count`, `comment_count`, `listLikeUser` and `listComment` in place.
//
// A record with a negative `vidOra_id` is a marker: it holds the place of a row that is not a
// post (the earlier feeds' inserted rows), and only its id means anything. Readers take a
// record for a post only when isPost().
struct VidOraArticleInfo {
    using CommentList = std::vector<std::shared_ptr<VidOraCommentInfo>>;
    using LikeUserList = std::vector<std::shared_ptr<VidOraArticleLikeUserInfo>>;

    int64_t vidOra_id = 0;
    int64_t vidOra_type = 0;
    std::optional<std::string> vidOra_datetime;
    // The picture address exactly as sent; loaded and saved to the album unchanged.
    std::optional<std::string> vidOra_path;
    int64_t vidOra_width = 0;
    int64_t vidOra_height = 0;
    std::optional<std::string> vidOra_desc;
    std::optional<std::string> vidOra_theme_title;
    int64_t vidOra_theme_id = 0;
    int64_t author_id = 0;
    std::optional<std::string> author_name;
    int64_t author_gender = 0;
    // The author's avatar address exactly as sent.
    std::optional<std::string> author_portrait;
    bool isLiked = false;
    int64_t like_count = 0;
    int64_t read_count = 0;
    int64_t comment_count = 0;
    int64_t isFans = 0;
    int64_t isFollow = 0;
    int64_t friendship = 0;
    // Present (possibly empty) in every record a builder made; nothing in a new record.
    std::optional<CommentList> listComment;
    std::optional<LikeUserList> listLikeUser;
    // listComment holds only the first of the post's comments: the reply was larger than a
    // reply may be read (its lists were cut to fit), so the screen says not all are shown.
    bool commentsCut = false;
    // Standing in a topic's list: 1 recommended, 2 hottest, 0 neither.
    int64_t kind = 0;
    bool is_friend_m = false;  // the author follows the signed-in user
    bool is_m_friend = false;  // the signed-in user follows the author

    bool isPost() const { return vidOra_id >= 0; }
};
