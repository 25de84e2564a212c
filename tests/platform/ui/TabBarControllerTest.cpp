#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"
#include "ScreenTestSupport.h"

namespace tab_test {

using gfx::Rect;
using Lines = std::vector<std::string>;

// A root tab bar as the app writes one: its own delegate, refusing the centre tab, and
// noting re-taps in the item hook.
class RootTabs : public ui::TabBarController, public ui::TabBarControllerDelegate {
public:
    explicit RootTabs(std::shared_ptr<screen_test::ScreenLog> log) : log_(std::move(log)) {}
    void tabBarDidSelectItem(ui::TabBar&, ui::TabBarItem& item) override {
        log_->add(static_cast<size_t>(item.tag) == selectedIndex() ? "retap " + std::to_string(item.tag)
                                                                   : "tap " + std::to_string(item.tag));
    }
    bool shouldSelectViewController(ui::TabBarController&, ui::ViewController& c) override {
        log_->add("should " + c.title());
        return c.title() != "create";
    }
    void didSelectViewController(ui::TabBarController&, ui::ViewController& c) override {
        log_->add("did " + c.title());
    }

private:
    std::shared_ptr<screen_test::ScreenLog> log_;
};

struct Tabs : screen_test::ScreenFixture {
    std::shared_ptr<RootTabs> tabs;

    void SetUp() override {
        ScreenFixture::SetUp();
        tabs = std::make_shared<RootTabs>(log);
        tabs->setDelegate(std::static_pointer_cast<ui::TabBarControllerDelegate>(tabs));
        std::vector<std::shared_ptr<ui::ViewController>> list;
        const char* titles[] = {"精选", "话题", "create", "消息", "我的"};
        for (long i = 0; i < 5; ++i) {
            auto s = screen(titles[i]);
            ui::TabBarItem item;
            item.title = i == 2 ? "" : titles[i];
            item.image = gfx::Image::filled(40, 40, gfx::Color::blue(), 2);
            item.selectedImage = gfx::Image::filled(40, 40, gfx::Color::red(), 2);
            item.tag = i;
            if (i == 2) item.imageInsets = {4, 0, -4, 0};
            else item.titlePositionAdjustment = {0, -2};
            s->setTabBarItem(item);
            list.push_back(s);
        }
        tabs->setViewControllers(list);
        show(tabs);
    }
    void tapItem(size_t i) { tapView(*tabs->tabBar()->itemViews()[i]); }
};

TEST_F(Tabs, CodeSelectionSkipsTheDelegateAndUserTapsGoThroughIt) {
    tabs->setSelectedIndex(1);
    settle();
    EXPECT_EQ(log->take(), (Lines{"话题.load", "精选.willDisappear", "话题.willAppear", "精选.didDisappear",
                                  "话题.didAppear"}));
    tapItem(0);
    settle();
    EXPECT_EQ(log->take(), (Lines{"tap 0", "should 精选", "话题.willDisappear", "精选.willAppear", "did 精选",
                                  "话题.didDisappear", "精选.didAppear"}));
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    // A re-tap reaches the hook (and the delegate) but switches nothing.
    tapItem(0);
    settle();
    EXPECT_EQ(log->take(), (Lines{"retap 0", "should 精选", "did 精选"}));
    // The delegate may refuse.
    tapItem(2);
    settle();
    EXPECT_EQ(log->take(), (Lines{"tap 2", "should create"}));
    EXPECT_EQ(tabs->selectedIndex(), 0u);
}

TEST_F(Tabs, ViewsAddedOnTopOfTheBarTakeTheirTapsAndItemsKeepTheirLook) {
    auto bar = tabs->tabBar();
    EXPECT_EQ(bar->frame(), Rect(0, 667 - 49, 375, 49));
    const double w = 375.0 / 5;
    auto create = std::make_shared<ui::Button>(Rect(2 * w, 0, w, 49));
    int creates = 0;
    create->addTarget(ui::ControlEventTouchUpInside, [&](ui::Control&) { ++creates; });
    bar->addSubview(create);
    auto dot = std::make_shared<ui::View>(Rect(0.35 * 375, 3, 7, 7));
    bar->addSubview(dot);
    bar->setNeedsLayout();
    settle();
    EXPECT_EQ(bar->subviews().back(), dot);  // the bar's own items stay below
    tapView(*create);
    EXPECT_EQ(creates, 1);
    EXPECT_TRUE(log->take().empty());  // the item under it heard nothing

    // Pictures in their own colours, the selected picture on the selected item; the centre
    // picture moved down by its insets, the titles up by their offset.
    auto imageOf = [&](size_t i) {
        return std::dynamic_pointer_cast<ui::ImageView>(bar->itemViews()[i]->subviews()[0]);
    };
    auto titleOf = [&](size_t i) {
        return std::dynamic_pointer_cast<ui::Label>(bar->itemViews()[i]->subviews()[1]);
    };
    EXPECT_EQ(imageOf(0)->image().colorAt(0, 0), gfx::Color::red());
    EXPECT_EQ(imageOf(1)->image().colorAt(0, 0), gfx::Color::blue());
    EXPECT_DOUBLE_EQ(imageOf(2)->frame().y(), (49 - 20) / 2.0 + 4);
    EXPECT_DOUBLE_EQ(imageOf(1)->frame().y(), (49 - 14 - 20) / 2.0);
    EXPECT_DOUBLE_EQ(titleOf(1)->frame().y(), 49 - 14 - 2);
    EXPECT_EQ(titleOf(1)->text(), "话题");
}

TEST_F(Tabs, TappingTheSelectedStackTabReturnsItToItsRoot) {
    auto nav = std::make_shared<ui::NavigationController>(screen("N"));
    tabs->setViewControllers({nav, screen("other")});
    settle();
    nav->pushViewController(screen("deep"), false);
    settle();
    tapItem(0);
    settle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_FALSE(tabs->isTabBarHiddenByPushedScreen());
}

// A page that hides the bar as it appears, as the theme page does.
class BarHidingPage : public ui::ViewController {
public:
    void viewWillAppear(bool) override {
        if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(true);
    }
};

// "Hidden while this screen is shown": the bar goes with the page that hid it and comes back
// for the screen below, another tab can then be reached, and the page's own tab hides it
// again while the page is on top.
TEST_F(Tabs, ABarHiddenByAPageComesBackWhenThePageGoes) {
    auto topics = screen("topics");
    auto scroll = std::make_shared<ui::ScrollView>(Rect(0, 0, 375, 667));
    topics->onLoad = [scroll](screen_test::LogScreen& s) { s.view()->addSubview(scroll); };
    auto nav = std::make_shared<ui::NavigationController>(screen("home"));
    auto topicsNav = std::make_shared<ui::NavigationController>(topics);
    tabs->setViewControllers({nav, topicsNav, screen("mine")});
    tabs->setSelectedIndex(1);
    settle();
    EXPECT_EQ(scroll->contentInset().bottom, 49);

    auto page = std::make_shared<BarHidingPage>();
    topicsNav->pushViewController(page, true);
    advance(ui::ViewController::kPushDuration);
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    EXPECT_EQ(page->view()->frame().height(), 667) << "the page has the whole height";

    // Another tab selected from code shows the bar; back on the page's tab it goes again.
    tabs->setSelectedIndex(0);
    settle();
    EXPECT_FALSE(tabs->tabBar()->isHidden());
    tabs->setSelectedIndex(1);
    settle();
    EXPECT_TRUE(tabs->tabBar()->isHidden());

    topicsNav->popViewControllerAnimated(true);
    advance(ui::ViewController::kPushDuration);
    EXPECT_FALSE(tabs->tabBar()->isHidden());
    EXPECT_EQ(tabs->tabBar()->superview(), tabs->view());
    EXPECT_EQ(scroll->contentInset().bottom, 49) << "the list ends above the bar again";
    tapItem(2);
    settle();
    EXPECT_EQ(tabs->selectedIndex(), 2u);

    // Showing the bar withdraws the request at once; the page's next appearance hides it again.
    tabs->setSelectedIndex(1);
    settle();
    topicsNav->pushViewController(page, false);
    settle();
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    tabs->tabBar()->setHidden(false);
    EXPECT_FALSE(tabs->tabBar()->isHidden());

    // A screen presented over the tabs that hides the bar gives it back as it is dismissed.
    topicsNav->popViewControllerAnimated(false);
    settle();
    tabs->presentViewController(screen("sheet"), false);
    settle();
    tabs->tabBar()->setHidden(true);
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    tabs->dismissViewControllerAnimated(false);
    settle();
    EXPECT_FALSE(tabs->tabBar()->isHidden());
}

}  // namespace tab_test
