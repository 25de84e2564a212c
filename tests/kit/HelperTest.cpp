/*
 * Checks the kit's static Helper functions against the manual clock, a main run loop that is
 * advanced by hand, and a fake service. The areas covered are relative-time labels, count units,
 * result messages on a progress overlay, stored user defaults, web pictures, device model numbers
 * and corner radii. Time inputs are built by formatting the clock's now minus an offset, so the
 * expected labels follow whatever the clock holds. The overlay fixture shows a spinner on a page
 * before each helper call, then advances the loop to watch the overlay hide. Cases run from tables
 * and stream the input into each failure message.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "kit/DatetimeInterval.h"
#include "kit/Helper.h"
#include "platform/base/Clock.h"
#include "platform/base/Date.h"
#include "platform/base/DateFormatter.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/UserDefaults.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/WebImage.h"
#include "platform/ui/Window.h"
#include "support/FakeService.h"
#include "support/TestEnv.h"

namespace helper_test {

// A server time `secondsAgo` before the clock's now (negative: in the future).
std::string serverTimeAgo(double secondsAgo) {
    // Formatting to whole seconds drops any fraction of the offset, so whole-day offsets keep the
    // same clock time on an earlier day.
    return base::Date::format(base::Date::now() - secondsAgo, "yyyy-MM-dd HH:mm:ss");
}

TEST(HelperRelativeTime, HandleTimeBoundaries) {
    // The manual clock starts at 2026-06-10 08:00:00 in Asia/Shanghai.
    ASSERT_EQ(serverTimeAgo(0), "2026-06-10 08:00:00");
    struct Case {
        double secondsAgo;
        const char* expected;
    };
    // The table fixes these limits: up to 60 s is 刚刚, minutes through 3600 s, hours through 86400
    // s, days through 259200 s (3 days), then a date. A future time counts by its distance, so
    // −7200 reads 2小时前. Worked example: 259201 s back lands three days earlier at 07:59:59 in the
    // same year, so MM-dd gives 06-07; 400 days back is in the previous year, so it prints as
    // yy-MM-dd.
    const Case cases[] = {
        {0, "刚刚"},           {60, "刚刚"},          {61, "1分钟前"},       {3599, "59分钟前"},
        {3600, "60分钟前"},    {3601, "1小时前"},     {86400, "24小时前"},   {86401, "1天前"},
        {259200, "3天前"},     {259201, "06-07"},     {-7200, "2小时前"},    {-30, "刚刚"},
        {400 * 86400.0, "25-05-06"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Helper::handleTime(serverTimeAgo(c.secondsAgo)), c.expected) << c.secondsAgo;
    }
    // Text that is not a full date and time falls back to 刚刚 rather than failing. This includes
    // the empty string, a date with no time, and a month of 13.
    for (const char* unreadable : {"", "yesterday", "2026-06-10", "2026-13-01 00:00:00"}) {
        EXPECT_EQ(Helper::handleTime(unreadable), "刚刚") << unreadable;
    }
    // Early in a year, four days back is last year's date.
    test::clock().setWall(*base::Date::parse("2026-01-02 12:00:00") - test::clock().now());
    // This time is 4 days and 1 s back, which is past the 3-day limit and in the year before, so
    // it prints with the two-digit year.
    EXPECT_EQ(Helper::handleTime("2025-12-29 11:59:59"), "25-12-29");
}

TEST(HelperRelativeTime, CommentCellsCountDaysForEverAndFutureIsNow) {
    struct Case {
        double secondsAgo;
        const char* expected;
    };
    // Comment cells use other limits. Minutes start at 60 s, hours at 3600 s and days at 86400 s,
    // and there is no switch to a date: 10 days stays 10天前. Any future time reads 刚刚.
    const Case cases[] = {
        {59, "刚刚"},     {60, "1分钟前"},    {3599, "59分钟前"}, {3600, "1小时前"},
        {86399, "23小时前"}, {86400, "1天前"}, {10 * 86400.0, "10天前"}, {-10 * 86400.0, "刚刚"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stringOfdatetimeIntervalSinceNow(serverTimeAgo(c.secondsAgo)), c.expected) << c.secondsAgo;
    }
    EXPECT_EQ(stringOfdatetimeIntervalSinceNow("not a time"), "刚刚");
    // A caller's formatter of another form reads nothing.
    EXPECT_EQ(stringOfdatetimeIntervalSinceNowWithFormatter(serverTimeAgo(7200), base::DateFormatter("MM-dd")),
              "刚刚");
}

TEST(HelperCounts, KAndMUnitsTruncate) {
    // Counts of 1000 and over divide down and drop the remainder: 1999 gives 1K, 999999 gives 999K
    // and 2500000 gives 2M. Below 1000, negatives included, the number prints unchanged.
    const std::pair<int64_t, const char*> cases[] = {{-5, "-5"},        {0, "0"},       {999, "999"},
                                                     {1000, "1K"},      {1999, "1K"},   {999999, "999K"},
                                                     {1000000, "1M"},   {2500000, "2M"}};
    for (const auto& [count, expected] : cases) EXPECT_EQ(Helper::getNumberByUnit(count), expected) << count;
}

// Each test gets a fresh 375 × 667 window holding a page under a 64-pt top band. SetUp makes the
// window key and adds the page, so overlays have a visible parent.
struct HelperResultMessage : ::testing::Test {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(gfx::Rect(0, 0, 375, 667));
    std::shared_ptr<ui::View> page = std::make_shared<ui::View>(gfx::Rect(0, 64, 375, 603));
    std::shared_ptr<ui::ProgressHUD> hud;

    void SetUp() override {
        window->makeKeyAndVisible();
        window->addSubview(page);
    }
    // The screen's own spinner, as it runs while a request is out.
    void showSpinner() {
        // hud is replaced on every call, so each case starts from the same indeterminate spinner
        // labelled 加载中.
        hud = ui::ProgressHUD::showHUDAddedTo(page.get(), true);
        hud->setLabelText("加载中");
    }
};

TEST_F(HelperResultMessage, EachOperationAndTypeSaysItsTextAndGoesAway) {
    enum Op { Delete, Follow, Permission, Report, Comment, Recommend };
    struct Case {
        Op op;
        long type;
        long add;
        const char* text;    // nullptr: the overlay is left as the caller left it
        const char* detail;  // "" none
        bool detailFont16;
    };
    // Rows with nullptr text use types that the helper leaves alone (5, 2, 4 and −1 here). For
    // those the overlay must keep the caller's spinner.
    const Case cases[] = {
        {Delete, 0, 0, "已删除", "", false},
        {Delete, 1, 0, "删除失败", "", false},
        {Delete, 5, 0, nullptr, "", false},
        {Follow, 1, 1, "关注失败", "", false},
        {Follow, 0, 1, "感谢关注", "", false},
        {Follow, 2, 1, nullptr, "", false},
        {Permission, 0, 0, "设置成功", "", false},
        {Permission, 1, 0, "设置失败", "", false},
        {Report, 0, 0, "感谢您的帮助", "Zing小管家将尽快核实并处理", true},
        {Report, 1, 0, "举报失败", "", false},
        {Report, 2, 0, "官方推荐，举报失败", "", false},
        {Report, 3, 0, "加入黑名单成功", "", false},
        {Report, 4, 0, nullptr, "", false},
        {Comment, 0, 0, "评论成功", "", false},
        {Comment, 1, 0, "评论失败", "", false},
        {Recommend, 0, 0, "推荐成功", "", true},
        {Recommend, 1, 0, "推荐失败", "", false},
        {Recommend, -1, 0, nullptr, "", false},
    };
    for (const auto& c : cases) {
        showSpinner();
        switch (c.op) {
        case Delete: Helper::showMBProgressHUDByCustomView(hud.get(), c.type); break;
        case Follow: Helper::showMBProgressHUDByCustomViewTypeAdd(hud.get(), c.type, c.add); break;
        case Permission: Helper::showPermissionMBProgressHUDByCustomView(hud.get(), c.type); break;
        case Report: Helper::showReportMBProgressHUDByCustomView(hud.get(), c.type); break;
        case Comment: Helper::showCommentMBProgressHUDByCustomView(hud.get(), c.type); break;
        case Recommend: Helper::showRecommendMBProgressHUDByCustomView(hud.get(), c.type); break;
        }
        const std::string what = std::to_string(c.op) + "/" + std::to_string(c.type);
        if (!c.text) {
            // The caller's spinner stays, and stays on screen.
            EXPECT_EQ(hud->mode(), ui::ProgressHUDMode::Indeterminate) << what;
            EXPECT_EQ(hud->labelText(), "加载中") << what;
            // Five seconds is far past the 0.8-s hide delay, which shows that no hide was
            // scheduled. The test removes the overlay itself so the next case starts clean.
            base::RunLoop::main().advance(5);
            EXPECT_TRUE(hud->isShown()) << what;
            hud->removeFromSuperview();
            continue;
        }
        EXPECT_EQ(hud->mode(), ui::ProgressHUDMode::Text) << what;
        EXPECT_EQ(hud->labelText(), c.text) << what;
        EXPECT_EQ(hud->detailsLabelText(), c.detail) << what;
        // Only the report thanks and the recommend success set a 16-pt system font on the detail
        // label.
        if (c.detailFont16) {
            EXPECT_EQ(hud->detailsLabelFont(), gfx::Font::system(16)) << what;
        }
        EXPECT_TRUE(hud->isShown()) << what;
        EXPECT_EQ(hud->superview(), page) << what;
        // At 0.79 s the overlay must still show, because the hide begins at 0.8 s.
        base::RunLoop::main().advance(0.79);
        EXPECT_TRUE(hud->isShown()) << what;
        // 0.79 + 0.01 reaches the hide, kAnimationDuration covers the fade, and the last 0.01 lets
        // the removal run. After that the overlay has left its page.
        base::RunLoop::main().advance(0.01 + ui::ProgressHUD::kAnimationDuration + 0.01);
        EXPECT_FALSE(hud->isShown()) << what;
        EXPECT_EQ(hud->superview(), nullptr) << what;
    }
}

TEST_F(HelperResultMessage, AnUnfollowAddsNoTextAndRemovesTheOverlay08sLater) {
    showSpinner();
    // Type 0 with add 0 changes neither text nor mode, but it still schedules the hide, so the
    // overlay is gone after 0.8 s plus the fade.
    Helper::showMBProgressHUDByCustomViewTypeAdd(hud.get(), 0, 0);
    EXPECT_EQ(hud->labelText(), "加载中");
    EXPECT_EQ(hud->mode(), ui::ProgressHUDMode::Indeterminate);
    EXPECT_TRUE(hud->isShown());
    base::RunLoop::main().advance(0.8 + ui::ProgressHUD::kAnimationDuration + 0.01);
    EXPECT_EQ(hud->superview(), nullptr);
    // No overlay: nothing happens (and nothing is made).
    Helper::showMBProgressHUDByCustomView(nullptr, 0);
    EXPECT_TRUE(ui::ProgressHUD::allHUDsForView(page.get()).empty());
}

TEST(HelperUserDefaults, SettingAndRemovingFlushAtOnce) {
    auto& defaults = base::UserDefaults::standard();
    // Flush counts are taken relative to a start value, since the shared store may already have
    // flushed in earlier tests.
    const int before = defaults.flushCount();
    Helper::setUserDefaultValue({{"a", 1}}, "dict");
    EXPECT_EQ(defaults.flushCount(), before + 1);
    EXPECT_FALSE(defaults.hasUnsavedChanges());
    EXPECT_EQ(Helper::getUserDefaultValueForKey("dict"), nlohmann::json({{"a", 1}}));
    Helper::removeUserDefaultObjectForkey("dict");
    EXPECT_EQ(defaults.flushCount(), before + 2);
    EXPECT_EQ(Helper::getUserDefaultValueForKey("dict"), std::nullopt);
    // Reopened from its file: the flushed state is there.
    base::UserDefaults::setStandard(nullptr);
    // The value comes first and the key second, so this stores "text" under the key "kept".
    Helper::setUserDefaultValue("text", "kept");
    base::UserDefaults::setStandard(nullptr);
    EXPECT_EQ(Helper::getUserDefaultValueForKey("kept"), nlohmann::json("text"));
}

TEST(HelperWebPicture, FadesInOnlyFromTheNetworkAndRefusesOtherSchemes) {
    test::FakeService service;
    auto bytes = gfx::Image::filled(4, 4, gfx::Color::red()).pngData();
    service.replyAt("/pics/red.png", test::FakeReply::text(std::string(bytes.begin(), bytes.end()), "image/png"));
    // A fresh shared loader starts with an empty memory cache, so the first case must fetch over
    // the network.
    net::ImageLoader::setShared(std::make_shared<net::ImageLoader>());
    const gfx::Image placeholder = gfx::Image::filled(2, 2, gfx::Color::blue());
    auto& loop = base::RunLoop::main();

    struct Case {
        const char* name;
        std::string url;
        bool picture;  // the fetched picture lands (else the placeholder stays)
        bool fades;
    };
    // Order matters here: the memory-cache case reuses the picture the network case stored, so it
    // gets the image without a fade. The placeholder is 2 px wide and the fetched picture 4 px,
    // which is how the width check tells them apart.
    const Case cases[] = {
        {"network", service.url("pics/red.png"), true, true},
        {"memory cache", service.url("pics/red.png"), true, false},
        {"file address", "file:///etc/passwd", false, false},
        {"no scheme", "pics/red.png", false, false},
    };
    for (const auto& c : cases) {
        auto view = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, 40, 40));
        Helper::setSdWebImageWithCompletionAnimationURLPlaceholderImage(view.get(), c.url, placeholder);
        // Lets the fake service's reply and the loader's completion run before anything is
        // checked.
        loop.runUntilIdle();
        EXPECT_EQ(view->image().pixelWidth() == 4, c.picture) << c.name;
        if (!c.picture) {
            EXPECT_TRUE(view->image().sameBitmap(placeholder)) << c.name;
        }
        EXPECT_EQ(view->layer()->animationForKey(ui::kWebImageFadeKey) != nullptr, c.fades) << c.name;
    }
}

TEST(HelperDevice, ModelNumberByMachineIdentifier) {
    // The machine string is read through the shared settings. The listed identifiers map to 1–7,
    // and any other string maps to 99, including 5,1 (whose neighbour 5,2 is 7) and x86_64.
    const std::pair<const char*, int64_t> cases[] = {
        {"iPhone1,1", 1}, {"iPhone1,2", 2}, {"iPhone2,1", 3}, {"iPhone3,1", 4}, {"iPhone3,2", 5},
        {"iPhone4,1", 6}, {"iPhone5,2", 7}, {"iPhone5,1", 99}, {"x86_64", 99},
    };
    for (const auto& [machine, number] : cases) {
        base::Settings::shared().setString("machine", machine);
        // A new capture starts before each call, so it holds only the log line naming this
        // machine.
        base::LogCapture log;
        EXPECT_EQ(Helper::deviceModel(), number) << machine;
        EXPECT_TRUE(log.contains(std::string("device model = ") + machine)) << machine;
    }
}

TEST(HelperViews, CornerRadiusClipsToTheLayer) {
    auto view = std::make_shared<ui::View>(gfx::Rect(0, 0, 40, 40));
    // Setting a radius also turns on masksToBounds, so content is clipped to the rounded corners.
    Helper::setLayerCornerRadius(view.get(), 6);
    EXPECT_EQ(view->layer()->cornerRadius(), 6);
    EXPECT_TRUE(view->layer()->masksToBounds());
    Helper::setLayerCornerRadius(nullptr, 6);  // nothing to do
}

}  // namespace helper_test
