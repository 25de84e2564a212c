#pragma once
#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "home_earlier/first_generation/FirstGenerationScreens.h"
#include "home_earlier/first_generation/ZPEliteArticleVC.h"
#include "home_earlier/first_generation/ZPMinePageVC.h"
#include "kit/HUDDelegate.h"
#include "kit/Helper.h"
#include "kit/ZPVidOraVCProtocol.h"
#include "model/AppState.h"
#include "model/LegacyRecords.h"
#include "model/ZPCartoonGroup.h"
#include "model/ZPPersonLoginInfo.h"
#include "platform/base/Json.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/UserDefaults.h"
#include "platform/ext/Analytics.h"
#include "platform/ext/StandInSharing.h"
#include "platform/net/CookieJar.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableView.h"
#include "support/FakeService.h"
#include "support/StandInScreen.h"
#include "support/UiDriver.h"

namespace first_gen_feed_test {

using nlohmann::json;

// The feeds read replies with status true and a null error around the given result, sent as JSON
// text.
inline test::FakeReply okReply(const json& result) {
    return test::FakeReply::json(json{{"status", true}, {"result", result}, {"error", nullptr}}.dump());
}

// An answer to an action whose "result" is followed by a list of `padding` numbers no record
// reads: a few KB of many values, which cost whoever reads the reply.
inline test::FakeReply paddedReply(const json& result, size_t padding = 1500) {
    // Numbers 0 to padding − 1, by default 1,500 of them, follow the result; the reply also
    // carries uid "10002".
    json pad = json::array();
    for (size_t i = 0; i < padding; ++i) pad.push_back(i);
    return test::FakeReply::json(json{{"status", true}, {"uid", "10002"}, {"result", result}, {"pad", pad}}.dump());
}

// Comment i has id 900 + i, author id 500 + i, and a nickname and author of "读者" followed by i;
// every comment has the same content.
inline json comments(int count) {
    json list = json::array();
    for (int i = 0; i < count; ++i) {
        list.push_back({{"comment_id", 900 + i}, {"nickname", "读者" + std::to_string(i)}, {"content", "好看"},
                        {"author_id", 500 + i}, {"author", "读者" + std::to_string(i)}});
    }
    return list;
}

// A post of a list reply.
inline json post(int64_t id, int64_t author = 10002, const std::string& description = "", int likers = 0, int commentCount = 0,
                 int liked = 0) {
    // Liker i has user id 700 + i; like_count equals the number of likers and comment_count the
    // number of comments, so counts and lists agree.
    json likedUsers = json::array();
    for (int i = 0; i < likers; ++i) likedUsers.push_back({{"user_id", 700 + i}, {"avatar_path", "upload/avatar/a.jpg"}});
    return {{"id", id},           {"title", "每日一画"},   {"theme_id", 31},          {"author_user_id", author},
            {"author", "画画的猫"}, {"description", description}, {"thumb_image", "http://127.0.0.1:1/pics/vid.jpg"},
            {"like_count", likers}, {"has_liked", liked},  {"liked_user", likedUsers}, {"comment_count", commentCount},
            {"comment_list", comments(commentCount)}};
}

// Posts with the ids first … first + count − 1.
inline json posts(int64_t first, int count) {
    json list = json::array();
    for (int i = 0; i < count; ++i) list.push_back(post(first + i));
    return list;
}

// Topic i has id 31 + i, so the second topic is 32, as the selection test expects.
inline json topics(int count) {
    json list = json::array();
    for (int i = 0; i < count; ++i) {
        list.push_back({{"id", 31 + i}, {"description", "话题" + std::to_string(i)}, {"joined_count", 120},
                        {"image", "http://127.0.0.1:1/t.jpg"}, {"thumb1", "t1.jpg"}, {"thumb2", "t2.jpg"}, {"thumb3", "t3.jpg"},
                        {"be_vote_theme", 0}});
    }
    return list;
}

// Group i has id 5 + i, so the first group is 5.
inline json groups(int count) {
    json list = json::array();
    for (int i = 0; i < count; ++i) {
        list.push_back({{"group_id", 5 + i}, {"title", "连载" + std::to_string(i)}, {"icon_image", "http://127.0.0.1:1/g.jpg"},
                        {"read_count", 10}, {"like_count", 2}});
    }
    return list;
}

// The container side: records what the feed asked for.
class FeedContainer : public ZPVidOraVCProtocol,
                      public HUDDelegate,
                      public HUDDelegateShowHUD,
                      public HUDDelegateShowHUDwithMessage {
public:
    // Each navigation request is appended to asked as a kind word and an id, in call order.
    void jumpListDetailWithVidOraData(const std::shared_ptr<Result>& vidOra) override {
        asked.push_back("detail " + vidOra->xx_id.stringValue());
    }
    void jumpToTopicWithVidOraData(const std::shared_ptr<Result>& vidOra) override {
        asked.push_back("post topic " + vidOra->theme_id.stringValue());
    }
    void jumpToTopicWithThemeData(const std::shared_ptr<Result>& theme) override {
        asked.push_back("topic " + theme->xx_id.stringValue());
    }
    void jumpToCartoonWithCartoon(const std::shared_ptr<ZPCartoonGroup>& cartoon) override {
        // A group without an id records "cartoon " with nothing after it.
        asked.push_back("cartoon " + cartoon->group_id.value_or(""));
    }
    // Tips are ignored; showHUD only counts in busy, and messages keeps each HUD text in order.
    void tipShowWithStr(const std::string&, int32_t) override {}
    void showHUD() override { ++busy; }
    void showHUDwithMessage(const std::string& message) override { messages.push_back(message); }

    std::vector<std::string> asked;
    std::vector<std::string> messages;
    int busy = 0;
};

using PushedStandIn = test::StandInScreen;

// gtest builds a new fixture for each test, so the service, driver, container and made screens
// never carry over between tests.
class FeedTest : public ::testing::Test {
protected:
    void SetUp() override {
        net::CookieJar::shared().removeAll();
        base::Settings::shared().setString("serviceBaseAddress", service.appBase());
        home_earlier::registerFirstGenerationScreens();
        for (const char* id : {"sbLoginRegisterVC", "otherUserCenterVC"}) {
            ui::ScreenRegistry::shared().registerScreen("Main", id, [this, id] {
                auto screen = std::make_shared<PushedStandIn>();
                made[id] = screen;
                return screen;
            });
        }
        // Removes any stored uid and login flag so each test starts signed out.
        for (const char* key : {"uid", "isNeedLogin"}) base::UserDefaults::standard().removeObjectForKey(key);
        ext::Sharing::install(sharing);
        ext::Analytics::install(analytics);
        d.useService(service);
        // Standing empty replies, so any of these actions still gets an answer; queued and
        // conditional replies that a test sets later answer first.
        service.reply("list_singlepic2", okReply(json::array()));
        service.reply("list_singlepic2_theme_in_singlepic2", okReply(json::array()));
        service.reply("list_rec_group", okReply(json::array()));
        service.reply("list_my_article", okReply(json::array()));
    }
    void TearDown() override {
        AppState::shared().myPersonLoginInfo.reset();
        base::UserDefaults::standard().removeObjectForKey("uid");
        ext::Sharing::install(nullptr);
        ext::Analytics::install(nullptr);
        base::RunLoop::main().runUntilIdle();
    }
    void signIn(int64_t uid, int32_t avatar = 3) {
        auto login = std::make_shared<ZPPersonLoginInfo>();
        // The uid is narrowed to 32 bits for the login record, while the full value goes to the
        // uid default.
        login->uid = static_cast<int32_t>(uid);
        login->avatar = avatar;
        login->avatar_path = "upload/avatar/own.jpg";
        AppState::shared().myPersonLoginInfo = login;
        Helper::setUserDefaultValue(uid, "uid");
    }
    std::vector<test::RecordedRequest> requestsFor(const std::string& action) const { return service.requestsFor(action); }
    std::vector<json> valuesOf(const std::string& action) const {
        std::vector<json> out;
        for (const auto& r : requestsFor(action)) out.push_back(r.value());
        return out;
    }
    void waitFor(const std::string& action, size_t count) {
        // At least count requests, not exactly, so earlier requests of the same action also count.
        d.waitFor([&] { return requestsFor(action).size() >= count; });
        d.settle();
    }
    // Waits until the feed's header and footer rest.
    void waitIdle(ZPFirstGenPostFeed& feed) {
        // Settles on both sides of the wait so work queued before and after the header and footer
        // stop has run.
        d.settle();
        d.waitFor([&] { return !feed.refreshHeader()->isRefreshing() && !feed.refreshFooter()->isRefreshing(); });
        d.settle();
    }
    template <class Feed>
    std::shared_ptr<Feed> open(bool withContainer = true) {
        auto feed = std::dynamic_pointer_cast<Feed>(ui::ScreenRegistry::shared().make("Main", Feed::kIdentifier));
        EXPECT_TRUE(feed);
        // Without a container the delegate and hud stay unset, as the tests of a feed opened alone
        // need.
        if (withContainer) {
            feed->delegate = container;
            feed->hud = container;
        }
        // Shows the feed in a navigation controller and waits for its header and footer to rest
        // before returning it.
        d.showInNavigation(feed);
        waitIdle(*feed);
        return feed;
    }
    // The row kinds of a section.
    static std::vector<int> kinds(ZPFirstGenPostFeed& feed, long section) {
        // Reads the feed's parsed per-section kinds; a section past the list gives an empty vector
        // rather than an error.
        const auto& all = feed.maskParsedListOfSection();
        return section < static_cast<long>(all.size()) ? all[static_cast<size_t>(section)] : std::vector<int>{};
    }
    static std::shared_ptr<ui::Button> tagged(long tag) {
        // A custom button carrying only a tag, for calling a feed's touch handlers directly.
        auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
        button->setTag(tag);
        return button;
    }

    test::FakeService service;
    // The small screen gives the 320-point width the height tests depend on.
    test::UiDriver d{test::UiDriver::kSmallScreen};
    std::shared_ptr<FeedContainer> container = std::make_shared<FeedContainer>();
    std::shared_ptr<ext::StandInSharing> sharing = std::make_shared<ext::StandInSharing>();
    std::shared_ptr<ext::StandInAnalytics> analytics = std::make_shared<ext::StandInAnalytics>();
    std::map<std::string, std::shared_ptr<PushedStandIn>> made;
};

}  // namespace first_gen_feed_test
