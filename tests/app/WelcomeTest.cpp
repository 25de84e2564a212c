#include "AppFixture.h"

#include <filesystem>

#include "app/AppRun.h"
#include "app/ZPWelcomeVC.h"
#include "platform/gfx/DecodeBudget.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "support/TestEnv.h"

namespace app_welcome_test {

struct Welcome : AppTest {
    std::shared_ptr<ZPWelcomeVC> welcome() const {
        return std::dynamic_pointer_cast<ZPWelcomeVC>(d.window().rootViewController());
    }
};

TEST_F(Welcome, ThePageIndicatorFollowsTheOffsetAndTheFirstPageCannotBePulledRight) {
    launch();
    auto w = welcome();
    ASSERT_TRUE(w);
    auto& scroll = *w->scrollView();
    const double width = scroll.bounds().width();
    EXPECT_EQ(scroll.contentSize(), gfx::Size(4 * width, scroll.bounds().height()));
    struct Case {
        double x;
        double offsetAfter;
        int page;
    };
    for (const Case& c : {Case{-40, 0, 0}, Case{0.49 * width, 0.49 * width, 0}, Case{0.5 * width, 0.5 * width, 1},
                          Case{1.5 * width, 1.5 * width, 2}, Case{3 * width, 3 * width, 3}}) {
        SCOPED_TRACE(c.x);
        scroll.setContentOffset({c.x, 0});
        EXPECT_EQ(scroll.contentOffset().x, c.offsetAfter);
        EXPECT_EQ(w->pageControl()->currentPage(), c.page);
    }
}

// A tap beside the current dot moves the dot a page that way, and the pages go with it: the
// dot never names a page that is not shown.
TEST_F(Welcome, ATapOnTheIndicatorTurnsThePagesWithTheDot) {
    launch();
    auto w = welcome();
    ASSERT_TRUE(w);
    auto& scroll = *w->scrollView();
    const double width = scroll.bounds().width();
    const gfx::Rect dots = w->pageControl()->frame();
    const gfx::Point rightOfDots{dots.maxX() - 20, dots.midY()};
    const gfx::Point leftOfDots{dots.minX() + 20, dots.midY()};
    struct Step {
        gfx::Point at;
        int page;
    };
    for (const Step& step : {Step{rightOfDots, 1}, Step{rightOfDots, 2}, Step{leftOfDots, 1}, Step{rightOfDots, 2},
                             Step{rightOfDots, 3}, Step{rightOfDots, 3}}) {
        SCOPED_TRACE(step.page);
        d.tapAt(step.at);
        d.advance(1);
        EXPECT_EQ(w->pageControl()->currentPage(), step.page);
        EXPECT_EQ(scroll.contentOffset().x, step.page * width) << "the page the dot names is shown";
    }
}

TEST_F(Welcome, PicturesAndIndicatorFollowTheScreen) {
    struct Case {
        gfx::Size screen;
        const char* firstPicture;
        double indicatorBottom;
    };
    for (const Case& c : {Case{{320, 480}, "welcome_screen_4_0", 20}, Case{{320, 568}, "welcome_screen_0", 25},
                          Case{{414, 736}, "welcome_screen_0", 25}}) {
        SCOPED_TRACE(c.screen.height);
        base::Settings::shared().setNumber("screenWidth", c.screen.width);
        base::Settings::shared().setNumber("screenHeight", c.screen.height);
        auto w = std::make_shared<ZPWelcomeVC>();
        d.show(w);
        EXPECT_EQ(w->imageNames().front(), c.firstPicture);
        EXPECT_EQ(w->imageNames().back(), std::string(c.firstPicture).replace(std::string(c.firstPicture).size() - 1, 1, "4"));
        EXPECT_EQ(w->pageControl()->frame(), gfx::Rect(0, c.screen.height - c.indicatorBottom, c.screen.width, 20));
        EXPECT_EQ(w->startButton()->frame(),
                  gfx::Rect(3 * c.screen.width + (c.screen.width - 260) / 2, c.screen.height - 94, 260, 60));
        EXPECT_FALSE(gfx::Image::named(c.firstPicture).isNull());
    }
}

// The first frame decodes the page it shows; the page ahead follows on a worker, and a page
// scrolled to before its picture is ready shows it as soon as it is.
TEST_F(Welcome, OnlyTheShownPageAndTheNextAreDecodedAndAPageScrolledToShowsItsPictureWhenReady) {
    delegate = std::make_shared<AppDelegate>();
    ui::Application::shared().launch(delegate, nlohmann::json::object());
    auto w = std::dynamic_pointer_cast<ZPWelcomeVC>(delegate->window()->rootViewController());
    ASSERT_TRUE(w);
    w->view();
    const auto& pages = w->pageViews();
    ASSERT_EQ(pages.size(), 4u);
    auto shown = [&] {
        std::vector<bool> out;
        for (const auto& page : pages) out.push_back(!page->image().isNull());
        return out;
    };
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false, false})) << "the first frame";
    EXPECT_EQ(pages[0]->image().pixelWidth(), 750);
    EXPECT_EQ(pages[0]->image().pixelHeight(), 1334);
    d.useWindow(delegate->window());
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, false, false})) << "the page ahead, once the loop ran";

    auto& scroll = *w->scrollView();
    scroll.setContentOffset({3 * scroll.bounds().width(), 0});
    EXPECT_TRUE(pages[3]->image().isNull()) << "decoded off the main thread";
    d.settle();
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, false, true}));
    EXPECT_EQ(pages[3]->image().pixelWidth(), 750);
}

TEST_F(Welcome, StartRecordsTheVersionInstallsTheTabBarAndTheNextStartOpensItDirectly) {
    launch();
    auto w = welcome();
    ASSERT_TRUE(w);
    w->scrollView()->setContentOffset({3 * w->scrollView()->bounds().width(), 0});
    d.tap(*w->startButton());
    EXPECT_EQ(defaults().stringForKey(AppDelegate::kCurrentVersionKey), "1.0.1");
    EXPECT_FALSE(defaults().hasUnsavedChanges());
    ASSERT_TRUE(tabBar());
    EXPECT_TRUE(d.window().isKeyWindow());
    EXPECT_EQ(state().myTabController.lock(), tabBar());

    restart();
    launch();
    EXPECT_TRUE(tabBar());
}

// The run as the process does it: against the service, headless, pictures written, exit 0.
TEST_F(Welcome, TheHeadlessRunWritesTheMainScreensAndEndsWell) {
    const auto folder = test::tempDir() / "shots";
    gfx::Image::clearNamedCache();  // the artwork as a first start finds it: none decoded yet
    const auto decodedOnMain = gfx::DecodeBudget::bytesAskedOnMainThread();
    EXPECT_EQ(app::runApplication({"--headless", "--screenshots", folder.string()}), 0);
    // The main thread decodes the artwork it shows first (the first welcome page, the guide,
    // the tabs' pieces: some 30 MB of decodes) and no more: the welcome pages after the first,
    // 4 MB each, are decoded on workers as the tour pages through them.
    EXPECT_LT(gfx::DecodeBudget::bytesAskedOnMainThread() - decodedOnMain, 36u << 20) << "welcome pages decoded on the main thread";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".screenshots", "first.png", "guide.png", "tab-1.png", "tab-2.png", "tab-3.png",
                                               "tab-4.png", "tab-5.png", "welcome-1.png", "welcome-2.png", "welcome-3.png",
                                               "welcome-4.png"}));
    EXPECT_EQ(gfx::Image::fromFile(folder / "tab-2.png").pixelWidth(), 750);
    EXPECT_EQ(app::runApplication({"--no-such-option"}), 2);
}

}  // namespace app_welcome_test
