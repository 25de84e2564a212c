#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "PersonCenterTestSupport.h"
#include "model/AppState.h"
#include "model/ZPPersonLoginInfo.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/TableView.h"
#include "usercenter/screens/ClearCacheVC.h"
#include "usercenter/screens/PersonSettingVC.h"

namespace usercenter_test {
namespace {

// Captions of the signed-out list in display order, one per row of section 0. The signed-in list
// is these seven plus a logout row alone in section 1.
const std::vector<std::string> kSevenRows = {"黑名单", "五星好评", "推送设置", "清除缓存",
                                             "联系我们", "关于《Zingbo》", "用户协议"};

class SettingsListTest : public CentreTest {
protected:
    void SetUp() override {
        CentreTest::SetUp();
        for (const char* id : {"BlackListTableViewController", "contactUsViewController", "aboutUsForPersonCenter",
                               "ProtocolViewController"}) {
            registerStandIn(id);
        }
    }
    // The settings list pushed over a root screen, as the own centre pushes it.
    std::shared_ptr<PersonSettingVC> open() {
        // The root is titled so that stackTitles can show the list popped back to exactly one
        // screen.
        auto root = std::make_shared<StandInScreen>("我的");
        driver.showInNavigation(root);
        auto settings = std::dynamic_pointer_cast<PersonSettingVC>(
            ui::ScreenRegistry::shared().make("Main", "PersonSettingVC"));
        driver.navigation()->pushViewController(settings, false);
        // Settling lets the unanimated push finish and the rows load before captions are read.
        driver.settle();
        return settings;
    }
    // The list's own back button (an arrow picture, no title).
    void leave(PersonSettingVC& settings) {
        // The back arrow is the second left bar item; at throws std::out_of_range if the list has
        // fewer than two.
        driver.tap(*settings.navigationItem().leftBarButtonItems().at(1)->customView());
        // Advancing by the push duration lets the pop animation end before the stack or notices
        // are inspected.
        driver.advance(ui::ViewController::kPushDuration);
    }
    std::vector<std::string> captions() {
        std::vector<std::string> out;
        for (auto& row : driver.rows()) {
            // A row with no text still contributes an empty caption, so positions stay aligned
            // with kSevenRows.
            out.push_back(row.texts.empty() ? "" : row.texts.front());
        }
        return out;
    }
    std::vector<nlohmann::json> centreNotices() {
        std::vector<nlohmann::json> out;
        for (auto& n : driver.notifications()) {
            // Only centre notices that carry an info payload count; other notifications posted
            // during navigation are ignored.
            if (n.name == "personCenterNotification" && n.info) out.push_back(*n.info);
        }
        return out;
    }
    // Sets every piece of login state that the logout test later expects cleared: the saved user,
    // uid, cookie_key, the login info and the session cookie for the app base.
    void signIn() {
        saveUser(10001, "ZGBSESSION=own");
        auto& defaults = base::UserDefaults::standard();
        defaults.setString("uid", "10001");
        defaults.setString("cookie_key", "stored-cookies");
        // Starts as true so the logout test can see it turned to false while the key still exists.
        defaults.setBool("returnTTNotRefresh", true);
        AppState::shared().myPersonLoginInfo = std::make_shared<ZPPersonLoginInfo>();
        net::CookieJar::shared().storeSetCookieHeaders({"ZGBSESSION=own; Path=/"}, service.appBase());
    }
};

TEST_F(SettingsListTest, SignedOutShowsTheSevenEntriesSignedInAddsTheLogoutRow) {
    auto first = open();
    EXPECT_EQ(captions(), kSevenRows);
    leave(*first);
    EXPECT_EQ(driver.stackTitles(), std::vector<std::string>{"我的"});

    // Signing in only after the first list is gone, then opening a new list, shows that the row
    // set is decided when the list opens.
    signIn();
    open();
    auto expected = kSevenRows;
    expected.push_back("退出登录");
    EXPECT_EQ(captions(), expected);
    // The logout row is section 1, row 0, so it is also the last row the driver reports.
    EXPECT_EQ(driver.rows().back().indexPath, (ui::IndexPath{1, 0}));
}

TEST_F(SettingsListTest, LogoutWithTheServiceDownSignsOutLocallyAndTellsTheCentres) {
    test::FakeReply down;
    // With drop set, the fake service never answers, so local sign-out must not wait on the server
    // reply.
    down.drop = true;
    service.reply("logout", down);
    signIn();
    open();
    // Clearing here keeps any notices from opening the list out of the count below.
    driver.clearNotifications();
    driver.tapRow({1, 0});
    ASSERT_EQ(driver.alerts().size(), 1u);
    EXPECT_EQ(driver.alerts().front()->title(), "退出登录");
    EXPECT_EQ(driver.alerts().front()->message(), "是否退出当前登录账号");
    driver.tapAlertButton("确定");
    driver.advance(ui::ViewController::kPushDuration);

    auto& defaults = base::UserDefaults::standard();
    // returnTTNotRefresh is rewritten to false rather than removed, so objectForKey still finds it
    // while boolForKey reads false.
    EXPECT_FALSE(defaults.boolForKey("returnTTNotRefresh"));
    EXPECT_TRUE(defaults.objectForKey("returnTTNotRefresh"));
    EXPECT_FALSE(defaults.objectForKey("cookie_key"));
    EXPECT_FALSE(defaults.objectForKey("uid"));
    EXPECT_FALSE(defaults.objectForKey("ZpUSer"));
    EXPECT_FALSE(ZpUser::currentZpUser());
    EXPECT_FALSE(AppState::shared().myPersonLoginInfo);
    EXPECT_TRUE(net::CookieJar::shared().cookiesForUrl(service.appBase()).empty());
    // Logout also pops the list back to the root.
    EXPECT_EQ(driver.stackTitles(), std::vector<std::string>{"我的"});
    ASSERT_EQ(centreNotices().size(), 1u);
    // A logout notice asks the centre to reload and carries the logout flag, unlike the
    // needNotReload notice sent on a plain leave.
    EXPECT_EQ(centreNotices().front(),
              (nlohmann::json{{"fromFlag", "needReload"}, {"LOGOUT_KEY", "LOGOUT_KEY"}}));
}

TEST_F(SettingsListTest, TheLogoutRequestCarriesTheLoginCookie) {
    service.reply("logout", test::FakeReply::json(R"({"result":1})"));
    signIn();
    open();
    driver.tapRow({1, 0});
    driver.tapAlertButton("确定");
    // The request leaves asynchronously after the alert closes, so the test waits until one logout
    // request has reached the fake service.
    waitForAction("logout", 1);
    auto sent = requestsFor("logout").front();
    EXPECT_EQ(sent.cookie, test::CookieHeader::Valued);
    // Only the name=value pair stored by signIn is sent; the Path attribute from the Set-Cookie
    // header is not part of it.
    EXPECT_EQ(sent.cookieValue, "ZGBSESSION=own");
}

TEST_F(SettingsListTest, CancellingTheLogoutChangesNothing) {
    signIn();
    auto settings = open();
    driver.tapRow({1, 0});
    driver.tapAlertButton("取消");
    // Waiting out the dismiss duration lets any action tied to the alert run before state is
    // checked.
    driver.advance(ui::AlertView::kDismissDuration);
    EXPECT_TRUE(ZpUser::currentZpUser());
    EXPECT_TRUE(base::UserDefaults::standard().objectForKey("uid"));
    // Eight rows means the logout row is still there after cancelling.
    EXPECT_EQ(driver.rows().size(), 8u);
    // No request of any kind reached the service, so cancelling sends no logout.
    EXPECT_TRUE(service.requests().empty());
    driver.clearNotifications();
    leave(*settings);
    ASSERT_EQ(centreNotices().size(), 1u);
    // A plain leave after a cancelled logout still tells the centre not to reload.
    EXPECT_EQ(centreNotices().front(), (nlohmann::json{{"fromFlag", "needNotReload"}}));
}

// Row 1 is absent because it opens a store address without pushing a screen; the last test covers
// it.
TEST_F(SettingsListTest, EachRowOpensItsScreenAndLeavingSaysNoReload) {
    struct Case {
        long row;
        std::string title;
    } cases[] = {
        {0, "BlackListTableViewController"}, {2, "推送设置"}, {3, "清除缓存"},
        {4, "contactUsViewController"},      {5, "aboutUsForPersonCenter"}, {6, "ProtocolViewController"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // open shows a new root each pass, so every case starts from the same root-plus-list
        // stack.
        auto settings = open();
        driver.clearNotifications();
        // The needNotReload notice is already posted when the entry is pushed, before the list
        // itself is left.
        driver.tapRow({0, c.row});
        driver.advance(ui::ViewController::kPushDuration);
        EXPECT_EQ(driver.stackTitles(), (std::vector<std::string>{"我的", "设置", c.title}));
        ASSERT_EQ(centreNotices().size(), 1u);
        EXPECT_EQ(centreNotices().front(), (nlohmann::json{{"fromFlag", "needNotReload"}}));
        driver.tapBack();
        driver.advance(ui::ViewController::kPushDuration);
        leave(*settings);
        // Leaving the list after returning from the entry posts a second notice, so each pass ends
        // with two.
        EXPECT_EQ(centreNotices().size(), 2u);
    }
}

TEST_F(SettingsListTest, TheBarComesBackAfterAPageThatHidItAndTheRateRowAsksTheStore) {
    open();
    driver.tapRow({0, 6});
    driver.advance(ui::ViewController::kPushDuration);
    // The agreement page hides the bar as it leaves.
    driver.navigation()->setNavigationBarHidden(true, false);
    driver.navigation()->popViewControllerAnimated(true);
    driver.advance(ui::ViewController::kPushDuration);
    // The list shows the navigation bar again when it reappears, even though the popped page hid
    // it.
    EXPECT_FALSE(driver.navigation()->isNavigationBarHidden());

    // The address is set after the list is open, yet the tap below opens it, so the rate row reads
    // the setting at tap time.
    base::Settings::shared().setString("appStoreAddress", "https://store.example/zingbo");
    driver.tapRow({0, 1});
    driver.settle();
    ASSERT_FALSE(ui::Application::shared().openedURLs().empty());
    EXPECT_EQ(ui::Application::shared().openedURLs().back(), "https://store.example/zingbo");
    // Opening the store address pushes nothing; the stack stays at root and list.
    EXPECT_EQ(driver.stackTitles(), (std::vector<std::string>{"我的", "设置"}));
}

}  // namespace
}  // namespace usercenter_test
