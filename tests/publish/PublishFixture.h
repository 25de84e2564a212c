/*
 * Sets up the shared ground for the publish-flow UI tests. SetUp clears cookies and points the
 * service address setting at the fake service. It registers the topic and publish screens,
 * installs a StandInAnalytics client, stores a signed-in user, and gives the fake service a
 * two-topic theme list. Tests then build a form and pass it to present, which shows an
 * OpenerScreen and presents the form over it in a navigation controller. They read results through
 * waitForAlert and requestsFor. TearDown drains the main run loop so work queued by one test does
 * not spill into the next.
 */
#pragma once
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "model/AppState.h"
#include "model/HuaTiShouYeCellData.h"
#include "model/ZpUser.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/ext/Analytics.h"
#include "platform/net/CookieJar.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ViewController.h"
#include "publish/PublishScreens.h"
#include "support/FakeService.h"
#include "support/TestEnv.h"
#include "support/UiDriver.h"
#include "topics/TopicsScreens.h"

namespace publish_test {

// The screen under the presented flow.
class OpenerScreen : public ui::ViewController {
public:
    // A plain titled white screen, so the presented flow has something visible beneath it and
    // tests can check what it presents.
    void viewDidLoad() override {
        setTitle("opener");
        view()->setBackgroundColor(gfx::Color::white());
    }
};

// The id is optional so tests can tell an absent id (std::nullopt or {}) from an empty string; the
// ShareUploadVC topic-button cases give these different results.
inline std::shared_ptr<HuaTiShouYeCellData> topic(std::optional<std::string> id, std::string name = "猫片") {
    auto t = std::make_shared<HuaTiShouYeCellData>();
    t->strID = std::move(id);
    t->strName = std::move(name);
    return t;
}

// A fake service the settings point at, the publish and topic screens registered, the
// stand-in analytics client and a signed-in user.
class PublishTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared first so a session left by an earlier test does not carry over into this one.
        net::CookieJar::shared().removeAll();
        // Every request the screens make is sent to the fake service's address from here on.
        base::Settings::shared().setString("serviceBaseAddress", service.appBase());
        topics::registerTopicsScreens();
        publish::registerPublishScreens();
        analytics = std::make_shared<ext::StandInAnalytics>();
        // A fresh client is installed for each test, replacing the previous test's client.
        ext::Analytics::install(analytics);
        auto user = ZpUser::user();
        user->user_id = 7;
        user->user_nick = "阿猫";
        user->user_cookie = "sid=1";
        // The shared user is filled in and then synchronized, so screens that read it see id 7,
        // the nick and the cookie.
        user->synchronize();
        // Topics 31 and 32 are the ones the tests use: topic("31") is named 猫片 by default, and 狗片
        // (32) is picked from the chooser.
        service.reply("get_theme_list", test::FakeReply::json(
                                            R"({"status":true,"result":[{"theme_id":31,"name":"猫片"},{"theme_id":32,"name":"狗片"}]})"));
    }
    void TearDown() override { base::RunLoop::main().runUntilIdle(); }

    // Shows the opener and presents `form` over it in a plain navigation controller.
    std::shared_ptr<ui::NavigationController> present(test::UiDriver& d, std::shared_ptr<ui::ViewController> form) {
        // Kept on the fixture so tests can later ask whether the opener still presents anything.
        opener = std::make_shared<OpenerScreen>();
        d.show(opener);
        auto nav = std::make_shared<ui::NavigationController>(form);
        // Presented without animation; settle then lets loading and layout finish before the test
        // reads the form's widgets.
        opener->presentViewController(nav, false);
        d.settle();
        return nav;
    }

    // Waits for the next alert.
    std::shared_ptr<ui::AlertView> waitForAlert(test::UiDriver& d) {
        // Polls until any alert is up, then settles so it has finished appearing; the newest alert
        // is returned, or nullptr if none is there after the wait.
        d.waitFor([&] { return !d.alerts().empty(); });
        d.settle();
        return d.alerts().empty() ? nullptr : d.alerts().back();
    }
    // Counts the requests the fake service received for one action name, so tests compare against
    // 0, 1 or 2.
    size_t requestsFor(const std::string& action) const { return service.requestsFor(action).size(); }

    // Snapshots go to the directory in ZGB_SNAPSHOT_DIR when it is set; otherwise, for example,
    // "publish-pager.png" lands in tempDir().
    static std::filesystem::path shotPath(const char* name) {
        const char* dir = std::getenv("ZGB_SNAPSHOT_DIR");
        return (dir ? std::filesystem::path(dir) : test::tempDir()) / name;
    }

    // Each test object has its own fake service, so replies and recorded requests do not carry
    // over between tests.
    test::FakeService service;
    std::shared_ptr<ext::StandInAnalytics> analytics;
    std::shared_ptr<OpenerScreen> opener;
};

}  // namespace publish_test
