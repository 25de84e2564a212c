/*
 * Sets up the earlier home's post feed tests on a fake service. SetUp registers the
 * second-generation screens and answers each feed action with a small default page. It also makes
 * the screens a feed can open from FeedStandIn objects, each recorded in `made`. open pushes a
 * feed over a titled root and waits until neither of its refresh controls is refreshing. Helpers
 * then read the posts, the table and the requests made for each page, and expectTableMatchesPosts
 * checks that sections agree with posts. The json builders produce posts, theme and group entries
 * and the status-true envelope the feeds read.
 */
#pragma once
// The earlier home's two post feeds under test: a fake service answering their requests,
// stand-ins for the screens they open, and small post fixtures.
#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "home_earlier/second_generation/HomeEliteTableVC.h"
#include "home_earlier/second_generation/HomeMineTableVC.h"
#include "home_earlier/second_generation/SecondGenerationScreens.h"
#include "kit/AttachIdButton.h"
#include "model/AppState.h"
#include "model/ZPPersonLoginInfo.h"
#include "model/ZpUser.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/UserDefaults.h"
#include "platform/ext/StandInSharing.h"
#include "platform/net/CookieJar.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ListUpdate.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableView.h"
#include "support/FakeService.h"
#include "support/StandInScreen.h"
#include "support/UiDriver.h"

namespace earlier_feeds_test {

using nlohmann::json;

using FeedStandIn = test::StandInScreen;

// One post as "list_singlepic2" and "list_my_article" send it.
inline json feedPost(int64_t id, int64_t author, const std::string& desc = "", int likes = 0, bool liked = false,
                     json likers = json::array()) {
    // has_liked is sent as 1 or 0, not as a bool. The likers array is moved into the post, and by
    // default the description is empty and the post has no likes.
    return json{{"id", id},
                {"title", "每日一画"},
                {"theme_id", 31},
                {"thumb_image", ""},
                {"author_user_id", author},
                {"author", "画画的猫"},
                {"author_gender", 2},
                {"author_avatar_path", ""},
                {"description", desc},
                {"online_datetime", "2016-06-01 20:00:00"},
                {"like_count", likes},
                {"has_liked", liked ? 1 : 0},
                {"liked_user", std::move(likers)},
                {"comment_count", 3},
                {"comment_list", json::array()},
                {"is_friend_m", 0},
                {"is_m_friend", 0}};
}

// feedPosts(801, 3) gives posts 801, 802 and 803, all by author 10002 unless another author is
// given.
inline json feedPosts(int64_t firstId, int count, int64_t author = 10002) {
    json list = json::array();
    for (int i = 0; i < count; ++i) list.push_back(feedPost(firstId + i, author));
    return list;
}

// feedThemes(2) gives ids 41 and 42 with act_type 1 then 0, taken from i % 2, and titles 话题1 and
// 话题2.
inline json feedThemes(int count) {
    json list = json::array();
    for (int i = 1; i <= count; ++i)
        list.push_back({{"id", 40 + i}, {"title", "话题" + std::to_string(i)}, {"description", "主题" + std::to_string(i)},
                        {"act_type", i % 2}, {"image", ""}});
    return list;
}

// group_id is sent as a string: feedGroups(1) gives "71".
inline json feedGroups(int count) {
    json list = json::array();
    for (int i = 1; i <= count; ++i)
        list.push_back({{"group_id", std::to_string(70 + i)}, {"title", "连载" + std::to_string(i)},
                        {"description", "连载简介" + std::to_string(i)}, {"icon_image", ""}});
    return list;
}

// Any json can be the result, including an object, which is how the not-a-list replies are built.
inline test::FakeReply ok(json result) {
    return test::FakeReply::json(json{{"status", true}, {"result", std::move(result)}, {"error", nullptr}}.dump());
}

class EarlierFeedTest : public ::testing::Test {
protected:
    void SetUp() override {
        net::CookieJar::shared().removeAll();
        driver.useService(service);
        base::Settings::shared().setString("serviceBaseAddress", service.appBase());
        base::Settings::shared().setString("shortVersion", "1.7.0");
        base::Settings::shared().setString("build", "1");
        home_earlier::registerSecondGenerationScreens();
        auto& registry = ui::ScreenRegistry::shared();
        for (const char* id : {"otherUserCenterVC", "allVidOraLikedUserVC", "sbZpVidOraDetailNew", "ListDetailVC"})
            registry.registerScreen("Main", id, [this, id] { return standIn(id); });
        registry.registerScreen("Secondary", "zpThemeDetailNewVC", [this] { return standIn("zpThemeDetailNewVC"); });
        registry.registerInterfaceScreen("LoginNewVC", [this] { return standIn("LoginNewVC"); });
        sharing = std::make_shared<ext::StandInSharing>();
        ext::Sharing::install(sharing);
        // The global arrays are initialised and the login info is cleared, so each case starts
        // signed out unless it calls signIn.
        AppState::shared().initGlobalArray();
        AppState::shared().myPersonLoginInfo = nullptr;
        // List inconsistencies are collected into `inconsistencies` for cases to check; TearDown
        // removes the handler.
        ui::setListInconsistencyHandler([this](const std::string& message) { inconsistencies.push_back(message); });
        // Default first pages have two posts by different authors; the second has a description
        // and one like.
        service.reply("list_singlepic2", ok(json::array({feedPost(801, 10002), feedPost(802, 10003, "两只猫", 1)})));
        // No cards unless a case gives themes or groups.
        service.reply("list_singlepic2_theme_in_singlepic2", ok(json::array()));
        service.reply("list_group", ok(json::array()));
        service.reply("list_my_article", ok(json::array({feedPost(901, 10002), feedPost(902, 10001, "我的", 2)})));
        service.reply("logout", ok(1));
    }
    void TearDown() override {
        // The feed, the inconsistency handler and the login info are cleared so none reaches the
        // next case, and then the run loop is drained of pending work.
        feed.reset();
        ui::setListInconsistencyHandler(nullptr);
        AppState::shared().myPersonLoginInfo = nullptr;
        base::RunLoop::main().runUntilIdle();
    }

    std::shared_ptr<ui::ViewController> standIn(const char* id) {
        auto screen = std::make_shared<FeedStandIn>(id);
        made.push_back(screen);
        return screen;
    }

    // Signs in by saving a ZpUser with a session cookie and setting new login info. With
    // signIn(10001), post 902 of the default mine page is by the signed-in reader.
    static void signIn(int64_t userId) {
        ZpUser user;
        user.user_id = userId;
        user.user_nick = "漫画小新";
        user.user_gender = 1;
        user.user_portrait = "me.jpg";
        user.user_cookie = "ZGBSESSION=own";
        user.finished_register = 1;
        user.synchronize();
        AppState::shared().myPersonLoginInfo = std::make_shared<ZPPersonLoginInfo>();
    }

    std::vector<test::RecordedRequest> requestsFor(const std::string& action) const { return service.requestsFor(action); }
    // The requests of `action` for page `page`.
    size_t pageRequests(const std::string& action, int64_t page) const {
        size_t n = 0;
        for (auto& r : requestsFor(action)) {
            const auto value = r.value();
            if (value.is_object() && value.contains("page") && value["page"].dump() != "null" &&
                (value["page"] == page || value["page"] == std::to_string(page)))
                ++n;
        }
        return n;
    }
    void waitForAction(const std::string& action, size_t count) {
        // The check is "at least", so extra requests still end the wait; the settle then lets the
        // replies be handled.
        driver.waitFor([&] { return requestsFor(action).size() >= count; });
        driver.settle();
    }
    // While replies are held (no settling: the held transfers are outstanding work).
    void waitForHeld(const std::string& action, size_t count) {
        driver.waitFor([&] { return requestsFor(action).size() >= count; });
    }
    void waitUntilLoaded() {
        // The condition stays false while feed is null, so it waits only on a feed that open has
        // set.
        driver.waitFor([&] { return feed && !feed->refreshHeader()->isRefreshing() && !feed->refreshFooter()->isRefreshing(); });
        driver.settle();
    }

    // Pushes the feed over a root screen (so it can come back) and waits for its first page.
    // Page 1 is empty unless the case said otherwise before (the first reply given for a page
    // is the one the service keeps).
    template <class Feed>
    std::shared_ptr<Feed> open(const char* identifier) {
        service.replyWhen("list_singlepic2", "page", "1", ok(json::array()));
        service.replyWhen("list_my_article", "page", "1", ok(json::array()));
        auto root = std::make_shared<ui::ViewController>();
        root->setTitle("根");
        driver.showInNavigation(root);
        driver.settle();
        // If the identifier makes another type, the cast gives null and open returns nullptr after
        // a failed expectation, so the caller can assert on it.
        auto page = std::dynamic_pointer_cast<Feed>(ui::ScreenRegistry::shared().make("Main", identifier));
        EXPECT_TRUE(page);
        if (!page) return nullptr;
        // feed is set before the push so that waitUntilLoaded and the read helpers already see
        // this screen.
        feed = page;
        driver.navigation()->pushViewController(page, false);
        driver.settle();
        // The short advance lets work the screen schedules as it appears run before waiting for
        // the refresh controls to stop.
        driver.advance(0.1);
        waitUntilLoaded();
        return page;
    }
    std::shared_ptr<HomeEliteTableVC> openElite() { return open<HomeEliteTableVC>("homeEliteTableVC"); }
    std::shared_ptr<HomeMineTableVC> openMine() { return open<HomeMineTableVC>("homeMineTableVC"); }

    // The feed leaves and comes back into view.
    void reappear() {
        // A blank screen is pushed over the feed and popped, with a settle after each, so the feed
        // goes out of view and comes back.
        driver.navigation()->pushViewController(std::make_shared<ui::ViewController>(), false);
        driver.settle();
        driver.navigation()->popViewControllerAnimated(false);
        driver.settle();
    }

    AttachIdButton& button(int64_t anyId) {
        // Each button is owned by a shared_ptr kept in buttons_, so a returned reference stays
        // valid after later calls add more buttons.
        buttons_.push_back(std::make_shared<AttachIdButton>());
        buttons_.back()->anyId = anyId;
        return *buttons_.back();
    }
    // at() throws std::out_of_range for a section past the last post.
    VidOraArticleInfo& post(long section) { return *feed->arrayAllVidOra.at(static_cast<size_t>(section)); }
    ui::TableView& table() { return *feed->tableView(); }
    std::vector<int64_t> ids() const {
        std::vector<int64_t> out;
        for (auto& p : feed->arrayAllVidOra) out.push_back(p->vidOra_id);
        return out;
    }
    // The table's rows of every section agree with the posts.
    void expectTableMatchesPosts() {
        ASSERT_EQ(table().numberOfSections(), static_cast<long>(feed->arrayAllVidOra.size()));
        for (long s = 0; s < table().numberOfSections(); ++s) {
            const auto& p = post(s);
            // A post's section must hold one row for each of rowKindsOf's kinds; any other entry
            // must hold exactly one row.
            const long rows = p.isPost() ? static_cast<long>(HomeVidOraFeedTableVC::rowKindsOf(p).size()) : 1;
            EXPECT_EQ(table().numberOfRowsInSection(s), rows) << "section " << s;
        }
    }

    test::FakeService service;
    // The driver is given a 320 by 568 screen size.
    test::UiDriver driver{gfx::Size{320, 568}};
    std::shared_ptr<ext::StandInSharing> sharing;
    std::shared_ptr<HomeVidOraFeedTableVC> feed;
    std::vector<std::shared_ptr<FeedStandIn>> made;
    std::vector<std::string> inconsistencies;
    std::vector<std::shared_ptr<AttachIdButton>> buttons_;
};

}  // namespace earlier_feeds_test
