/*
 * Checks the sticker shop's package list screen and its rows. The DownloadListRows tests drive a
 * bare JDownloadCell and JDownloadVC's banner height rule. The DownloadListTest fixture serves a
 * list reply through serveList and an empty banner list by default. Its open shows JDownloadVC in
 * a navigation controller and waits for both requests before rows are tapped. Downloads are
 * followed through JNetworkManager's isDownloadingPackage, the HUD on the screen's view, the user
 * defaults keys download_<id> and package, and the store records in the default context.
 */
#include <memory>
#include <string>

#include "ShopTestSupport.h"
#include "platform/base/Log.h"
#include "platform/gfx/Png.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "service/JNetworkManager.h"
#include "stickers/shop/JDownloadCell.h"
#include "stickers/shop/JDownloadDetailVC.h"
#include "stickers/shop/JDownloadVC.h"
#include "stickers/store/JExpressionFetcher.h"
#include "stickers/store/JExpressionPackageFetcher.h"

namespace {

using Action = JDownloadCell::ButtonAction;

// One list record. Its status is the package state behind the row's button, as in the table below.
// Its package_path "packages/<folder>.zip" is what tests serve at /app/packages/<folder>.zip. Its
// name "包<id>" and its description are the row's two texts.
nlohmann::json listEntry(int64_t id, const std::string& folder, int64_t status, int64_t version) {
    return {{"id", id},
            {"name", "包" + std::to_string(id)},
            {"package_path", "packages/" + folder + ".zip"},
            {"icon_path", "pictures/icon.png"},
            {"thumb_path", "pictures/thumb.png"},
            {"description", "说明"},
            {"status", status},
            {"version", version}};
}

class DownloadListTest : public shop_test::ShopTest {
protected:
    // With no banner entries the table gets no header, which the hostile-reply test relies on.
    // Tests that want a banner reply again with one.
    void SetUp() override {
        ShopTest::SetUp();
        service.reply("list_exp_cat_banner", test::FakeReply::json(R"({"result":[]})"));
    }

    void serveList(const nlohmann::json& entries) {
        service.reply("get_exp_list", test::FakeReply::json(nlohmann::json{{"version", 1}, {"result", entries}}.dump()));
    }

    // The test waits for both requests and then settles the run loop, so the rows are built from
    // the replies before row() is used.
    void open() {
        screen = std::dynamic_pointer_cast<JDownloadVC>(
            ui::ScreenRegistry::shared().make(JDownloadVC::kStoryboard, JDownloadVC::kIdentifier));
        driver.showInNavigation(screen);
        driver.waitFor([&] { return !requestsFor("get_exp_list").empty() && !requestsFor("list_exp_cat_banner").empty(); });
        driver.settle();
    }

    // Returns null when the table has made no cell for that row.
    std::shared_ptr<JDownloadCell> row(long index) {
        return std::dynamic_pointer_cast<JDownloadCell>(screen->mTableView()->cellForRowAtIndexPath({0, index}));
    }

    bool overlayShown() const { return ui::ProgressHUD::HUDForView(screen->view().get()) != nullptr; }

    // Settling runs the completion callbacks, and the extra HUD animation time lets a hidden HUD
    // leave the view. After that, overlayShown sees the end state.
    void waitForDownloadEnd(int64_t id) {
        driver.waitFor([&] { return !JNetworkManager::sharedManager()->isDownloadingPackage(id); });
        driver.settle();
        driver.advance(ui::ProgressHUD::kAnimationDuration);
    }

    test::UiDriver driver{test::UiDriver::kMediumScreen};
    std::shared_ptr<JDownloadVC> screen;
};

// Installed packages get Update or Delete. Otherwise, states -1 and 0 open the detail and 1 and 2
// download. An unknown state such as 7 does nothing, though its picture stays the download one.
TEST(DownloadListRows, TheButtonFollowsThePackageState) {
    struct Case {
        bool installed, update;
        int64_t state;
        Action action;
        const char* picture;
    } cases[] = {
        {true, true, 0, Action::Update, "jUpdate"},      {true, false, 1, Action::Delete, "Jdelete"},
        {false, false, -1, Action::Detail, "JdetailBtn"}, {false, false, 0, Action::Detail, "JdetailBtn"},
        {false, false, 1, Action::Download, "JdownloadBtn"}, {false, false, 2, Action::Download, "JdownloadBtn"},
        {false, false, 7, Action::None, "JdownloadBtn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " " + std::to_string(c.state));
        auto package = std::make_shared<JExpressionPackage>();
        package->packagePath = "packages/a.zip";
        package->expPackState = c.state;
        JDownloadCell cell;
        cell.setPackage(package);
        cell.setDownNeedUpdate(c.update);
        cell.setAlreadyDownloaded(c.installed);
        EXPECT_EQ(cell.buttonAction(), c.action);
        EXPECT_EQ(cell.downloadBtn()->imageForState(ui::ControlStateNormal).bitmap(), gfx::Image::named(c.picture).bitmap());
        // Checks that the picture exists, so the bitmap comparison above is not between two
        // missing pictures.
        ASSERT_TRUE(gfx::Image::named(c.picture));
    }
    // An archive the download would not write is not offered.
    for (const char* path : {"packages/", "packages/x.exe", "", "packages/.zip", "packages/..\\x.zip", "packages/...zip",
                             "packages/..zip", "packages/ .zip", "...zip"}) {
        // With state 1, each of these would be a Download by the table above. The path alone turns
        // it into None with a disabled button.
        auto package = std::make_shared<JExpressionPackage>();
        package->packagePath = path;
        package->expPackState = 1;
        JDownloadCell cell;
        cell.setPackage(package);
        cell.setAlreadyDownloaded(false);
        EXPECT_EQ(cell.buttonAction(), Action::None) << path;
        EXPECT_FALSE(cell.downloadBtn()->isEnabled()) << path;
    }
}

// The fill constraint exists only once the cell is downloading. The track is 66 points: 0.5 gives
// 33, both 1.0 and 1.5 give 66, and -1 gives 0. A value of 0.001, which would be 0.066, still
// shows 1 point.
TEST(DownloadListRows, TheFillGrowsFromTheTrackAndStaysOnIt) {
    JDownloadCell cell;
    EXPECT_FALSE(cell.progress2Constraint());
    cell.setIsDownloading(true);
    EXPECT_TRUE(cell.downloadBtn()->isHidden());
    EXPECT_FALSE(cell.progress1()->isHidden());
    for (auto [value, fill] : {std::pair{0.5, 33.0}, {0.001, 1.0}, {1.5, 66.0}, {-1.0, 0.0}, {1.0, 66.0}}) {
        cell.setProgress(value);
        EXPECT_EQ(*cell.progress2Constraint(), fill) << value;
    }
    cell.setIsDownloading(false);
    EXPECT_FALSE(cell.downloadBtn()->isHidden());
    EXPECT_TRUE(cell.progress2()->isHidden());
}

// The three phone widths give 182, 165 and 141. A width of 600 stays at 182, the 414 value.
TEST(DownloadListRows, TheBannerIsShorterOnNarrowerScreens) {
    EXPECT_EQ(JDownloadVC::headerHeightForWidth(414), 182);
    EXPECT_EQ(JDownloadVC::headerHeightForWidth(375), 165);
    EXPECT_EQ(JDownloadVC::headerHeightForWidth(320), 141);
    EXPECT_EQ(JDownloadVC::headerHeightForWidth(600), 182);
}

// A banner entry makes the header appear at 165, the value of headerHeightForWidth(375). Tapping
// shows the HUD at once, and the count request is a POST of exp_cat_id 31 sent without a cookie.
// Once the download is done, the HUD is gone, download_31 is true, the package key holds 31 and
// the row offers Delete.
TEST_F(DownloadListTest, ADownloadInstallsRemembersThePackageAndCounts) {
    service.replyAt("/app/packages/bear.zip", test::FakeReply::text(shop_test::packageZip("bear", 2), "application/zip"));
    service.reply("download_exp_cat", test::FakeReply::json(R"({"status":true})"));
    service.reply("list_exp_cat_banner",
                  test::FakeReply::json(R"({"result":[{"exp_cat_id":31,"banner_path":"pictures/b.png"}]})"));
    serveList(nlohmann::json::array({listEntry(31, "bear", 1, 1)}));
    open();
    EXPECT_EQ(screen->mTableView()->tableHeaderView(), screen->headerView());
    EXPECT_EQ(screen->headerView()->frame().height(), 165);
    ASSERT_TRUE(row(0));
    EXPECT_EQ(driver.rows().front().texts, (std::vector<std::string>{"包31", "说明"}));

    driver.tap(*row(0)->downloadBtn());
    EXPECT_TRUE(overlayShown());
    driver.waitFor([&] { return !requestsFor("download_exp_cat").empty(); });
    const auto count = requestsFor("download_exp_cat").front();
    EXPECT_EQ(count.method, "POST");
    EXPECT_EQ(count.value(), (nlohmann::json{{"exp_cat_id", 31}}));
    EXPECT_EQ(count.cookie, test::CookieHeader::Absent);

    waitForDownloadEnd(31);
    EXPECT_FALSE(overlayShown());
    EXPECT_TRUE(base::UserDefaults::standard().boolForKey("download_31"));
    EXPECT_EQ(base::UserDefaults::standard().integerForKey("package"), 31);
    EXPECT_EQ(row(0)->buttonAction(), Action::Delete);
}

// No archive is served at first, so the download fails. It leaves no HUD and no package key, and
// the button is unchanged. Then a file named bear.zip is written to the resources folder before
// the second tap, and the download still completes and sets download_31.
TEST_F(DownloadListTest, AFailedOrLeftoverDownloadNeverLeavesTheOverlayAndWritesNothing) {
    serveList(nlohmann::json::array({listEntry(31, "bear", 1, 1)}));
    open();
    // The archive is missing on the service: the download fails.
    driver.tap(*row(0)->downloadBtn());
    waitForDownloadEnd(31);
    EXPECT_FALSE(overlayShown());
    EXPECT_FALSE(base::UserDefaults::standard().objectForKey("package")) << "only an installed package is remembered";
    EXPECT_EQ(row(0)->buttonAction(), Action::Download);

    // An archive left from before: removed, and the download runs at once all the same.
    service.replyAt("/app/packages/bear.zip", test::FakeReply::text(shop_test::packageZip("bear", 2), "application/zip"));
    base::FileManager::writeAtomically(StickerPaths::jResourcesDirectory() / "bear.zip", "stale");
    driver.tap(*row(0)->downloadBtn());
    waitForDownloadEnd(31);
    EXPECT_FALSE(std::filesystem::exists(StickerPaths::jResourcesDirectory() / "bear.zip.stale"));
    EXPECT_FALSE(overlayShown());
    EXPECT_TRUE(base::UserDefaults::standard().boolForKey("download_31"));
}

// packageZip's third argument puts a manifest that is not a package into the archive, so the
// download arrives but the import fails. No flags, unpacked folder or archive are left, and the
// row offers an enabled Download again.
TEST_F(DownloadListTest, APackageThatCannotBeImportedIsOfferedAgain) {
    const std::string notAPackage = R"({"name": "bear", "entries": "none"})";
    service.replyAt("/app/packages/bear.zip",
                    test::FakeReply::text(shop_test::packageZip("bear", 2, &notAPackage), "application/zip"));
    serveList(nlohmann::json::array({listEntry(31, "bear", 1, 1)}));
    open();
    driver.tap(*row(0)->downloadBtn());
    waitForDownloadEnd(31);
    EXPECT_FALSE(overlayShown());
    EXPECT_FALSE(base::UserDefaults::standard().objectForKey("download_31"));
    EXPECT_FALSE(base::UserDefaults::standard().objectForKey("package"));
    EXPECT_FALSE(std::filesystem::exists(StickerPaths::jResourcesDirectory() / "bear"));
    EXPECT_FALSE(std::filesystem::exists(StickerPaths::jResourcesDirectory() / "bear.zip"));
    EXPECT_EQ(row(0)->buttonAction(), Action::Download);
    EXPECT_TRUE(row(0)->downloadBtn()->isEnabled());
}

// Both packages are installed. bear, listed at version 1, offers Delete, while cat, listed at
// version 4, offers Update. Each button asks through an alert before acting, and the refresh count
// rises by one for the delete and one for the update.
TEST_F(DownloadListTest, DeleteAndUpdateAskFirst) {
    shop_test::installPackage(31, "bear", 2);
    shop_test::installPackage(32, "cat", 2);
    serveList(nlohmann::json::array({listEntry(31, "bear", 1, 1), listEntry(32, "cat", 1, 4)}));
    open();
    auto context = JCoreDataManager::sharedManager()->defaultManagedObjectContext();
    ASSERT_EQ(row(0)->buttonAction(), Action::Delete);
    ASSERT_EQ(row(1)->buttonAction(), Action::Update);

    // "否" keeps the package.
    driver.tap(*row(0)->downloadBtn());
    ASSERT_EQ(driver.alerts().size(), 1u);
    EXPECT_EQ(driver.alerts().front()->message(), "是否要删除");
    driver.tapAlertButton("否");
    driver.advance(ui::AlertView::kDismissDuration);
    EXPECT_TRUE(JExpressionPackageFetcher::expressionPackageWithPackageID(31, context));

    driver.tap(*row(0)->downloadBtn());
    driver.tapAlertButton("是");
    driver.advance(ui::AlertView::kDismissDuration);
    EXPECT_FALSE(base::UserDefaults::standard().boolForKey("download_31"));
    EXPECT_FALSE(JExpressionPackageFetcher::expressionPackageWithPackageID(31, context));
    EXPECT_EQ(posted("shouldRefreshExpressionPackage"), 1u);
    EXPECT_EQ(row(0)->buttonAction(), Action::Download);

    // The update removes the old version and writes the new version number first: when its
    // download fails (the archive is missing here) the package can be downloaded again but is
    // no longer offered as an update.
    driver.tap(*row(1)->downloadBtn());
    EXPECT_EQ(driver.alerts().front()->message(), "是否更新");
    driver.tapAlertButton("是");
    waitForDownloadEnd(32);
    driver.advance(ui::AlertView::kDismissDuration);
    EXPECT_FALSE(overlayShown());
    EXPECT_FALSE(JExpressionPackageFetcher::expressionPackageWithPackageID(32, context));
    EXPECT_FALSE(base::UserDefaults::standard().boolForKey("download_32"));
    // 32_version takes the listed version, 4, even though the download failed.
    EXPECT_EQ(base::UserDefaults::standard().integerForKey("32_version"), 4);
    EXPECT_EQ(posted("shouldRefreshExpressionPackage"), 2u);
    EXPECT_EQ(row(1)->buttonAction(), Action::Download);

    // The next try downloads the new version; an update is not opened next in the panel.
    service.replyAt("/app/packages/cat.zip", test::FakeReply::text(shop_test::packageZip("cat", 3), "application/zip"));
    driver.tap(*row(1)->downloadBtn());
    waitForDownloadEnd(32);
    base::UserDefaults::standard().removeObjectForKey("package");
    // packageZip("cat", 3) gives the newly installed package three expressions.
    EXPECT_EQ(JExpressionFetcher::expressionsInExpressionPackage(
                  JExpressionPackageFetcher::expressionPackageWithPackageID(32, context), context)
                  .size(),
              3u);
    EXPECT_EQ(row(1)->buttonAction(), Action::Delete);
}

TEST_F(DownloadListTest, TheDetailOpensWithTheCheckInStateAndTheOverlayNeverStays) {
    // State 0 makes the row's button, and the row itself, lead to the detail through a
    // get_exp_info request.
    serveList(nlohmann::json::array({listEntry(40, "dog", 0, 1)}));
    shop_test::registerStandIn("PasteStoryBoard", "sbEnterJoinTopicVC", "join");
    service.reply("preview_exp", test::FakeReply::json(R"({"result":{"preview":[],"name":"狗"}})"));
    open();
    struct Case {
        const char* name;
        test::FakeReply reply;
    } failures[] = {{"status 0", test::FakeReply::json(R"({"status":0})")},
                    {"not JSON", test::FakeReply::text("oops")},
                    {"transport", test::FakeReply::json("{}", 500)}};
    // Each failing reply shows the HUD on the tap and then takes it away, leaving only the list on
    // the stack. Clearing the requests first makes the wait see this attempt's request.
    for (auto& c : failures) {
        SCOPED_TRACE(c.name);
        service.reply("get_exp_info", c.reply);
        service.clearRequests();
        driver.tapRow({0, 0});
        EXPECT_TRUE(overlayShown());
        driver.waitFor([&] { return !requestsFor("get_exp_info").empty(); });
        driver.settle();
        driver.advance(ui::ProgressHUD::kAnimationDuration);
        EXPECT_FALSE(overlayShown());
        EXPECT_EQ(driver.stack().size(), 1u);
    }

    // A good reply pushes the detail. Its mark state is read from the reply's result, with
    // "continue" going into continue_1, and butTag stays 0.
    service.reply("get_exp_info",
                  test::FakeReply::json(R"({"status":1,"result":{"type":2,"act_type":1,"join":1,"status":1,
                                             "continue":1,"user_times":3,"need_times":7}})"));
    service.clearRequests();
    driver.tap(*row(0)->downloadBtn());  // state 0: the check-in detail
    driver.waitFor([&] { return driver.stack().size() == 2; });
    EXPECT_EQ(requestsFor("get_exp_info").front().value(), (nlohmann::json{{"exp_cat_id", 40}}));
    driver.advance(ui::ViewController::kPushDuration + ui::ProgressHUD::kAnimationDuration);
    EXPECT_FALSE(overlayShown());
    auto detail = std::dynamic_pointer_cast<JDownloadDetailVC>(driver.stack().back());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->packageID(), 40);
    ASSERT_TRUE(detail->inputMarkState());
    EXPECT_EQ(detail->inputMarkState()->type, 2);
    EXPECT_EQ(detail->inputMarkState()->continue_1, 1);
    EXPECT_EQ(detail->inputMarkState()->need_times, 7);
    EXPECT_EQ(detail->butTag(), 0);
}

// The editor pushes the list from a screen without a bar (it hides the bar as it appears): the
// list and the package detail it opens show the bar, with their titles and the way back.
TEST_F(DownloadListTest, FromAScreenWithoutABarTheListAndTheDetailShowTheBar) {
    serveList(nlohmann::json::array({listEntry(40, "dog", 0, 1)}));
    service.reply("preview_exp", test::FakeReply::json(R"({"result":{"preview":[],"name":"狗"}})"));
    service.reply("get_exp_info", test::FakeReply::json(R"({"status":1,"result":{"type":2,"join":1,"status":1}})"));
    auto nav = driver.showInNavigation(std::make_shared<shop_test::StandInScreen>("editor"));
    nav->setNavigationBarHidden(true, false);
    screen = std::dynamic_pointer_cast<JDownloadVC>(ui::ScreenRegistry::shared().make(JDownloadVC::kStoryboard, JDownloadVC::kIdentifier));
    nav->pushViewController(screen, true);
    driver.advance(ui::ViewController::kPushDuration);
    driver.waitFor([&] { return screen->dataArray().size() == 1; });
    driver.settle();
    EXPECT_FALSE(nav->isNavigationBarHidden());
    EXPECT_EQ(screen->navigationItem().title(), "贴纸");
    ASSERT_TRUE(screen->navigationItem().leftBarButtonItem());
    EXPECT_EQ(screen->navigationItem().leftBarButtonItem()->title(), "返回");

    driver.tapRow({0, 0});
    driver.waitFor([&] { return driver.stack().size() == 3; });
    driver.advance(ui::ViewController::kPushDuration + ui::ProgressHUD::kAnimationDuration);
    ASSERT_TRUE(std::dynamic_pointer_cast<JDownloadDetailVC>(driver.stack().back()));
    EXPECT_FALSE(nav->isNavigationBarHidden());
}

TEST_F(DownloadListTest, HostileRepliesLeaveTheListAsItWas) {
    // The non-object entries "junk" and 7 are dropped, leaving one row. Each later reply is
    // malformed in a different way: a result that is an object, a bare array, and text that is not
    // JSON. viewWillAppear asks again each time, and the one row stays.
    serveList(nlohmann::json::array({listEntry(31, "bear", 1, 1), "junk", 7}));
    open();
    EXPECT_EQ(screen->dataArray().size(), 1u);
    for (const char* body : {R"({"result":{"a":1}})", "[1]", "not json"}) {
        service.reply("get_exp_list", test::FakeReply::text(body, "application/json"));
        service.clearRequests();
        screen->viewWillAppear(false);
        driver.waitFor([&] { return !requestsFor("get_exp_list").empty(); });
        driver.settle();
        EXPECT_EQ(screen->dataArray().size(), 1u) << body;
        EXPECT_FALSE(screen->mTableView()->tableHeaderView()) << "no banner in the reply, no header";
    }
}

// A banner wider than the header's proportions (750 × 300 in a 375 × 165 header) is shown
// whole: its left and right edges are both in the picture people see.
TEST_F(DownloadListTest, TheBannerIsShownToBothItsEdges) {
    // The picture is 750 × 300, with a 30-pixel red band at the left, a 30-pixel blue band at the
    // right and white between. Fitted to the 375-point width it is drawn at half size, so each
    // band is 15 points wide and a sample 2 points in lands inside it. Filling the 165-point
    // height instead would scale by 0.55 to 412.5 points wide and crop 18.75 points per side, more
    // than the 16.5-point bands.
    auto bitmap = gfx::Bitmap::create(750, 300);
    ASSERT_TRUE(bitmap);
    const uint32_t red = gfx::Color::red().argb32(), blue = gfx::Color::blue().argb32(),
                   white = gfx::Color::white().argb32();
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 750; ++x) bitmap->row(y)[x] = x < 30 ? red : x >= 720 ? blue : white;
    }
    const auto bytes = gfx::Png::encode(gfx::Image(bitmap));
    test::FakeReply picture;
    picture.body.assign(bytes.begin(), bytes.end());
    picture.contentType = "image/png";
    service.replyAt("/app/pictures/banner_750x300.png", picture);
    service.reply("list_exp_cat_banner",
                  test::FakeReply::json(R"({"result":[{"exp_cat_id":31,"banner_path":"pictures/banner_750x300.png"}]})"));
    serveList(nlohmann::json::array());
    open();
    // The banner picture is a request of its own; the extra second lets it reach the header before
    // the screenshot.
    driver.waitFor([&] { return !requestsFor("pictures/banner_750x300.png").empty(); });
    driver.settle();
    driver.advance(1);
    auto header = screen->mTableView()->tableHeaderView();
    ASSERT_TRUE(header);
    const gfx::Rect r = header->convertRectToView(header->bounds(), nullptr);
    EXPECT_EQ(r.size.height, 165);
    const gfx::Image shot = driver.screenshot(test::tempDir() / "package-list-banner.png");
    ASSERT_TRUE(shot);
    // scale is the shot's pixel width over the header's width in points. The sample row is the
    // header's middle line in those pixels.
    const double scale = shot.pixelWidth() / r.size.width;
    const int y = static_cast<int>((r.origin.y + r.size.height / 2) * scale);
    // 0xRRGGBB of the opaque shot at x (points) on the header's middle line.
    auto rgbAt = [&](double x) { return shot.bitmap()->pixel(static_cast<int>(x * scale), y) & 0xFFFFFFu; };
    EXPECT_EQ(rgbAt(r.origin.x + 2), 0xFF0000u);
    EXPECT_EQ(rgbAt(r.maxX() - 2), 0x0000FFu);
}

TEST_F(DownloadListTest, TheServicesWholeListIsShownPastAThousandPackages) {
    // The list comes whole, in one reply: every package is a row, none left out past the
    // 1,000th; a package listed twice is one package, refreshed by its later entry (as before).
    nlohmann::json entries = nlohmann::json::array();
    // Entry [1], which was id 2, is overwritten with a second entry for id 1, named 再来, at version
    // 2. The reply therefore has 1500 entries, id 1 twice and no id 2. The table still has 1500
    // rows, the store keeps one record for id 1 with the later name, and the first row shows that
    // name.
    for (int64_t id = 1; id <= 1500; ++id) entries.push_back(listEntry(id, "p" + std::to_string(id), 1, 1));
    entries[1] = listEntry(1, "again", 1, 2);
    entries[1]["name"] = "再来";
    serveList(entries);
    // The capture starts before open, so a "left out" message logged while the list loads would be
    // caught.
    base::LogCapture log;
    open();
    EXPECT_EQ(screen->mTableView()->numberOfRowsInSection(0), 1500);
    auto context = JCoreDataManager::sharedManager()->tempManagedObjectContext();
    const auto first = JExpressionPackageFetcher::expressionPackageWithPackageID(1, context);
    const auto last = JExpressionPackageFetcher::expressionPackageWithPackageID(1500, context);
    ASSERT_TRUE(first);
    ASSERT_TRUE(last);
    EXPECT_EQ(first->name, "再来");
    EXPECT_EQ(last->name, "包1500");
    EXPECT_FALSE(log.contains("left out"));
    EXPECT_EQ(driver.rows().front().texts, (std::vector<std::string>{"再来", "说明"}));
}

}  // namespace
