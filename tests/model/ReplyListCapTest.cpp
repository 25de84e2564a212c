#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "model/BlackListData.h"
#include "model/ReplyList.h"
#include "model/UserRecordBuilder.h"
#include "model/VidOraBuilder.h"
#include "model/VidoraAndShareData.h"
#include "platform/base/Log.h"

namespace reply_list_cap_test {

using nlohmann::json;

// A list that reached a builder whole (a reply a screen read itself, a stored value) still
// gives records of its first 1,000 rows only, in order, with one line for the rest: the
// builders all go through the one list helper.
TEST(ReplyListCap, EveryListBuilderMakesRecordsOfTheFirstThousandRows) {
    json rows = json::array();
    for (int i = 1; i <= 1500; ++i) rows.push_back({{"user_id", i}, {"id", i}, {"article_id", i}});
    struct Case {
        const char* name;
        // Records made, and the user, message or article id of the last one.
        std::function<std::pair<size_t, int64_t>(const json&)> build;
    } cases[] = {
        {"likers", [](const json& l) { auto r = UserRecordBuilder::likedUsers(l); return std::pair{r.size(), int64_t(r.back()->user_id)}; }},
        {"messages", [](const json& l) { auto r = UserRecordBuilder::messages(l); return std::pair{r.size(), r.back()->message_id}; }},
        {"fans notices", [](const json& l) { auto r = UserRecordBuilder::fansNotices(l); return std::pair{r.size(), r.back()->message_id}; }},
        {"banners", [](const json& l) { auto r = UserRecordBuilder::banners(l); return std::pair{r.size(), int64_t(r.back()->iArticle_id)}; }},
        {"post pictures", [](const json& l) { auto r = UserRecordBuilder::personVidOras(l, false); return std::pair{r.size(), int64_t(r.back()->article_id)}; }},
        {"posts", [](const json& l) { auto r = VidOraBuilder::fromList(l); return std::pair{r.size(), int64_t(r.back()->vidOra_id)}; }},
        {"post rows", [](const json& l) {
             auto r = VidoraAndShareData::listFromPosts(l, VidoraAndShareData::kRecommendedFeed);
             return std::pair{r.size(), r.back()->article_id};
         }},
        {"black list", [](const json& l) { auto r = BlackListData::listFromResult(l); return std::pair{r.size(), r.back()->iUserID}; }},
        {"kept list", [](const json& l) {
             auto r = model::replyList(json{{"list", l}}, "list");
             return std::pair{r->size(), r->back().at("id").get<int64_t>()};
         }},
    };
    for (const auto& c : cases) {
        base::LogCapture log;
        const auto [made, lastId] = c.build(rows);
        EXPECT_EQ(made, 1000u) << c.name;
        EXPECT_EQ(lastId, 1000) << c.name;
        EXPECT_EQ(log.lines(), std::vector<std::string>{"reply list of 1500 elements: 500 left out (records are made of the first 1000)"})
            << c.name;
    }
}

// The lists a service sends whole (a user's followees and fans, one post's likers and
// comments) are read whole, and their builders make a record of every row.
TEST(ReplyListCap, WholeListsMakeARecordOfEveryRow) {
    json rows = json::array();
    for (int i = 0; i < 1500; ++i) rows.push_back({{"user_id", i}, {"comment_id", i}});
    using FriendsList = UserRecordBuilder::FriendsList;
    base::LogCapture log;
    EXPECT_EQ(UserRecordBuilder::friends(rows, FriendsList::Followees).size(), 1500u);
    const auto fans = UserRecordBuilder::friends(rows, FriendsList::Fans);
    ASSERT_EQ(fans.size(), 1500u);
    EXPECT_EQ(fans.back()->user_id, 1499);
    const auto post = VidOraBuilder::fromDetail(json{{"like_list", rows}, {"comment_list", rows}});
    ASSERT_TRUE(post->listLikeUser && post->listComment);
    EXPECT_EQ(post->listLikeUser->size(), 1500u);
    ASSERT_EQ(post->listComment->size(), 1500u);
    EXPECT_EQ(post->listComment->back()->comment_id, 1499);
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace reply_list_cap_test
