/*
 * Launches the placeholder application delegate against a sample service and runs a headless
 * screenshot tour over it, then checks the pictures written, the table rows' text and the
 * navigation stack. launch stores the service address in the shared settings before the
 * application starts, and returns the key window's root as a navigation controller. rowDetails
 * reads the root table's visible cells as "label: detail" strings. The second case aims the app at
 * a port that was just freed, so every row must report a failure.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/PlaceholderRoot.h"
#include "platform/base/Settings.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/DesktopHost.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenshotTour.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/Window.h"
#include "sample-service/SampleService.h"
#include "support/TestEnv.h"

// The placeholder root against the sample service, through the headless run.
namespace placeholder_root_test {

// Serves files from the sample resources under the source tree and drops every log line.
sample::ServiceOptions sampleOptions() {
    sample::ServiceOptions options;
    options.root = std::filesystem::path(ZGB_SOURCE_DIR) / "resources/sample";
    options.log = [](const std::string&) {};
    return options;
}

// One service for the whole program, never stopped: the app's pooled connections would hold
// a stop up for the service's keep-alive time.
sample::SampleService* sharedSampleService() {
    // The function-local static runs this lambda once, so every test gets the same service; a
    // failed start leaves nullptr, which each test's ASSERT_TRUE reports.
    static sample::SampleService* service = [] {
        auto* s = new sample::SampleService(sampleOptions());
        return s->start().ok() ? s : nullptr;
    }();
    return service;
}

struct PlaceholderRootTest : ::testing::Test {
    // A 375 by 667 point host shared by the tour and the launched window.
    ui::DesktopHost host{{375, 667}, nullptr, nullptr};

    std::shared_ptr<ui::NavigationController> launch(const std::string& base) {
        // Written before launch, so the address is in place when the delegate starts.
        base::Settings::shared().setString("serviceBaseAddress", base);
        ui::Application::shared().launch(placeholder::makeApplicationDelegate(), nlohmann::json::object());
        // Null when the root is not a navigation controller; both tests assert on it.
        return std::dynamic_pointer_cast<ui::NavigationController>(ui::Window::keyWindow()->rootViewController());
    }
    static std::vector<std::string> rowDetails(ui::NavigationController& nav) {
        // Takes the bottom of the stack, so rows come from the root list even after the tour has
        // pushed another controller.
        auto table = std::dynamic_pointer_cast<ui::TableViewController>(nav.viewControllers().front())->tableView();
        std::vector<std::string> out;
        for (const auto& cell : table->visibleCells()) {
            out.push_back(cell->textLabel()->text() + ": " + cell->detailTextLabel()->text());
        }
        return out;
    }
};

TEST_F(PlaceholderRootTest, ShowsTheSampleListsAndTheHeadlessRunPicturesThemAndAPushedList) {
    sample::SampleService* service = sharedSampleService();
    ASSERT_TRUE(service);
    auto nav = launch(service->appBase());
    ASSERT_TRUE(nav);

    ui::ScreenshotTour tour(host, test::tempDir() / "shots", 2);
    placeholder::addTourSteps(tour);
    std::string error;
    ASSERT_TRUE(tour.run(&error)) << error;
    // Exactly two files, named by the tour steps in the order they ran: the root, then the pushed
    // list.
    ASSERT_EQ(tour.written().size(), 2u);
    EXPECT_EQ(tour.written()[0].filename(), "first.png");
    EXPECT_EQ(tour.written()[1].filename(), "pushed.png");
    // The tour's scale of 2 turns the 375-point host width into 750 pixels.
    EXPECT_EQ(gfx::Image::fromFile(tour.written()[1]).pixelWidth(), 750);

    EXPECT_EQ(rowDetails(*nav), (std::vector<std::string>{"list_recommend_article: 6 entries", "list_friend_article: 6 entries",
                                                          "list_theme_main: 9 entries", "list_huodong: 1 entry"}));
    // Two controllers: the root list and the one the tour pushed, titled after the first row.
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(nav->topViewController()->title(), "list_recommend_article");
}

TEST_F(PlaceholderRootTest, AServiceThatDoesNotAnswerLeavesTheRowsFailedAndNothingToPush) {
    // A port nobody listens on: start a service to learn a free port, then stop it.
    auto service = std::make_unique<sample::SampleService>(sampleOptions());
    ASSERT_TRUE(service->start().ok());
    const std::string base = service->appBase();
    // Destroying the service frees the port, so base now names an address nobody answers.
    service.reset();
    auto nav = launch(base);

    ui::ScreenshotTour tour(host, test::tempDir() / "shots", 1);
    placeholder::addTourSteps(tour);
    std::string error;
    ASSERT_TRUE(tour.run(&error)) << error;
    EXPECT_EQ(tour.written().size(), 1u);
    // The output names the failing row, since a row that loaded lacks ": failed: ".
    for (const auto& row : rowDetails(*nav)) EXPECT_NE(row.find(": failed: "), std::string::npos) << row;
    // With no list loaded the push step has nothing to open, so only the root stays.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

}  // namespace placeholder_root_test
