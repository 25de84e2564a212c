/*
 * Checks how UserRecordBuilder turns user, liker, message, fan-notice, friend and banner JSON into
 * records, and which of those records join a path onto the service base address. The fixture
 * writes the "serviceBaseAddress" setting before each test because the joining builders read it,
 * and based() builds the expected joined text. The tests cover which keys are read, the text and
 * number forms of values, input that is not a list, and default-constructed records.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "model/UserRecordBuilder.h"
#include "model/VidOraBuilder.h"
#include "platform/base/Json.h"
#include "platform/base/Settings.h"
#include "platform/net/Url.h"

namespace {

using nlohmann::json;

// The explicit port lets the host checks confirm that port 8080 survives the join.
constexpr const char* kUserRecordsBase = "http://svc.example.com:8080/app/";

class UserRecordsTest : public ::testing::Test {
protected:
    // This runs before every test, so the base address is set whatever another test stored in the
    // shared settings.
    void SetUp() override { base::Settings::shared().setString("serviceBaseAddress", kUserRecordsBase); }
    static std::string based(const char* path) { return std::string(kUserRecordsBase) + path; }
};

// Which records put the base address in front of a path and which keep the reply's text.
TEST_F(UserRecordsTest, OnlyLikerMessageAndNewFanPathsJoinTheBaseAddress) {
    // One element carries every path key, so each builder picks the key it reads from the same
    // input.
    const json element = {{"avatar_path", "a/1.jpg"}, {"path_square", "s/1.jpg"}, {"path_t", "t/1.jpg"}, {"path", "p/1.jpg"}};
    const json list = json::array({element});
    // personInfo takes the whole reply with "result" inside, while otherPersonInfo and banner take
    // the element itself.
    const json reply = {{"status", true}, {"uid", 1}, {"result", element}};

    // personInfo and otherPersonInfo read path_square as sent, and friends reads avatar_path as
    // sent.
    EXPECT_EQ(UserRecordBuilder::personInfo(reply)->user_portrait, "s/1.jpg");
    EXPECT_EQ(UserRecordBuilder::otherPersonInfo(element, 1)->user_portrait, "s/1.jpg");
    EXPECT_EQ(UserRecordBuilder::friends(list, UserRecordBuilder::FriendsList::Fans)[0]->user_portrait, "a/1.jpg");
    EXPECT_EQ(UserRecordBuilder::personVidOras(list, false)[0]->vidOra_path, "p/1.jpg");
    EXPECT_EQ(UserRecordBuilder::banner(element)->strImgURL, "p/1.jpg");
    EXPECT_EQ(UserRecordBuilder::likedUsers(list)[0]->user_portrait, based("s/1.jpg"));
    auto message = UserRecordBuilder::messages(list)[0];
    EXPECT_EQ(message->avatar_path, based("a/1.jpg"));
    EXPECT_EQ(message->path_t, based("t/1.jpg"));
    EXPECT_EQ(UserRecordBuilder::fansNotices(list)[0]->avatar_path, based("a/1.jpg"));

    // Without a path (missing, null, not a text) there is no address, never the bare base.
    for (const json& odd : {json::object(), json{{"avatar_path", nullptr}, {"path_t", 5}, {"path_square", json::array()}}}) {
        const json oddList = json::array({odd});
        EXPECT_FALSE(UserRecordBuilder::likedUsers(oddList)[0]->user_portrait);
        EXPECT_FALSE(UserRecordBuilder::messages(oddList)[0]->avatar_path);
        EXPECT_FALSE(UserRecordBuilder::messages(oddList)[0]->path_t);
        EXPECT_FALSE(UserRecordBuilder::fansNotices(oddList)[0]->avatar_path);
    }
    // An empty "path_t" is the base address alone: the message row draws the post's text then.
    EXPECT_EQ(UserRecordBuilder::messages(json::parse(R"([{"path_t":""}])"))[0]->path_t, kUserRecordsBase);

    // Whatever a path holds, the joined address names the service host.
    for (const char* path : {"@evil.example.com/x.jpg", "//evil.example.com/x.jpg", "../../x.jpg", "http://evil.example.com/"}) {
        auto joined = UserRecordBuilder::likedUsers(json::array({{{"path_square", path}}}))[0]->user_portrait;
        ASSERT_TRUE(joined);
        auto url = net::Url::parse(net::escapeUrl(*joined));
        ASSERT_TRUE(url) << path;
        EXPECT_EQ(url->host, "svc.example.com") << path;
        EXPECT_EQ(url->port, 8080) << path;
    }
}

TEST_F(UserRecordsTest, ProfileRecordsReadTheirKeys) {
    auto own = UserRecordBuilder::personInfo(json::parse(
        R"({"uid":"42","result":{"uid":7,"nickname":"我","article_count":3,"friend_me_count":"5","my_friend_count":6,
            "gender_id":2,"privilege":5,"finished_register":"0"}})"));
    // user_id comes from the outer "uid" ("42") and not from result's uid 7; with no outer uid it
    // is 0, as the next check shows.
    EXPECT_EQ(own->user_id, 42);
    // friend_me_count arrives as the text "5" and fills user_fans_count as a number.
    EXPECT_EQ(own->user_fans_count, 5);
    EXPECT_EQ(own->privilege, 5);
    // finished_register given as the text "0" reads as false.
    EXPECT_FALSE(own->finished_register);
    EXPECT_FALSE(own->user_cookie);
    EXPECT_EQ(UserRecordBuilder::personInfo(json::parse(R"({"result":{"uid":7}})"))->user_id, 0);

    auto other = UserRecordBuilder::otherPersonInfo(json::parse(R"({"user_id":9,"is_friend":"1","is_in_blacklist":0})"), 33);
    // otherPersonInfo takes the user id from its second argument (33), not from the element's
    // user_id 9.
    EXPECT_EQ(other->user_id, 33);
    EXPECT_EQ(other->is_friend, 1);

    auto likers = UserRecordBuilder::likedUsers(json::parse(
        R"([{"user_id":3,"like_id":70,"nickname":"甲","gender_id":"2","createtime":"t","myfriend":0,"friendme":"1"}])"));
    ASSERT_EQ(likers.size(), 1u);
    EXPECT_EQ(likers[0]->like_id, 70);
    EXPECT_EQ(likers[0]->user_gender, 2);
    // myfriend 0 and friendme "1" map to is_m_friend false and is_friend_m true, while
    // relationship stays 0.
    EXPECT_FALSE(likers[0]->is_m_friend);
    EXPECT_TRUE(likers[0]->is_friend_m);
    EXPECT_EQ(likers[0]->relationship, 0);

    auto messages = UserRecordBuilder::messages(json::parse(
        R"([{"id":11,"nickname":"乙","user_id":"5","content":"c","datetime":"d","article_id":"88","text":"文","gender":1,"type":"7"}])"));
    EXPECT_EQ(messages[0]->user_id, 5);
    EXPECT_EQ(messages[0]->article_id, 88);
    EXPECT_EQ(messages[0]->type, 7);

    // null, an object, a number and a string are not arrays, and every list builder returns an
    // empty list for each of them.
    for (const char* notList : {"null", "{}", "3", "\"x\""}) {
        const json value = json::parse(notList);
        EXPECT_TRUE(UserRecordBuilder::friends(value, UserRecordBuilder::FriendsList::Followees).empty());
        EXPECT_TRUE(UserRecordBuilder::likedUsers(value).empty());
        EXPECT_TRUE(UserRecordBuilder::messages(value).empty());
        EXPECT_TRUE(UserRecordBuilder::fansNotices(value).empty());
        EXPECT_TRUE(UserRecordBuilder::banners(value).empty());
        EXPECT_TRUE(UserRecordBuilder::personVidOras(value, true).empty());
    }
}

TEST_F(UserRecordsTest, BannersReadTheTextFormOfTheirValues) {
    // Each case holds one banner element and the article id, type, image and banner id expected
    // from it.
    struct Case {
        const char* element;
        int64_t articleId;
        int64_t type;
        std::optional<std::string> image;
        std::optional<std::string> bannerId;
    } cases[] = {
        {R"({"article_id":31,"type":5,"path":"http://cdn/b.jpg","id":3})", 31, 5, "http://cdn/b.jpg", "3"},
        {R"({"article_id":"31","type":"5","path":"http://cdn/b.jpg","id":"3"})", 31, 5, "http://cdn/b.jpg", "3"},
        {R"({"article_id":"12abc","type":9,"path":7})", 12, 9, "7", std::nullopt},
        {R"({"article_id":null,"type":{},"path":null})", 0, 0, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        auto banner = UserRecordBuilder::banner(json::parse(c.element));
        EXPECT_EQ(banner->iArticle_id, c.articleId) << c.element;
        EXPECT_EQ(banner->itype, c.type) << c.element;
        EXPECT_EQ(banner->strImgURL, c.image) << c.element;
        EXPECT_EQ(banner->strBanner_id, c.bannerId) << c.element;
    }
    // The web banner reads "url" into strH5PageDirect and the share_* keys as sent.
    auto web = UserRecordBuilder::banner(json::parse(
        R"({"type":7,"url":"http://svc/h5","share_title":"标题","share_word":"话","share_path":"http://svc/s.jpg"})"));
    EXPECT_EQ(web->strH5PageDirect, "http://svc/h5");
    EXPECT_EQ(web->strShare_title, "标题");
    EXPECT_EQ(web->strShare_word, "话");
    EXPECT_EQ(web->strShare_path, "http://svc/s.jpg");
}

// New records start with zero ids, absent texts and false flags.
TEST_F(UserRecordsTest, NewRecordsStartEmpty) {
    PersonVidOraData picture;
    EXPECT_EQ(picture.article_id, 0);
    EXPECT_FALSE(picture.vidOra_path);
    EXPECT_FALSE(picture.vidOra_date);
    EXPECT_EQ(picture.privilege, 0);
    EXPECT_FALSE(picture.check);
    FriendsInfoData person;
    EXPECT_FALSE(person.fans_relation);
    EXPECT_FALSE(person.is_m_friend || person.is_friend_m);
    FansListCountData notice;
    EXPECT_FALSE(notice.status);
    JingXuanTuiJianBannerData banner;
    EXPECT_EQ(banner.itype, 0);
}

}  // namespace
