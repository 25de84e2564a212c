#include "platform/gfx/DecodeBudget.h"
#include "DetailFixture.h"

#include <fstream>

#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/ext/GradientProgressView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBarController.h"
#include "stickers/detail/GRExpDetailCollectionReusableView.h"
#include "stickers/store/DirectoryLocations.h"

namespace {

// Writes an 8 x 8 PNG for the sticker into package 12's download folder and returns a row pointing
// at it; the caller saves the row. The local path is relative, as ExpDownload/12/<id>.png.
std::shared_ptr<ExpItemsInfo> storedDetailSticker(int64_t id, const std::string& address, const gfx::Color& color) {
    auto folder = DirectoryLocations::applicationExpDownloadDirectory("12");
    const std::string name = std::to_string(id) + ".png";
    const auto bytes = gfx::Png::encode(gfx::Image::filled(8, 8, color));
    std::ofstream(*folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                           static_cast<std::streamsize>(bytes.size()));
    auto item = std::make_shared<ExpItemsInfo>();
    item->exp_cat_id = 12;
    item->exp_id = id;
    item->exp_path = address;
    item->exp_path_t = address;
    item->exp_local_path = "ExpDownload/12/" + name;
    item->exp_local_path_t = item->exp_local_path;
    return item;
}

// An empty string stands for a button with no title, so tests can expect an empty title.
std::string buttonTitle(const GRExpressionDetailCollectionViewController& detail) {
    return detail.bigButton()->currentTitle().value_or("");
}

// The title switches to 已下载 only when all eight stickers of the reply have rows with files.
TEST_F(DetailTest, APackageCountsAsStoredOnlyWhenEverySavedStickerIsThere) {
    struct Case {
        const char* name;
        int stored;
        bool savedFailed;  // one stored row carries "save_failed"
        const char* title;
    };
    // One stored row out of eight is not enough; eight rows where one holds save_failed instead of
    // a path also keep 全部下载.
    const Case cases[] = {{"all eight", 8, false, "已下载"}, {"one of eight", 1, false, "全部下载"},
                          {"all, one without a file", 8, true, "全部下载"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.reply("show_expression_cat", test::FakeReply::json(detailReply(0, 8)));
        // The database is opened before storing; it is also used at the end of the case to count
        // the rows.
        auto db = ExpressionDataBaseHelper::initWithCreateTable();
        for (int i = 1; i <= c.stored; ++i) {
            auto item = storedDetailSticker(1200 + i, service.url("/pics/s" + std::to_string(i) + ".png"), gfx::Color::red());
            // Only the first stored row is marked, so seven real rows remain.
            if (c.savedFailed && i == 1) item->exp_local_path = "save_failed";
            db->addEntireExpCatAndItems(std::nullopt, {item});
        }
        test::UiDriver d;
        auto detail = open(d);
        EXPECT_EQ(detail->title(), "小熊");
        EXPECT_EQ(detail->expListArray.size(), 8u);
        EXPECT_EQ(buttonTitle(*detail), c.title);
        // Only a downloaded package answers a tap with the hint to tap a sticker, rather than
        // starting a download.
        if (std::string(c.title) == "已下载") {
            d.tap(*detail->bigButton());
            EXPECT_EQ(d.hudText(), "请点击贴纸进行创作");
        }
        // Checks that opening the detail neither added nor dropped rows: one stored row stays one.
        EXPECT_TRUE(db->queryAllExpItemsByCatId(12).size() == static_cast<size_t>(c.stored));
        // Needed for the check above: without it the eight rows of the first case would still be
        // there when the second case expects one.
        std::filesystem::remove_all(*DirectoryLocations::applicationDataBaseDirectory());
    }
}

// The header and button follow act: 1 and 2 are check-in kinds, 3 and 0 are plain packages, and an
// unknown kind such as 5 gets no button title and no strip.
TEST_F(DetailTest, TheHeaderFollowsTheCheckInKind) {
    struct Case {
        int act, userData, days;
        const char* title;
        bool strip;
        std::string stripText;
        bool bar;
    };
    // Kind 2 with 3 of 7 days done shows the progress text and bar; with no days done the strip is
    // there but empty and no bar is made.
    const Case cases[] = {
        {1, 0, 0, "这就去打卡", true, "你尚未参加打卡活动，快来参与吧", false},
        {2, 3, 7, "这就去打卡", true, "当前打卡进度:3/7", true},
        {2, 0, 7, "这就去打卡", true, "", false},
        {3, 0, 0, "全部下载", false, "", false},
        {0, 0, 0, "全部下载", false, "", false},
        {5, 0, 0, "", false, "", false},
    };
    // Records the header height of kind 3 so the last check can prove that case was reached.
    double shortHeight = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.act) + " user_data " + std::to_string(c.userData));
        service.reply("show_expression_cat", test::FakeReply::json(detailReply(c.act, 4, c.userData, c.days)));
        test::UiDriver d;
        auto detail = open(d);
        // The header is the section-0 supplementary view of the collection view.
        auto header = std::dynamic_pointer_cast<GRExpDetailCollectionReusableView>(
            detail->collectionView()->supplementaryViewForElementKind(ui::CollectionElementKindSectionHeader,
                                                                     ui::IndexPath::forItem(0, 0)));
        ASSERT_TRUE(header);
        EXPECT_EQ(buttonTitle(*detail), c.title);
        const double w = d.screenSize().width;
        // The banner is (w - 10) * 14 / 31 high; the title block below it 154, the strip 12 more.
        EXPECT_NEAR(header->frame().size.height, (w - 10) * 14 / 31 + (c.strip ? 166 : 154), 1e-9);
        if (c.act == 3) shortHeight = header->frame().size.height;
        if (c.act == 1) {
            EXPECT_TRUE(d.findText(c.stripText));
        }
        if (c.act == 2 && c.bar) {
            ASSERT_TRUE(detail->progressLabel());
            EXPECT_EQ(detail->progressLabel()->text(), c.stripText);
            // The bar shows the share of days done: 3 / 7 is about 0.43.
            EXPECT_NEAR(detail->progressView()->progress(), 3.0 / 7, 1e-9);
        }
        // With user_data 0 no progress view exists at all, not an empty one.
        if (c.act == 2 && !c.bar) {
            EXPECT_FALSE(detail->progressView());
        }
        EXPECT_EQ(header->title()->text(), "小熊");
        EXPECT_EQ(header->status()->text(), "限时打卡");
    }
    // Fails if the kind-3 case never set the height.
    EXPECT_GT(shortHeight, 0);
}

// A signed-in download of eight stickers stores the package and records its id and kind in the app
// state.
TEST_F(DetailTest, DownloadingAllShowsProgressAndStoresThePackage) {
    service.reply("show_expression_cat", test::FakeReply::json(detailReply(0, 8)));
    signIn();
    test::UiDriver d;
    auto detail = open(d);
    // Keeps each distinct progress text in order, so the test sees the label's steps and its last
    // value.
    std::vector<std::string> progress;
    EXPECT_EQ(buttonTitle(*detail), "全部下载");
    d.tap(*detail->bigButton());
    // The label is polled while waiting; the wait ends when the app state names a downloaded
    // package.
    d.waitFor([&] {
        if (detail->progressLabel() && (progress.empty() || progress.back() != detail->progressLabel()->text())) {
            progress.push_back(detail->progressLabel()->text());
        }
        return AppState::shared().downloadedExpCatId != 0;
    });
    d.settle();
    ASSERT_FALSE(progress.empty());
    // The label counts stored pictures against the total, ending at 8 of 8.
    EXPECT_EQ(progress.back(), "当前下载进度：8/8");
    EXPECT_EQ(buttonTitle(*detail), "已下载");
    EXPECT_TRUE(detail->isExpPackDownloaded);
    EXPECT_EQ(AppState::shared().downloadedExpCatId, 12);
    EXPECT_EQ(AppState::shared().downloadedExpKindId, 3);
    auto db = ExpressionDataBaseHelper::initWithCreateTable();
    EXPECT_EQ(db->queryAllExpItemsByCatId(12).size(), 8u);
    // The hint appears 0.3 s after the download finishes.
    d.advance(0.3);
    EXPECT_EQ(d.hudText(), "请点击贴纸进行创作");
}

// The progress label is sized to its whole text and the bar starts 5 points to its right.
TEST_F(DetailTest, TheProgressBarsStartAfterTheirLabelsSoTheCountsShowWhole) {
    {
        SCOPED_TRACE("download of twelve");
        // Twelve stickers need four pictures beyond the fixture's eight.
        for (int i = 9; i <= 12; ++i) servePicture("/pics/s" + std::to_string(i) + ".png");
        service.reply("show_expression_cat", test::FakeReply::json(detailReply(0, 12)));
        signIn();
        test::UiDriver d;
        auto detail = open(d);
        d.tap(*detail->bigButton());
        // The wait ends when the label shows the finished count of twelve.
        d.waitFor([&] { return detail->progressLabel() && detail->progressLabel()->text() == "当前下载进度：12/12"; });
        d.settle();
        const auto& label = *detail->progressLabel();
        // The download label keeps its 145-point width; its text fits, so the bar starts at 145 +
        // 5 = 150.
        EXPECT_EQ(label.frame().size.width, 145);
        EXPECT_LE(label.sizeThatFits({0, 0}).width, 145);
        EXPECT_EQ(detail->progressView()->frame().x(), 150);
    }
    // For the check-in label 116 points is the designed width; longer counts make it grow.
    struct CheckIn {
        int done, days;
        const char* text;
        bool designWidth;  // the 116-pt label holds it
    };
    // 3/7 fits in 116, so the bar starts at 121; 12/30 and 100/100 need a wider label.
    for (const CheckIn& c : {CheckIn{3, 7, "当前打卡进度:3/7", true}, CheckIn{12, 30, "当前打卡进度:12/30", false},
                             CheckIn{100, 100, "当前打卡进度:100/100", false}}) {
        SCOPED_TRACE(c.text);
        service.reply("show_expression_cat", test::FakeReply::json(detailReply(2, 4, c.done, c.days)));
        test::UiDriver d;
        auto detail = open(d);
        ASSERT_TRUE(detail->progressLabel());
        const auto& label = *detail->progressLabel();
        EXPECT_EQ(label.text(), c.text);
        const double width = label.frame().size.width;
        if (c.designWidth) {
            EXPECT_EQ(width, 116);
            EXPECT_EQ(detail->progressView()->frame().x(), 121);
        } else {
            EXPECT_GT(width, 116);
        }
        EXPECT_LE(label.sizeThatFits({0, 0}).width, width);  // whole
        // In every case the bar starts 5 points past the label's actual width.
        EXPECT_EQ(detail->progressView()->frame().x(), width + 5);
    }
}

// One picture answering 404 still lets the count reach 3 of 3, but the package is not marked
// downloaded.
TEST_F(DetailTest, ADownloadWithAFailedPictureKeepsDownloadAll) {
    service.reply("show_expression_cat", test::FakeReply::json(detailReply(0, 3)));
    // Only the second sticker fails, so id 1202 is the one missing from the stored rows.
    service.replyAt("/pics/s2.png", test::FakeReply::text("gone", "text/plain", 404));
    signIn();
    test::UiDriver d;
    auto detail = open(d);
    d.tap(*detail->bigButton());
    d.waitFor([&] { return detail->progressLabel() && detail->progressLabel()->text() == "当前下载进度：3/3"; });
    d.settle();
    EXPECT_EQ(buttonTitle(*detail), "全部下载");
    EXPECT_FALSE(detail->isExpPackDownloaded);
    EXPECT_EQ(d.hudText(), "加载失败，请检查网络！");
    // Zero in the app state means no package was reported as downloaded.
    EXPECT_EQ(AppState::shared().downloadedExpCatId, 0);
    auto db = ExpressionDataBaseHelper::initWithCreateTable();
    // The two pictures that did arrive keep their rows.
    EXPECT_EQ(db->queryAllExpItemsByCatId(12).size(), 2u);
    EXPECT_FALSE(db->queryExpItemByCatId(12, 1202));
}

TEST_F(DetailTest, DownloadingWhileSignedOutOpensTheLoginContainer) {
    service.reply("show_expression_cat", test::FakeReply::json(detailReply(0, 2)));
    test::UiDriver d;
    auto detail = open(d);
    // Counted after open() so only requests caused by the tap are seen.
    const size_t before = service.requestCount();
    d.tap(*detail->bigButton());
    d.settle();
    d.advance(ui::ViewController::kPushDuration);
    // Only the login factory has run; the theme factory was not asked for.
    ASSERT_EQ(standIns.size(), 1u);
    EXPECT_EQ(d.stack().back(), standIns.front());
    EXPECT_EQ(standIns.front()->restorationIdentifier(), "sbLoginRegisterVC");
    EXPECT_TRUE(standIns.front()->hidesBottomBarWhenPushed());
    // The tap makes one request, the check of the package; no picture is fetched.
    EXPECT_EQ(service.requestCount(), before + 1);  // the check only, no pictures
    EXPECT_EQ(buttonTitle(*detail), "全部下载");
}

// The package loads, then the service fails, so the check made by the tap gets a 500.
TEST_F(DetailTest, ANetworkFailureBeforeADownloadKeepsDownloadAll) {
    service.reply("show_expression_cat", test::FakeReply::json(detailReply(0, 2)));
    signIn();
    test::UiDriver d;
    auto detail = open(d);
    // Replacing the reply after open() keeps the first load intact and fails only the later
    // request.
    service.reply("show_expression_cat", test::FakeReply::text("down", "text/plain", 500));
    d.tap(*detail->bigButton());
    d.settle();
    EXPECT_EQ(d.hudText(), "加载失败，请检查网络！");
    EXPECT_EQ(buttonTitle(*detail), "全部下载");
}

// A tapped sticker is posted as a picture notification, the presented navigation stack is
// dismissed and the sticker's row and use history are updated.
TEST_F(DetailTest, ATappedStickerIsPostedAndThePresentedStackCloses) {
    struct Case {
        const char* name;
        bool stored;
        bool sameAddress;
        uint32_t color;
    };
    // Red means the stored file was used; green means the picture was fetched from the service,
    // which happens when the stored row has an older address or no row exists.
    const Case cases[] = {{"stored, same address", true, true, gfx::Color::red().argb32()},
                          {"stored, changed address", true, false, gfx::Color::green().argb32()},
                          {"not stored", false, false, gfx::Color::green().argb32()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.reply("show_expression_cat", test::FakeReply::json(detailReply(0, 2)));
        auto db = ExpressionDataBaseHelper::initWithCreateTable();
        if (c.stored) {
            // The changed-address case stores the row under /pics/old.png while the reply names
            // /pics/s1.png.
            const std::string address = c.sameAddress ? service.url("/pics/s1.png") : service.url("/pics/old.png");
            db->addEntireExpCatAndItems(std::nullopt, {storedDetailSticker(1201, address, gfx::Color::red())});
        }
        test::UiDriver d;
        auto root = std::make_shared<ui::ViewController>();
        d.show(root);
        // Made directly rather than from the registry, with the package id set by its setter, and
        // shown inside a presented navigation stack.
        auto detail = std::make_shared<GRExpressionDetailCollectionViewController>();
        detail->setExpPackID(12);
        auto nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        nav->pushViewController(detail, false);
        root->presentViewController(nav, true);
        d.settle();
        // Two seconds cover the present animation and the first-appearance spinner.
        d.advance(2);
        // Clears notifications from loading so the first one left comes from the tap.
        d.clearNotifications();
        auto cell = detail->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0));
        ASSERT_TRUE(cell);
        // The count of bytes decoded on the main thread is taken before the tap so the check after
        // it sees only the tap's decoding.
        const auto onMain = gfx::DecodeBudget::bytesAskedOnMainThread();
        d.tap(*cell);
        d.waitFor([&] { return !d.notifications().empty(); });
        // The saved sticker is decoded on a worker.
        EXPECT_EQ(gfx::DecodeBudget::bytesAskedOnMainThread(), onMain);
        const auto posted = d.notifications().front();
        EXPECT_EQ(posted.name, "NOTICE_TIE_TIE_ZHAO_PIAN");
        const auto* picture = std::any_cast<gfx::Image>(&posted.attachment);
        ASSERT_TRUE(picture);
        // The pixel at 4, 4 is inside both the 8 x 8 stored image and the 16 x 16 served one.
        EXPECT_EQ(picture->pixelARGB(4, 4), c.color);
        d.advance(ui::ViewController::kPresentDuration);
        // After the dismiss animation nothing is presented by the root any more.
        EXPECT_FALSE(root->presentedViewController());
        auto row = db->queryExpItemByCatId(12, 1201);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->exp_path, c.sameAddress ? service.url("/pics/s1.png") : service.url("/pics/s1.png"));
        // The tapped sticker is first in the use history.
        EXPECT_EQ(db->queryExpUsed().front()->exp_id, 1201);
        // Removed so the next case opens a database without this case's rows.
        std::filesystem::remove_all(*DirectoryLocations::applicationDataBaseDirectory());
    }
}

// Pushed without a presented stack, the sticker is posted and no spinner is left on screen
// afterwards.
TEST_F(DetailTest, OutsideAPresentedStackTheSpinnerGoesAfterTheSticker) {
    service.reply("show_expression_cat", test::FakeReply::json(detailReply(0, 1)));
    test::UiDriver d;
    auto detail = open(d);
    auto cell = detail->collectionView()->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0));
    ASSERT_TRUE(cell);
    d.tap(*cell);
    // Waits only for a notification name, not its content.
    d.waitFor([&] { return !d.notificationNames().empty(); });
    d.advance(1);
    // One second after the post, no HUD remains.
    EXPECT_TRUE(d.huds().empty());
}

TEST_F(DetailTest, GoingToTheCheckIn) {
    struct Case {
        const char* name;
        int64_t fromFlag;
        int themeId;
        size_t stackAfter;  // screens on the stack
        bool themePushed;
    };
    // Stack sizes count the plain screen below: popping leaves 1, pushing the theme screen makes 3
    // and doing nothing stays at 2.
    const Case cases[] = {{"from the theme page: back", 1, 55, 1, false},
                          {"a theme: pushed", 0, 55, 3, true},
                          {"no theme: nothing", 0, 0, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's list lives through all cases, so it is emptied before each one.
        standIns.clear();
        service.reply("show_expression_cat", test::FakeReply::json(detailReply(1, 2, 0, 0, c.themeId)));
        test::UiDriver d;
        auto detail = open(d, c.fromFlag);
        d.tap(*detail->bigButton());
        // Each case waits one push animation for the pop or push to finish.
        d.advance(ui::ViewController::kPushDuration);
        EXPECT_EQ(d.stack().size(), c.stackAfter);
        EXPECT_EQ(!standIns.empty(), c.themePushed);
        if (c.themePushed) {
            EXPECT_EQ(standIns.front()->restorationIdentifier(), "zpThemeDetailNewVC");
            // The theme screen is handed only two values: the theme id from the reply and a
            // fromFlag of 1.
            EXPECT_EQ(standIns.front()->inputs.size(), 2u);
            EXPECT_EQ(standIns.front()->integer("theme_id"), 55);
            EXPECT_EQ(standIns.front()->integer("fromFlag"), 1);
        }
    }
}

// The guide mask shows once for each version string, built as short version and build joined by a
// dot, and only when the detail sits inside a tab bar.
TEST_F(DetailTest, TheGuideShowsOnceAVersionAndOnlyInsideATabBar) {
    service.reply("show_expression_cat", test::FakeReply::json(detailReply(0, 2)));
    // Version 2.1 with build 90 gives the string 2.1.90.
    base::Settings::shared().setString("shortVersion", "2.1");
    base::Settings::shared().setString("build", "90");
    {
        test::UiDriver d;
        auto detail = open(d);  // no tab bar: nothing, the version is taken all the same
        EXPECT_FALSE(detail->guideMask());
        // Even with no tab bar the version is stored under expDetailMaskShow in the showMask
        // dictionary, so this version never shows the guide later.
        const auto stored = base::UserDefaults::standard().dictionaryForKey("showMask");
        EXPECT_EQ((*stored)["expDetailMaskShow"], "2.1.90");
    }
    // Build 91 makes 2.1.91, a version not yet stored, so the guide can show again.
    base::Settings::shared().setString("build", "91");
    // Round 0 shows the guide; round 1 has the same version stored and shows none.
    for (int round = 0; round < 2; ++round) {
        test::UiDriver d;
        auto tabs = std::make_shared<ui::TabBarController>();
        auto nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        tabs->setViewControllers({nav});
        d.show(tabs);
        auto detail = std::make_shared<GRExpressionDetailCollectionViewController>();
        detail->setExpPackID(12);
        nav->pushViewController(detail, false);
        d.settle();
        d.advance(0.5);
        // Half a second after appearing the guide decides whether to show.
        EXPECT_EQ(static_cast<bool>(detail->guideMask()), round == 0);
        if (round == 0) {
            EXPECT_TRUE(detail->guideMask()->isDescendantOfView(tabs->view().get()));
            // The mask is tapped only after 1.5 s more; the tap removes it.
            d.advance(1.5);
            d.tap(*detail->guideMask());
            d.settle();
            EXPECT_FALSE(detail->guideMask());
        }
    }
}

// Replies whose result is a list, an object without the detail fields, or a top-level array leave
// the list empty and the button untitled.
TEST_F(DetailTest, ADetailReplyOfTheWrongShapeShowsNothingNew) {
    for (const char* body : {R"({"status":true,"result":[1,2]})", R"({"status":true,"result":{"name":"x"}})", "[]"}) {
        SCOPED_TRACE(body);
        service.reply("show_expression_cat", test::FakeReply::json(body));
        test::UiDriver d;
        auto detail = open(d);
        EXPECT_TRUE(detail->expListArray.empty());
        EXPECT_EQ(buttonTitle(*detail), "");
    }
}

TEST_F(DetailTest, ASignedInUserGetsTheEditorAndOthersTheLogin) {
    service.reply("show_expression_cat", test::FakeReply::json(detailReply(0, 1)));
    ui::ScreenRegistry::shared().registerInterfaceScreen("CameraContainerVC",
                                                         [] { return std::make_shared<DetailStandIn>(); });
    test::UiDriver d;
    auto detail = open(d);
    detail->showCamera();
    d.advance(ui::ViewController::kPushDuration);
    EXPECT_EQ(standIns.size(), 1u);  // the login container
    signIn();
    detail->showCamera();
    d.advance(ui::ViewController::kPresentDuration);
    auto presented = std::dynamic_pointer_cast<ui::NavigationController>(detail->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_TRUE(presented->isNavigationBarHidden());
    EXPECT_TRUE(std::dynamic_pointer_cast<DetailStandIn>(presented->topViewController()));
}

}  // namespace
