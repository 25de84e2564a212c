/*
 * A fixture and JSON builders for tests of the theme detail page, run against a `FakeService`.
 * SetUp points the UI driver and the service address at that service and registers the themes
 * screens. It also registers screens for the ids the page may open, with each one made kept in
 * `made`, installs sharing, signs out and queues default replies. A test may then replace the
 * "show_singlepic2_theme" reply and call `signIn`, both before `open`, which pushes the page and
 * waits for its first page of posts. `themePost`, `themeRecord` and `checkIn` build result bodies,
 * and `ok` wraps one in the status/result/error envelope.
 */
#pragma once
#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "model/AppState.h"
#include "model/VidOraArticleInfo.h"
#include "model/ZPPersonLoginInfo.h"
#include "model/ZpUser.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/ext/StandInSharing.h"
#include "platform/net/CookieJar.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "support/FakeService.h"
#include "support/StandInScreen.h"
#include "support/UiDriver.h"
#include "themes/ThemesScreens.h"
#include "themes/ZpThemeDetailNewVC.h"

namespace themes_test {

using nlohmann::json;

using test::StandInScreen;

// The camera flow's navigation controller as the registry hands it out.
class StandInCameraNavigation : public ui::NavigationController, public ui::KeyValueCoding {
public:
    // Only the "rootViewController" key with a value holding exactly
    // `std::shared_ptr<ui::ViewController>` is taken. The pointer form of `any_cast` gives null on
    // any other type, so a pointer to a subclass or a wrong key returns false and leaves the stack
    // as it was.
    bool setValueForKey(const std::string& key, const std::any& value) override {
        if (key != "rootViewController") return false;
        const auto* root = std::any_cast<std::shared_ptr<ui::ViewController>>(&value);
        if (!root) return false;
        setViewControllers({*root});
        return true;
    }
};

// One post of "show_singlepic2_theme".
inline json themePost(int64_t id, int64_t author, const std::string& desc, int likes, bool liked = false,
                      json likers = json::array(), int kind = 0) {
    // `author` is compared with the signed-in id to decide the follow button, and `liked` becomes
    // `has_liked` 1 or 0. The comment count is always 3, and both friend flags start at 0, so
    // tests set them on the returned object.
    return json{{"id", id},
                {"title", "每日一画"},
                {"theme_id", 31},
                {"thumb_image", ""},
                {"kind", kind},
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

// `list` becomes the theme's posts, and `actType` and `expId` default to 1 and 12.
inline json themeRecord(json list, int actType = 1, int expId = 12) {
    return json{{"theme_id", 31},   {"name", "每日一画"},     {"description", "每天画一格"}, {"joined_count", 1234},
                {"exp_cat_id", expId}, {"act_type", actType}, {"image2", ""},              {"share_word", "w"},
                {"version", 3},     {"has_faved", 0},         {"kind_id", 4},              {"list", std::move(list)}};
}

// The envelope always has status true and a null error.
inline test::FakeReply ok(json result) {
    return test::FakeReply::json(json{{"status", true}, {"result", std::move(result)}, {"error", nullptr}}.dump());
}

// `join` and `cont` become 1 or 0, while `valid` and `reward` are fixed.
inline json checkIn(bool join, int status, bool cont, int userTimes, int needTimes, int remain = 0) {
    return json{{"theme_id", 31},       {"theme_name", "每日一画"}, {"act_type", 1},   {"join", join ? 1 : 0},
                {"continue", cont ? 1 : 0}, {"user_times", userTimes}, {"need_times", needTimes}, {"status", status},
                {"valid", 1},           {"reward", 21},             {"remain_times", remain}};
}

class ThemePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The cookie jar is shared across tests, so it is emptied first.
        net::CookieJar::shared().removeAll();
        driver.useService(service);
        base::Settings::shared().setString("serviceBaseAddress", service.appBase());
        themes::registerThemesScreens();
        auto& registry = ui::ScreenRegistry::shared();
        // Each id yields a new screen named by that id, recorded in `made` so tests can tell what
        // the page opened.
        for (const char* id : {"sbLoginRegisterVC", "otherUserCenterVC", "allVidOraLikedUserVC", "sbZpVidOraDetailNew"}) {
            registry.registerScreen("Main", id, [this, id] {
                auto screen = std::make_shared<StandInScreen>(id);
                made.push_back(screen);
                return screen;
            });
        }
        registry.registerScreen("GRStoryboard", "grExpressionDetailCollectionViewController", [this] {
            auto screen = std::make_shared<StandInScreen>("package");
            made.push_back(screen);
            return screen;
        });
        sharing = std::make_shared<ext::StandInSharing>();
        ext::Sharing::install(sharing);
        // Every test starts signed out until `signIn` runs.
        AppState::shared().myPersonLoginInfo = nullptr;
        // By default, post 801 by 10002 has the text "第1天", and post 802 by 10003 has 2 likes and
        // two likers, the second without an avatar.
        service.reply("show_singlepic2_theme",
                      ok(themeRecord(json::array({themePost(801, 10002, "第1天", 0), themePost(802, 10003, "", 2, false,
                                                                                                   json::array({json{{"user_id", 10004}, {"avatar_path", "a.jpg"}},
                                                                                                                json{{"user_id", 10005}}}))}))));
        // Requests carrying page 1 or 2 get empty lists, so a pull-up adds nothing unless a test
        // queues more.
        service.replyWhen("show_singlepic2_theme", "page", "1", ok(json{{"list", json::array()}}));
        service.replyWhen("show_singlepic2_theme", "page", "2", ok(json{{"list", json::array()}}));
        // The check-in progress is joined, status 0, continuing, with 3 of 5 times done.
        service.reply("check_progress", ok(checkIn(true, 0, true, 3, 5)));
        service.reply("show_expression_cat", ok(json{{"list", json::array()}}));
    }
    void TearDown() override {
        // The page is released first, then the queued main-loop work is drained, so none of it
        // runs after the test.
        page.reset();
        AppState::shared().myPersonLoginInfo = nullptr;
        base::RunLoop::main().runUntilIdle();
    }

    static void signIn(int64_t userId) {
        ZpUser user;
        user.user_id = userId;
        user.user_nick = "漫画小新";
        user.user_gender = 1;
        user.user_portrait = "";
        user.user_cookie = "ZGBSESSION=own";
        user.finished_register = 1;
        // `synchronize` stores the user, then a fresh login info marks the app as signed in.
        user.synchronize();
        AppState::shared().myPersonLoginInfo = std::make_shared<ZPPersonLoginInfo>();
    }

    std::vector<test::RecordedRequest> requestsFor(const std::string& action) const { return service.requestsFor(action); }
    void waitForAction(const std::string& action, size_t count) {
        // This waits until at least `count` requests for the action are recorded, then lets the UI
        // settle.
        driver.waitFor([&] { return requestsFor(action).size() >= count; });
        driver.settle();
    }
    // Until the first page has been shown.
    void waitForPosts() {
        // This waits until the page exists and holds at least one post.
        driver.waitFor([&] { return page && !page->arrayAllVidOra.empty(); });
        driver.settle();
    }

    // Pushes the page for theme 31 over a root screen and waits for its first page.
    std::shared_ptr<ZpThemeDetailNewVC> open(int64_t fromFlag = 0, bool wait = true) {
        auto root = std::make_shared<ui::ViewController>();
        root->setTitle("根");
        driver.showInNavigation(root);
        driver.settle();
        // A failed cast leaves `page` null; the EXPECT records that and `open` returns null.
        page = std::dynamic_pointer_cast<ZpThemeDetailNewVC>(ui::ScreenRegistry::shared().make("Secondary", "zpThemeDetailNewVC"));
        EXPECT_TRUE(page);
        if (!page) return nullptr;
        // The theme id is set before the push, since the page loads theme 31 once shown;
        // `fromFlag` is set only when non-zero.
        EXPECT_TRUE(ui::setValueForKey(page.get(), "theme_id", int64_t{31}));
        if (fromFlag) {
            EXPECT_TRUE(ui::setValueForKey(page.get(), "fromFlag", fromFlag));
        }
        driver.navigation()->pushViewController(page, true);
        // Advancing by the push duration finishes the animation, so the page is on screen before
        // settling.
        driver.advance(ui::ViewController::kPushDuration);
        driver.settle();
        // With `wait` false, a test can look at the page before its posts arrive.
        if (wait) waitForPosts();
        return page;
    }

    // The post of a section.
    VidOraArticleInfo& post(long section) { return *page->arrayAllVidOra.at(static_cast<size_t>(section)); }

    // Pages 1 and 2 shown, a post each (811, 812), by two pull-ups: the next one asks page 3.
    // Those pages are empty again afterwards.
    void showPagesOneAndTwo() {
        for (int64_t k : {1, 2}) {
            const std::string number = std::to_string(k);
            // The one-post page is taken by the next request for this page number only.
            service.replyWhenFirst("show_singlepic2_theme", "page", number, ok(json{{"list", json::array({themePost(810 + k, 10002, "第" + number + "页", 0)})}}));
            const size_t before = page->arrayAllVidOra.size();
            page->refreshPullUp();
            // `before` is taken just before the pull-up, so the wait looks for exactly one added
            // post: 811 for page 1, then 812 for page 2.
            driver.waitFor([&] { return page->arrayAllVidOra.size() == before + 1; });
            driver.settle();
            // After it is used, the same page number answers with an empty list again.
            service.replyWhenFirst("show_singlepic2_theme", "page", number, ok(json{{"list", json::array()}}));
        }
    }

    test::FakeService service;
    // The small screen fixes W, which the row heights and frames are checked against.
    test::UiDriver driver{test::UiDriver::kSmallScreen};
    std::shared_ptr<ext::StandInSharing> sharing;
    // The page is held here so TearDown can release it.
    std::shared_ptr<ZpThemeDetailNewVC> page;
    std::vector<std::shared_ptr<StandInScreen>> made;
};

}  // namespace themes_test
