/*
 * Checks the ZPAboutUsTableViewController page through the shared test driver: its rows change
 * with the stored login info, and each row pushes or opens what its caption says. It also checks
 * that logout waits on scripted service replies, that an unfinished profile pushes the editor, and
 * that the tab bar hides while a row's screen is pushed. The fixture registers the screens those
 * rows push under their ids, so a test can check a push by title. signIn must run before open(),
 * because the rows are read when the page settles.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "PersonCenterTestSupport.h"
#include "model/AppState.h"
#include "model/ZPPersonLoginInfo.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "usercenter/screens/SettingsScreens.h"
#include "usercenter/screens/ZPAboutUsTableViewController.h"
#include "usercenter/screens/ZPContactUs.h"

namespace usercenter_test {
namespace {

class OlderMorePageTest : public CentreTest {
protected:
    // Base setup runs first so the registry and driver exist before the settings screens and the
    // extra ids are registered on top of them.
    void SetUp() override {
        CentreTest::SetUp();
        usercenter::registerSettingsScreens();
        // Each id is registered so a push to it lands on a screen titled with that id, which the
        // cases compare against stackTitles().
        for (const char* id : {"sbLoginRegisterVC", "ProtocolViewController", "zPEditPersonInfoTVC"}) registerStandIn(id);
        // The own works are registered where the works area keeps them.
        ui::ScreenRegistry::shared().registerScreen("PasteStoryBoard", "ZPMyWorksVC",
                                                    [] { return std::make_shared<StandInScreen>("ZPMyWorksVC"); });
        // Any get_current_user_info request made while the page loads gets a reply whose status is
        // false.
        service.reply("get_current_user_info", test::FakeReply::json(R"({"status":false})"));
    }
    // Saves user 10001 and sets the shared login info. finished feeds finished_register, and
    // passing 0 makes open() push the profile editor, as AnUnfinishedProfileOpensTheEditor shows.
    std::shared_ptr<ZPPersonLoginInfo> signIn(int finished = 1, int avatar = 3) {
        saveUser(10001);
        auto info = std::make_shared<ZPPersonLoginInfo>();
        info->finished_register = finished;
        info->avatar = avatar;
        info->nickname = "漫画小新";
        AppState::shared().myPersonLoginInfo = info;
        return info;
    }
    // Builds the page from the "Main" registry entry, shows it inside navigation and settles, so
    // the rows and any push made on appearance are done by the time it returns.
    std::shared_ptr<ZPAboutUsTableViewController> open() {
        auto page = std::dynamic_pointer_cast<ZPAboutUsTableViewController>(
            ui::ScreenRegistry::shared().make("Main", "ZPAboutUsTableViewController"));
        driver.showInNavigation(page);
        driver.settle();
        return page;
    }
    // One entry per visible row: its first text, or an empty string for a row with no texts, so
    // the count always equals the row count.
    std::vector<std::string> captions() {
        std::vector<std::string> out;
        for (auto& row : driver.rows()) out.push_back(row.texts.empty() ? "" : row.texts.front());
        return out;
    }
};

// Signed in there are six rows; signed out there are five, and the rows after the first shift up
// by one. Push settings is row 2 signed in and row 1 signed out, and the protocol is row 5 and row
// 4.
TEST_F(OlderMorePageTest, RowsFollowTheSignInAndActMatchTheirCaptions) {
    struct Case {
        bool signedIn;
        long row;
        // An empty string marks the signed-out row 0, which pushes nothing and instead opens a
        // URL.
        std::string opened;  // the pushed screen's title, empty: nothing pushed
    } cases[] = {
        {true, 0, "ZPMyWorksVC"}, {true, 2, "推送设置"}, {true, 3, "联系我们"}, {true, 4, "关于《Zingbo》"},
        {true, 5, "ProtocolViewController"}, {false, 1, "推送设置"}, {false, 4, "ProtocolViewController"},
        {false, 0, ""},
    };
    // The store address is set before any case, since signed-out row 0 opens a URL and the case
    // counts opened URLs.
    base::Settings::shared().setString("appStoreAddress", "https://store.example/z");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + (c.signedIn ? " signed in" : " signed out"));
        // The login info is cleared each round so a signed-in case does not leak into the next
        // signed-out one.
        AppState::shared().myPersonLoginInfo = nullptr;
        if (c.signedIn) signIn();
        open();
        EXPECT_EQ(captions().size(), c.signedIn ? 6u : 5u);
        EXPECT_EQ(captions().front(), c.signedIn ? "我的作品" : "五星好评");
        // The URL count is taken before the tap, so only the tap's own open adds one.
        const size_t opened = ui::Application::shared().openedURLs().size();
        driver.tapRow({0, c.row});
        // Advancing by one push duration lets a pushed screen finish arriving before the stack is
        // read.
        driver.advance(ui::ViewController::kPushDuration);
        if (c.opened.empty()) {
            EXPECT_EQ(driver.stack().size(), 1u);
            EXPECT_EQ(ui::Application::shared().openedURLs().size(), opened + 1);
        } else {
            EXPECT_EQ(driver.stackTitles().back(), c.opened);
        }
    }
}

// Row 3, signed in, pushes ZPContactUs, whose myDelegate must point at this page viewed as its
// ZPContactUsProtocol base.
TEST_F(OlderMorePageTest, TheFeedbackFormTellsThisPage) {
    signIn();
    auto page = open();
    driver.tapRow({0, 3});
    driver.advance(ui::ViewController::kPushDuration);
    auto form = std::dynamic_pointer_cast<ZPContactUs>(driver.topScreen());
    ASSERT_TRUE(form);
    // myDelegate is weak, so it is locked first, and the page pointer is cast to the protocol so
    // both sides compare the same base address.
    EXPECT_EQ(form->myDelegate.lock().get(), static_cast<ZPContactUsProtocol*>(page.get()));
}

TEST_F(OlderMorePageTest, LogoutWaitsForTheService) {
    // A reply flagged drop; the case expects it to end in the same failure text as a result of 0.
    test::FakeReply dropped;
    dropped.drop = true;
    struct Case {
        test::FakeReply reply;
        std::string shown;
        bool signedOut;
    } cases[] = {
        {test::FakeReply::json(R"({"result":1})"), "注销成功", true},
        {test::FakeReply::json(R"({"result":0})"), "注销失败", false},
        {dropped, "注销失败", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // Each round signs in again and restores cookie_key, so every case starts signed in with a
        // stored cookie whatever the last case did.
        signIn();
        base::UserDefaults::standard().setString("cookie_key", "stored");
        service.reply("logout", c.reply);
        auto page = open();
        // Tapping logout raises one alert titled "注销提示", and nothing reaches the service until its
        // "确定" button is tapped.
        driver.tap(*page->logoutButton);
        ASSERT_EQ(driver.alerts().size(), 1u);
        EXPECT_EQ(driver.alerts().front()->title(), "注销提示");
        driver.tapAlertButton("确定");
        // Waits until the outcome text appears, since the logout reply arrives asynchronously.
        driver.waitFor([&] { return driver.findText(c.shown) != nullptr; });
        EXPECT_EQ(ZpUser::currentZpUser() == nullptr, c.signedOut);
        // A successful logout clears the current user, removes cookie_key and drops the page back
        // to five rows; a failure keeps all three.
        EXPECT_EQ(base::UserDefaults::standard().objectForKey("cookie_key").has_value(), !c.signedOut);
        EXPECT_EQ(captions().size(), c.signedOut ? 5u : 6u);
        if (c.signedOut) {
            EXPECT_EQ(page->myPersonNameLab->text(), "点击这里登录");
            EXPECT_TRUE(page->myLogoutView->isHidden());
        }
        // Moves the clock 1.6 s before the next round starts.
        driver.advance(1.6);
    }
}

// With finished_register set to 0, opening the page pushes the profile editor by itself, without
// any tap.
TEST_F(OlderMorePageTest, AnUnfinishedProfileOpensTheEditor) {
    signIn(0);
    open();
    driver.advance(ui::ViewController::kPushDuration);
    EXPECT_EQ(driver.stackTitles().back(), "zPEditPersonInfoTVC");
}

// The page is wrapped by hand in navigation inside a tab controller, which is also stored as
// AppState's myTabController, so the tab bar's hidden state can be watched.
TEST_F(OlderMorePageTest, TheTabBarHidesForAnOpenedRowAndComesBackWhenNothingOpens) {
    signIn();
    auto page = std::dynamic_pointer_cast<ZPAboutUsTableViewController>(
        ui::ScreenRegistry::shared().make("Main", "ZPAboutUsTableViewController"));
    auto navigation = std::make_shared<ui::NavigationController>(page);
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({navigation});
    AppState::shared().myTabController = tabs;
    driver.show(tabs);
    driver.settle();
    ASSERT_FALSE(tabs->tabBar()->isHidden());

    // Row 0 signed in pushes the works screen; the bar hides while it is on top and returns after
    // tapBack.
    driver.tapRow({0, 0});
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    EXPECT_EQ(driver.stackTitles().back(), "ZPMyWorksVC");
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    driver.tapBack();
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    EXPECT_FALSE(tabs->tabBar()->isHidden());

    // Without the works screen the row opens nothing, and the page keeps its tab bar.
    ui::ScreenRegistry::shared().registerScreen("PasteStoryBoard", "ZPMyWorksVC",
                                                [] { return std::shared_ptr<ui::ViewController>(); });
    // The registry now hands back a null screen, so the tap pushes nothing and the stack stays at
    // the page alone.
    driver.tapRow({0, 0});
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    EXPECT_EQ(driver.stack().size(), 1u);
    EXPECT_FALSE(tabs->tabBar()->isHidden());
}

}  // namespace
}  // namespace usercenter_test
