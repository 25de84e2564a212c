/*
 * Checks VidOraBuilder, which builds post records (VidOraArticleInfo) with their likers and
 * comments from feed lists, a post detail and a comment reply. The fixture sets
 * "serviceBaseAddress" before each test because liker and comment portraits are joined onto it,
 * while the post image and author portrait are kept as sent. The list and detail paths read
 * different keys and different number widths, and these tests pin them side by side.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/VidOraBuilder.h"
#include "platform/base/Settings.h"

namespace {

using nlohmann::json;

constexpr const char* kVidOraBase = "http://svc.example.com/app/";

class VidOraRecordsTest : public ::testing::Test {
protected:
    void SetUp() override { base::Settings::shared().setString("serviceBaseAddress", kVidOraBase); }
};

// The input pairs a full post with a sparse one that has nulls, a text id and an empty liker list.
TEST_F(VidOraRecordsTest, ListParserFillsTheListKeys) {
    const json posts = json::parse(R"([
      {"id":101,"title":"每日一画","theme_id":"31","thumb_image":"http://cdn.example.com/t/101.jpg","kind":1,
       "author_user_id":"9000000000","author":"小新","author_gender":2,"author_avatar_path":"up/9.jpg",
       "description":"第一张","online_datetime":"2016-05-01 10:00:00","like_count":"12","has_liked":"true",
       "comment_count":3,"is_friend_m":1,"is_m_friend":"0","width":640,"height":480,
       "liked_user":[{"user_id":"7","avatar_path":"a/7.jpg"},{"user_id":8,"avatar_path":null}],
       "comment_list":[{"comment_id":5000000000,"nickname":"甲","gender":1,"datetime":"刚刚","content":"[1,2]好",
                        "author_id":7,"to_id":4,"to_user_id":8,"to_user_name":"乙","author":"甲","avatar_path":"a/7.jpg"}]},
      {"id":"102","title":null,"has_liked":0,"liked_user":[],"kind":null}
    ])");
    auto list = VidOraBuilder::fromList(posts);
    ASSERT_EQ(list.size(), 2u);
    const auto& a = *list[0];
    EXPECT_EQ(a.vidOra_id, 101);
    EXPECT_EQ(a.vidOra_theme_title, "每日一画");
    // theme_id arrives as the text "31" and is read as the number 31.
    EXPECT_EQ(a.vidOra_theme_id, 31);
    EXPECT_EQ(a.vidOra_path, "http://cdn.example.com/t/101.jpg");  // as sent
    EXPECT_EQ(a.kind, 1);
    // 9000000000 is beyond 32 bits; the list path keeps it whole, unlike the detail path below.
    EXPECT_EQ(a.author_id, 9000000000);  // read whole
    EXPECT_EQ(a.author_portrait, "up/9.jpg");  // as sent, no base address
    EXPECT_EQ(a.vidOra_datetime, "2016-05-01 10:00:00");
    EXPECT_EQ(a.like_count, 12);
    // has_liked given as the text "true" reads as true, and is_m_friend "0" reads as false.
    EXPECT_TRUE(a.isLiked);
    EXPECT_EQ(a.comment_count, 3);
    EXPECT_TRUE(a.is_friend_m);
    EXPECT_FALSE(a.is_m_friend);
    EXPECT_EQ(a.vidOra_width, 0);  // the list does not read sizes
    EXPECT_EQ(a.vidOra_height, 0);
    ASSERT_EQ(a.listLikeUser->size(), 2u);
    EXPECT_EQ((*a.listLikeUser)[0]->like_user_id, 7);
    EXPECT_EQ((*a.listLikeUser)[0]->like_portrait, std::string(kVidOraBase) + "a/7.jpg");
    EXPECT_FALSE((*a.listLikeUser)[1]->like_portrait);  // null path: no address at all
    ASSERT_EQ(a.listComment->size(), 1u);
    const auto& c = *(*a.listComment)[0];
    // 5000000000 is also kept whole in the list path.
    EXPECT_EQ(c.comment_id, 5000000000);
    EXPECT_EQ(c.nickname, "甲");
    EXPECT_EQ(c.content, "[1,2]好");
    EXPECT_EQ(c.to_id, 4);
    EXPECT_EQ(c.to_user_name, "乙");
    EXPECT_EQ(c.author_portrait, std::string(kVidOraBase) + "a/7.jpg");

    const auto& b = *list[1];
    EXPECT_EQ(b.vidOra_id, 102);
    // A null kind reads as 0, and a null title leaves the title absent.
    EXPECT_EQ(b.kind, 0);
    EXPECT_FALSE(b.vidOra_theme_title);
    EXPECT_FALSE(b.isLiked);
    ASSERT_TRUE(b.listLikeUser && b.listComment);  // present even when missing or empty
    EXPECT_TRUE(b.listLikeUser->empty() && b.listComment->empty());

    // The own-and-friends feed reads neither "kind" nor the follow flags.
    auto own = VidOraBuilder::fromListElement(posts[0], VidOraBuilder::ListKeys::OwnFeed);
    EXPECT_EQ(own->kind, 0);
    EXPECT_FALSE(own->is_friend_m);
    EXPECT_EQ(own->like_count, 12);
}

TEST_F(VidOraRecordsTest, DetailReadsArticleAndImageAndEveryIntegerAs32Bit) {
    const json result = json::parse(R"({
      "id":4294967308,"datetime":"05-01","description":"d","author_id":"77","author":"作者","author_gender":1,
      "author_avatar_path":"up/77.jpg","like_count":"4","liked":1,"is_friend_m":0,"is_m_friend":true,
      "comment_count":99,"kind":2,"online_datetime":"ignored","thumb_image":"ignored",
      "article":{"title":"话题","theme_id":"31","image":{"url":"http://cdn.example.com/x.jpg","width":1200,"height":"900"}},
      "like_list":[{"user_id":3,"avatar_path":"a/3.jpg"}],
      "comment_list":[{"comment_id":4294967301,"author":"甲","avatar_path":"a/1.jpg"}]
    })");
    auto info = VidOraBuilder::fromDetail(result);
    // 4294967308 is 2^32 + 12, and the detail keeps only the low 32 bits.
    EXPECT_EQ(info->vidOra_id, 12);  // 32-bit read
    // The title, theme and image come from the nested "article" object. The top-level thumb_image
    // and online_datetime are ignored, and "datetime" is used instead.
    EXPECT_EQ(info->vidOra_theme_title, "话题");
    EXPECT_EQ(info->vidOra_theme_id, 31);
    EXPECT_EQ(info->vidOra_path, "http://cdn.example.com/x.jpg");
    EXPECT_EQ(info->vidOra_width, 1200);
    EXPECT_EQ(info->vidOra_height, 900);
    EXPECT_EQ(info->vidOra_datetime, "05-01");
    EXPECT_EQ(info->author_portrait, "up/77.jpg");
    // The detail reads "liked" (1) rather than the list's "has_liked".
    EXPECT_TRUE(info->isLiked);
    EXPECT_TRUE(info->is_m_friend);
    EXPECT_EQ(info->comment_count, 0);  // not read from the detail
    EXPECT_EQ(info->kind, 0);
    ASSERT_EQ(info->listComment->size(), 1u);
    // 4294967301 is 2^32 + 5, so the comment id becomes 5 under the same 32-bit read.
    EXPECT_EQ((*info->listComment)[0]->comment_id, 5);
    EXPECT_EQ((*info->listLikeUser)[0]->like_portrait, std::string(kVidOraBase) + "a/3.jpg");

    // null, an array, a string, and an object whose nested parts have the wrong types each give a
    // post with id 0 and allocated, empty lists.
    for (const char* odd : {"null", "[]", "\"x\"", R"({"article":"x","like_list":{"a":1},"comment_list":7})"}) {
        auto empty = VidOraBuilder::fromDetail(json::parse(odd));
        EXPECT_EQ(empty->vidOra_id, 0) << odd;
        EXPECT_FALSE(empty->vidOra_path) << odd;
        ASSERT_TRUE(empty->listComment && empty->listLikeUser) << odd;
        EXPECT_TRUE(empty->listComment->empty() && empty->listLikeUser->empty()) << odd;
    }
}

TEST_F(VidOraRecordsTest, CommentReplyAndMarkers) {
    auto comment = VidOraBuilder::commentFromReply(json::parse(
        R"({"comment_id":"9","nickname":"n","author_id":4294967297,"author":"甲","content":"好","gender":2,
            "to_id":3,"to_user_id":8,"to_user_name":"乙","avatar_path":""})"));
    EXPECT_EQ(comment->comment_id, 9);
    // The comment reply does not read "nickname" even when it is present.
    EXPECT_FALSE(comment->nickname);  // the comment reply leaves it absent
    // 4294967297 is 2^32 + 1, which becomes 1.
    EXPECT_EQ(comment->author_id, 1);  // 32-bit read
    EXPECT_EQ(comment->to_user_name, "乙");
    // An empty avatar_path joins to the base address alone, the same as message paths do.
    EXPECT_EQ(comment->author_portrait, kVidOraBase);  // an empty path joins to the base address

    struct Case {
        int64_t id;
        bool post;
    } cases[] = {{-1, false}, {-100, false}, {0, true}, {5, true}};
    for (const auto& c : cases) {
        VidOraArticleInfo marker;
        marker.vidOra_id = c.id;
        EXPECT_EQ(marker.isPost(), c.post) << c.id;
    }
    // Unlike parsed posts, a default record has no like or comment lists allocated.
    VidOraArticleInfo fresh;
    EXPECT_FALSE(fresh.listComment);
    EXPECT_FALSE(fresh.listLikeUser);
    EXPECT_EQ(fresh.like_count, 0);
    EXPECT_FALSE(fresh.isLiked);
}

}  // namespace
