// Screens opened by name in a window run: the window's own start (startWindowRun, the task the
// window run posts after the launch) and the frames the desktop host draws, not the headless
// tour. They come with their navigation bar, its back button and the place under it, on the
// home tab too, whose feed hides the bar for itself.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "activities/ActivityHomeViewController.h"
#include "activities/ActivityMainVC.h"
#include "app/AppRun.h"
#include "app/AppRunOptions.h"
#include "platform/gfx/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/DesktopHost.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/HostTestSupport.h"

namespace opened_in_window_test {

using ui::HostEvent;
using Type = HostEvent::Type;

nlohmann::json ok(nlohmann::json result) { return {{"status", true}, {"result", std::move(result)}, {"error", nullptr}}; }

class OpenedInWindow : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        service.reply("list_huodong", test::FakeReply::json(ok({{"id", 12}, {"name", "夏日赛"},
                                                                {"desc", nlohmann::json::array({"第一行"})},
                                                                {"picture", ""}, {"start", "2016-06-01"},
                                                                {"end", "2016-07-01"}, {"count", 25}, {"status", 1},
                                                                {"h5", ""}})
                                                                 .dump()));
        service.reply("list_hd_article", test::FakeReply::json(ok({{"list", nlohmann::json::array()}}).dump()));
        sink->size = ui::Device::screenSize();
    }

    // The run as the window starts it: the launch, the screens asked for posted, then the host's
    // passes (a settled loop and a frame after each change).
    void startWindow(const std::vector<std::string>& arguments, bool settledFirst) {
        defaults().setString(AppDelegate::kCurrentVersionKey, AppDelegate::currentVersionText());
        Utility::setNotFirstLaunch(ZPTabBarController::kGuideFlag);
        std::string error;
        auto options = app::AppRunOptions::parse(arguments, &error);
        ASSERT_TRUE(options) << error;
        std::vector<std::pair<std::string, std::shared_ptr<ui::ViewController>>> open;
        for (const auto& o : options->open) {
            auto screen = app::makeOpenScreen(o, &error);
            ASSERT_TRUE(screen) << error;
            open.emplace_back(o.name(), std::move(screen));
        }
        if (settledFirst) {
            launch();  // the tab bar already shown, its feed's appearance run
        } else {
            delegate = std::make_shared<AppDelegate>();
            ui::Application::shared().launch(delegate, nlohmann::json::object());
        }
        app::startWindowRun(std::nullopt, std::move(open));
        host = std::make_unique<ui::DesktopHost>(ui::Device::screenSize(), source, sink);
        pass();
        d.useWindow(delegate->window());
        pass();
    }
    void pass() {
        host->step();
        d.settle();
        d.advance(1);
        host->step();
    }
    void click(gfx::Point at) {
        host->handleEvent(HostEvent::pointer(Type::PointerDown, at));
        host->handleEvent(HostEvent::pointer(Type::PointerUp, at));
        pass();
    }
    static gfx::Point centre(const ui::View& view) {
        const gfx::Rect r = view.convertRectToView(view.bounds(), nullptr);
        return {r.x() + r.width() / 2, r.y() + r.height() / 2};
    }
    std::shared_ptr<ui::NavigationController> homeStack() const {
        auto tabs = tabBar();
        return tabs ? std::dynamic_pointer_cast<ui::NavigationController>(tabs->selectedViewController()) : nullptr;
    }

    // The entries page on top of the home tab with its bar where the headless run has it: shown,
    // opaque, under the status bar, its back button on it, the page below it; no black band
    // over the join and review bar; and its back button takes the stack back to the feed.
    void expectEntriesPageWithItsBar(const std::shared_ptr<ui::NavigationController>& nav, size_t depth) {
        ASSERT_TRUE(nav);
        auto page = std::dynamic_pointer_cast<ActivityMainVC>(nav->topViewController());
        ASSERT_TRUE(page);
        EXPECT_EQ(nav->viewControllers().size(), depth);
        const gfx::Size screen = ui::Device::screenSize();
        auto bar = nav->navigationBar();
        EXPECT_FALSE(nav->isNavigationBarHidden());
        EXPECT_TRUE(bar->window());
        EXPECT_EQ(bar->convertRectToView(bar->bounds(), nullptr), gfx::Rect(0, 20, screen.width, 44));
        EXPECT_EQ(page->view()->convertRectToView(page->view()->bounds(), nullptr),
                  gfx::Rect(0, 64, screen.width, screen.height - 64));
        const auto& left = page->navigationItem().leftBarButtonItems();
        ASSERT_EQ(left.size(), 2u);
        auto back = left[1]->customView();
        ASSERT_TRUE(back);
        ASSERT_TRUE(back->window());
        EXPECT_TRUE(bar->convertRectToView(bar->bounds(), nullptr).contains(centre(*back)));

        // The 60 points above the bottom bar: the pages' own colour, never the black of the
        // scroll view behind them.
        const gfx::Image& frame = sink->last;
        ASSERT_TRUE(frame);
        long black = 0, all = 0;
        for (int y = static_cast<int>(screen.height) - 120; y < static_cast<int>(screen.height) - 64; ++y) {
            for (int x = 0; x < static_cast<int>(screen.width); ++x, ++all) {
                if ((frame.pixelARGB(x, y) & 0xFFFFFFu) == 0) ++black;
            }
        }
        EXPECT_EQ(black, 0) << "of " << all << " pixels";

        click(centre(*back));
        EXPECT_EQ(nav->viewControllers().size(), depth - 1);
    }

    std::shared_ptr<host_test::ScriptedSource> source = std::make_shared<host_test::ScriptedSource>();
    std::shared_ptr<host_test::PictureSink> sink = std::make_shared<host_test::PictureSink>();
    std::unique_ptr<ui::DesktopHost> host;
};

TEST_F(OpenedInWindow, TheEntriesPageHasItsBarAndBackButtonAndNoBlackBand) {
    for (bool settledFirst : {false, true}) {
        SCOPED_TRACE(settledFirst ? "opened once the tab bar had appeared" : "opened as the run starts");
        startWindow({"--open", "ActivityMainVC", "--input", "ifEnd=false", "--input", "activity_id=12"}, settledFirst);
        expectEntriesPageWithItsBar(homeStack(), 2);
        host.reset();
        restart();
    }
}

// The activity's home page opened by name, then its all-entries button: the page it pushes
// has its bar and back button too.
TEST_F(OpenedInWindow, TheEntriesPageOpenedFromTheActivityHomeHasItsBar) {
    startWindow({"--open", "ActivityHomeViewController"}, false);
    auto nav = homeStack();
    ASSERT_TRUE(nav);
    auto home = std::dynamic_pointer_cast<ActivityHomeViewController>(nav->topViewController());
    ASSERT_TRUE(home);
    EXPECT_FALSE(nav->isNavigationBarHidden());
    EXPECT_EQ(home->navigationItem().leftBarButtonItems().size(), 2u);
    ASSERT_TRUE(home->allWorkButton);
    click(centre(*home->allWorkButton));
    expectEntriesPageWithItsBar(nav, 3);
}

}  // namespace opened_in_window_test
