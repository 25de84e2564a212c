#include <any>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "home/HomeScreens.h"
#include "home/JianXuanTuiJianViewController.h"
#include "home/JingXuanGuanZhuViewController.h"
#include "home/JingXuanShouYeViewController.h"
#include "home/JingXuanTuiJianBannerTableViewCell.h"
#include "kit/CycleScrollView.h"
#include "kit/PicAndNumButton.h"
#include "kit/Utility.h"
#include "model/AppState.h"
#include "model/HuaTiShouYeCellData.h"
#include "model/JingXuanTuiJianBannerData.h"
#include "model/ZpUser.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/gfx/Image.h"
#include "platform/net/CookieJar.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "posts/GlobalReportBlackList.h"
#include "posts/PostsScreens.h"
#include "posts/ThemeDetailCell.h"
#include "posts/VidOraXiangQingViewController.h"
#include "platform/ui/Label.h"
#include "support/FakeService.h"
#include "support/StandInScreen.h"
#include "support/TestEnv.h"
#include "support/UiDriver.h"

namespace {

using nlohmann::json;

using HomeStandIn = test::StandInScreen;

// One post record as the feed's list reply carries it; author fills user_id and the description
// holds the id, so "帖子3" belongs to post 3.
json homePost(int64_t id, int64_t author = 7) {
    return {{"article_id", id},
            {"type", 0},
            {"theme_id", 57},
            {"name", "每日一画"},
            {"nickname", "作者"},
            {"user_id", author},
            {"article", {{"description", "帖子" + std::to_string(id)}, {"createtime", "2016-06-01 10:20:00"}}}};
}

// Wraps the posts in the {"status": true, "result": [...]} shape every list action answers with;
// an empty ids vector gives an empty page.
test::FakeReply homePosts(std::vector<int64_t> ids) {
    json list = json::array();
    for (auto id : ids) list.push_back(homePost(id));
    return test::FakeReply::json(json{{"status", true}, {"result", list}}.dump());
}

// One banner record: type picks what a tap opens, id is the article_id, banner is the banner's own
// id string.
json homeBanner(int64_t type, int64_t id, const std::string& banner = "1") {
    return {{"id", banner},       {"type", type},          {"article_id", id},
            {"path", "http://127.0.0.1:9/b.png"},         {"url", "http://127.0.0.1:9/h5.html"},
            {"share_title", "夏日赛"}, {"share_word", "画出来"}, {"share_path", "http://127.0.0.1:9/s.png"}};
}

test::FakeReply homeBanners(const std::vector<json>& banners) {
    return test::FakeReply::json(json{{"status", true}, {"result", banners}}.dump());
}

// Stores a signed-in user through ZpUser::synchronize, so later requests and page logic see this
// id as the current user.
void homeSignIn(int64_t userId) {
    ZpUser user;
    user.user_id = userId;
    user.user_nick = "看帖的人";
    user.user_cookie = "ZGBSESSION=own";
    user.finished_register = 1;
    user.synchronize();
}

class FeaturedHomeTest : public ::testing::Test {
protected:
    // Cookies are cleared first so no session from an earlier test reaches the fake service.
    void SetUp() override {
        net::CookieJar::shared().removeAll();
        base::Settings::shared().setString("serviceBaseAddress", service.appBase());
        posts::registerPostsScreens();
        home::registerHomeScreens();
        auto& registry = ui::ScreenRegistry::shared();
        for (const char* id : {"HuaTiErJiViewController", "H5ViewController", "otherUserCenterVC"}) {
            registry.registerScreen("Main", id, [id] { return std::make_shared<HomeStandIn>(id); });
        }
        registry.registerInterfaceScreen("LoginNewVC", [] { return std::make_shared<HomeStandIn>("LoginNewVC"); });
        // Recording lets a test read back posted notification names, as the pending-notification
        // test does for "cartoonListRefresh".
        base::NotificationCenter::defaultCenter().setRecording(true);
        driver.useService(service);
        // Default replies: three recommended posts, one type-4 banner, two following posts, and an
        // empty detail. Tests override single actions before opening a page.
        service.reply("list_recommend_article", homePosts({1, 2, 3}));
        service.reply("list_recommend_banner", homeBanners({homeBanner(4, 502)}));
        service.reply("list_friend_article", homePosts({21, 22}));
        service.reply("show_article_detail", test::FakeReply::json(R"({"status":true,"result":{}})"));
    }
    // Drains queued main-loop work so callbacks from this test do not run into the next one.
    void TearDown() override { base::RunLoop::main().runUntilIdle(); }

    std::vector<test::RecordedRequest> requestsFor(const std::string& action) const { return service.requestsFor(action); }
    // Requests only grow, so count is a running total: the second pull on an action waits for
    // count 2.
    void waitForAction(const std::string& action, size_t count = 1) {
        driver.waitFor([&] { return requestsFor(action).size() >= count; });
        driver.settle();
    }
    void openHome() {
        home = std::dynamic_pointer_cast<JingXuanShouYeViewController>(
            ui::ScreenRegistry::shared().make("Main", "JingXuanShouYeViewController"));
        ASSERT_TRUE(home);
        driver.showInNavigation(home);
        driver.settle();
        waitForAction("list_recommend_article");
        waitForAction("list_friend_article");
        // Both pages must have taken their first page (iPageNO 1) before a test starts, or a late
        // reply could overwrite what it sets up.
        driver.waitFor([&] { return home->vcTuiJian->iPageNO() == 1 && home->vcGuanZhuan->iPageNO() == 1; });
        driver.settle();
    }
    // The recommended page alone in a navigation controller.
    std::shared_ptr<JianXuanTuiJianViewController> openRecommended() {
        auto page = std::make_shared<JianXuanTuiJianViewController>();
        driver.showInNavigation(page);
        driver.settle();
        waitForAction("list_recommend_article");
        driver.waitFor([&] { return page->iPageNO() == 1; });
        driver.settle();
        return page;
    }
    // Back by code: the pushed screens' own back buttons are pictures, and the featured home
    // keeps the bar hidden.
    void pop() { driver.navigation()->popViewControllerAnimated(true); }
    // Compares bitmaps, not file names, so it matches whatever named picture the view was given.
    bool shows(const ui::ImageView& view, const char* picture) {
        return view.image().sameBitmap(gfx::Image::named(picture));
    }

    test::FakeService service;
    test::UiDriver driver;
    std::shared_ptr<JingXuanShouYeViewController> home;
};

TEST_F(FeaturedHomeTest, BannersComeFirstAndShiftThePosts) {
    // A 502 answer leaves no banners, so posts start at row 0.
    service.reply("list_recommend_banner", test::FakeReply::text("down", "text/plain", 502));
    auto page = openRecommended();
    EXPECT_EQ(page->tabView->numberOfRowsInSection(0), 3);
    EXPECT_EQ(page->rowForPostAt(0), 0);

    service.reply("list_recommend_banner", homeBanners({homeBanner(4, 502), homeBanner(3, 0, "2")}));
    page->header()->beginRefreshing();
    waitForAction("list_recommend_banner", 2);
    driver.waitFor([&] { return page->arrayListBanners.size() == 2; });
    driver.settle();
    // Two banners share one row: 3 posts plus 1 banner row gives 4, and post 0 moves to row 1.
    EXPECT_EQ(page->tabView->numberOfRowsInSection(0), 4);
    EXPECT_EQ(page->rowForPostAt(0), 1);
    auto banner = std::dynamic_pointer_cast<JingXuanTuiJianBannerTableViewCell>(
        page->tabView->cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(banner);
    // The banner row is width / 2.5 tall, e.g. 150 on a 375-point screen.
    EXPECT_DOUBLE_EQ(page->tabView->rectForRowAtIndexPath(ui::IndexPath::forRow(0, 0)).height(),
                     ui::Device::screenSize().width / 2.5);
    EXPECT_DOUBLE_EQ(banner->carousel()->animationDuration(), 6.18);
    EXPECT_TRUE(banner->carousel()->myShadowView()->isHidden());
    // Two pictures, so the page dots show; the single-banner case hides them.
    EXPECT_FALSE(banner->carousel()->myPageControl()->isHidden());

    // A row tap under the banner opens the first post.
    driver.tapRow(*page->tabView, ui::IndexPath::forRow(1, 0));
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    auto detail = std::dynamic_pointer_cast<VidOraXiangQingViewController>(driver.topScreen());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->iArticle_id, 1);
    pop();
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();

    service.reply("list_recommend_banner", homeBanners({}));
    page->header()->beginRefreshing();
    waitForAction("list_recommend_banner", 3);
    driver.waitFor([&] { return page->arrayListBanners.empty(); });
    // An empty banner list takes the banner row away again and posts return to row 0.
    EXPECT_EQ(page->tabView->numberOfRowsInSection(0), 3);
}

// The feed's rows and banners are made on the worker that read their replies: a page whose
// texts are half a megabyte each costs the main thread no reply text, and its rows carry them.
TEST_F(FeaturedHomeTest, APageOfHugeTextsReachesTheScreenAsRecords) {
    std::string huge;
    while (huge.size() < (size_t{512} << 10)) huge += "[1,e001]笑[e002]哈哈[2,e010]ok";
    json list = json::array();
    for (int64_t id : {1, 2, 3}) {
        json post = homePost(id);
        post["article"]["description"] = huge;
        post["nickname"] = huge;
        list.push_back(post);
    }
    service.reply("list_recommend_article", test::FakeReply::json(json{{"status", true}, {"result", list}}.dump()));
    json banner = homeBanner(4, 502);
    banner["share_title"] = huge;
    service.reply("list_recommend_banner", homeBanners({banner}));
    const size_t copiedBefore = base::replyTextBytesCopiedOnMainThread();
    auto page = openRecommended();
    driver.waitFor([&] { return page->arrayListBanners.size() == 1; });
    driver.settle();
    // The counter must not move across the whole load: no reply text was copied on the main
    // thread.
    EXPECT_EQ(base::replyTextBytesCopiedOnMainThread(), copiedBefore);
    ASSERT_EQ(page->arrayListArticles.size(), 3u);
    EXPECT_EQ(page->arrayListArticles[0]->description_art, huge);
    EXPECT_EQ(page->arrayListBanners[0]->strShare_title, huge);
    EXPECT_EQ(page->tabView->numberOfRowsInSection(0), 4);
}

TEST_F(FeaturedHomeTest, ALikeFloatsOnThePostsRowBelowTheBanners) {
    homeSignIn(9);
    service.reply("add_article_like", test::FakeReply::json(R"({"status":true,"result":true})"));
    auto page = openRecommended();
    page->viewWillAppear(false);
    driver.waitFor([&] { return page->arrayListBanners.size() == 1; });
    driver.settle();
    // The banner row is row 0, so the post at index 1 is on row 2.
    auto third = page->arrayListArticles[1];  // the second post sits on row 2
    auto row = std::dynamic_pointer_cast<ThemeDetailCell>(page->tabView->cellForRowAtIndexPath(ui::IndexPath::forRow(2, 0)));
    ASSERT_TRUE(row);
    ASSERT_EQ(row->vidOraAndShareData(), third);
    driver.tap(*row->likeBtn);
    waitForAction("add_article_like");
    // is_liked turns 1 only after the like request is answered; the row then shows the "+1"
    // animation label.
    driver.waitFor([&] { return third->is_liked == 1; });
    EXPECT_FALSE(row->likeCartoon->isHidden());
    EXPECT_EQ(row->likeCartoon->text(), "+1");
}

TEST_F(FeaturedHomeTest, ABannerWithoutAPictureKeepsItsPlace) {
    auto cell = std::make_shared<JingXuanTuiJianBannerTableViewCell>();
    auto first = std::make_shared<JingXuanTuiJianBannerData>();
    auto second = std::make_shared<JingXuanTuiJianBannerData>();
    second->strImgURL = "http://127.0.0.1:9/b.png";
    // The first banner has no picture address; its empty string keeps its slot so banner 2 stays
    // second and the carousel has two pages.
    cell->updateBanner({first, second});
    EXPECT_EQ(cell->pictureAddresses(), (std::vector<std::string>{"", "http://127.0.0.1:9/b.png"}));
    EXPECT_EQ(cell->carousel()->totalPageCount(), 2);
    cell->updateBanner({second});
    EXPECT_TRUE(cell->carousel()->myPageControl()->isHidden());  // one picture: no dots
}

TEST_F(FeaturedHomeTest, BannerTapsOpenByType) {
    service.reply("list_recommend_banner", homeBanners({homeBanner(4, 502), homeBanner(6, 503), homeBanner(5, 57),
                                                        homeBanner(7, 0, "9"), homeBanner(3, 1), homeBanner(8, 1)}));
    auto page = openRecommended();
    driver.waitFor([&] { return page->arrayListBanners.size() == 6; });
    struct Case {
        int64_t index;
        const char* opens;  // nullptr: nothing
    } cases[] = {{0, "详情"}, {1, "详情"}, {2, "HuaTiErJiViewController"}, {3, "H5ViewController"}, {4, nullptr}, {5, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        const size_t depth = driver.stack().size();
        // Called directly with the banner index; the screen it pushes must hide the bottom bar.
        page->JingXuanTuiJianCellClicked(c.index);
        driver.advance(ui::ViewController::kPushDuration);
        driver.settle();
        if (!c.opens) {
            EXPECT_EQ(driver.stack().size(), depth);
            continue;
        }
        EXPECT_EQ(driver.topScreen()->title(), c.opens);
        EXPECT_TRUE(driver.topScreen()->hidesBottomBarWhenPushed());
        if (auto detail = std::dynamic_pointer_cast<VidOraXiangQingViewController>(driver.topScreen())) {
            EXPECT_EQ(detail->iArticle_id, c.index == 0 ? 502 : 503);
        }
        if (auto standIn = std::dynamic_pointer_cast<HomeStandIn>(driver.topScreen())) {
            if (c.index == 2) {
                // A type-5 banner hands its article_id, 57 here, to the topic screen as the topic
                // id.
                EXPECT_EQ(std::any_cast<HuaTiShouYeCellData>(standIn->inputs["huaTiData"]).strID, "57");
            } else {
                // A type-7 banner passes its web address and share fields through, and its banner
                // id "9" as strBanner_id.
                EXPECT_EQ(standIn->text("url"), "http://127.0.0.1:9/h5.html");
                EXPECT_EQ(standIn->text("strShare_title"), "夏日赛");
                EXPECT_EQ(standIn->text("title"), "夏日赛") << "the page's bar names the banner";
                EXPECT_EQ(standIn->text("strShare_word"), "画出来");
                EXPECT_EQ(standIn->text("strShare_path"), "http://127.0.0.1:9/s.png");
                EXPECT_EQ(standIn->text("strBanner_id"), "9");
            }
        }
        pop();
        driver.advance(ui::ViewController::kPushDuration);
        driver.settle();
    }
}

TEST_F(FeaturedHomeTest, AnEmptyPageIsAskedAgainAndAStalePageIsDropped) {
    auto page = openRecommended();
    // The first pull asks for page 0; after it iPageNO is 1, the page the next pull-up asks for.
    EXPECT_EQ(requestsFor("list_recommend_article")[0].value(), (json{{"page", 0}}));
    // The list has no end: an empty page leaves the footer as it was, and the next pull asks
    // that page again (the service may have more by then).
    service.reply("list_recommend_article", homePosts({}));
    for (size_t pull : {2, 3}) {
        page->footer()->beginRefreshing();
        waitForAction("list_recommend_article", pull);
        // Each empty answer keeps asking for page 1: pulls 2 and 3 both send {"page": 1}.
        EXPECT_EQ(requestsFor("list_recommend_article")[pull - 1].value(), (json{{"page", 1}}));
        driver.settle();
        EXPECT_EQ(page->iPageNO(), 1);
        EXPECT_FALSE(page->footer()->isRefreshing());
    }

    // A failed pull-down keeps the posts and the page after them.
    service.reply("list_recommend_article", test::FakeReply::text("down", "text/plain", 502));
    page->header()->beginRefreshing();
    waitForAction("list_recommend_article", 4);
    driver.waitFor([&] { return !page->header()->isRefreshing(); });
    // A failed pull-down shows this network message in the HUD while posts and page number stay as
    // they were.
    EXPECT_EQ(driver.hudText(), "哎呀糟糕，网络不通Kiru爬不过去鸟！");
    EXPECT_EQ(page->iPageNO(), 1);
    EXPECT_EQ(page->arrayListArticles.size(), 3u);

    // A pull-up answered after a newer pull-down started adds nothing to the new list.
    service.reply("list_recommend_article", homePosts({9}));
    // Held replies queue until release, so the pull-up (request 5) and the newer pull-down
    // (request 6) are answered together.
    service.hold("list_recommend_article");
    page->footer()->beginRefreshing();
    driver.waitFor([&] { return requestsFor("list_recommend_article").size() == 5; });
    page->header()->beginRefreshing();
    driver.waitFor([&] { return requestsFor("list_recommend_article").size() == 6; });
    service.release("list_recommend_article");
    driver.waitFor([&] { return !page->header()->isRefreshing() && !page->footer()->isRefreshing(); });
    driver.settle();
    // Both get post 9, but only the pull-down's list is kept: one post, page 1. Had the stale
    // pull-up been applied, there would be two.
    EXPECT_EQ(page->arrayListArticles.size(), 1u);
    EXPECT_EQ(page->iPageNO(), 1);
}

// The first post a person sees below the top of the list, and where its row's top is in the
// window.
struct HomeShownPost {
    int64_t id = 0;
    double y = 0;
};

HomeShownPost homeFirstPostShown(ui::TableView& table) {
    // The visible top of the content in window coordinates: the scroll offset plus the top inset,
    // converted out of the table.
    const double top = table.convertPointToView({0, table.contentOffset().y + table.contentInset().top}, nullptr).y;
    for (auto& cell : table.visibleCells()) {
        auto row = std::dynamic_pointer_cast<ThemeDetailCell>(cell);
        if (!row || !row->vidOraAndShareData()) continue;
        const gfx::Rect r = cell->convertRectToView(cell->bounds(), nullptr);
        // The 0.5-point margin skips a row whose bottom lies on the top edge; the first row in
        // visibleCells order that reaches below it wins. Id 0 means no post row qualified.
        if (r.maxY() > top + 0.5) return {row->vidOraAndShareData()->article_id, r.minY()};
    }
    return {};
}

std::optional<double> homeTopOfPost(ui::TableView& table, int64_t id) {
    for (auto& cell : table.visibleCells()) {
        auto row = std::dynamic_pointer_cast<ThemeDetailCell>(cell);
        if (row && row->vidOraAndShareData() && row->vidOraAndShareData()->article_id == id) {
            // Window y of that post's row top, or nullopt when its row is not visible, which is
            // how the tests check that a post left the screen.
            return cell->convertRectToView(cell->bounds(), nullptr).minY();
        }
    }
    return std::nullopt;
}

// Inclusive range: homeIds(1, 10) gives the ten ids 1 to 10; first > last gives an empty list.
std::vector<int64_t> homeIds(int64_t first, int64_t last) {
    std::vector<int64_t> ids;
    for (int64_t id = first; id <= last; ++id) ids.push_back(id);
    return ids;
}

// A pull-up at the end of the list loads the next page, and a report takes a post out 0.2 s
// after the thanks: the post being read stays where it is on the screen through both (it used
// to jump back to the banner). Pictures of each step go to $ZGB_SNAPSHOT_DIR when it is set.
TEST_F(FeaturedHomeTest, APageLoadedOrAPostReportedKeepsThePostReadInPlace) {
    const char* dir = std::getenv("ZGB_SNAPSHOT_DIR");
    auto picture = [&](const char* name) {
        if (dir) driver.screenshot(std::filesystem::path(dir) / name);
    };
    homeSignIn(9);
    service.reply("list_recommend_article", homePosts(homeIds(1, 10)));
    service.reply("add_article_blacklist", test::FakeReply::json(R"({"status":true,"result":{"status":1}})"));
    auto page = openRecommended();
    driver.waitFor([&] { return page->arrayListBanners.size() == 1; });
    driver.settle();
    auto& table = *page->tabView;
    // At most four scrolls, each by the distance still left to the end, stopping once within 0.5
    // points of it.
    for (int i = 0; i < 4 && table.maximumContentOffset().y - table.contentOffset().y > 0.5; ++i) {
        driver.scroll(table, {0, table.maximumContentOffset().y - table.contentOffset().y});
    }
    const HomeShownPost atEnd = homeFirstPostShown(table);
    ASSERT_NE(atEnd.id, 0);
    picture("recommended-1-at-the-end.png");

    service.reply("list_recommend_article", homePosts(homeIds(11, 20)));
    driver.pullUp(table);
    waitForAction("list_recommend_article", 2);
    driver.waitFor([&] { return page->iPageNO() == 2; });
    driver.advance(1);
    picture("recommended-2-page-loaded.png");
    ASSERT_EQ(page->arrayListArticles.size(), 20u);
    // Where the pull left it: up by the strip's height, the strip where the new page begins.
    const auto afterLoad = homeTopOfPost(table, atEnd.id);
    EXPECT_TRUE(afterLoad) << "now first: post " << homeFirstPostShown(table).id;
    if (afterLoad) {
        // The finished pull-up moves the post read up by the footer strip's height,
        // RefreshFooter::kHeight, and no further.
        EXPECT_NEAR(*afterLoad, atEnd.y - ui::RefreshFooter::kHeight, 1e-6);
    }
    EXPECT_EQ(homeFirstPostShown(table).id, atEnd.id);
    EXPECT_TRUE(homeTopOfPost(table, 11)) << "the new page shows below";

    // Back to the eighth post, a little below the top; the post after the first one shown is
    // reported: it goes, the one read stays.
    const double eighth = table.rectForRowAtIndexPath(ui::IndexPath::forRow(page->rowForPostAt(7), 0)).minY();
    // Scrolls so the eighth post's row top lies 100 points below the visible top: the delta is its
    // row minY − 100 − top inset − current offset.
    driver.scroll(table, {0, eighth - 100 - table.contentInset().top - table.contentOffset().y});
    const HomeShownPost reading = homeFirstPostShown(table);
    const int64_t reported = reading.id + 1;
    ASSERT_TRUE(homeTopOfPost(table, reported));
    auto button = std::make_shared<PicAndNumButton>();
    for (auto& post : page->arrayListArticles) {
        // The more button must carry the post it acts on, since moreBtnAction reads it from the
        // button.
        if (post->article_id == reported) button->vidOraAndShareData = post;
    }
    page->moreBtnAction(*button);
    driver.settle();
    driver.tapSheetButton("举报该作品");
    driver.advance(0.5);
    picture("recommended-3-reporting.png");
    // Confirming the report sends add_article_blacklist; the 0.3 s advance covers the removal that
    // follows the thanks.
    driver.tapAlertButton("是的");
    waitForAction("add_article_blacklist");
    driver.advance(0.3);
    EXPECT_EQ(page->arrayListArticles.size(), 19u);
    EXPECT_FALSE(homeTopOfPost(table, reported));
    const auto afterReport = homeTopOfPost(table, reading.id);
    EXPECT_TRUE(afterReport) << "now first: post " << homeFirstPostShown(table).id;
    if (afterReport) {
        // The post read keeps its exact window y, and the post after the reported one moves up
        // into the gap.
        EXPECT_NEAR(*afterReport, reading.y, 1e-6);
    }
    EXPECT_TRUE(homeTopOfPost(table, reported + 1)) << "the next post closes the gap";
    driver.advance(2);
    picture("recommended-4-reported.png");
}

// With the wheel alone: a scroll to the end stops there; three notches more once it rests at
// the end load the next page, the posts read staying where they were.
TEST_F(FeaturedHomeTest, TheWheelPastTheEndLoadsTheNextPage) {
    service.reply("list_recommend_article", homePosts(homeIds(1, 10)));
    auto page = openRecommended();
    auto& table = *page->tabView;
    base::RunLoop::main().runUntilIdle();
    const gfx::Point over{ui::Device::screenSize().width / 2, 300};
    // Long enough for the wheel pause to end and the snap-back animation to finish, plus 0.05 s to
    // spare.
    const double rest = ui::ScrollView::kWheelPause + ui::ScrollView::kAnimationDuration + 0.05;
    // Number of 40-point notches to reach the end, e.g. 1000 points left needs 25; the 5 extra
    // below only push past the end and must not load.
    const int toTheEnd = static_cast<int>(std::ceil((table.maximumContentOffset().y - table.contentOffset().y) / 40));
    driver.wheel(over, {0, 40}, toTheEnd + 5);
    driver.advance(rest);
    EXPECT_EQ(requestsFor("list_recommend_article").size(), 1u);
    const HomeShownPost atEnd = homeFirstPostShown(table);

    service.reply("list_recommend_article", homePosts(homeIds(11, 20)));
    // Once the table rests at the end, three more notches show the release prompt, and the pause
    // after them starts the page-1 request.
    driver.wheel(over, {0, 40}, 3);
    EXPECT_TRUE(driver.findText("松开立即加载更多"));
    driver.advance(ui::ScrollView::kWheelPause + 0.05);
    waitForAction("list_recommend_article", 2);
    EXPECT_EQ(requestsFor("list_recommend_article")[1].value(), (json{{"page", 1}}));
    driver.waitFor([&] { return page->iPageNO() == 2; });
    driver.advance(1);
    EXPECT_EQ(page->arrayListArticles.size(), 20u);
    const auto afterLoad = homeTopOfPost(table, atEnd.id);
    ASSERT_TRUE(afterLoad);
    EXPECT_NEAR(*afterLoad, atEnd.y - ui::RefreshFooter::kHeight, 1e-6);
}

TEST_F(FeaturedHomeTest, SignedOutTheReportedPostsStayHidden) {
    // Hides post 2 for a signed-out reader: the source list keeps all 3 posts and the shown list
    // drops it, so post 3 moves to index 1.
    GlobalReportBlackList::sharedObject().addArticleID("2");
    auto page = openRecommended();
    EXPECT_EQ(page->arrayListArticlesSource.size(), 3u);
    ASSERT_EQ(page->arrayListArticles.size(), 2u);
    EXPECT_EQ(page->arrayListArticles[1]->article_id, 3);
    homeSignIn(9);
    page->header()->beginRefreshing();
    waitForAction("list_recommend_article", 2);
    // Signed in, the refresh shows all three posts again.
    driver.waitFor([&] { return page->arrayListArticles.size() == 3u; });
}

TEST_F(FeaturedHomeTest, OwnTagIsIgnoredOthersReloadAtTheNextAppearance) {
    auto page = openRecommended();
    auto& centre = base::NotificationCenter::defaultCenter();
    // A notice tagged by the recommended page itself is ignored, while a notice from the following
    // page only marks it for reload, with no request until viewWillAppear.
    centre.post("NOTICE_REPORT_ARTICLE_USER_REFRESH", nullptr, json{{"NOTICE_FROM", "TUI_JIAN_REFRESH_NOTICE"}});
    EXPECT_FALSE(page->bRefresh);
    centre.post("NOTICE_REPORT_ARTICLE_USER_REFRESH", nullptr, json{{"NOTICE_FROM", "GUAN_ZHU_REFRESH_NOTICE"}});
    EXPECT_TRUE(page->bRefresh);
    EXPECT_EQ(requestsFor("list_recommend_article").size(), 1u);
    page->viewWillAppear(false);
    waitForAction("list_recommend_article", 2);
    EXPECT_FALSE(page->bRefresh);
}

TEST_F(FeaturedHomeTest, TheFollowingPagesEmptyStates) {
    struct Case {
        const char* name;
        int64_t user;
        test::FakeReply reply;
        bool tableHidden;
        const char* picture;
    } cases[] = {
        {"signed in with posts", 9, homePosts({21, 22}), false, nullptr},
        {"signed in, nobody followed", 9, homePosts({}), true, "my_diy_no_content_login.png"},
        {"signed out", 0, homePosts({21, 22}), true, "my_diy_no_content_unlogin.png"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZpUser::logout();
        if (c.user) homeSignIn(c.user);
        service.reply("list_friend_article", c.reply);
        auto page = std::make_shared<JingXuanGuanZhuViewController>();
        const size_t before = requestsFor("list_friend_article").size();
        driver.showInNavigation(page);
        driver.settle();
        waitForAction("list_friend_article", before + 1);
        driver.settle();
        // A first page of posts moves the next pull on; an empty one leaves page 0 to ask again.
        const int64_t next = c.tableHidden && c.user ? 0 : 1;
        EXPECT_EQ(page->iPageNO(), next);
        EXPECT_EQ(page->tabView->isHidden(), c.tableHidden);
        // Each empty state has its own picture; with posts the placeholder image is null.
        if (c.picture) EXPECT_TRUE(shows(*page->imgDefault, c.picture));
        else EXPECT_TRUE(page->imgDefault->image().isNull());
        page->footer()->beginRefreshing();
        waitForAction("list_friend_article", before + 2);
        EXPECT_EQ(requestsFor("list_friend_article").back().value(), (json{{"page", next}}));
        driver.waitFor([&] { return !page->footer()->isRefreshing(); });
        EXPECT_EQ(page->iPageNO(), c.tableHidden && c.user ? 0 : 2);
    }
}

TEST_F(FeaturedHomeTest, SwitchingPagesOffersTheLoginOnce) {
    openHome();
    EXPECT_EQ(home->iIndexSelect, 0);
    // The selected page's button title carries this colour.
    EXPECT_EQ(home->btnLeftGuanZhuan->titleColorForState(ui::ControlStateNormal), gfx::Color::fromRGB255(0xF5, 0x7B, 0x6E));
    driver.tap(*home->btnRightTuiJian);
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    EXPECT_EQ(home->iIndexSelect, 1);
    // The first switch to the following page pushes the login screen and clears the once-only
    // first-launch key, so it is not offered again.
    EXPECT_EQ(driver.stackTitles().back(), "LoginNewVC");
    EXPECT_FALSE(Utility::getFirstLaunch(JingXuanShouYeViewController::kLoginOnceKey));
    EXPECT_TRUE(shows(*home->vcGuanZhuan->imgDefault, "my_diy_no_content_unlogin.png"));
    pop();
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();

    driver.tap(*home->btnLeftGuanZhuan);
    driver.advance(1.0);
    EXPECT_EQ(home->iIndexSelect, 0);
    EXPECT_TRUE(home->vcTuiJian->tabView->scrollsToTop());
    // A swipe to the second page: the same rules, no second login page.
    home->scrViewBackgroud->setContentOffset(gfx::Point(ui::Device::screenSize().width, 0));
    home->scrollViewDidEndDecelerating(*home->scrViewBackgroud);
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    EXPECT_EQ(home->iIndexSelect, 1);
    EXPECT_EQ(driver.stackTitles().back(), "精选");
    EXPECT_TRUE(home->vcGuanZhuan->tabView->scrollsToTop());

    // Signed out, a re-tap on the following page does nothing.
    const size_t following = requestsFor("list_friend_article").size();
    // Signed out on the following page, a re-tap posts home1stRefresh but sends no request.
    base::NotificationCenter::defaultCenter().post("home1stRefresh");
    driver.settle();
    EXPECT_EQ(requestsFor("list_friend_article").size(), following);
}

// A touchpad's sideways scroll over the pages: after its pause the pages settle on the nearer
// one and the buttons above say which, as after a swipe.
TEST_F(FeaturedHomeTest, ATouchpadsSidewaysScrollSettlesOnAPageAndTheButtonsFollow) {
    homeSignIn(9);
    openHome();
    const double w = ui::Device::screenSize().width;
    const gfx::Color selected = gfx::Color::fromRGB255(0xF5, 0x7B, 0x6E);
    const struct {
        double step;
        double offset;
        int index;
    } cases[] = {{40, w, 1}, {-40, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        // Six steps: past half the page width of the smallest screen.
        driver.wheel({w / 2, 300}, {c.step, 0}, 6);
        EXPECT_NE(home->scrViewBackgroud->contentOffset().x, c.offset);
        driver.advance(ui::ScrollView::kWheelPause + ui::ScrollView::kAnimationDuration + 0.05);
        // After the pause and animation the pages rest exactly on a page edge: width for page 1, 0
        // for page 0.
        EXPECT_EQ(home->scrViewBackgroud->contentOffset().x, c.offset);
        EXPECT_EQ(home->iIndexSelect, c.index);
        EXPECT_EQ((c.index == 1 ? home->btnRightTuiJian : home->btnLeftGuanZhuan)->titleColorForState(ui::ControlStateNormal),
                  selected);
    }
}

TEST_F(FeaturedHomeTest, ReTapAndSignInRefreshTheirPage) {
    openHome();
    auto& centre = base::NotificationCenter::defaultCenter();
    // On the recommended page a re-tap reloads it.
    centre.post("home1stRefresh");
    waitForAction("list_recommend_article", 2);

    homeSignIn(9);
    // needReload with a signed-in user reloads the following page and shows its table.
    centre.post("personCenterNotification", nullptr, json{{"fromFlag", "needReload"}});
    waitForAction("list_friend_article", 2);
    EXPECT_FALSE(home->vcGuanZhuan->tabView->isHidden());
    // Adding LOGOUT_KEY hides the table at once, before the reload request is answered.
    centre.post("personCenterNotification", nullptr, json{{"fromFlag", "needReload"}, {"LOGOUT_KEY", "LOGOUT_KEY"}});
    EXPECT_TRUE(home->vcGuanZhuan->tabView->isHidden());
    waitForAction("list_friend_article", 3);
    // needNotReload also sends a request here, the fourth.
    centre.post("personCenterNotification", nullptr, json{{"fromFlag", "needNotReload"}});
    waitForAction("list_friend_article", 4);

    // After switching to the following page, home1stRefresh reloads that page instead.
    home->btnEventRightJingXuan();
    driver.settle();
    centre.post("home1stRefresh");
    waitForAction("list_friend_article", 5);
}

TEST_F(FeaturedHomeTest, APendingNotificationIsRoutedOnce) {
    struct Case {
        int64_t type;
        const char* opens;  // nullptr: nothing
    } cases[] = {{3, "HuaTiErJiViewController"}, {5, "详情"}, {7, "详情"}, {8, "详情"}, {4, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto& state = AppState::shared();
        state.bIsPushNotification = true;
        state.iPushType = c.type;
        state.iPushID = 42;
        driver.clearNotifications();
        // Opening the home consumes the pending push and clears bIsPushNotification, whether or
        // not it pushed anything.
        openHome();
        driver.advance(ui::ViewController::kPushDuration);
        driver.settle();
        EXPECT_FALSE(state.bIsPushNotification);
        if (!c.opens) {
            EXPECT_EQ(driver.stackTitles().back(), "精选");
            continue;
        }
        EXPECT_EQ(driver.topScreen()->title(), c.opens);
        if (auto detail = std::dynamic_pointer_cast<VidOraXiangQingViewController>(driver.topScreen())) {
            EXPECT_EQ(detail->iArticle_id, 42);
        }
        if (auto topic = std::dynamic_pointer_cast<HomeStandIn>(driver.topScreen())) {
            EXPECT_EQ(std::any_cast<HuaTiShouYeCellData>(topic->inputs["huaTiData"]).strID, "42");
        }
        const auto names = driver.notificationNames();
        // Only type 8 also posts cartoonListRefresh, exactly once.
        EXPECT_EQ(std::count(names.begin(), names.end(), "cartoonListRefresh"), c.type == 8 ? 1 : 0);
        pop();
        driver.advance(ui::ViewController::kPushDuration);
        driver.settle();
        // After the pop the home stays on top, so the consumed push was not routed a second time.
        EXPECT_EQ(driver.stackTitles().back(), "精选");  // routed once only
    }
}

}  // namespace

namespace {

// The following page as people see it, at 375 x 667: to $ZGB_SNAPSHOT_DIR when it is set
// ("home-following.png", "home-following-empty.png"), else the case's folder.
TEST_F(FeaturedHomeTest, FollowingPagePictures) {
    const char* dir = std::getenv("ZGB_SNAPSHOT_DIR");
    // Without the environment variable the pictures go to a temporary folder, so the test writes
    // files either way.
    const std::filesystem::path folder = dir ? std::filesystem::path(dir) : test::tempDir();
    homeSignIn(9);
    openHome();
    home->btnEventRightJingXuan();
    driver.advance(1.0);
    driver.settle();
    // First picture: the following page signed in with two posts.
    EXPECT_FALSE(driver.screenshot(folder / "home-following.png").isNull());
    service.reply("list_friend_article", homePosts({}));
    home->vcGuanZhuan->header()->beginRefreshing();
    waitForAction("list_friend_article", 2);
    // An empty reply to the pull-down hides the table, leaving the empty-state picture for the
    // second screenshot.
    driver.waitFor([&] { return home->vcGuanZhuan->tabView->isHidden(); });
    driver.advance(1.0);
    EXPECT_FALSE(driver.screenshot(folder / "home-following-empty.png").isNull());
}

}  // namespace
