/*
 * Tests the H5 web screen pushed over a root screen titled "根". A page that loads in time stays
 * shown with no alert. A page still loading about five seconds after the push shows an alert,
 * hides its web view and closes back to the root when the alert's button is tapped. Each tap on
 * share sends one "tj_recommend_banner" request carrying the banner number. The fixture sends
 * every request to the fake service and installs a sharing object whose shared content the tests
 * read back; openPage builds the screen through the registry and sets its fields by key before
 * pushing it.
 */
#include <any>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "activities/ActivitiesScreens.h"
#include "activities/H5ViewController.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/ext/StandInSharing.h"
#include "platform/net/CookieJar.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/WebView.h"
#include "support/FakeService.h"
#include "support/UiDriver.h"

namespace {

class H5ViewControllerTest : public ::testing::Test {
protected:
    // Cookies are cleared and serviceBaseAddress is pointed at the fake service before the screens
    // are registered, and the banner action gets a standing status-true reply so each share tap's
    // count request gets an answer.
    void SetUp() override {
        net::CookieJar::shared().removeAll();
        base::Settings::shared().setString("serviceBaseAddress", service.appBase());
        activities::registerActivitiesScreens();
        ext::Sharing::install(sharing);
        driver.useService(service);
        service.reply("tj_recommend_banner", test::FakeReply::json(R"({"status":true,"result":true})"));
    }
    void TearDown() override { base::RunLoop::main().runUntilIdle(); }

    // With held set, openPage only advances through the push animation while the page request
    // stays in flight, so the test decides when time passes. Otherwise it advances and settles,
    // letting the page load. The titled root lets stackTitles show the return to it.
    void openPage(const std::string& path, bool held = false) {
        auto root = std::make_shared<ui::ViewController>();
        root->setTitle("根");
        driver.showInNavigation(root);
        // The cast yields null if the registry makes another type. The fatal assertion then
        // returns from openPage only, and the calling test goes on.
        page = std::dynamic_pointer_cast<H5ViewController>(ui::ScreenRegistry::shared().make("Main", "H5ViewController"));
        ASSERT_TRUE(page);
        // setValueForKey reports whether the key was taken: url and title are checked, while the
        // share fields are set without a check.
        EXPECT_TRUE(ui::setValueForKey(page.get(), "url", std::any{service.url(path)}));
        EXPECT_TRUE(ui::setValueForKey(page.get(), "title", std::any{std::string("夏日赛")}));
        ui::setValueForKey(page.get(), "strShare_title", std::any{std::string("夏日赛")});
        ui::setValueForKey(page.get(), "strShare_word", std::any{std::string("画出来")});
        ui::setValueForKey(page.get(), "strBanner_id", std::any{std::string("9")});
        page->setHidesBottomBarWhenPushed(true);
        driver.navigation()->pushViewController(page, true);
        if (held) {
            driver.advanceWhileInFlight(ui::ViewController::kPushDuration);
            return;
        }
        driver.advance(ui::ViewController::kPushDuration);
        driver.settle();
    }
    size_t requestsAt(const std::string& path) const {
        size_t n = 0;
        // Each recorded request whose path matches adds 1, since the bool converts to 0 or 1.
        for (auto& r : service.requests()) n += r.path == path;
        return n;
    }

    test::FakeService service;
    test::UiDriver driver;
    std::shared_ptr<ext::StandInSharing> sharing = std::make_shared<ext::StandInSharing>();
    std::shared_ptr<H5ViewController> page;
};

TEST_F(H5ViewControllerTest, LoadsAtOnceAndStaysWhenItFinishesInTime) {
    service.replyAt("/h5/p.html", test::FakeReply::text("<html><body><p>夏日赛规则</p></body></html>"));
    openPage("/h5/p.html");
    driver.waitFor([&] { return page->loaded(); });
    EXPECT_EQ(requestsAt("/h5/p.html"), 1u);
    // Five more seconds pass after the load with no alert and a visible web view, so the timeout
    // check does nothing once the page has loaded.
    driver.advance(5.0);
    driver.settle();
    EXPECT_TRUE(driver.alerts().empty());
    EXPECT_FALSE(page->webView()->isHidden());
}

TEST_F(H5ViewControllerTest, NotLoadedAfterFiveSecondsSaysSoAndCloses) {
    service.reply("slowpage", test::FakeReply::text("<html><body>迟到的页</body></html>"));
    service.hold("slowpage");
    // The reply is set by the action name "slowpage" and held, and the screen opens the path
    // "/app/slowpage".
    openPage("/app/slowpage", true);
    // No alert at 4.5 s past the push animation, one by 5.0 s, with the transfer still held
    // throughout.
    driver.advanceWhileInFlight(4.5);
    EXPECT_TRUE(driver.alerts().empty());
    driver.advanceWhileInFlight(0.5);
    ASSERT_FALSE(driver.alerts().empty());
    EXPECT_EQ(driver.alerts().back()->message(), "数据错误");
    EXPECT_TRUE(page->webView()->isHidden());
    // A page that finishes after the check stays hidden.
    service.release("slowpage");
    driver.settle();
    EXPECT_TRUE(page->webView()->isHidden());
    // Tapping "确定" and advancing one second pops the screen, so the root's title is on top again.
    driver.tapAlertButton("确定");
    driver.advance(1.0);
    driver.settle();
    EXPECT_EQ(driver.stackTitles().back(), "根");
}

TEST_F(H5ViewControllerTest, EveryShareCountsTheBanner) {
    service.replyAt("/h5/p.html", test::FakeReply::text("<html><body>页</body></html>"));
    openPage("/h5/p.html");
    // For n = 1 and then 2, the banner request count must reach exactly n. A second tap therefore
    // counts again rather than only once per screen.
    for (size_t n = 1; n <= 2; ++n) {
        driver.tap(*page->shareButton());
        driver.waitFor([&] {
            size_t counted = 0;
            for (auto& r : service.requests()) counted += r.action == "tj_recommend_banner";
            return counted == n;
        });
        EXPECT_EQ(sharing->data().content("wxsession").url, service.url("/h5/p.html"));
        // The weibo text is built as the title between two "#", then the share word, then the page
        // URL: "#夏日赛#画出来" followed by the URL.
        EXPECT_EQ(sharing->data().content("sina").text, "#夏日赛#画出来" + service.url("/h5/p.html"));
        sharing->cancel();
        driver.settle();
    }
    // The strBanner_id given as the string "9" arrives in the request as the number 9.
    EXPECT_EQ(service.requests().back().value(), (nlohmann::json{{"id", 9}}));
}

}  // namespace
