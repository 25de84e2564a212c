#include <cmath>
#include <memory>
#include <string>
#include <type_traits>

#include "ShopTestSupport.h"
#include "platform/base/RunLoop.h"
#include "platform/ext/PageMenu.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"
#include "stickers/shop/GRExpressionListTableViewCell.h"
#include "stickers/shop/GRExpressionRootViewController.h"
#include "stickers/shop/GRExpressionTableViewController.h"
#include "stickers/shop/GRLatestExpressionTableViewControllerWithBanner.h"
#include "support/PagedListScenarios.h"

namespace {

nlohmann::json packages(int from, int count, int act = 0, int samples = 6) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = from; i < from + count; ++i) {
        nlohmann::json sample = nlohmann::json::array();
        for (int k = 0; k < samples; ++k) sample.push_back({{"path", "http://127.0.0.1:1/" + std::to_string(k) + ".png"}});
        list.push_back({{"exp_cat_id", i}, {"name", "包" + std::to_string(i)}, {"tips", "说明"}, {"act", act}, {"sample", sample}});
    }
    return list;
}

test::FakeReply listReply(const nlohmann::json& list, const nlohmann::json& banners = nullptr) {
    nlohmann::json result = {{"list", list}};
    if (!banners.is_null()) result["banner_list"] = banners;
    return test::FakeReply::json(nlohmann::json{{"status", true}, {"result", result}}.dump());
}

nlohmann::json banners(int count) {
    nlohmann::json out = nlohmann::json::array();
    for (int i = 0; i < count; ++i) out.push_back({{"exp_cat_id", 100 + i}, {"banner_path", "http://127.0.0.1:1/b.png"}});
    return out;
}

class ShopListsTest : public shop_test::ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        shop_test::registerStandIn("GRStoryboard", "grExpressionDetailCollectionViewController", "detail");
    }

    template <class Page>
    std::shared_ptr<Page> openPage(int64_t kind) {
        auto page = std::dynamic_pointer_cast<Page>(ui::ScreenRegistry::shared().make("GRStoryboard", Page::kIdentifier));
        page->kindID = kind;
        nav = driver.showInNavigation(page);
        page->naviCrtl = nav;
        driver.settle();
        return page;
    }

    void waitForListRequests(size_t count) {
        driver.waitFor([&] { return requestsFor("list_expression_cat").size() >= count; });
        driver.settle();
    }

    test::UiDriver driver{test::UiDriver::kMediumScreen};
    std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(ShopListsTest, TheRootBuildsOnePagePerKindInReplyOrder) {
    struct Case {
        const char* kinds;
        std::vector<std::string> types;
    } cases[] = {
        {R"([{"kind_id":1,"kind_name":"萌宠"},{"kind_id":-2,"kind_name":"最新"},{"kind_id":3,"kind_name":"日常"}])",
         {"GRExpressionTableViewController", "GRLatestExpressionTableViewControllerWithBanner",
          "GRExpressionTableViewController"}},
        {R"([{"kind_id":1,"kind_name":"萌宠"},{"kind_id":2,"kind_name":"日常"}])",
         {"GRExpressionTableViewController", "GRExpressionTableViewController"}},
        {R"({"not":"a list"})", {}},
    };
    service.reply("list_expression_cat", listReply(packages(1, 1)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kinds);
        service.reply("list_expression_kind",
                      test::FakeReply::json(std::string(R"({"status":true,"result":{"list":)") + c.kinds + "}}"));
        service.clearRequests();
        auto root = std::dynamic_pointer_cast<GRExpressionRootViewController>(
            ui::ScreenRegistry::shared().make("Main", "grExpressionRootViewController"));
        root->isFromCamera = true;
        nav = driver.showInNavigation(root);
        driver.waitFor([&] { return !requestsFor("list_expression_kind").empty(); });
        driver.settle();
        EXPECT_EQ(root->title(), "贴纸");
        EXPECT_EQ(requestsFor("list_expression_kind").front().value(), (nlohmann::json{{"view", 1}, {"exp_cat_id", 0}}));
        std::vector<std::string> types;
        for (const auto& page : root->viewControllerArray) types.push_back(page->typeName());
        EXPECT_EQ(types, c.types);
        EXPECT_EQ(static_cast<bool>(root->pageMenu()), !c.types.empty());
        if (!c.types.empty()) {
            EXPECT_EQ(root->pageMenu()->frame(), gfx::Rect(0, 64, 375, root->view()->bounds().height() - 64));
            auto first = std::dynamic_pointer_cast<GRExpressionPageBase>(root->viewControllerArray.front());
            EXPECT_EQ(first->title(), "萌宠");
            EXPECT_TRUE(first->isFromCamera);
            EXPECT_EQ(first->tableView()->frame().height(), 667 - 104);
        }
    }
}

// A four-character kind name in the menu's 14-point font needs more than the 50 points an
// item is wide: every item is then as wide as the widest name, so none is cut ("打…定").
TEST_F(ShopListsTest, EveryKindNameFitsItsMenuItem) {
    service.reply("list_expression_cat", listReply(packages(1, 1)));
    service.reply("list_expression_kind", test::FakeReply::json(
        R"({"status":true,"result":{"list":[{"kind_id":-2,"kind_name":"最新"},{"kind_id":3,"kind_name":"打卡限定"},{"kind_id":1,"kind_name":"萌宠"}]}})"));
    auto root = std::dynamic_pointer_cast<GRExpressionRootViewController>(
        ui::ScreenRegistry::shared().make("Main", "grExpressionRootViewController"));
    root->isFromCamera = true;
    nav = driver.showInNavigation(root);
    driver.waitFor([&] { return root->pageMenu() != nullptr; });
    driver.settle();
    ASSERT_EQ(root->pageMenu()->pageCount(), 3u);
    double right = 0;
    for (int i = 0; i < 3; ++i) {
        auto item = root->pageMenu()->menuItem(i);
        ASSERT_TRUE(item);
        auto label = item->titleLabel();
        const std::string title = label->text();
        SCOPED_TRACE(title);
        const gfx::Rect frame = item->frame();
        EXPECT_GE(frame.width(), 50);
        EXPECT_GE(label->frame().width() + 0.01, std::ceil(label->sizeThatFits({0, 0}).width));
        EXPECT_GE(frame.x(), right);  // side by side, not over each other
        right = frame.maxX();
    }
    EXPECT_LE(right, 375);
    EXPECT_EQ(root->pageMenu()->menuItem(1)->titleLabel()->text(), "打卡限定");
}

// Opened by name (not from an editor) the pages leave room for a tab bar only where one shows:
// with none under them they reach the bottom of the screen, no blank band.
TEST_F(ShopListsTest, AShopOpenedByNameLeavesRoomForATabBarOnlyWhereOneShows) {
    service.reply("list_expression_cat", listReply(packages(1, 1)));
    service.reply("list_expression_kind",
                  test::FakeReply::json(R"({"status":true,"result":{"list":[{"kind_id":-2,"kind_name":"最新"}]}})"));
    for (const bool inTabs : {false, true}) {
        SCOPED_TRACE(inTabs ? "over a tab bar" : "no tab bar");
        auto root = std::dynamic_pointer_cast<GRExpressionRootViewController>(
            ui::ScreenRegistry::shared().make("Main", "grExpressionRootViewController"));
        if (inTabs) {
            auto tabs = std::make_shared<ui::TabBarController>();
            tabs->setViewControllers({std::make_shared<ui::NavigationController>(root)});
            driver.show(tabs);
        } else {
            driver.showInNavigation(root);
        }
        driver.waitFor([&] { return root->pageMenu() != nullptr; });
        driver.settle();
        ASSERT_FALSE(root->viewControllerArray.empty());
        auto first = std::dynamic_pointer_cast<GRExpressionPageBase>(root->viewControllerArray.front());
        auto table = first->tableView();
        // Under the bar (64) and the menu (40) a page reaches the screen's bottom, or the tab
        // bar's top (49 above it).
        EXPECT_EQ(table->frame().height(), inTabs ? 667 - 64 - 40 - 49 : 667 - 64 - 40);
    }
}

TEST_F(ShopListsTest, KindPagesPageByNumberAndKeepTheirPlaceOnFailure) {
    service.queueReply("list_expression_cat", listReply(packages(1, 2)));
    auto page = openPage<GRExpressionTableViewController>(5);
    waitForListRequests(1);
    EXPECT_EQ(page->expListArray.size(), 2u);
    EXPECT_EQ(requestsFor("list_expression_cat").front().value(),
              (nlohmann::json{{"view", 1}, {"page", 0}, {"kind_id", 5}}));

    struct Step {
        const char* name;
        test::FakeReply reply;
        int64_t askedPage;
        size_t rows;
        bool fails;  // the failure notice shows
    } steps[] = {
        {"next page appends", listReply(packages(3, 1)), 1, 3, false},
        {"an empty page keeps the list", listReply(nlohmann::json::array()), 2, 3, false},
        {"a failure leaves the page to ask", test::FakeReply::json("{}", 500), 2, 3, true},
        {"a reply that is not JSON too", test::FakeReply::text("<html>"), 2, 3, true},
        {"a list that is no list too", test::FakeReply::json(R"({"status":true,"result":{"list":{}}})"), 2, 3, true},
        {"a refusal too", test::FakeReply::json(R"({"status":false,"msg":"x"})"), 2, 3, true},
        {"packages without an id are none",
         listReply(nlohmann::json::array({1, "x", nullptr, nlohmann::json::object(), {{"exp_cat_id", "zz"}, {"name", "无号"}}})), 2,
         3, false},
        {"the same page is asked again", listReply(packages(9, 2)), 2, 5, false},
        {"and then the next", listReply(packages(11, 1)), 3, 6, false},
    };
    for (auto& step : steps) {
        SCOPED_TRACE(step.name);
        service.queueReply("list_expression_cat", step.reply);
        const size_t before = requestsFor("list_expression_cat").size();
        page->refreshMore();
        waitForListRequests(before + 1);
        EXPECT_EQ(requestsFor("list_expression_cat").back().value()["page"], step.askedPage);
        EXPECT_EQ(page->expListArray.size(), step.rows);
        EXPECT_FALSE(page->footer()->isRefreshing());
        EXPECT_EQ(driver.hudText(), step.fails ? "加载失败，请检查网络！" : "");
        driver.advance(GRExpressionPageBase::kOverlayDuration + ui::ProgressHUD::kAnimationDuration);
    }

    // "cartoonListRefresh" pulls down: page 0 replaces the list.
    service.queueReply("list_expression_cat", listReply(packages(20, 1)));
    const size_t before = requestsFor("list_expression_cat").size();
    base::NotificationCenter::defaultCenter().post("cartoonListRefresh");
    waitForListRequests(before + 1);
    EXPECT_EQ(requestsFor("list_expression_cat").back().value()["page"], 0);
    EXPECT_EQ(page->expListArray.size(), 1u);
    EXPECT_FALSE(page->header()->isRefreshing());
}

// At the end of the newest packages a page that brings none ends the loading and nothing more
// is asked while the list rests; the person's next scroll asks for that page again.
TEST_F(ShopListsTest, AnEmptyPageAtTheEndAsksNothingMoreUntilThePersonScrolls) {
    service.replyWhen("list_expression_cat", "page", "0", listReply(packages(1, 10), banners(2)));
    service.replyWhen("list_expression_cat", "page", "1", listReply(nlohmann::json::array()));
    auto page = openPage<GRLatestExpressionTableViewControllerWithBanner>(-2);
    waitForListRequests(2);  // the load and the first appearance's refresh
    driver.advance(GRLatestExpressionTableViewControllerWithBanner::kSpinnerStopDelay);
    auto table = page->tableView();
    const size_t before = requestsFor("list_expression_cat").size();
    const gfx::Point over = driver.visibleRect(*table)->center();
    // The wheel and 15 s of rest on the clock with replies handled as they come: a list that
    // kept asking would never let the loop be idle.
    auto answered = [&](size_t count) {
        driver.waitFor([&] {
            const size_t asked = requestsFor("list_expression_cat").size();
            return asked > count || (asked == count && !page->footer()->isRefreshing());
        });
    };
    auto restFifteenSeconds = [&] {
        for (int i = 0; i < 300; ++i) driver.advanceWhileInFlight(0.05);
    };
    driver.wheelWhileInFlight(over, {0, 40}, static_cast<int>((table->maximumContentOffset().y - table->contentOffset().y) / 40) + 2);
    answered(before + 1);
    restFifteenSeconds();
    EXPECT_EQ(requestsFor("list_expression_cat").size(), before + 1);
    EXPECT_FALSE(page->footer()->isRefreshing());

    driver.wheelWhileInFlight(over, {0, 40});
    answered(before + 2);
    restFifteenSeconds();
    const auto requests = requestsFor("list_expression_cat");
    EXPECT_EQ(requests.size(), before + 2);
    ASSERT_GE(requests.size(), before + 2);
    EXPECT_EQ(requests[before].value()["page"], 1);
    EXPECT_EQ(requests[before + 1].value()["page"], 1);
    EXPECT_EQ(page->expListArray.size(), 10u);
    // Closed, so that a list that kept asking stops with it.
    nav->setViewControllers({std::make_shared<ui::ViewController>()});
}

// A pull-up while a pull-down is on its way asks for nothing (its footer ends at once); the
// next one, after the first page came, asks for page 1.
TEST_F(ShopListsTest, APullUpWhileAPullDownLoadsAsksNothing) {
    service.reply("list_expression_cat", listReply(packages(1, 2)));
    auto page = openPage<GRExpressionTableViewController>(5);
    waitForListRequests(1);
    service.hold("list_expression_cat");
    base::NotificationCenter::defaultCenter().post("cartoonListRefresh");
    driver.waitFor([&] { return requestsFor("list_expression_cat").size() == 2; });
    page->refreshMore();
    driver.advanceWhileInFlight(0.1);
    EXPECT_EQ(requestsFor("list_expression_cat").size(), 2u);
    EXPECT_FALSE(page->footer()->isRefreshing());
    service.release("list_expression_cat");
    driver.waitFor([&] { return !page->header()->isRefreshing(); });
    page->refreshMore();
    waitForListRequests(3);
    EXPECT_EQ(requestsFor("list_expression_cat").back().value()["page"], 1);
    EXPECT_EQ(page->expListArray.size(), 4u);
}

TEST_F(ShopListsTest, AReplyOvertakenByAPullDownIsDropped) {
    service.reply("list_expression_cat", listReply(packages(1, 2)));
    auto page = openPage<GRExpressionTableViewController>(5);
    waitForListRequests(1);
    // A pull-up and then a pull-down go out before either answers: the pull-up's page may not
    // land on the new list, and the page-0 reply replaces rather than appends.
    // The slow reply answers the pull-up's page whichever of the two requests arrives first.
    auto slow = listReply(packages(50, 1));
    slow.delay = 0.2;
    service.replyWhen("list_expression_cat", "page", "1", slow);
    page->refreshMore();
    page->refreshNew();
    waitForListRequests(3);
    driver.waitFor([&] { return !page->footer()->isRefreshing(); });
    driver.settle();
    EXPECT_EQ(page->expListArray.size(), 2u);
    EXPECT_EQ(page->expListArray.front()->expPackID, 1);
}

TEST_F(ShopListsTest, TheNewestPageRunsOneBannerTimerThatCyclesThePictures) {
    service.reply("list_expression_cat", listReply(packages(1, 2, 1), banners(3)));
    auto page = openPage<GRLatestExpressionTableViewControllerWithBanner>(-2);
    waitForListRequests(2);  // the load's request and the first appearance's refresh
    driver.advance(GRLatestExpressionTableViewControllerWithBanner::kSpinnerStopDelay);
    ASSERT_EQ(page->expBannerListArray.size(), 3u);
    EXPECT_EQ(page->scrollHeight, 375.0 * 158 / 320);
    auto banner = page->bannerScrollView();
    const double W = banner->frame().width();
    EXPECT_EQ(banner->contentSize().width, 3 * W);
    auto timer = page->bannerTimer();
    ASSERT_TRUE(timer);
    for (double expected : {W, 2 * W, 0.0, W}) {
        driver.advance(GRLatestExpressionTableViewControllerWithBanner::kBannerInterval);
        EXPECT_EQ(banner->contentOffset().x, expected);
        EXPECT_EQ(page->pageCrtl()->currentPage(), static_cast<int>(expected / W));
    }
    // A rebuild keeps one indicator and one timer; the list scrolling leaves the indicator.
    service.reply("list_expression_cat", listReply(packages(1, 2, 1), banners(1)));
    page->refreshPullDown();
    waitForListRequests(3);
    EXPECT_FALSE(timer->isValid());
    ASSERT_TRUE(page->bannerTimer()->isValid());
    size_t indicators = 0;
    for (const auto& sub : page->tableView()->subviews()) indicators += std::dynamic_pointer_cast<ui::PageControl>(sub) != nullptr;
    EXPECT_EQ(indicators, 1u);
    EXPECT_EQ(page->pageCrtl()->numberOfPages(), 1);
    page->tableView()->setContentOffset({0, 40});
    for (int tick = 0; tick < 2; ++tick) {
        driver.advance(GRLatestExpressionTableViewControllerWithBanner::kBannerInterval);
        EXPECT_EQ(banner->contentOffset().x, 0) << "one picture never moves";
    }

    // A banner tap opens that package's detail.
    std::weak_ptr<base::Timer> weakTimer = page->bannerTimer();
    page->handleImageTap(*banner->subviews().back()->gestureRecognizers().front());
    driver.advance(ui::ViewController::kPushDuration);
    auto detail = std::dynamic_pointer_cast<shop_test::StandInScreen>(driver.stack().back());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->integer("expPackID"), 100);
    EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
    nav.reset();
    driver.show(std::make_shared<ui::ViewController>());
    page.reset();
    EXPECT_TRUE(weakTimer.expired()) << "the timer goes with the page";
}

TEST_F(ShopListsTest, RowsShowStatusColoursPreviewsAndOpenTheDetail) {
    nlohmann::json list = packages(1, 1, 1);
    for (int act : {2, 0, 3}) list.push_back(packages(1 + act * 10, 1, act, 3).front());
    service.reply("list_expression_cat", listReply(list));
    auto page = openPage<GRExpressionTableViewController>(5);
    waitForListRequests(1);
    const gfx::Color coral = gfx::Color::fromRGB255(247, 114, 110);
    const gfx::Color colours[] = {coral, coral, gfx::Color::lightGray(), gfx::Color::lightGray()};
    for (long row = 0; row < 4; ++row) {
        auto cell = std::dynamic_pointer_cast<GRExpressionListTableViewCell>(page->tableView()->cellForRowAtIndexPath({0, row}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->expressionStatus()->textColor(), colours[row]) << row;
        EXPECT_TRUE(cell->accessoryView());
    }
    auto cell = std::dynamic_pointer_cast<GRExpressionListTableViewCell>(page->tableView()->cellForRowAtIndexPath({0, 0}));
    std::vector<double> xs;
    for (long tag = 1; tag <= 5; ++tag) {
        if (auto preview = cell->imagesPreviewSet()->viewWithTag(tag)) xs.push_back(preview->frame().x());
    }
    EXPECT_EQ(xs, (std::vector<double>{0, 58, 116, 174})) << "no fifth on a 375-point screen";
    // Fewer samples: the rest keep the placeholder.
    auto short3 = std::dynamic_pointer_cast<GRExpressionListTableViewCell>(page->tableView()->cellForRowAtIndexPath({0, 1}));
    auto fourth = std::dynamic_pointer_cast<ui::ImageView>(short3->imagesPreviewSet()->viewWithTag(4));
    EXPECT_EQ(fourth->image().bitmap(), gfx::Image::named("gr_void").bitmap());

    driver.tapRow({0, 1});
    driver.advance(ui::ViewController::kPushDuration);
    auto detail = std::dynamic_pointer_cast<shop_test::StandInScreen>(driver.stack().back());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->integer("expPackID"), 21);
}

// A kind's packages as the paging scenarios write them.
test::PagedList kindListReplies() {
    test::PagedList l;
    l.name = "a kind's packages";
    l.action = "list_expression_cat";
    l.pageKey = "page";
    l.pageSize = 10;
    l.notAList = test::FakeReply::json(R"({"status":true,"result":{"list":{}}})");
    l.rows = [](const std::vector<int64_t>& ids) {
        nlohmann::json rows = nlohmann::json::array();
        for (auto id : ids) rows.push_back(packages(static_cast<int>(id), 1).front());
        return listReply(rows, banners(2));
    };
    l.pageValue = [](int k, const std::vector<int64_t>&) { return std::to_string(k); };
    l.failureText = "加载失败，请检查网络！";
    return l;
}

// The shop's faults of a refresh: the scenarios' own and a refusal with a message.
std::vector<test::RefreshFault> shopRefreshFaults() {
    auto faults = test::refreshFaults(kindListReplies());
    faults.push_back({"a refusal with a message", test::FakeReply::json(R"({"status":false,"msg":"x"})")});
    return faults;
}

class ShopPagingTest : public ShopListsTest {
protected:
    // The list of `Page` (a kind's page, or the newest packages) pushed on a plain root.
    template <class Page>
    test::PagedList pageList(int64_t kind) {
        test::PagedList l = kindListReplies();
        l.open = [this, kind] {
            auto made = std::dynamic_pointer_cast<Page>(ui::ScreenRegistry::shared().make("GRStoryboard", Page::kIdentifier));
            made->kindID = kind;
            if constexpr (std::is_same_v<Page, GRLatestExpressionTableViewControllerWithBanner>) {
                // Shown before: its appearance asks nothing more than its loading does.
                made->firstFlag = false;
                made->isNeedReloadDataFromOtherView = false;
            }
            page = made;
            nav = driver.showInNavigation(std::make_shared<ui::ViewController>());
            driver.settle();
            page->naviCrtl = nav;
            nav->pushViewController(page, false);
        };
        l.header = [this] { return std::static_pointer_cast<ui::RefreshControl>(page->header()); };
        l.footer = [this] { return std::static_pointer_cast<ui::RefreshControl>(page->footer()); };
        l.shown = [this] {
            std::vector<int64_t> out;
            for (const auto& item : page->expListArray) out.push_back(item->expPackID);
            return out;
        };
        return l;
    }
    std::shared_ptr<GRExpressionPageBase> page;
};

// A kind's list asked one page at a time (support/PagedListScenarios.h): a pull-up during the
// first page or a pull-down asks nothing, a pull-down supersedes a page on its way, and a page
// that brought no packages is asked again; each page once, in order, each package once.
TEST_F(ShopPagingTest, OnePageAtATimeEachPageOnceInOrder) {
    test::expectOnePageAtATime(service, driver, pageList<GRExpressionTableViewController>(5));
}

// A pull-down that fails or brings no list of packages keeps those shown, with the failure
// notice (a reply without a list, a refusal among them, used to empty the list, and the next
// pull-up asked page 1 of an empty list); a failed first page leaves page 0 to ask.
class ShopRefreshFaultTest : public ShopPagingTest, public ::testing::WithParamInterface<test::RefreshFault> {};

TEST_P(ShopRefreshFaultTest, AKindsPullDownKeepsThePackages) {
    test::expectAFailedPullDownKeepsTheRows(service, driver, pageList<GRExpressionTableViewController>(5), GetParam());
}

TEST_P(ShopRefreshFaultTest, TheNewestPullDownKeepsThePackagesAndTheirBanner) {
    test::expectAFailedPullDownKeepsTheRows(service, driver, pageList<GRLatestExpressionTableViewControllerWithBanner>(-2),
                                            GetParam());
    EXPECT_EQ(std::static_pointer_cast<GRLatestExpressionTableViewControllerWithBanner>(page)->expBannerListArray.size(), 2u);
}

TEST_P(ShopRefreshFaultTest, AKindsFailedFirstPageIsAskedAgain) {
    test::expectAFailedFirstPageIsAskedAgain(service, driver, pageList<GRExpressionTableViewController>(5), GetParam());
}

TEST_P(ShopRefreshFaultTest, TheNewestFailedFirstPageIsAskedAgain) {
    test::expectAFailedFirstPageIsAskedAgain(service, driver, pageList<GRLatestExpressionTableViewControllerWithBanner>(-2),
                                             GetParam());
}

INSTANTIATE_TEST_SUITE_P(Faults, ShopRefreshFaultTest, ::testing::ValuesIn(shopRefreshFaults()), test::refreshFaultTestName);

}  // namespace
