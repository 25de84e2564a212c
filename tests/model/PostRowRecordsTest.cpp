/*
 * Tests the post-row records built from feed and detail replies, and the contest-entry records.
 * One shared post object is read by each screen's builder together with that screen's display
 * flags. List builders drop non-object rows and rows without a positive article id. Detail records
 * set isMyCenter from the signed-in user id kept in user defaults, so that store is reset and
 * rewritten for each case. Entry records read nested article data, the featured comment and
 * activity categories, and their total adds the integer averages of the first three categories.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/VidoraAndShareData.h"
#include "model/WorkDetailData.h"
#include "model/ZpUser.h"
#include "platform/base/UserDefaults.h"

namespace {

using nlohmann::json;

// kPost gives some numbers as strings ("501", "3", "200"). It puts an author nickname and user_id
// at the top level beside a comment with its own, and places a non-object element between two
// pictures. One object therefore exercises string-to-number reads, the author/commenter split and
// element skipping.
const json kPost = json::parse(R"({
    "article_id": "501", "type": 6, "theme_id": 31, "name": "每日一画", "is_liked": -1,
    "like_count": 12, "unlike_count": "3", "comment_count": 4, "share_count": 2,
    "path_square": "http://pics.example/a/9.jpg", "nickname": "作者", "user_id": 9,
    "privilege": 2, "is_friend": 1, "user_privilege": 5, "is_in_blacklist": 0,
    "comment": {"comment_id": 77, "content": "好看", "user_id": 15, "nickname": "评论者", "is_liked": 1},
    "article": {"description": "第一张\n第二张", "createtime": "2016-05-01 10:00:00", "file_count": 3,
                "pic_list": [
                    {"path": "http://pics.example/p/1.jpg", "path_t": "http://pics.example/p/1t.jpg",
                     "width_t": 300, "height_t": "200", "oversize": 1},
                    "not a picture",
                    {"path": "https://pics.example/p/2.jpg", "oversize": -1}]}
})");

TEST(PostRowRecordsTest, PostObjectFillsEveryField) {
    auto post = VidoraAndShareData::fromPost(kPost, VidoraAndShareData::kOwnCenter);
    // The string "501" reads as 501, and unlike_count "3" likewise becomes unLike_count 3;
    // is_liked -1 is kept as given.
    EXPECT_EQ(post->article_id, 501);
    EXPECT_EQ(post->type, 6);
    EXPECT_EQ(post->theme_id, 31);
    EXPECT_EQ(post->name, "每日一画");
    EXPECT_EQ(post->is_liked, -1);
    EXPECT_EQ(post->like_count, 12);
    EXPECT_EQ(post->unLike_count, 3);
    EXPECT_EQ(post->comment_count, 4);
    EXPECT_EQ(post->share_count, 2);
    EXPECT_EQ(post->path_square, "http://pics.example/a/9.jpg");
    // The author's nickname and id, not the best comment's.
    EXPECT_EQ(post->nickName_art, "作者");
    EXPECT_EQ(post->user_id_art, 9);
    EXPECT_EQ(post->privilege, 2);
    EXPECT_EQ(post->is_friend, 1);
    EXPECT_EQ(post->user_privilege, 5);
    EXPECT_EQ(post->comment_id, 77);
    EXPECT_EQ(post->content, "好看");
    EXPECT_EQ(post->user_id, 15);
    EXPECT_EQ(post->nickName, "评论者");
    EXPECT_EQ(post->is_liked_comment, 1);
    EXPECT_EQ(post->description_art, "第一张\n第二张");
    EXPECT_EQ(post->create_time, "2016-05-01 10:00:00");
    EXPECT_EQ(post->file_count, 3);  // as stated, though two pictures came
    // The "not a picture" string is skipped rather than turned into an empty picture, so the
    // second record is the https one.
    ASSERT_EQ(post->picList.size(), 2u);
    EXPECT_EQ(post->picList[0]->path, "http://pics.example/p/1.jpg");
    EXPECT_EQ(post->picList[0]->path_t, "http://pics.example/p/1t.jpg");
    EXPECT_EQ(post->picList[0]->width_t, 300);
    EXPECT_EQ(post->picList[0]->height_t, 200);
    EXPECT_EQ(post->picList[0]->overSize, 1);
    EXPECT_EQ(post->picList[1]->path, "https://pics.example/p/2.jpg");
    EXPECT_EQ(post->picList[1]->overSize, -1);
    // kPost has no brain_mark key, so the field stays unset.
    EXPECT_FALSE(post->brain_mark);
}

// Each screen's flag constant sets isTopic, isComment and isTimeShow as the table lists. For
// example, the recommended feed shows the topic but neither comment nor time, and post detail
// shows only the time.
TEST(PostRowRecordsTest, EachScreenBuildsWithItsRowOfTheFlagTable) {
    using Flags = VidoraAndShareData::DisplayFlags;
    struct Row {
        const char* screen;
        Flags flags;
        bool topic, comment, time;
    } rows[] = {
        {"topic lists", VidoraAndShareData::kThemeArticleList, false, true, true},
        {"following feed", VidoraAndShareData::kFollowingFeed, true, false, true},
        {"recommended feed", VidoraAndShareData::kRecommendedFeed, true, false, false},
        {"another user's centre", VidoraAndShareData::kOtherUserCenter, true, true, true},
        {"own centre", VidoraAndShareData::kOwnCenter, true, true, true},
        {"post detail", VidoraAndShareData::kPostDetail, false, false, true},
    };
    for (const auto& row : rows) {
        // The null and the 3 between the two posts are skipped, so every screen gets exactly two
        // rows.
        auto list = VidoraAndShareData::listFromPosts(json::array({kPost, nullptr, 3, kPost}), row.flags);
        ASSERT_EQ(list.size(), 2u) << row.screen;
        for (const auto& post : list) {
            EXPECT_EQ(post->isTopic, row.topic) << row.screen;
            EXPECT_EQ(post->isComment, row.comment) << row.screen;
            EXPECT_EQ(post->isTimeShow, row.time) << row.screen;
            // Even with kOwnCenter, list rows keep isMyCenter false.
            EXPECT_FALSE(post->isMyCenter) << row.screen;
        }
    }
    // An object instead of an array gives no rows, even when one of its values is a post.
    EXPECT_TRUE(VidoraAndShareData::listFromPosts(json::object({{"a", kPost}}), VidoraAndShareData::kOwnCenter).empty());
}

// A post whose number cannot be read is no row: nothing could open, like or report it.
TEST(PostRowRecordsTest, APostWithoutItsNumberIsNoRow) {
    // Of these eleven entries only "12" and 13 become rows. Non-objects, the unreadable "zz",
    // zero, the negative -4, a missing id and the array-wrapped [7] are all dropped.
    const json posts = json::parse(R"([1, "x", null, [], {"article_id": "zz"}, {"article_id": 0}, {"article_id": -4},
                                      {"nickname": "作者"}, {"article_id": [7]}, {"article_id": "12"}, {"article_id": 13}])");
    std::vector<int64_t> ids;
    for (const auto& post : VidoraAndShareData::listFromPosts(posts, VidoraAndShareData::kRecommendedFeed)) ids.push_back(post->article_id);
    EXPECT_EQ(ids, (std::vector<int64_t>{12, 13}));
}

// isMyCenter is true only when a user is signed in and is the author. The "0 and 0" case shows
// that a stored user id of 0 never counts as the author.
TEST(PostRowRecordsTest, PostDetailHidesMoreOnlyForTheSignedInAuthor) {
    struct Case {
        const char* name;
        std::optional<int64_t> signedInAs;
        int64_t author;
        bool myCenter;
    } cases[] = {
        {"signed out", std::nullopt, 9, false},
        {"own post", 9, 9, true},
        {"someone else's post", 10, 9, false},
        {"user id 0 and author 0", 0, 0, false},
    };
    for (const auto& c : cases) {
        // Clearing the stored user first keeps one case's sign-in from carrying into the next.
        // synchronize then stores the new id where signedInUserId reads it.
        base::UserDefaults::standard().removeObjectForKey(ZpUser::kDefaultsKey);
        if (c.signedInAs) {
            auto user = ZpUser::user();
            user->user_id = *c.signedInAs;
            user->synchronize();
        }
        json post = kPost;
        post["user_id"] = c.author;
        // The signed-in id is read once and passed to both fromPostDetail and isMyCenterForAuthor,
        // so the two must agree in every case.
        const int64_t signedIn = VidoraAndShareData::signedInUserId();
        EXPECT_EQ(VidoraAndShareData::fromPostDetail(post, signedIn)->isMyCenter, c.myCenter) << c.name;
        EXPECT_EQ(VidoraAndShareData::isMyCenterForAuthor(c.author, signedIn), c.myCenter) << c.name;
    }
}

// All five sources must leave the same defaults. They cover missing keys, nulls, wrong kinds (a
// string comment, an array article, an object like_count, an array name), an empty comment, an
// empty pic_list, and a pic_list given as an object.
TEST(PostRowRecordsTest, MissingNullAndWrongKindEntriesLeaveDefaults) {
    const json posts[] = {
        json::parse(R"({"article_id": 5, "type": 4})"),
        json::parse(R"({"article_id": 5, "type": 4, "comment": null, "article": null, "name": null, "like_count": null})"),
        json::parse(R"({"article_id": 5, "type": 4, "comment": "x", "article": [1], "like_count": {"n": 1}, "name": [1]})"),
        json::parse(R"({"article_id": 5, "type": 4, "comment": {}, "article": {"pic_list": []}})"),
        json::parse(R"({"article_id": 5, "type": 4, "article": {"pic_list": {"path": "http://x/y.jpg"}}})"),
    };
    for (const auto& source : posts) {
        auto post = VidoraAndShareData::fromPost(source, VidoraAndShareData::kFollowingFeed);
        EXPECT_EQ(post->article_id, 5) << source;
        EXPECT_EQ(post->like_count, 0) << source;
        EXPECT_FALSE(post->name) << source;
        EXPECT_EQ(post->comment_id, 0) << source;
        EXPECT_FALSE(post->content) << source;
        EXPECT_FALSE(post->description_art) << source;
        EXPECT_FALSE(post->create_time) << source;
        EXPECT_EQ(post->file_count, 0) << source;
        // A single-picture post with no picture: the list is empty, never a default picture.
        EXPECT_TRUE(post->picList.empty()) << source;
    }
    // fromPost still returns a record for a non-object post, with article_id 0.
    for (const json& hostile : {json(nullptr), json(7), json("post"), json::array({1})})
        EXPECT_EQ(VidoraAndShareData::fromPost(hostile, VidoraAndShareData::kOwnCenter)->article_id, 0);
}

// kWorkDetail nests the post text and pictures under article.article and puts the featured comment
// beside it. It also carries activity data: hd_id as a string, the next entry id, three rating
// categories with sum and count, opinions, awards and last_comment.
const json kWorkDetail = json::parse(R"({
    "article": {"article_id": 345, "type": 4, "theme_id": 31, "name": "比赛", "is_liked": 1, "like_count": 8,
                "unlike_count": 1, "share_count": 2, "comment_count": 5, "privilege": 0, "is_friend": 1,
                "is_in_blacklist": 0, "nickname": "参赛者", "path_square": "http://pics.example/a.jpg",
                "user_id": 21,
                "article": {"description": "作品", "createtime": "2016-06-01 08:00:00", "file_count": 1,
                            "pic_list": [{"path": "http://pics.example/w.jpg", "path_t": "http://pics.example/wt.jpg",
                                          "width_t": 640, "height_t": 640, "oversize": 0}]}},
    "comment": {"comment_id": 90, "is_liked": 0, "content": "妙", "user_id": 30, "nickname": "评委"},
    "hd_id": "12", "hd_name": "夏日赛", "next": 346,
    "hd_info": [{"name": "脑洞", "count": 2, "sum": 9, "self": 4}, {"name": "主题", "count": 0, "sum": 0, "self": 0},
                {"name": "美化", "count": 3, "sum": 12, "self": 5}],
    "opinion": [{"avatar": "http://pics.example/o.jpg", "nickname": "甲", "content": "好"}],
    "award": [{"award_name": "一等奖"}],
    "last_comment": [{"comment_id": 91}]
})");

TEST(PostRowRecordsTest, EntryDetailBuilderReadsArticleCommentAndActivity) {
    // The second argument comes back as work_status, 2 here.
    auto work = WorkDetailData::fromDetailResult(kWorkDetail, 2);
    EXPECT_EQ(work->article_id, 345);
    EXPECT_EQ(work->type, 4);
    EXPECT_EQ(work->theme_id, 31);
    EXPECT_EQ(work->name, "比赛");
    EXPECT_EQ(work->is_liked, 1);
    EXPECT_EQ(work->like_count, 8);
    EXPECT_EQ(work->unLike_count, 1);
    EXPECT_EQ(work->share_count, 2);
    EXPECT_EQ(work->comment_count, 5);
    EXPECT_EQ(work->is_friend, 1);
    EXPECT_EQ(work->nickName, "参赛者");
    EXPECT_EQ(work->path_square, "http://pics.example/a.jpg");
    EXPECT_EQ(work->user_id_art, 21);
    EXPECT_EQ(work->description_art, "作品");
    EXPECT_EQ(work->create_time, "2016-06-01 08:00:00");
    EXPECT_EQ(work->file_count, 1);
    ASSERT_EQ(work->picList.size(), 1u);
    EXPECT_EQ(work->picList[0]->path_t, "http://pics.example/wt.jpg");
    EXPECT_EQ(work->picList[0]->width_t, 640);
    EXPECT_EQ(work->comment_id_hot, 90);
    EXPECT_EQ(work->content_hot, "妙");
    EXPECT_EQ(work->user_id_hot, 30);
    EXPECT_EQ(work->nickName_hot, "评委");
    // With a featured comment present, ifShowShen is the text "0".
    EXPECT_EQ(work->ifShowShen, "0");
    EXPECT_EQ(work->hd_id, 12);
    EXPECT_EQ(work->hd_name, "夏日赛");
    EXPECT_EQ(work->next_id, 346);
    ASSERT_TRUE(work->hd_info && work->opinion_list && work->award_list);
    EXPECT_EQ(work->hd_info->size(), 3u);
    EXPECT_EQ((*work->opinion_list)[0]["nickname"], "甲");
    EXPECT_EQ((*work->award_list)[0]["award_name"], "一等奖");
    EXPECT_TRUE(work->ifComment);
    EXPECT_EQ(work->work_status, 2);
    // Own-entries rows: 9/2 = 4, nobody rated the second, 12/3 = 4.
    EXPECT_EQ(work->totalScore(), 8);
}

TEST(PostRowRecordsTest, EntryDetailFlagsFollowTheCommentsPresent) {
    struct Case {
        const char* name;
        json comment;  // null: no "comment" at all
        json lastComment;
        const char* showShen;
        bool ifComment;
    } cases[] = {
        {"empty comment object", json::object(), json::array(), "1", false},
        {"no comment", nullptr, nullptr, "1", false},
        {"one featured comment", {{"comment_id", 1}}, json::array({json::object()}), "0", true},
        {"comment not an object", json::array({1}), json::object({{"a", 1}}), "1", false},
    };
    // Across these cases, ifShowShen is "0" and ifComment is true only when there is a non-empty
    // comment object and a non-empty last_comment array. An empty comment object counts the same
    // as no comment.
    for (const auto& c : cases) {
        json result = kWorkDetail;
        result.erase("comment");
        result.erase("last_comment");
        if (!c.comment.is_null()) result["comment"] = c.comment;
        if (!c.lastComment.is_null()) result["last_comment"] = c.lastComment;
        // Dropping pic_list means every case must come out with an empty picture list.
        result["article"]["article"].erase("pic_list");
        auto work = WorkDetailData::fromDetailResult(result, 1);
        EXPECT_EQ(work->ifShowShen, c.showShen) << c.name;
        EXPECT_EQ(work->ifComment, c.ifComment) << c.name;
        EXPECT_TRUE(work->picList.empty()) << c.name;
    }
    // Text and pictures one level up, beside the entry's ids (the shape some replies have), are
    // read when the nested "article" lacks them.
    json flat = kWorkDetail;
    flat["article"].update(flat["article"]["article"]);
    flat["article"].erase("article");
    auto misplaced = WorkDetailData::fromDetailResult(flat, 1);
    EXPECT_EQ(misplaced->article_id, 345);
    EXPECT_EQ(misplaced->picList.size(), 1u);
    EXPECT_EQ(misplaced->description_art, "作品");
    // A bare string result gives an empty record: id 0, no hd_info and a total score of 0.
    auto empty = WorkDetailData::fromDetailResult(json("x"), 1);
    EXPECT_EQ(empty->article_id, 0);
    EXPECT_FALSE(empty->hd_info);
    EXPECT_EQ(empty->totalScore(), 0);
}

// listFromAwards reads ids, counts and award data from each element's top level, and text and
// pictures from its "article". The null element is skipped, and "2" reads as 2.
TEST(PostRowRecordsTest, AwardedListBuilderReadsTopLevelAndArticleKeys) {
    auto works = WorkDetailData::listFromAwards(json::parse(R"([
        {"article_id": 1, "type": 6, "theme_id": 3, "name": "赛", "unlike_count": 2, "comment_count": 4,
         "nickname": "甲", "path_square": "http://p/a.jpg", "user_id": 7, "hd_id": 12, "award_name": "一等奖",
         "hd_info": [{"name": "脑洞", "avg": 4}], "c_list": [{"givers_name": "评委"}], "comment": [{"content": "好"}],
         "article": {"createtime": "2016-06-01 08:00:00", "description": "作品", "file_count": 2,
                     "pic_list": [{"path": "http://p/1.jpg"}, {"path": "http://p/2.jpg"}]}},
        null,
        {"article_id": "2", "award_name": "二等奖"}
    ])"));
    ASSERT_EQ(works.size(), 2u);
    const auto& first = *works[0];
    EXPECT_EQ(first.article_id, 1);
    EXPECT_EQ(first.type, 6);
    EXPECT_EQ(first.theme_id, 3);
    EXPECT_EQ(first.name, "赛");
    EXPECT_EQ(first.unLike_count, 2);
    EXPECT_EQ(first.comment_count, 4);
    EXPECT_EQ(first.nickName, "甲");
    EXPECT_EQ(first.path_square, "http://p/a.jpg");
    EXPECT_EQ(first.user_id_art, 7);
    EXPECT_EQ(first.hd_id, 12);
    EXPECT_EQ(first.award_name, "一等奖");
    // hd_info, c_list and comment are kept as JSON arrays and indexed by key below.
    ASSERT_TRUE(first.hd_info && first.c_list && first.commentList);
    EXPECT_EQ((*first.c_list)[0]["givers_name"], "评委");
    EXPECT_EQ((*first.commentList)[0]["content"], "好");
    EXPECT_EQ(first.create_time, "2016-06-01 08:00:00");
    EXPECT_EQ(first.description_art, "作品");
    EXPECT_EQ(first.file_count, 2);
    EXPECT_EQ(first.picList.size(), 2u);
    EXPECT_EQ(works[1]->article_id, 2);
    EXPECT_EQ(works[1]->award_name, "二等奖");
    EXPECT_TRUE(works[1]->picList.empty());
    // Both an empty array and an object give no records.
    EXPECT_TRUE(WorkDetailData::listFromAwards(json::array()).empty());
    EXPECT_TRUE(WorkDetailData::listFromAwards(json::object()).empty());
}

// categoryScore divides sum by count with integer division, so 9/2 gives 4 and "15"/"3" gives 5. A
// missing, zero or negative count gives 0, including INT64_MIN over -1, whose quotient would not
// fit in int64.
TEST(PostRowRecordsTest, CategoryScoreGuardsAgainstNobodyRating) {
    struct Case {
        json category;
        int64_t score;
    } cases[] = {
        {{{"sum", 9}, {"count", 2}}, 4},
        {{{"sum", 9}, {"count", 0}}, 0},
        {{{"sum", "15"}, {"count", "3"}}, 5},
        {{{"sum", 9}}, 0},
        {{{"sum", 9}, {"count", -3}}, 0},
        {{{"sum", INT64_MIN}, {"count", -1}}, 0},
        {json("x"), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(WorkDetailData::categoryScore(c.category), c.score) << c.category;

    WorkDetailData work;
    work.hd_info = std::make_shared<json>(json::parse(R"([{"sum":10,"count":1},{"sum":20,"count":1},{"sum":30,"count":1},{"sum":40,"count":1}])"));
    EXPECT_EQ(work.totalScore(), 60);  // the three categories shown
    // Two INT64_MAX scores total INT64_MAX, so the total stops at the maximum instead of wrapping.
    work.hd_info = std::make_shared<json>(json::array({{{"sum", INT64_MAX}, {"count", 1}}, {{"sum", INT64_MAX}, {"count", 1}}}));
    EXPECT_EQ(work.totalScore(), INT64_MAX);
}

}  // namespace
