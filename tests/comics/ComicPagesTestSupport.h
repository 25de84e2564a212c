#pragma once
#include <any>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "comics/ComicsScreens.h"
#include "comics/ListArticleInfo.h"
#include "comics/ZPCarttonListTableVC.h"
#include "comics/ZPCollectionViewController.h"
#include "comics/ZPComicVC.h"
#include "comics/ZPShowArticleTVC.h"
#include "model/AppState.h"
#include "model/ZPBanner.h"
#include "model/ZPCartoonGroup.h"
#include "model/ZPPersonLoginInfo.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/ext/Analytics.h"
#include "platform/ext/StandInSharing.h"
#include "platform/net/CookieJar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "support/FakeService.h"
#include "support/UiDriver.h"
#include "ComicsTestSupport.h"

namespace comics_test {

// Keeps what the comic pages asked of their container.
class RecordingComicDelegate : public ZPCollectionViewControllerProtocol, public ZPCarttonListTableVCProtocol {
public:
    // Card and list are pushed together, so cards[i] always pairs with lists[i] for the same jump.
    void jumpArticleWithListArticleInfo(const std::shared_ptr<ListArticleInfo>& info,
                                        const std::shared_ptr<ListArticleItems>& arr) override {
        cards.push_back(info);
        lists.push_back(arr);
    }
    void jumpArticleWithBanner(const std::shared_ptr<ZPBanner>& banner) override { banners.push_back(banner); }
    // Group and banner detail jumps are accepted but not recorded; only article jumps and article
    // banners are kept.
    void jumpListDetailWithCartoonGroup(const std::shared_ptr<ZPCartoonGroup>&) override {}
    void jumpListDetailWithBanner(const std::shared_ptr<ZPBanner>&) override {}
    std::vector<std::shared_ptr<ListArticleInfo>> cards;
    std::vector<std::shared_ptr<ListArticleItems>> lists;
    std::vector<std::shared_ptr<ZPBanner>> banners;
};

// Gender is taken as JSON so a test can send any value, not only numbers. With withPicture false,
// featured_image_w is written as null, so the card has no picture. read_count is 300 + id % 100,
// so id 7001 gives 301.
inline json card(int64_t id, const std::string& title, json gender = 2, bool withPicture = true) {
    json c{{"id", id},
           {"title", title},
           {"author", "画画的猫"},
           {"author_gender", std::move(gender)},
           {"author_avatar_path", "http://127.0.0.1:1/a.jpg"},
           {"read_count", 300 + id % 100},
           {"online_datetime", "2016-06-01 09:00:00"}};
    c["featured_image_w"] = withPicture ? json{{"url", "http://127.0.0.1:1/c.jpg"}, {"width", 600}, {"height", 800}} : json();
    return c;
}

// Ids run upward from firstId and titles count from 1, so cards(10, 3) gives ids 10, 11 and 12
// titled 第1话, 第2话 and 第3话.
inline json cards(int64_t firstId, int count) {
    json out = json::array();
    for (int i = 0; i < count; ++i) out.push_back(card(firstId + i, "第" + std::to_string(i + 1) + "话"));
    return out;
}

// order_index, read_count and like_count all follow from id, so group 3 reads 103 and has 3 likes.
inline json groupJson(int id, const std::string& title) {
    return json{{"group_id", id}, {"title", title}, {"description", "连载"}, {"cover_image", ""}, {"icon_image", ""},
                {"order_index", id}, {"read_count", 100 + id}, {"like_count", id}, {"is_liked", 0}};
}

// The picture path is relative and built from the group id, so group 5 gives
// pictures/banner_5.jpg.
inline json bannerJson(int articleId, int groupId, const std::string& title) {
    return json{{"article_id", articleId}, {"group_id", groupId}, {"title", title}, {"order", 1},
                {"featured_image", "pictures/banner_" + std::to_string(groupId) + ".jpg"}};
}

// A request without a page field gives -1, so a missing page shows up in the result instead of
// being dropped.
inline std::vector<int64_t> pagesAsked(const std::vector<test::RecordedRequest>& requests) {
    std::vector<int64_t> out;
    for (const auto& r : requests) out.push_back(r.value().value("page", -1));
    return out;
}

class ComicPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cookies are cleared first so no session from an earlier test reaches the fake service.
        net::CookieJar::shared().removeAll();
        driver.useService(service);
        // Screens read the service base from settings, so it must be set before any screen sends a
        // request.
        base::Settings::shared().setString("serviceBaseAddress", service.appBase());
        comics::registerComicsScreens();
        for (const char* id : {"sbLoginRegisterVC", "otherUserCenterVC"}) {
            ui::ScreenRegistry::shared().registerScreen("Main", id, [id] { return std::make_shared<StandInScreen>(id); });
        }
        analytics = std::make_shared<ext::StandInAnalytics>();
        ext::Analytics::install(analytics);
        analytics2 = std::make_shared<ext::StandInAnalytics2>();
        ext::Analytics2::install(analytics2);
        sharing = std::make_shared<ext::StandInSharing>();
        ext::Sharing::install(sharing);
        // Each test starts signed out.
        AppState::shared().myPersonLoginInfo = nullptr;
    }
    void TearDown() override {
        AppState::shared().myPersonLoginInfo = nullptr;
        // The saved reader strings are reset so state does not carry into the next test.
        AppState::shared().single_string.reset();
        AppState::shared().list_string.reset();
        // Runs queued main-loop work so callbacks started by this test finish before the next test
        // begins.
        base::RunLoop::main().runUntilIdle();
    }

    std::vector<test::RecordedRequest> requestsFor(const std::string& action) const { return service.requestsFor(action); }
    // Waits until at least count requests for action have been recorded, then settles so the UI
    // has handled the replies.
    void waitForAction(const std::string& action, size_t count) {
        driver.waitFor([&] { return requestsFor(action).size() >= count; });
        driver.settle();
    }
    // A plain root under the navigation bar, then `screen` pushed over it.
    void push(const std::shared_ptr<ui::ViewController>& screen) {
        auto root = std::make_shared<ui::ViewController>();
        root->setTitle("根");
        driver.showInNavigation(root);
        driver.settle();
        driver.navigation()->pushViewController(screen, true);
        // Advancing by the push duration lets the push animation finish before settling.
        driver.advance(ui::ViewController::kPushDuration);
        driver.settle();
    }

    test::FakeService service;
    // The small screen is 320 by 568, the size the layout numbers in the page tests are worked
    // against.
    test::UiDriver driver{test::UiDriver::kSmallScreen};
    std::shared_ptr<ext::StandInAnalytics> analytics;
    std::shared_ptr<ext::StandInAnalytics2> analytics2;
    std::shared_ptr<ext::StandInSharing> sharing;
};

}  // namespace comics_test
