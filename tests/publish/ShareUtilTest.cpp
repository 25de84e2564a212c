/*
 * Tests the theme-list request against scripted replies: which entries of the result become themes
 * and in what order, how ids and names are read from loosely typed JSON, how the request goes out
 * with and without a signed-in user, and how a refusal becomes an error carrying the service's
 * errno and message.
 */
#include <nlohmann/json.hpp>

#include "publish/ShareUtil.h"
#include "service/RequestShape.h"
#include "service/ServiceTestFixture.h"

namespace {

using Themes = std::vector<std::shared_ptr<ThemeList>>;

test::Outcome<Themes> themeList() {
    return test::runOperation<Themes>([](auto s, auto f) { ShareUtil::getThemeListSuccess(s, f); });
}

TEST_F(ServiceTest, ThemeListKeepsReplyOrderAndReadsIdsByValue) {
    service.reply("get_theme_list", test::FakeReply::json(R"({"status":true,"result":[
        {"theme_id":"12","name":"猫"}, 7, {"theme_id":3.9,"name":"狗"}, {"name":null}]})"));
    auto out = themeList();
    ASSERT_TRUE(out.value);
    // The string "12" and the number 3.9 both give an id, 3.9 cut to 3; the bare 7 is skipped, so
    // three themes remain, in reply order.
    ASSERT_EQ(out.value->size(), 3u);
    EXPECT_EQ((*out.value)[0]->theme_id, 12);
    EXPECT_EQ((*out.value)[0]->theme_name, "猫");
    EXPECT_EQ((*out.value)[1]->theme_id, 3);
    EXPECT_EQ((*out.value)[1]->theme_name, "狗");
    EXPECT_EQ((*out.value)[2]->theme_id, 0);
    EXPECT_FALSE((*out.value)[2]->theme_name);

    auto sent = service.lastRequest();
    EXPECT_EQ(sent.method, "GET");
    EXPECT_FALSE(sent.valueText);
    EXPECT_EQ(sent.cookie, test::CookieHeader::Absent);
    // Signing in with an empty cookie turns the absent Cookie header into an empty one.
    signIn("");
    themeList();
    EXPECT_EQ(service.lastRequest().cookie, test::CookieHeader::Empty);

    // An empty array, a missing result and a non-array result all succeed with no themes.
    for (const char* reply : {R"({"status":true,"result":[]})", R"({"status":true})", R"({"status":true,"result":"x"})"}) {
        service.reply("get_theme_list", test::FakeReply::json(reply));
        auto empty = themeList();
        ASSERT_TRUE(empty.value) << reply;
        EXPECT_TRUE(empty.value->empty()) << reply;
    }
}

TEST_F(ServiceTest, ThemeListRefusalFailsWithTheServiceRecord) {
    service.reply("get_theme_list", test::FakeReply::json(R"({"status":false,"error":{"errno":1002,"message":"请登录"}})"));
    auto out = themeList();
    EXPECT_FALSE(out.value);
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->code(), 1002);
    EXPECT_EQ(out.error->localizedDescriptionEntry(), "请登录");
}

}  // namespace
