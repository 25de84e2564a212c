#include <any>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "home_earlier/second_generation/Home1stContainerVC.h"
#include "home_earlier/second_generation/HomeHotTableVC.h"
#include "home_earlier/second_generation/SecondGenerationScreens.h"
#include "kit/Helper.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewController.h"
#include "support/FakeService.h"
#include "support/StandInScreen.h"
#include "support/UiDriver.h"

namespace {

using nlohmann::json;

// A page of another area: counts the re-taps and keeps the container it was handed.
class ContainerPageStandIn : public ui::TableViewController, public ui::KeyValueCoding {
public:
    // The title is the identifier the page was made with, so the driver and the tests can tell
    // pages apart by title alone.
    explicit ContainerPageStandIn(std::string name) { setTitle(std::move(name)); }
    void viewDidLoad() override {
        // Registered under the action name the containers trigger for a refresh, so each trigger
        // adds one to refreshes, which the re-tap test counts per page.
        registerAction("beginTableViewHeaderRefresh", [this] { ++refreshes; });
    }
    // Reports success for every key but keeps only "superViewController", read as a weak pointer;
    // a value of any other type under that key makes std::any_cast throw.
    bool setValueForKey(const std::string& key, const std::any& value) override {
        if (key == "superViewController") superViewController = std::any_cast<std::weak_ptr<ui::ViewController>>(value);
        return true;
    }
    int refreshes = 0;
    // Stays empty unless the container hands itself over; the first test expects it set for the
    // mine and elite pages and empty for the comic page.
    std::weak_ptr<ui::ViewController> superViewController;
};

using OpenedStandIn = test::StandInScreen;

class EarlierHomeContainersTest : public ::testing::Test {
protected:
    void SetUp() override {
        base::Settings::shared().setString("serviceBaseAddress", service.appBase());
        // A push key left behind by an earlier test would otherwise open a screen on the
        // container's first appearance.
        base::UserDefaults::standard().removeObjectForKey("ZPVidOraPushDictionary");
        home_earlier::registerSecondGenerationScreens();
        auto& registry = ui::ScreenRegistry::shared();
        // Each page identifier the containers load is made as a ContainerPageStandIn titled with
        // that identifier.
        for (const char* id : {"homeMineTableVC", "homeEliteTableVC", "ListVC"})
            registry.registerScreen("Main", id, [id] { return std::make_shared<ContainerPageStandIn>(id); });
        // The two screens a push item can open are made as OpenedStandIn, so the push test can
        // read the title and the inputs they were given.
        registry.registerScreen("Secondary", "zpThemeDetailNewVC",
                                [] { return std::make_shared<OpenedStandIn>("zpThemeDetailNewVC"); });
        registry.registerScreen("Main", "sbZpVidOraDetailNew",
                                [] { return std::make_shared<OpenedStandIn>("sbZpVidOraDetailNew"); });
        driver.useService(service);
        // Both list requests of the hot page answer with an empty list, so opening the first
        // container loads without real data.
        service.reply("list_singlepic2_theme_with_tag", test::FakeReply::json(R"({"status":true,"result":[]})"));
        service.reply("list_singlepic2_to_interest", test::FakeReply::json(R"({"status":true,"result":[]})"));
    }
    // Runs the main loop until idle, so delayed work a test queued finishes before the fixture and
    // its fake service go away.
    void TearDown() override { base::RunLoop::main().runUntilIdle(); }

    template <class C>
    std::shared_ptr<C> open(const char* identifier) {
        // A failed cast records a failure but the null pointer is still returned, so every caller
        // asserts on it before use.
        auto container = std::dynamic_pointer_cast<C>(ui::ScreenRegistry::shared().make("Main", identifier));
        EXPECT_TRUE(container);
        driver.showInNavigation(container);
        // Settling, advancing one second and settling again lets delayed layout and the first
        // loads finish before frames are read.
        driver.settle();
        driver.advance(1.0);
        driver.settle();
        return container;
    }
    static std::shared_ptr<ui::TableView> table(const std::shared_ptr<ui::ViewController>& page) {
        // The page must be a table view controller; the cast result is used without a check.
        return std::dynamic_pointer_cast<ui::TableViewController>(page)->tableView();
    }

    test::FakeService service;
    test::UiDriver driver{gfx::Size{320, 568}};
};

TEST_F(EarlierHomeContainersTest, PagesArePlacedOnceAndHandedTheContainer) {
    auto first = open<Home1stContainerVC>("home1stContainerVC");
    ASSERT_TRUE(first && first->hotVC() && first->mineVC());
    EXPECT_TRUE(std::dynamic_pointer_cast<HomeHotTableVC>(first->hotVC()));
    auto mine = std::dynamic_pointer_cast<ContainerPageStandIn>(first->mineVC());
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->superViewController.lock().get(), first.get());
    // Down to the bottom: no tab bar here (opened on a stack, as by name), so no empty strip.
    EXPECT_EQ(first->hotVC()->view()->frame(), gfx::Rect(0, -20, 320, 504));
    EXPECT_EQ(first->mineVC()->view()->frame(), gfx::Rect(320, -20, 320, 504));
    // The width 640 is two pages of 320 side by side; a height of 0 leaves only sideways
    // scrolling.
    EXPECT_EQ(first->mContainerScrollView.lock()->contentSize(), gfx::Size(640, 0));
    // Right below the bar, whether the view starts under it or below it: no gap between.
    auto bar = driver.navigation()->navigationBar();
    // The bar's bottom edge in window coordinates, the line every page's top must meet.
    const double barBottom = bar->convertRectToView(bar->bounds(), nullptr).maxY();
    for (auto& page : {first->hotVC(), first->mineVC()}) {
        auto inWindow = page->view()->convertRectToView(page->view()->bounds(), nullptr);
        // With pages 504 tall in a 568 window, meeting a bar bottom of 64 puts their lower edge
        // exactly at 568.
        EXPECT_EQ(inWindow.y(), barBottom);
    }
    // A later appearance leaves the frames alone.
    first->mineVC()->view()->setFrame({320, 0, 320, 400});
    // Pushing a plain screen and popping it gives the container another appearance without
    // reopening it.
    driver.navigation()->pushViewController(std::make_shared<ui::ViewController>(), false);
    driver.settle();
    driver.navigation()->popViewControllerAnimated(false);
    driver.settle();
    EXPECT_EQ(first->mineVC()->view()->frame(), gfx::Rect(320, 0, 320, 400));

    auto second = open<Home2ndContainerVC>("home2ndContainerVC");
    ASSERT_TRUE(second);
    auto elite = std::dynamic_pointer_cast<ContainerPageStandIn>(second->eliteVC());
    auto comics = std::dynamic_pointer_cast<ContainerPageStandIn>(second->carttonVC());
    ASSERT_TRUE(elite && comics);
    EXPECT_EQ(elite->superViewController.lock().get(), second.get());
    // The comic page is never handed the container, unlike the elite page beside it.
    EXPECT_FALSE(comics->superViewController.lock());
}

// As a tab's root the pages end where the translucent tab bar begins.
TEST_F(EarlierHomeContainersTest, PagesEndAtTheTabBarOfTheirTab) {
    auto first = std::dynamic_pointer_cast<Home1stContainerVC>(ui::ScreenRegistry::shared().make("Main", "home1stContainerVC"));
    ASSERT_TRUE(first);
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({std::make_shared<ui::NavigationController>(first)});
    driver.show(tabs);
    driver.settle();
    driver.advance(1.0);
    driver.settle();
    // 455 is 49 less than the 504 of a plain stack; the next check ties that span to the tab bar,
    // whose top is where the page now ends.
    EXPECT_EQ(first->hotVC()->view()->frame(), gfx::Rect(0, -20, 320, 455));
    auto page = first->hotVC()->view();
    EXPECT_EQ(page->convertRectToView(page->bounds(), nullptr).maxY(), tabs->tabBar()->frame().minY());
}

TEST_F(EarlierHomeContainersTest, PushedItemsOpenOnceAndTheKeyAlwaysGoes) {
    struct Case {
        json item;
        // Each case pairs one stored push item with the screen it should open and the key and id
        // that screen must receive.
        const char* opened;  // "" when nothing opens
        const char* key;
        int64_t id;
    } cases[] = {
        {{{"type", 3}, {"value", "15"}}, "zpThemeDetailNewVC", "theme_id", 15},
        {{{"type", "7"}, {"value", 501}}, "sbZpVidOraDetailNew", "vidOra_id", 501},
        {{{"type", 5}, {"value", 15}}, "", "", 0},
        {json::object(), "", "", 0},
        {json("3"), "", "", 0},
        {{{"type", 3}, {"value", 0}}, "", "", 0},
        {{{"type", 3}, {"value", "-4"}}, "", "", 0},
    };
    auto container = open<Home1stContainerVC>("home1stContainerVC");
    ASSERT_TRUE(container);
    for (auto& c : cases) {
        SCOPED_TRACE(c.item.dump());
        // Stores the item under the push key, which the container reads on its next appearance.
        Helper::setUserDefaultValue(c.item, "ZPVidOraPushDictionary");
        driver.navigation()->pushViewController(std::make_shared<ui::ViewController>(), false);
        driver.settle();
        driver.navigation()->popViewControllerAnimated(false);
        driver.settle();
        // One push duration lets a screen opened from the key arrive on top.
        driver.advance(ui::ViewController::kPushDuration);
        // The key is removed after every appearance, whether or not the item opened anything.
        EXPECT_FALSE(Helper::getUserDefaultValueForKey("ZPVidOraPushDictionary"));
        auto opened = std::dynamic_pointer_cast<OpenedStandIn>(driver.topScreen());
        if (*c.opened) {
            ASSERT_TRUE(opened);
            EXPECT_EQ(opened->title(), c.opened);
            // The id arrives as an integer whether the item gave it as text ("15") or as a number
            // (501); type 5, an empty object, a bare string, a value of 0 and "-4" open nothing.
            EXPECT_EQ(opened->input<int64_t>(c.key), c.id);
            EXPECT_TRUE(opened->hidesBottomBarWhenPushed());
            driver.navigation()->popViewControllerAnimated(false);
            driver.settle();
            // Gone with its key: the next appearance opens nothing.
            EXPECT_EQ(driver.topScreen().get(), container.get());
        } else {
            // Nothing was pushed, so the container itself is still on top.
            EXPECT_EQ(driver.topScreen().get(), container.get());
        }
    }
}

TEST_F(EarlierHomeContainersTest, ButtonsSwipesAndTheUnderline) {
    auto container = open<Home2ndContainerVC>("home2ndContainerVC");
    ASSERT_TRUE(container);
    auto scroll = container->mContainerScrollView.lock();
    auto line = container->naviBottomLine.lock();
    auto left = container->leftNaviBtn.lock();
    auto right = container->rightNaviBtn.lock();
    ASSERT_TRUE(scroll && line && left && right);
    // Only the list of the page in view scrolls to top on a status bar tap; the pager never does.
    EXPECT_FALSE(scroll->scrollsToTop());
    EXPECT_TRUE(table(container->eliteVC())->scrollsToTop());
    EXPECT_FALSE(table(container->carttonVC())->scrollsToTop());
    EXPECT_EQ(line->frame().x(), left->frame().x());

    driver.tap(*right);
    // Tapping the right button switches the page index at once, ahead of the scroll and the
    // underline.
    EXPECT_EQ(container->currentPageIndex, 1);
    EXPECT_FALSE(table(container->eliteVC())->scrollsToTop());
    EXPECT_TRUE(table(container->carttonVC())->scrollsToTop());
    driver.advance(0.25);
    EXPECT_EQ(line->frame().x(), left->frame().x());  // the underline waits 0.3 s
    driver.advance(0.5);
    // By 0.75 s the underline has passed its 0.3 s wait and reached the right button.
    EXPECT_EQ(line->frame().x(), right->frame().x());
    EXPECT_EQ(scroll->contentOffset().x, 320);

    // A settled swipe back to page 0.
    scroll->setContentOffset({0, 0});
    // Called directly, as the scroll view would at the end of a swipe, after the offset was set to
    // page 0.
    container->scrollViewDidEndDecelerating(*scroll);
    EXPECT_EQ(container->currentPageIndex, 0);
    EXPECT_TRUE(table(container->eliteVC())->scrollsToTop());
    driver.advance(0.5);
    EXPECT_EQ(line->frame().x(), left->frame().x());
    // Another scroll view's deceleration is not the pager's.
    container->scrollViewDidEndDecelerating(*table(container->eliteVC()));
    EXPECT_EQ(container->currentPageIndex, 0);
    // The left button on page 0: the offset stays, all steps still run.
    driver.tap(*left);
    driver.advance(0.8);
    // The offset was already 0, so the tap changes nothing visible but the underline still lands
    // on the left button.
    EXPECT_EQ(scroll->contentOffset().x, 0);
    EXPECT_EQ(line->frame().x(), left->frame().x());
}

// A touchpad's sideways scroll over the pages: after its pause the pager settles on the nearer
// page, and the page's list and the underline follow, as after a swipe.
TEST_F(EarlierHomeContainersTest, ATouchpadsSidewaysScrollTurnsThePage) {
    auto container = open<Home2ndContainerVC>("home2ndContainerVC");
    ASSERT_TRUE(container);
    auto scroll = container->mContainerScrollView.lock();
    auto line = container->naviBottomLine.lock();
    auto right = container->rightNaviBtn.lock();
    ASSERT_TRUE(scroll && line && right);
    // Five wheel events of 40 points move 200 of 320, past the half page of 160, so the nearer
    // page is page 1.
    driver.wheel({160, 300}, {40, 0}, 5);  // 200 points of 320: past half a page
    // During the scroll the index stays put; it changes only once the pager has settled.
    EXPECT_EQ(container->currentPageIndex, 0);
    // The wheel pause, then the pager's settling animation, with 0.05 s to spare.
    driver.advance(ui::ScrollView::kWheelPause + ui::ScrollView::kAnimationDuration + 0.05);
    EXPECT_EQ(scroll->contentOffset().x, 320);
    EXPECT_EQ(container->currentPageIndex, 1);
    EXPECT_TRUE(table(container->carttonVC())->scrollsToTop());
    EXPECT_FALSE(table(container->eliteVC())->scrollsToTop());
    driver.advance(0.5);
    EXPECT_EQ(line->frame().x(), right->frame().x());
}

TEST_F(EarlierHomeContainersTest, ReTapRefreshesThePageInViewUnlessItIsRefreshing) {
    auto second = open<Home2ndContainerVC>("home2ndContainerVC");
    ASSERT_TRUE(second);
    auto elite = std::dynamic_pointer_cast<ContainerPageStandIn>(second->eliteVC());
    auto comics = std::dynamic_pointer_cast<ContainerPageStandIn>(second->carttonVC());
    // Page 0 is in view, so only the elite page refreshes.
    base::NotificationCenter::defaultCenter().post("Home2ndRefresh");
    EXPECT_EQ(elite->refreshes, 1);
    second->rightNavigatorClick();
    // After the switch to page 1 the same post reaches the comic page, and the first container's
    // notification reaches neither page.
    base::NotificationCenter::defaultCenter().post("Home2ndRefresh");
    base::NotificationCenter::defaultCenter().post("home1stRefresh");
    EXPECT_EQ(elite->refreshes, 1);
    EXPECT_EQ(comics->refreshes, 1);

    // The hot page in the first container: a refresh in flight takes no second one.
    auto first = open<Home1stContainerVC>("home1stContainerVC");
    ASSERT_TRUE(first);
    auto hot = std::dynamic_pointer_cast<HomeHotTableVC>(first->hotVC());
    ASSERT_TRUE(hot);
    // Waits out the refresh of the first load so the next one starts from idle.
    driver.waitFor([&] { return !hot->refreshHeader()->isRefreshing(); });
    size_t before = service.requestCount();
    // Holding this reply keeps the hot page's refresh in flight.
    service.hold("list_singlepic2_theme_with_tag");
    base::NotificationCenter::defaultCenter().post("home1stRefresh");
    driver.advanceWhileInFlight(0.1);
    // The refresh sends two requests; both must be out before the header is checked.
    driver.waitForRequests(before + 2);
    EXPECT_TRUE(hot->refreshHeader()->isRefreshing());
    before = service.requestCount();
    base::NotificationCenter::defaultCenter().post("home1stRefresh");
    driver.advanceWhileInFlight(0.5);
    // While a refresh is in flight a second notification sends no request.
    EXPECT_EQ(service.requestCount(), before);
    // Released so no request remains open when TearDown runs the loop.
    service.release("list_singlepic2_theme_with_tag");
    driver.waitFor([&] { return !hot->refreshHeader()->isRefreshing(); });
    driver.settle();
}

}  // namespace
