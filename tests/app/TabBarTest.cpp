/*
 * Tests of the app's tab bar controller: which tab each tap selects and when a login screen is
 * pushed instead, the create button's tap and long press, the refresh notice on a second tap, the
 * one-time guide overlay, colours read back from screenshots, the tab a pending notification
 * picks, the topic check behind the red dot, and the items' styling. The `TabBar` fixture launches
 * the app signed in or out and keeps the tab controller in `tabs`, which its helpers read, so
 * every case launches before using them. Cases that loop call `restart()` and `ZpUser::logout()`
 * between rounds, so each round starts from a fresh launch with no user.
 */
#include "AppFixture.h"

#include <cstdlib>
#include <filesystem>

#include "account/LoginNewVC.h"
#include "app/HomeCameraNavigationC.h"
#include "app/MengBanViewController.h"
#include "app/ZPMyNavigationC.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "publish/SharePicLibraryVC.h"
#include "publish/ShareUploadVC.h"
#include "support/TestEnv.h"

namespace app_tab_bar_test {

struct TabBar : AppTest {
    std::shared_ptr<ZPTabBarController> tabs;

    // Signing in before the launch lets the launched app restore that user.
    void start(bool signedIn) {
        if (signedIn) signIn();
        tabs = launchToTabBar();
        ASSERT_TRUE(tabs);
    }
    std::shared_ptr<ui::NavigationController> selectedNav() const {
        return std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController());
    }
    // Login screens on every tab's stack.
    size_t loginPushes() const {
        size_t count = 0;
        for (const auto& tab : tabs->viewControllers()) {
            if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(tab)) {
                for (const auto& c : nav->viewControllers()) count += dynamic_cast<LoginNewVC*>(c.get()) != nullptr;
            }
        }
        return count;
    }
    // Gives the type name of the presented flow's root, not its top, or an empty string when
    // nothing is presented or the presented screen is not a navigation controller.
    std::string presentedRoot() const {
        auto nav = std::dynamic_pointer_cast<ui::NavigationController>(tabs->presentedViewController());
        return nav ? nav->viewControllers().front()->typeName() : "";
    }
};

TEST_F(TabBar, TheLoginGateForEachTabSignedInAndOut) {
    struct Case {
        bool signedIn;
        size_t tab;
        size_t selected;   // afterwards
        size_t logins;     // login screens pushed
        const char* presented;
    };
    // Signed out, tabs 2 to 4 each push one login screen and tab 0 stays selected. Signed in, tab
    // 2 presents the picture picker and tab 0 stays selected, while the other tabs simply become
    // selected.
    const Case cases[] = {
        {false, 0, 0, 0, ""}, {false, 1, 1, 0, ""}, {false, 2, 0, 1, ""}, {false, 3, 0, 1, ""}, {false, 4, 0, 1, ""},
        {true, 0, 0, 0, ""},  {true, 1, 1, 0, ""},  {true, 2, 0, 0, "SharePicLibraryVC"},
        {true, 3, 3, 0, ""},  {true, 4, 4, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.signedIn ? "signed in, tab " : "signed out, tab ") + std::to_string(c.tab));
        start(c.signedIn);
        // Tab 2 is reached through `longBtn`, because that button lies over the create item.
        if (c.tab == 2) {
            d.tap(*tabs->longBtn());  // the transparent button covers the create item
        } else {
            d.tapTab(c.tab);
        }
        // Waiting one presentation length lets any push or presentation finish before it is
        // checked.
        d.advance(ui::ViewController::kPresentDuration);
        EXPECT_EQ(tabs->selectedIndex(), c.selected);
        EXPECT_EQ(loginPushes(), c.logins);
        EXPECT_EQ(presentedRoot(), c.presented);
        // A pushed login screen hides both the bottom bar and the navigation bar.
        if (c.logins) {
            EXPECT_TRUE(selectedNav()->topViewController()->hidesBottomBarWhenPushed());
            EXPECT_TRUE(selectedNav()->isNavigationBarHidden());
        }
        restart();
        ZpUser::logout();
    }
}

TEST_F(TabBar, TheCreateItemReachingTheTabTestIsRefusedAndRunsTheCreateAction) {
    start(true);
    // The tab test answers no for the create item, yet it runs the create action, so the picker
    // flow shows up once the presentation time has passed.
    EXPECT_FALSE(tabs->shouldSelectViewController(*tabs, *tabs->viewControllers()[2]));
    d.advance(ui::ViewController::kPresentDuration);
    EXPECT_EQ(presentedRoot(), "SharePicLibraryVC");
    auto picker = std::dynamic_pointer_cast<SharePicLibraryVC>(
        std::static_pointer_cast<ui::NavigationController>(tabs->presentedViewController())->topViewController());
    // The picker opens in root mode with an empty chosen list, and its cancel closes the whole
    // presented flow.
    EXPECT_TRUE(picker->bShowInRoot);
    ASSERT_TRUE(picker->choseArray);
    EXPECT_TRUE(picker->choseArray->empty());
    picker->cancel();
    d.advance(ui::ViewController::kPresentDuration);
    EXPECT_FALSE(tabs->presentedViewController()) << "cancel dismisses the whole flow";
}

TEST_F(TabBar, TappingTheSelectedTabAgainPostsItsRefresh) {
    start(true);
    struct Case {
        size_t tab;
        const char* name;  // nullptr: nothing
        const char* key;
    };
    // Notice names and userInfo keys are compared exactly as written here. They differ for tabs 1
    // and 3.
    const Case cases[] = {
        {0, "home1stRefresh", "home1stRefresh"},
        {1, "Home2ndRefresh", "home2ndRefresh"},
        {3, "cartoonListRefresh", "carttonListRefresh"},
        {4, "personCenterRefresh", "personCenterRefresh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        // The first tap only selects the tab and its notices are cleared. The second tap, on the
        // tab already selected, must post exactly one refresh, sent from the tab controller.
        d.tapTab(c.tab);
        d.clearNotifications();
        d.tapTab(c.tab);
        const auto posted = d.notifications();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].name, c.name);
        EXPECT_EQ(posted[0].object, static_cast<const void*>(tabs.get()));
        EXPECT_EQ(posted[0].userInfo(), (nlohmann::json{{c.key, "refresh"}}));
    }
    d.clearNotifications();
    // The create tab has no refresh, so selecting it from code and refreshing posts nothing.
    tabs->setSelectedIndex(2);  // the create tab, selected from code only
    tabs->refreshSelectedVC();
    EXPECT_TRUE(d.notifications().empty());
}

TEST_F(TabBar, TapAndLongPressOnTheCreateButtonEachGiveOneAction) {
    for (bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn ? "signed in" : "signed out");
        start(signedIn);
        // A one-second long press, signed in, presents the text-only form and pushes no login
        // screen. Signed out, it pushes exactly one login screen, so the press is never also taken
        // as a tap.
        d.longPress(*tabs->longBtn(), 1.0);
        d.advance(ui::ViewController::kPresentDuration);
        EXPECT_EQ(loginPushes(), signedIn ? 0u : 1u);
        EXPECT_EQ(presentedRoot(), signedIn ? "ShareUploadVC" : "");
        if (signedIn) {
            auto form = std::dynamic_pointer_cast<ShareUploadVC>(
                std::static_pointer_cast<ui::NavigationController>(tabs->presentedViewController())->topViewController());
            EXPECT_TRUE(form->isOnlyText);
        }
        restart();
        ZpUser::logout();
    }
}

TEST_F(TabBar, ASignedOutTapHoldsTheButtonOffForTwoSeconds) {
    start(false);
    // A signed-out tap switches the button off for two seconds. Calling `singleTap` directly goes
    // around the button and pushes a second login screen, which gives the count of 2. The button
    // is still off at 1.9 s and back on at 2.1 s.
    d.tap(*tabs->longBtn());
    EXPECT_FALSE(tabs->longBtn()->isEnabled());
    tabs->singleTap();  // what a second tap would reach, were the button not held off
    d.advance(1.9);
    EXPECT_FALSE(tabs->longBtn()->isEnabled());
    d.advance(0.2);
    EXPECT_TRUE(tabs->longBtn()->isEnabled());
    EXPECT_EQ(loginPushes(), 2u) << "the button, not singleTap, keeps taps apart";
}

TEST_F(TabBar, TheGuideOverlayShowsOnceAndATapRemovesIt) {
    // Saving the current version text under this key means the launch skips the welcome pages and
    // reaches the tab bar, where the overlay shows on this first launch and not after the restart.
    defaults().setString(AppDelegate::kCurrentVersionKey, AppDelegate::currentVersionText());
    launch();
    tabs = tabBar();
    auto overlay = tabs->vcMengBan();
    ASSERT_TRUE(overlay);
    // The overlay must be the topmost subview and cover the whole tab view.
    EXPECT_EQ(tabs->view()->subviews().back(), overlay->view());
    EXPECT_EQ(overlay->view()->frame(), tabs->view()->bounds());
    d.tap(*overlay->view());
    EXPECT_FALSE(tabs->vcMengBan());
    EXPECT_FALSE(overlay->view()->superview());
    // A tap also removes the overlay's controller from the children, leaving only the tab screens.
    EXPECT_TRUE(tabs->childViewControllers().size() == tabs->viewControllers().size());

    restart();
    launch();
    EXPECT_FALSE(tabBar()->vcMengBan());
}

// Where the pictures of these cases go: $ZGB_APP_RENDER_DIR when set (to look at them), else
// the case's folder.
std::filesystem::path tabBarShot(const char* name) {
    const char* dir = std::getenv("ZGB_APP_RENDER_DIR");
    return (dir ? std::filesystem::path(dir) : test::tempDir()) / name;
}

// Counts a colour as coral when red is above 0.8 and both green and blue are below 0.6.
bool coralish(const gfx::Color& c) { return c.r > 0.8f && c.g < 0.6f && c.b < 0.6f; }

TEST_F(TabBar, TheSelectedTitleIsWrittenInTheCoralOfTheBarPicture) {
    start(false);
    d.settle();
    EXPECT_TRUE(coralish(tabs->tabBar()->tintColor()));
    const gfx::Image shot = d.screenshot(tabBarShot("tab-bar.png"));
    ASSERT_TRUE(shot);
    // The title line of the selected first item (the bar is 49 pt high, titles in its last 14).
    const auto item = tabs->tabBar()->itemViews()[0];
    const gfx::Rect r = item->convertRectToView(item->bounds(), nullptr);
    int coral = 0;
    // Samples every half point over the last 14 pt of the first item, in window coordinates. More
    // than 20 coral samples count as a coral title.
    for (double y = r.maxY() - 14; y < r.maxY(); y += 0.5) {
        for (double x = r.x(); x < r.maxX(); x += 0.5) coral += coralish(shot.colorAtPoint({x, y}));
    }
    EXPECT_GT(coral, 20) << "the title \"精选\" should show in coral";
}

TEST_F(TabBar, TheGuideOverlayRingsTheTopicsItemWithinTheScreen) {
    defaults().setString(AppDelegate::kCurrentVersionKey, AppDelegate::currentVersionText());
    launch();
    tabs = tabBar();
    ASSERT_TRUE(tabs->vcMengBan());
    d.settle();
    const gfx::Image shot = d.screenshot(tabBarShot("guide.png"));
    ASSERT_TRUE(shot);
    // The screenshot is read as a 375 by 667 pt screen.
    const double w = 375, h = 667;
    auto white = [&](double x, double y) {
        const gfx::Color c = shot.colorAtPoint({x, y});
        return c.r > 0.95f && c.g > 0.95f && c.b > 0.95f;
    };
    // The ring around the topics item (centre 112.5, h - 24.5) closes above the bottom edge.
    bool ringTop = false, ringBottom = false, ringAtEdge = false;
    // Scans the column through the topics item's centre (x 112.5) over the bottom 60 pt. White
    // above the centre marks the ring's top and white below it marks the ring's bottom. The bottom
    // row from x 60 to 165 must have no white, so the ring closes above the screen edge.
    for (double y = h - 60; y < h; y += 0.5) {
        if (white(112.5, y)) (y < h - 24.5 ? ringTop : ringBottom) = true;
    }
    for (double x = 60; x < 165; x += 0.5) ringAtEdge = ringAtEdge || white(x, h - 0.5);
    EXPECT_TRUE(ringTop);
    EXPECT_TRUE(ringBottom);
    EXPECT_FALSE(ringAtEdge);
    // Bubble and tail are one white shape: no ground shows where the tail joins the body.
    for (double y = h - 212; y < h - 200; y += 0.5) EXPECT_TRUE(white(w * 0.3 + w * 0.6 * 0.3, y)) << y;
    // The featured item's title still reads under the overlay: reddish, clearly apart from the
    // bar around it.
    const auto item = tabs->tabBar()->itemViews()[0];
    const gfx::Rect r = item->convertRectToView(item->bounds(), nullptr);
    int reddish = 0;
    for (double y = r.maxY() - 14; y < r.maxY(); y += 0.5) {
        for (double x = r.x(); x < r.maxX(); x += 0.5) {
            const gfx::Color c = shot.colorAtPoint({x, y});
            // A sample counts as reddish when its red exceeds its green by more than 0.25.
            reddish += c.r - c.g > 0.25f;
        }
    }
    EXPECT_GT(reddish, 20);
}

TEST_F(TabBar, APendingNotificationChoosesTheTabEvenSignedOut) {
    const std::string key = ui::Application::LaunchOptionsRemoteNotificationKey;
    // Content types 4 and 6 select tab 3. Types 3, 5 and 8, and an unknown 99, select tab 0.
    for (const auto& [type, tab] : std::vector<std::pair<int, size_t>>{{4, 3}, {6, 3}, {3, 0}, {5, 0}, {8, 0}, {99, 0}}) {
        SCOPED_TRACE(type);
        launchToTabBar({{key, {{"content_type", type}, {"content_value", 1}}}});
        EXPECT_EQ(tabBar()->selectedIndex(), tab);
        // The message centre and the featured home each clear it when they appear.
        EXPECT_FALSE(state().bIsPushNotification);
        restart();
    }
}

TEST_F(TabBar, LoadsTheTopicsOnceAndKeepsOneRedDot) {
    start(false);
    d.settle();
    // Exactly one topic request goes out at launch, asking for page 0.
    size_t topicRequests = 0;
    for (const auto& r : service.requests()) {
        if (r.action != "list_theme_main") continue;
        ++topicRequests;
        EXPECT_EQ(r.value(), (nlohmann::json{{"page", 0}}));
    }
    EXPECT_EQ(topicRequests, 1u);

    // Appear again a few times (something presented and dismissed over the bar).
    for (int i = 0; i < 3; ++i) {
        tabs->presentViewController(std::make_shared<ui::ViewController>(), false);
        d.settle();
        tabs->dismissViewControllerAnimated(false);
        d.settle();
    }
    size_t dots = 0;
    for (const auto& v : tabs->tabBar()->subviews()) dots += v->tag() == ZPTabBarController::kRedDotTag;
    EXPECT_EQ(dots, 1u);
    EXPECT_EQ(tabs->myRedDotLab()->frame(), gfx::Rect(0.35 * 375, 3, 7, 7));
    EXPECT_EQ(state().myTabController.lock(), tabs);
}

TEST_F(TabBar, TheNewestTopicCheckShowsTheRedDotWhileNewerTopicsExist) {
    start(false);
    d.settle();
    // The stored topic id 812 is what the check sends as `theme_id`.
    base::UserDefaults::standard().setInteger("record_max_topicid", 812);
    const struct {
        const char* reply;
        bool shown;
    } cases[] = {
        {R"({"status":true,"result":{"new_theme":true},"error":null})", true},
        {R"({"status":true,"result":{"new_theme":false},"error":null})", false},
        {R"({"status":true,"result":{},"error":null})", false},
        {"<html>", false},
    };
    for (const auto& c : cases) {
        // A shown dot first, so each answer visibly sets it.
        tabs->isShowingUpdate = !c.shown;
        service.reply("check_info", test::FakeReply::json(c.reply));
        tabs->checkNewestTopic();
        d.waitFor([&] { return tabs->isShowingUpdate == c.shown; });
        EXPECT_EQ(service.lastRequest().action, "check_info") << c.reply;
        EXPECT_EQ(service.lastRequest().value(), (nlohmann::json{{"theme_id", 812}})) << c.reply;
        EXPECT_EQ(tabs->isShowingUpdate, c.shown) << c.reply;
        EXPECT_EQ(tabs->myRedDotLab()->backgroundColor() == gfx::Color::clear(), !c.shown) << c.reply;
    }
}

TEST_F(TabBar, ItemsAndBarsAreStyledAsTheMainInterfaceHasThem) {
    start(false);
    const auto& screens = tabs->viewControllers();
    ASSERT_EQ(screens.size(), 5u);
    const char* titles[] = {"精选", "话题", "", "消息", "我的"};
    // Of the five items, only index 2 has an empty title and its image moved 4 pt down. Each
    // item's tag equals its index.
    for (size_t i = 0; i < 5; ++i) {
        const auto& item = screens[i]->tabBarItem();
        EXPECT_EQ(item.title, titles[i]);
        EXPECT_EQ(item.tag, static_cast<long>(i));
        EXPECT_FALSE(item.image.isNull()) << i;
        EXPECT_EQ(item.imageInsets, (i == 2 ? gfx::Insets{4, 0, -4, 0} : gfx::Insets{}));
    }
    EXPECT_TRUE(std::dynamic_pointer_cast<HomeCameraNavigationC>(screens[2]));
    EXPECT_TRUE(std::dynamic_pointer_cast<ZPMyNavigationC>(screens[0]));
    // 375 / 5 = 75, so x 150 to 225 spans the centre item over the bar's full 49 pt height.
    EXPECT_EQ(tabs->longBtn()->frame(), gfx::Rect(150, 0, 75, 49));
    EXPECT_TRUE(tabs->tabBar()->tintColor().isPattern());
    auto bar = selectedNav()->navigationBar();
    EXPECT_EQ(bar->titleTextAttributes().foregroundColor, gfx::Color::white());
    EXPECT_FALSE(bar->backgroundImage().isNull());
}

}  // namespace app_tab_bar_test
