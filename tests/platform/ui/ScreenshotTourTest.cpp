/*
 * Tests for the screenshot tour, which walks a window through its first screen, each tab root and
 * any added stops, and writes one PNG per pictured stop into a folder. Each test builds screens
 * that fill themselves with a known colour, sets up the tour with steps, moves, a stage or an
 * after-tab hook, runs it, then reads back the written files, their pixels, the failed and
 * left-out lists, the log and the run loop's turn watch. The fixture sizes the window and the
 * desktop host alike and makes the window key before any test runs. A stop's picture is checked by
 * sampling a pixel, so the screens' colours identify which screen was shown.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/base/FileManager.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/FixedTextMeasurer.h"
#include "platform/gfx/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/DesktopHost.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenshotTour.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "support/TestEnv.h"

namespace screenshot_tour_test {

using gfx::Rect;

// A screen whose whole root view is one colour, so one sampled pixel tells which screen a picture
// shows.
struct ColourScreen : ui::ViewController {
    explicit ColourScreen(gfx::Color colour) : colour_(colour) {}
    void viewDidLoad() override { view()->setBackgroundColor(colour_); }
    // Held until viewDidLoad, where the view's background is set from it.
    gfx::Color colour_;
};

struct ScreenshotTourTest : ::testing::Test {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect(0, 0, 375, 667));
    // Same 375x667 size as the window; with 2 passed to the tour the pictures come out 750x1334
    // pixels.
    ui::DesktopHost host{{375, 667}, nullptr, nullptr};
    std::filesystem::path folder = test::tempDir() / "shots";

    void SetUp() override {
        // Installs a FixedTextMeasurer as the current text measurer before the window is shown.
        gfx::TextMeasurer::setCurrent(std::make_shared<gfx::FixedTextMeasurer>());
        window->makeKeyAndVisible();
    }
    // Reads a written PNG back so its pixels can be checked.
    static gfx::Image picture(const std::filesystem::path& file) { return gfx::Image::fromFile(file); }
};

// Three tabs (red, green, blue), each a navigation controller, with tab 1 (green) selected before
// the run.
TEST_F(ScreenshotTourTest, WritesTheFirstScreenEachTabRootAndTheExtraStops) {
    const gfx::Color colours[] = {gfx::Color::red(), gfx::Color::green(), gfx::Color::blue()};
    std::vector<std::shared_ptr<ui::ViewController>> tabs;
    for (const auto& colour : colours) {
        auto screen = std::make_shared<ColourScreen>(colour);
        screen->setTitle("tab");
        tabs.push_back(std::make_shared<ui::NavigationController>(screen));
    }
    auto tabBar = std::make_shared<ui::TabBarController>();
    tabBar->setViewControllers(tabs);
    // The tab bar sits inside a container, as an app's root may put it.
    auto root = std::make_shared<ui::ViewController>();
    // The usual containment order: add the child, add its view, then tell it it moved; the tour
    // has to find the tab bar below the root, not as the root.
    root->addChildViewController(tabBar);
    root->view()->addSubview(tabBar->view());
    tabBar->didMoveToParentViewController(root.get());
    window->setRootViewController(root);
    tabBar->setSelectedIndex(1);

    ui::ScreenshotTour tour(host, folder, 2);
    int extraRuns = 0;
    // A move runs like a step but writes no picture, so no nothing-to-show.png appears; it still
    // counts towards extraRuns.
    tour.addMove("nothing-to-show", [&](ui::ScreenshotTour&) {
        ++extraRuns;
        return true;
    });
    tour.addStep("back-to-first", [&](ui::ScreenshotTour& t) {
        ++extraRuns;
        // The step's result is whether the tap on the first item landed; it goes through the
        // host's pointer path, not by setting the index.
        return t.tapView(*tabBar->tabBar()->itemViews()[0]);
    });
    std::string error;
    ASSERT_TRUE(tour.run(&error)) << error;
    EXPECT_EQ(extraRuns, 2);

    std::vector<std::string> names;
    for (const auto& file : tour.written()) names.push_back(file.filename().string());
    // Order: the first screen, then tabs numbered from 1, then the added stops; the move leaves no
    // name behind.
    EXPECT_EQ(names, (std::vector<std::string>{"first.png", "tab-1.png", "tab-2.png", "tab-3.png", "back-to-first.png"}));
    EXPECT_FALSE(std::filesystem::exists(folder / "nothing-to-show.png"));

    // Each picture shows its tab: the taps went through the host's pointer path.
    const gfx::Color expected[] = {colours[1], colours[0], colours[1], colours[2], colours[0]};
    // Expected colours: first.png shows the selected green tab, the tabs follow in order, and
    // back-to-first shows red after its tap.
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const gfx::Image shot = picture(folder / names[i]);
        ASSERT_EQ(shot.pixelWidth(), 750);
        ASSERT_EQ(shot.pixelHeight(), 1334);
        // Pixel (375, 600) is point (187.5, 300) at the 2x size, the middle of the screen above
        // the bar.
        EXPECT_EQ(shot.colorAt(375, 600), expected[i]);
    }
    // The tour does not put the selection back: the last stop tapped the first tab.
    EXPECT_EQ(tabBar->selectedIndex(), 0u);
}

TEST_F(ScreenshotTourTest, WithoutATabBarOnlyTheFirstScreenAndAFolderThatCannotBeMadeIsAnError) {
    window->setRootViewController(std::make_shared<ColourScreen>(gfx::Color::yellow()));
    ui::ScreenshotTour tour(host, folder, 1);
    std::string error;
    ASSERT_TRUE(tour.run(&error)) << error;
    ASSERT_EQ(tour.written().size(), 1u);
    // A plain screen with no tab bar gives just first.png.
    EXPECT_EQ(picture(tour.written()[0]).colorAt(10, 300), gfx::Color::yellow());

    // A regular file where a folder is needed, so a-file/shots cannot be made and the run must
    // fail, naming the path.
    std::ofstream(test::tempDir() / "a-file") << "x";
    ui::ScreenshotTour blocked(host, test::tempDir() / "a-file" / "shots", 1);
    EXPECT_FALSE(blocked.run(&error));
    EXPECT_NE(error.find("a-file"), std::string::npos) << error;
}

// A screen that changes a moment after it appears: the first frame is logged when it is
// drawn, before the tour waits for that change to take its first picture.
struct LateChange : ColourScreen {
    LateChange() : ColourScreen(gfx::Color::yellow()) {}
    void viewDidAppear(bool) override {
        // Weak, so the delayed block does not keep the view alive; if the view is gone the change
        // is skipped.
        std::weak_ptr<ui::View> weak = view();
        // 0.3 s is within what settling runs (see the 0.35 s timer below), so the tour waits for
        // it before its first picture.
        base::RunLoop::main().after(0.3, [weak] {
            base::Log::line("late change");
            if (auto v = weak.lock()) v->setBackgroundColor(gfx::Color::blue());
        });
    }
};

TEST_F(ScreenshotTourTest, TheFirstFrameIsLoggedWhenDrawnNotWhenTheFirstPictureIsTaken) {
    window->setRootViewController(std::make_shared<LateChange>());
    base::LogCapture log;
    ui::ScreenshotTour tour(host, folder, 1);
    std::string error;
    ASSERT_TRUE(tour.run(&error)) << error;
    std::vector<std::string> lines;
    for (const auto& line : log.lines()) {
        // Only the first 20 characters are compared, so whatever follows "first frame" in that
        // line is not pinned down.
        if (line.find("first frame") != std::string::npos || line == "late change") lines.push_back(line.substr(0, 20));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"headless: first fram", "late change"}));
    // Blue proves the first picture came after the late change, even though the first-frame line
    // was logged before it.
    EXPECT_EQ(picture(folder / "first.png").colorAt(10, 300), gfx::Color::blue());
}

TEST_F(ScreenshotTourTest, StopsBeforeTheTabsReachTheBarAndTheAfterTabHookClosesWhatATapOpened) {
    // A cover screen first; a stop before the tabs replaces it with the tab bar.
    window->setRootViewController(std::make_shared<ColourScreen>(gfx::Color::yellow()));
    auto tabBar = std::make_shared<ui::TabBarController>();
    std::vector<std::shared_ptr<ui::ViewController>> tabs;
    for (const auto& colour : {gfx::Color::red(), gfx::Color::green()}) {
        tabs.push_back(std::make_shared<ui::NavigationController>(std::make_shared<ColourScreen>(colour)));
    }
    tabBar->setViewControllers(tabs);

    ui::ScreenshotTour tour(host, folder, 1);
    tour.addStep(
        "started",
        [&](ui::ScreenshotTour&) {
            // A BeforeTabs stop runs after first.png and before the tab pictures, so the tour sees
            // this new root's tabs.
            window->setRootViewController(tabBar);
            return true;
        },
        ui::ScreenshotTour::Stage::BeforeTabs);
    std::vector<size_t> closed;
    // Called after each tab's picture with the tab's zero-based index, as closed being {0, 1}
    // shows.
    tour.setAfterEachTab([&](ui::ScreenshotTour&, size_t index) {
        closed.push_back(index);
        // What a tap opened covers the bar; the hook takes it away again.
        auto nav = std::static_pointer_cast<ui::NavigationController>(tabBar->selectedViewController());
        // Popping to the root brings the bar back so the next tab can be tapped.
        if (nav->viewControllers().size() > 1) nav->popToRootViewControllerAnimated(false);
    });
    auto cover = std::make_shared<ColourScreen>(gfx::Color::blue());
    // While this cover is on top, the tab bar is hidden; started.png is therefore blue.
    cover->setHidesBottomBarWhenPushed(true);
    std::static_pointer_cast<ui::NavigationController>(tabs[0])->pushViewController(cover, false);

    std::string error;
    ASSERT_TRUE(tour.run(&error)) << error;
    std::vector<std::string> names;
    for (const auto& file : tour.written()) names.push_back(file.filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"first.png", "started.png", "tab-1.png", "tab-2.png"}));
    EXPECT_EQ(closed, (std::vector<size_t>{0, 1}));
    EXPECT_EQ(picture(folder / "first.png").colorAt(100, 300), gfx::Color::yellow());
    EXPECT_EQ(picture(folder / "started.png").colorAt(100, 300), gfx::Color::blue());
    EXPECT_EQ(picture(folder / "tab-2.png").colorAt(100, 300), gfx::Color::green());
    // The tour leaves the last tab it visited selected.
    EXPECT_EQ(tabBar->selectedIndex(), 1u);
}

TEST_F(ScreenshotTourTest, SettlingRunsTimersDueSoonButNotFarOnes) {
    int soon = 0, late = 0;
    // 0.35 s is counted as due soon, 30 s is not; neither is run until settle.
    auto a = base::RunLoop::main().after(0.35, [&] { ++soon; });
    auto b = base::RunLoop::main().after(30, [&] { ++late; });
    ui::ScreenshotTour tour(host, folder, 1);
    tour.settle();
    EXPECT_EQ(soon, 1);
    EXPECT_EQ(late, 0);
}

// A fake meter: the turn watch reads this total, and tourSpend adds to it, e.g. 350 ms adds
// 350,000,000 ns to both CPU and wall time.
base::TurnWatch::Reading gTourMeter;
base::TurnWatch::Reading tourMeter() { return gTourMeter; }
void tourSpend(double ms) {
    gTourMeter.cpuNs += static_cast<int64_t>(ms * 1e6);
    gTourMeter.wallNs += static_cast<int64_t>(ms * 1e6);
}

// Costs what the test says to draw.
struct CostlyDrawing : ui::View {
    using View::View;
    double drawMs = 0;
    // Each draw charges drawMs to the fake meter, so a frame costs what the test set.
    void draw(gfx::Context&, const Rect&) override { tourSpend(drawMs); }
};

// The tour's run is measured as a window's is: a stop's own work is a turn named after the
// stop, a picture's drawing a frame.
TEST_F(ScreenshotTourTest, AStopsWorkAndEachPicturesDrawingAreTurnsFromTheFirstFrameOn) {
    auto& watch = base::RunLoop::main().turnWatch();
    // Starts the meter at zero so totals from earlier tests do not carry over.
    gTourMeter = {};
    watch.setMeter(&tourMeter);
    auto screen = std::make_shared<CostlyDrawing>(Rect(0, 0, 375, 667));
    screen->drawMs = 10;
    window->addSubview(screen);
    ui::ScreenshotTour tour(host, folder, 1);
    tour.addStep("heavy-stop", [&](ui::ScreenshotTour&) {
        tourSpend(300);
        screen->drawMs = 20;
        return true;
    });
    tour.addStep("heavy-picture", [&](ui::ScreenshotTour&) {
        screen->drawMs = 350;
        // Forces a redraw at 350 ms; that frame outweighs the 300 ms stop in the first run.
        screen->setNeedsDisplay();
        return true;
    });
    std::string error;
    ASSERT_TRUE(tour.run(&error)) << error;
    // The frame (350 ms) beats the stop (300 ms), so the longest turn is reported as a frame.
    EXPECT_EQ(watch.closingLine(), "longest main-thread turn: 350 ms CPU, 350 ms wall (frame)");
    screen->drawMs = 0;
    // Clears the longest turn so the second run's 300 ms stop is not hidden by the earlier 350 ms
    // frame.
    watch.reset();
    ui::ScreenshotTour again(host, folder, 1);
    again.addStep("heavy-stop", [&](ui::ScreenshotTour&) {
        tourSpend(300);
        return true;
    });
    ASSERT_TRUE(again.run(&error)) << error;
    // With drawing free, the stop's own 300 ms work is the longest turn, named after the stop.
    EXPECT_EQ(watch.closingLine(), "longest main-thread turn: 300 ms CPU, 300 ms wall (tour stop heavy-stop)");
    // Detaches the fake meter so the main run loop's watch stops reading gTourMeter after this
    // test.
    watch.setMeter(nullptr);
}

}  // namespace screenshot_tour_test

namespace screenshot_tour_test {

TEST_F(ScreenshotTourTest, TheFolderHoldsOnlyTheLatestRunsPictures) {
    window->setRootViewController(std::make_shared<ColourScreen>(gfx::Color::yellow()));
    std::string error;
    {
        ui::ScreenshotTour first(host, folder, 1);
        first.addStep("extra", [](ui::ScreenshotTour&) { return true; });
        ASSERT_TRUE(first.run(&error)) << error;
    }
    // A file the tour did not write; it must survive the next run.
    std::ofstream(folder / "keep.png") << "not the tour's";
    ASSERT_TRUE(std::filesystem::exists(folder / "extra.png"));
    ui::ScreenshotTour second(host, folder, 1);
    ASSERT_TRUE(second.run(&error)) << error;
    // The earlier run's extra.png goes, keep.png stays, and .screenshots lists only this run's
    // files, one per line.
    EXPECT_FALSE(std::filesystem::exists(folder / "extra.png"));
    EXPECT_TRUE(std::filesystem::exists(folder / "first.png"));
    EXPECT_TRUE(std::filesystem::exists(folder / "keep.png"));
    EXPECT_EQ(base::FileManager::readFile(folder / ".screenshots").value_or(""), "first.png\n");
}

}  // namespace screenshot_tour_test

namespace screenshot_tour_test {

// No stop is passed over quietly: one that cannot get to what its name says (or a move that
// does not get there) is logged with its reason and fails the run, naming it, while the
// others are still pictured; one the run's circumstances leave out is logged and listed
// apart, and does not fail the run. A stop whose screen is still covered by an alert that an
// earlier stop left is not pictured and fails too.
TEST_F(ScreenshotTourTest, StopsThatDoNotGetThereAreLoggedAndNamedAndAlertsLeftBehindFailTheNextStop) {
    window->setRootViewController(std::make_shared<ColourScreen>(gfx::Color::yellow()));
    // No delegate; "Ok" is button 0, used to dismiss it after the run.
    auto alert = std::make_shared<ui::AlertView>("Error", "no camera", std::weak_ptr<ui::AlertViewDelegate>(), "Ok");
    ui::ScreenshotTour tour(host, folder, 1);
    tour.addStep("fine", [](ui::ScreenshotTour&) { return true; });
    tour.addStep("silent", [](ui::ScreenshotTour&) { return false; });
    // fail records the reason and its return is used as the step's result.
    tour.addStep("said-why", [](ui::ScreenshotTour& t) { return t.fail("the list stayed empty"); });
    // leaveOut lists the stop apart with its reason and does not fail the run.
    tour.addStep("no-service", [](ui::ScreenshotTour& t) { return t.leaveOut("the service did not answer"); });
    tour.addMove("stuck", [](ui::ScreenshotTour&) { return false; });
    // Its own alert is what it shows; the stop after it is covered by it.
    tour.addStep("alerting", [alert](ui::ScreenshotTour&) {
        // The alert is this stop's own screen, so alerting.png is still written; the next stop
        // finds it still up.
        alert->show();
        return true;
    });
    tour.addStep("covered", [](ui::ScreenshotTour&) { return true; });
    base::LogCapture log;
    std::string error;
    // Any failed stop fails the run; the left-out stop is not among the four counted in the error.
    EXPECT_FALSE(tour.run(&error));
    // Takes the alert down so it does not stay over the window after the test.
    alert->dismissWithClickedButtonIndex(0, false);

    std::vector<std::string> names;
    for (const auto& file : tour.written()) names.push_back(file.filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"first.png", "fine.png", "alerting.png"}));
    std::vector<std::string> failed, leftOut;
    for (const auto& miss : tour.failed()) failed.push_back(miss.name + ": " + miss.reason);
    for (const auto& miss : tour.leftOut()) leftOut.push_back(miss.name + ": " + miss.reason);
    EXPECT_EQ(failed, (std::vector<std::string>{"silent: its screen did not come up", "said-why: the list stayed empty",
                                                "stuck: it did not get there",
                                                "covered: the alert \"Error: no camera\" an earlier stop left covers it"}));
    EXPECT_EQ(leftOut, (std::vector<std::string>{"no-service: the service did not answer"}));
    EXPECT_EQ(error, "4 stops not pictured: silent (its screen did not come up), said-why (the list stayed empty), stuck (it did "
                     "not get there), covered (the alert \"Error: no camera\" an earlier stop left covers it); the 3 pictures "
                     "taken are in " + folder.string());
    EXPECT_TRUE(log.contains("headless: stop silent not pictured: its screen did not come up"));
    EXPECT_TRUE(log.contains("headless: stop no-service left out: the service did not answer"));
    // The closing summary groups left-out stops by reason with a count for each.
    EXPECT_TRUE(log.contains("headless: 1 stop left out (the service did not answer: 1)"));
    // The list of the run's pictures is written all the same.
    EXPECT_EQ(base::FileManager::readFile(folder / ".screenshots").value_or(""), "first.png\nfine.png\nalerting.png\n");
}

}  // namespace screenshot_tour_test
