#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/ThemeSharePicData.h"

// One post as the current screens show it: a row of the shared post row, the post a row action
// works on, the post of the post detail, the pictures of the full-screen viewer. Shared by
// reference between a screen's list, the row and the row's buttons: the post actions change
// is_liked, like_count, unLike_count, privilege, is_friend, is_in_blacklist and
// is_liked_comment in place, and the change shows wherever the record is displayed.
//
// `picList` holds the pictures as the reply lists them and may be empty for any type, a
// single-picture post (type 4) included; `file_count` is the reply's own number and is not
// compared with it. Readers never take a first picture for granted.
struct VidoraAndShareData {
    int64_t article_id = 0;
    // 4 single-picture comic post, 6 multi-picture post; any other value shows no picture.
    int64_t type = 0;
    int64_t theme_id = 0;
    std::optional<std::string> name;  // the topic's name; no topic line when empty
    int64_t is_liked = 0;             // 1 liked, -1 unliked (thumbs down)
    int64_t like_count = 0;
    int64_t unLike_count = 0;  // from "unlike_count"
    int64_t comment_count = 0;
    int64_t share_count = 0;
    // Score texts of the three contest categories; no post reply fills them.
    std::optional<std::string> brain_mark;
    std::optional<std::string> subject_mark;
    std::optional<std::string> beautify_mark;
    std::optional<std::string> description_art;  // "article"."description"
    std::optional<std::string> create_time;      // "article"."createtime", "yyyy-MM-dd HH:mm:ss"
    std::optional<std::string> path_square;      // the author's avatar, a complete address
    std::optional<std::string> nickName_art;     // the author's "nickname"
    int64_t user_id_art = 0;                     // the author's "user_id"
    int64_t file_count = 0;                      // "article"."file_count"
    int64_t privilege = 0;                       // 0 everybody, 2 only the author
    int64_t is_friend = 0;
    std::vector<std::shared_ptr<ThemeSharePicData>> picList;  // "article"."pic_list"
    // The best comment ("comment" object); 0 and nothing when there is none.
    int64_t comment_id = 0;
    std::optional<std::string> content;
    int64_t user_id = 0;                // the best comment's writer, not the author
    std::optional<std::string> nickName;  // the best comment writer's nickname
    int64_t is_liked_comment = 0;
    // The author's rank: 2 senior administrator, 3 administrator, 5 administrator of the topic.
    int64_t user_privilege = 0;
    bool isTopic = false;     // the row shows the topic name (when not empty)
    bool isComment = false;   // the row shows the best comment (when not empty)
    bool isTimeShow = false;  // the row shows create_time
    int64_t is_in_blacklist = 0;
    bool isMyCenter = false;  // the row hides its "more" button and offers no action menu

    // The display flags each screen builds its rows with.
    struct DisplayFlags {
        bool isTopic = false;
        bool isComment = false;
        bool isTimeShow = false;
        bool isMyCenter = false;
    };
    static constexpr DisplayFlags kThemeArticleList{false, true, true, false};  // a topic's hot and new lists
    static constexpr DisplayFlags kFollowingFeed{true, false, true, false};
    static constexpr DisplayFlags kRecommendedFeed{true, false, false, false};
    static constexpr DisplayFlags kOtherUserCenter{true, true, true, false};
    static constexpr DisplayFlags kOwnCenter{true, true, true, false};
    // isMyCenter of the post detail depends on the post: see fromPostDetail.
    static constexpr DisplayFlags kPostDetail{false, false, true, false};

    // One post object of a reply. Missing keys, nulls and wrong kinds leave defaults; a missing
    // "comment" leaves the best-comment fields, a missing "article" the description, time,
    // file_count and an empty picList.
    static std::shared_ptr<VidoraAndShareData> fromPost(const nlohmann::json& post, DisplayFlags flags);
    // One record per object of a reply list with a positive "article_id", in reply order; other
    // elements are skipped.
    static std::vector<std::shared_ptr<VidoraAndShareData>> listFromPosts(const nlohmann::json& posts, DisplayFlags flags);

    // The post detail's own row: YES when somebody is signed in with a user id above 0 that is
    // the post's author. `signedInUserId` is the signed-in user's id (0 for nobody), read on the
    // main thread when the detail was asked for (signedInUserId()): the row is made on a worker.
    static bool isMyCenterForAuthor(int64_t user_id_art, int64_t signedInUserId);
    static std::shared_ptr<VidoraAndShareData> fromPostDetail(const nlohmann::json& post, int64_t signedInUserId);
    // The saved user's id, 0 when nobody is signed in.
    static int64_t signedInUserId();
};
