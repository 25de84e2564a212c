// The theme page: loading and paging, the theme context, the join, the check-in hand-back,
// the change lists made elsewhere, the floating join button.
#include "ThemesTestSupport.h"

#include "model/ZPMarkUploadReturn.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Button.h"

namespace themes_test {
namespace {

// The first appearance asks for page 0 exactly once, signed out or signed in. A later push and pop
// shows the page again without a new request. The page number is sent as a number and the theme id
// as 31.
TEST_F(ThemePageTest, FirstAppearanceLoadsPageZeroOnceSignedInOrNot) {
    for (bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn);
        if (signedIn) signIn(10001);
        const size_t before = requestsFor("show_singlepic2_theme").size();
        open();
        // A second appearance does not ask again.
        auto other = std::make_shared<ui::ViewController>();
        driver.navigation()->pushViewController(other, true);
        driver.advance(ui::ViewController::kPushDuration);
        driver.tapBack();
        driver.advance(ui::ViewController::kPushDuration);
        driver.settle();
        const auto asked = requestsFor("show_singlepic2_theme");
        ASSERT_EQ(asked.size(), before + 1);
        EXPECT_EQ(asked.back().value(), json::parse(R"({"page":0, "theme_id":31})"));
    }
}

// Scrolled to its end, the list ends above the floating join button.
TEST_F(ThemePageTest, TheLastRowScrollsClearOfTheFloatingJoinButton) {
    open();
    auto list = page->mainTableView;
    ASSERT_GT(list->contentSize().height, list->bounds().height());
    const double buttonTop = page->joinThemeBtn->frame().minY();
    EXPECT_EQ(buttonTop, page->view()->bounds().height() - 90);
    list->setContentOffset(list->maximumContentOffset());
    EXPECT_LE(list->contentSize().height - list->contentOffset().y, buttonTop);
}

// Page 0 sets the title, the table header, the join picture and the camera context. The context
// and title are then changed by hand, and pages 1 to 3 are loaded. Page 3 carries another record,
// but the title, the context and package 12 stay. Page 3 adds one post to the four, making 5.
TEST_F(ThemePageTest, PageZeroSetsTitleJoinPictureHeaderAndContextLaterPagesNone) {
    open();
    EXPECT_EQ(page->title(), "每日一画");
    ASSERT_TRUE(page->headerView);
    EXPECT_EQ(page->mainTableView->tableHeaderView(), page->headerView);
    EXPECT_TRUE(page->joinThemeBtn->imageForState(ui::ControlStateNormal).sameBitmap(gfx::Image::named("topicUpon")));
    const auto context = AppState::shared().dictionaryForThemeCamera();
    EXPECT_EQ(context, json::parse(R"({"AppTopicTitle":"每日一画","AppTopicTheme":31,"AppTopicExp":12,"AppTopicExpKind":4})"));

    AppState::shared().dictionaryForThemeCamera() = json::object();
    page->setTitle("别的");
    service.replyWhen("show_singlepic2_theme", "page", "3", ok(themeRecord(json::array({themePost(803, 10002, "第3天", 1)}), 0, 99)));
    showPagesOneAndTwo();
    page->refreshPullUp();
    driver.waitFor([&] { return page->mPage() == 3; });
    driver.settle();
    EXPECT_EQ(page->title(), "别的");
    EXPECT_EQ(AppState::shared().dictionaryForThemeCamera(), json::object());
    EXPECT_EQ(page->themeDetailData->theme_exp_id, 12);
    EXPECT_EQ(page->arrayAllVidOra.size(), 5u);
}

// A page with no posts hides the footer and is not counted. A pull-down with one post brings the
// footer back and replaces the two posts with it.
TEST_F(ThemePageTest, EmptyPageHidesFooterAndNextPullDownShowsItAndReplacesTheList) {
    open();
    EXPECT_FALSE(page->refreshFooter()->isHidden());
    page->refreshPullUp();
    driver.waitFor([&] { return page->refreshFooter()->isHidden(); });
    driver.settle();
    // An empty page is not counted: the page number stays at the last page with posts.
    EXPECT_EQ(page->mPage(), 0);
    EXPECT_EQ(page->arrayAllVidOra.size(), 2u);

    service.reply("show_singlepic2_theme", ok(themeRecord(json::array({themePost(900, 10002, "新", 0)}))));
    page->refreshHeader()->beginRefreshing();
    driver.waitFor([&] { return !page->arrayAllVidOra.empty() && page->arrayAllVidOra[0]->vidOra_id == 900; });
    // The footer is back: shown, or already asking for page 1 again at the end of the short list.
    EXPECT_TRUE(!page->refreshFooter()->isHidden() || requestsFor("show_singlepic2_theme").size() > 3);
    ASSERT_EQ(page->arrayAllVidOra.size(), 1u);
    EXPECT_EQ(post(0).vidOra_id, 900);
    EXPECT_EQ(page->mainTableView->numberOfSections(), 1);
}

// An empty pull-down leaves no sections at all and hides the footer, because there is nothing more
// to load.
TEST_F(ThemePageTest, PullDownWithNoPostsEmptiesTheTableToo) {
    open();
    ASSERT_EQ(page->mainTableView->numberOfSections(), 2);
    service.reply("show_singlepic2_theme", ok(themeRecord(json::array())));
    page->refreshHeader()->beginRefreshing();
    driver.waitFor([&] { return page->arrayAllVidOra.empty(); });
    driver.settle();
    EXPECT_EQ(page->mainTableView->numberOfSections(), 0);
    EXPECT_TRUE(page->refreshFooter()->isHidden());
}

// Page 3 answers with text that is not JSON. The page number stays 2 and the four posts stay. The
// failure notice still shows at 1.4 s and is gone by 1.9 s. The next pull-up, the fifth request
// after pages 0, 1, 2 and the failed 3, asks for page 3 again.
TEST_F(ThemePageTest, FailedPullUpKeepsThePageAndShowsTheFailureForOneAndAHalfSeconds) {
    open();
    service.replyWhen("show_singlepic2_theme", "page", "3", test::FakeReply::json("not json"));
    showPagesOneAndTwo();
    page->refreshPullUp();
    driver.waitFor([&] { return driver.hudText() == "加载失败，请检查网络！"; });
    EXPECT_EQ(page->mPage(), 2);
    EXPECT_EQ(page->arrayAllVidOra.size(), 4u);
    driver.advance(1.4);
    EXPECT_EQ(driver.hudText(), "加载失败，请检查网络！");
    driver.advance(0.5);
    driver.settle();
    EXPECT_EQ(driver.hudText(), "");
    page->refreshPullUp();
    waitForAction("show_singlepic2_theme", 5);
    EXPECT_EQ(requestsFor("show_singlepic2_theme").back().value().value("page", -1), 3);
}

// With two posts, section 1 is the last. Showing its rows asks for the next page only while the
// footer is shown. With the footer hidden nothing is sent.
TEST_F(ThemePageTest, LastSectionComingIntoViewLoadsTheNextPageOnlyWhenIdleAndNotEnded) {
    open();
    auto& table = *page->mainTableView;
    struct Case {
        const char* name;
        bool footerHidden;
        bool asks;
    };
    for (const Case& c : {Case{"footer hidden", true, false}, Case{"idle", false, true}}) {
        SCOPED_TRACE(c.name);
        page->refreshFooter()->setHidden(c.footerHidden);
        const size_t before = requestsFor("show_singlepic2_theme").size();
        auto cell = std::make_shared<ui::TableViewCell>();
        page->willDisplayCell(table, *cell, ui::IndexPath::forRow(0, 1));
        driver.settle();
        if (c.asks) waitForAction("show_singlepic2_theme", before + 1);
        EXPECT_EQ(requestsFor("show_singlepic2_theme").size(), before + (c.asks ? 1 : 0));
    }
    // Rows of an earlier section never ask.
    driver.waitFor([&] { return page->refreshFooter()->isHidden(); });
    driver.settle();
    page->refreshFooter()->setHidden(false);
    const size_t before = requestsFor("show_singlepic2_theme").size();
    auto cell = std::make_shared<ui::TableViewCell>();
    page->willDisplayCell(table, *cell, ui::IndexPath::forRow(0, 0));
    driver.settle();
    EXPECT_EQ(requestsFor("show_singlepic2_theme").size(), before);
}

// A later page whose posts are not a list is a failed page: the notice, the same page asked
// again. The last rows showing again after it (a reload, a like) ask nothing more until the
// person scrolls; a page that adds no posts ends the list until the next pull-down.
TEST_F(ThemePageTest, AFailedPageIsAskedAgainOnlyAfterAScrollAndAnEmptyOneEndsTheList) {
    open();
    showPagesOneAndTwo();
    auto& table = *page->mainTableView;
    const long last = table.numberOfSections() - 1;
    // Feeds the page a display of the last section's first row, as if it scrolled into view.
    auto showLastRows = [&] {
        auto cell = std::make_shared<ui::TableViewCell>();
        page->willDisplayCell(table, *cell, ui::IndexPath::forRow(0, last));
        driver.settle();
    };
    // The first queued reply has an object where the list should be, which counts as a failure.
    // The second has an empty list, which ends the list.
    service.queueReply("show_singlepic2_theme", ok(json{{"list", json::object()}}));
    service.queueReply("show_singlepic2_theme", ok(json{{"list", json::array()}}));
    const size_t before = requestsFor("show_singlepic2_theme").size();
    showLastRows();
    waitForAction("show_singlepic2_theme", before + 1);
    EXPECT_EQ(requestsFor("show_singlepic2_theme").back().value().value("page", -1), 3);
    EXPECT_EQ(driver.hudText(), "加载失败，请检查网络！");
    EXPECT_FALSE(page->refreshFooter()->isHidden());
    EXPECT_EQ(page->mPage(), 2);
    // Twenty more displays without a drag send nothing; the failed page waits for the person to
    // scroll.
    for (int turn = 0; turn < 20; ++turn) {
        showLastRows();
        driver.advance(0.5);
    }
    EXPECT_EQ(requestsFor("show_singlepic2_theme").size(), before + 1);

    // The person scrolls: the last rows coming into view ask the same page again; it is empty.
    page->scrollViewWillBeginDragging(table);
    showLastRows();
    waitForAction("show_singlepic2_theme", before + 2);
    EXPECT_EQ(requestsFor("show_singlepic2_theme").back().value().value("page", -1), 3);
    EXPECT_TRUE(page->refreshFooter()->isHidden());
    EXPECT_EQ(page->mPage(), 2);
    // Even with drags, an ended list asks nothing more and keeps its four posts.
    for (int turn = 0; turn < 20; ++turn) {
        page->scrollViewWillBeginDragging(table);
        showLastRows();
        driver.advance(0.5);
    }
    EXPECT_EQ(requestsFor("show_singlepic2_theme").size(), before + 2);
    EXPECT_EQ(page->arrayAllVidOra.size(), 4u);
}

// With the replies held: a pull-up during a pull-down asks nothing; a pull-up on its way when a
// pull-down starts is dropped when it comes (its page belonged to the list replaced).
TEST_F(ThemePageTest, OnePageOnItsWayAndAPullDownSupersedesAPullUp) {
    // Page 3 is answered with a post (803). The test shows that answer never lands, because the
    // pull-down replaces the list.
    open();
    service.replyWhen("show_singlepic2_theme", "page", "3", ok(json{{"list", json::array({themePost(803, 10002, "第3天", 1)})}}));
    auto ids = [&] {
        std::vector<int64_t> out;
        for (const auto& post : page->arrayAllVidOra) out.push_back(post->vidOra_id);
        return out;
    };
    service.hold("show_singlepic2_theme");
    page->refreshHeader()->beginRefreshing();
    // Request 2 is the pull-down, after the first load. The pull-up started while it is held sends
    // nothing and does not stay refreshing.
    driver.waitFor([&] { return requestsFor("show_singlepic2_theme").size() == 2; });
    page->refreshFooter()->beginRefreshing();
    driver.advanceWhileInFlight(0.5);
    EXPECT_EQ(requestsFor("show_singlepic2_theme").size(), 2u);
    EXPECT_FALSE(page->refreshFooter()->isRefreshing());
    service.release("show_singlepic2_theme");
    driver.settle();
    EXPECT_FALSE(page->refreshHeader()->isRefreshing());
    EXPECT_EQ(ids(), (std::vector<int64_t>{801, 802}));

    // Pages 1 and 2 are requests 3 and 4, and the held pull-up is request 5, asking page 3. The
    // pull-down that follows is request 6. After release, page 3's answer is dropped: only 801 and
    // 802 remain, with the page number back at 0.
    showPagesOneAndTwo();
    EXPECT_EQ(ids(), (std::vector<int64_t>{801, 802, 811, 812}));
    service.hold("show_singlepic2_theme");
    page->refreshFooter()->beginRefreshing();
    driver.waitFor([&] { return requestsFor("show_singlepic2_theme").size() == 5; });
    page->refreshHeader()->beginRefreshing();
    driver.waitFor([&] { return requestsFor("show_singlepic2_theme").size() == 6; });
    service.release("show_singlepic2_theme");
    driver.settle();
    EXPECT_EQ(requestsFor("show_singlepic2_theme")[4].value().value("page", -1), 3);
    EXPECT_FALSE(page->refreshHeader()->isRefreshing());
    EXPECT_FALSE(page->refreshFooter()->isRefreshing());
    EXPECT_EQ(ids(), (std::vector<int64_t>{801, 802}));
    EXPECT_EQ(page->mPage(), 0);
}

// Signed out, join pushes the login screen and leaves the cleared camera context empty.
TEST_F(ThemePageTest, JoinSignedOutPushesTheLoginContainerAndWritesNothing) {
    open();
    AppState::shared().dictionaryForThemeCamera() = json::object();
    page->joinThemeBtnEvent(*page->joinThemeBtn);
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    EXPECT_EQ(driver.stackTitles().back(), "sbLoginRegisterVC");
    EXPECT_EQ(AppState::shared().dictionaryForThemeCamera(), json::object());
}

// Registers the camera screens so the join can build them. The container is kept to check it
// becomes the root of the presented navigation.
TEST_F(ThemePageTest, JoinSignedInPresentsTheCameraFlowAndWritesTheContext) {
    auto& registry = ui::ScreenRegistry::shared();
    std::shared_ptr<StandInScreen> container;
    registry.registerScreen("Camera", "CameraContainerVC", [&container] {
        container = std::make_shared<StandInScreen>("CameraContainerVC");
        return container;
    });
    registry.registerScreen("Camera", "CameraNavigationC", [] { return std::make_shared<StandInCameraNavigation>(); });
    signIn(10001);
    open();
    AppState::shared().dictionaryForThemeCamera() = json::object();
    page->joinThemeBtnEvent(*page->joinThemeBtn);
    driver.advance(ui::ViewController::kPresentDuration);
    driver.settle();
    ASSERT_FALSE(driver.presented().empty());
    auto nav = std::dynamic_pointer_cast<StandInCameraNavigation>(driver.presented().back());
    ASSERT_TRUE(nav);
    ASSERT_TRUE(container);
    // The container must be the first screen of the presented navigation.
    EXPECT_EQ(nav->viewControllers().front(), container);
    EXPECT_EQ(AppState::shared().dictionaryForThemeCamera(),
              json::parse(R"({"AppTopicTitle":"每日一画","AppTopicTheme":31,"AppTopicExp":12,"AppTopicExpKind":4})"));
}

// The page is made from the registry but never shown, so no record is loaded. Setting
// currentUserId directly takes the signed-in path. The context then holds the theme id alone.
TEST_F(ThemePageTest, JoinBeforeTheFirstPageWritesOnlyTheThemeId) {
    page = std::dynamic_pointer_cast<ZpThemeDetailNewVC>(ui::ScreenRegistry::shared().make("Secondary", "zpThemeDetailNewVC"));
    ASSERT_TRUE(page);
    ui::setValueForKey(page.get(), "theme_id", int64_t{31});
    page->currentUserId = 10001;
    page->joinThemeBtnEvent(*std::make_shared<ui::Button>());
    EXPECT_EQ(AppState::shared().dictionaryForThemeCamera(), json::parse(R"({"AppTopicTheme":31})"));
}

// On return, a stored check-in state is acted on only when it parses. "1-3-5-1" and "1-13-15-1"
// each ask check_progress once more and remove the key. "garbage" asks nothing and is left stored.
// The wait before the loop lets the first check_progress, from opening, finish.
TEST_F(ThemePageTest, ReturnWithAStoredCheckInStateRereadsTheProgressAndRemovesIt) {
    signIn(10001);
    open();
    waitForAction("check_progress", 1);
    struct Case {
        const char* stored;
        bool read;
    };
    for (const Case& c : {Case{"1-3-5-1", true}, Case{"1-13-15-1", true}, Case{"garbage", false}}) {
        SCOPED_TRACE(c.stored);
        base::UserDefaults::standard().setString(ZPMarkUploadReturn::kMarkStateKey, c.stored);
        const size_t before = requestsFor("check_progress").size();
        auto other = std::make_shared<ui::ViewController>();
        driver.navigation()->pushViewController(other, true);
        driver.advance(ui::ViewController::kPushDuration);
        driver.tapBack();
        driver.advance(ui::ViewController::kPushDuration);
        driver.settle();
        if (c.read) {
            driver.waitFor([&] { return !base::UserDefaults::standard().stringForKey(ZPMarkUploadReturn::kMarkStateKey); });
            EXPECT_EQ(requestsFor("check_progress").size(), before + 1);
        } else {
            EXPECT_EQ(requestsFor("check_progress").size(), before);
            EXPECT_EQ(base::UserDefaults::standard().stringForKey(ZPMarkUploadReturn::kMarkStateKey), c.stored);
        }
    }
}

// Change lists left by other screens are applied on each return. A second round must find the same
// values: the like count stays 1 with one liker. Post 802 is by 10003, so the friendship entry
// marks it. The like entry for 802 with false leaves it unliked at 2.
TEST_F(ThemePageTest, ChangeListsFromOtherScreensApplyOnceAndAgainWithoutChange) {
    signIn(10001);
    open();
    auto& state = AppState::shared();
    state.globalLikeVidOraIds()->push_back({801, true});   // 801 had no likes: likers row appears
    state.globalLikeVidOraIds()->push_back({802, false});  // not liked: nothing
    state.globalFriendship()->push_back({10003, true});
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto other = std::make_shared<ui::ViewController>();
        driver.navigation()->pushViewController(other, true);
        driver.advance(ui::ViewController::kPushDuration);
        driver.tapBack();
        driver.advance(ui::ViewController::kPushDuration);
        driver.settle();
        EXPECT_TRUE(post(0).isLiked);
        EXPECT_EQ(post(0).like_count, 1);
        ASSERT_EQ(post(0).listLikeUser->size(), 1u);
        EXPECT_EQ(post(0).listLikeUser->front()->like_user_id, 10001);
        EXPECT_EQ(page->mainTableView->numberOfRowsInSection(0), 5);
        EXPECT_FALSE(post(1).isLiked);
        EXPECT_EQ(post(1).like_count, 2);
        EXPECT_TRUE(post(1).is_m_friend);
    }
    // A deletion listed elsewhere removes post 801. Post 802 becomes the only section.
    state.globalDeleteVidOraIds()->push_back(801);
    auto other = std::make_shared<ui::ViewController>();
    driver.navigation()->pushViewController(other, true);
    driver.advance(ui::ViewController::kPushDuration);
    driver.tapBack();
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    ASSERT_EQ(page->arrayAllVidOra.size(), 1u);
    EXPECT_EQ(post(0).vidOra_id, 802);
    EXPECT_EQ(page->mainTableView->numberOfSections(), 1);
}

// Signing in while away makes the page build a new header, now with the user part, and load again
// (second request).
TEST_F(ThemePageTest, AnotherUserRebuildsTheHeaderAndReloads) {
    open();
    auto first = page->headerView;
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->currentUserView);
    signIn(10001);
    auto other = std::make_shared<ui::ViewController>();
    driver.navigation()->pushViewController(other, true);
    driver.advance(ui::ViewController::kPushDuration);
    driver.tapBack();
    driver.advance(ui::ViewController::kPushDuration);
    waitForAction("show_singlepic2_theme", 2);
    driver.waitFor([&] { return page->headerView && page->headerView != first; });
    EXPECT_TRUE(page->headerView->currentUserView);
}

// Destroying the page removes the theme keys it wrote to the shared context. Other keys such as
// "other" stay.
TEST_F(ThemePageTest, DestroyingThePageEmptiesTheContext) {
    open();
    ASSERT_FALSE(AppState::shared().dictionaryForThemeCamera().empty());
    AppState::shared().dictionaryForThemeCamera()["other"] = 1;
    driver.tapBack();
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    page.reset();
    base::RunLoop::main().runUntilIdle();
    EXPECT_EQ(AppState::shared().dictionaryForThemeCamera(), json::parse(R"({"other":1})"));
}

// The button stays hidden until the offset passes the header's height less 64. It then slides in:
// at restX - 10 at once, restX + 5 after 0.3 s and restX after 0.12 s more, where it stays. Back
// at exactly that offset it hides at once.
TEST_F(ThemePageTest, FloatingJoinButtonSlidesInPastTheHeaderAndHidesAtOnce) {
    open();
    auto& table = *page->mainTableView;
    auto& button = *page->joinThemeBtn;
    const double restX = button.frame().origin.x;
    const double h = page->headerView->frame().height();
    EXPECT_TRUE(button.isHidden());
    table.setContentOffset({0, h - 64 + 1});
    EXPECT_FALSE(button.isHidden());
    // From 200 points to the right: each step's target is set when the previous step ends.
    EXPECT_DOUBLE_EQ(button.frame().origin.x, restX - 10);
    driver.advance(0.3);
    EXPECT_DOUBLE_EQ(button.frame().origin.x, restX + 5);
    driver.advance(0.12);
    EXPECT_DOUBLE_EQ(button.frame().origin.x, restX);
    driver.advance(0.1);
    EXPECT_DOUBLE_EQ(button.frame().origin.x, restX);
    table.setContentOffset({0, h - 64});
    EXPECT_TRUE(button.isHidden());
}

// Opened from the package detail (fromFlag 1), the reward pops back, leaving only the root.
// Otherwise it pushes the package screen for package 21 with fromFlag 1.
TEST_F(ThemePageTest, RewardFromThePackageDetailPopsElsePushesItWithFromFlag) {
    signIn(10001);
    for (int64_t from : {int64_t{1}, int64_t{0}}) {
        SCOPED_TRACE(from);
        made.clear();
        open(from);
        auto sender = std::make_shared<ui::Button>();
        page->showRewardEvent(*sender, 21);
        driver.advance(ui::ViewController::kPushDuration);
        driver.settle();
        if (from == 1) {
            EXPECT_EQ(driver.stackTitles(), std::vector<std::string>{"根"});
        } else {
            ASSERT_EQ(made.size(), 1u);
            EXPECT_EQ(made[0]->integer("expPackID"), 21);
            EXPECT_EQ(made[0]->integer("fromFlag"), 1);
            EXPECT_EQ(driver.stackTitles().back(), "package");
        }
    }
}

// Inputs accept integers or text that is wholly decimal. "31abc" and "" are refused and leave 31
// in place.
TEST_F(ThemePageTest, TakesItsInputsAsIntegersOrDecimalText) {
    auto screen = std::make_shared<ZpThemeDetailNewVC>();
    EXPECT_TRUE(ui::setValueForKey(screen.get(), "theme_id", std::any{std::string("31")}));
    EXPECT_EQ(screen->theme_id, 31);
    EXPECT_TRUE(ui::setValueForKey(screen.get(), "fromFlag", std::any{int64_t{1}}));
    EXPECT_EQ(screen->fromFlag, 1);
    EXPECT_FALSE(ui::setValueForKey(screen.get(), "theme_id", std::any{std::string("31abc")}));
    EXPECT_FALSE(ui::setValueForKey(screen.get(), "theme_id", std::any{std::string("")}));
    EXPECT_EQ(screen->theme_id, 31);
}

// A record with a text theme id, a null name and a list for the package still shows the page with
// its post. The title is empty and no title is written to the context.
TEST_F(ThemePageTest, HostileRecordStillShowsThePage) {
    service.reply("show_singlepic2_theme",
                  ok(json{{"theme_id", "x"}, {"name", nullptr}, {"exp_cat_id", json::array()}, {"list", json::array({themePost(801, 1, "d", 0)})}}));
    open();
    EXPECT_EQ(page->title(), "");
    ASSERT_TRUE(page->headerView);
    EXPECT_EQ(AppState::shared().dictionaryForThemeCamera().count("AppTopicTitle"), 0u);
}

}  // namespace
}  // namespace themes_test

#include "model/ExpressionDetails.h"
#include "stickers/detail/GRExpressionDetailCollectionViewController.h"

namespace themes_test {
namespace {

// From the package detail, goPunch opens theme 31 with fromFlag 1, and the page loads page 0. The
// reward then pops back to that same detail screen instead of pushing a new one.
TEST_F(ThemePageTest, PackageDetailCheckInOpensThePageWhichPopsBackForTheReward) {
    signIn(10001);
    auto detail = std::make_shared<GRExpressionDetailCollectionViewController>();
    detail->setTitle("表情详情");
    driver.showInNavigation(detail);
    driver.settle();
    detail->expDetails = std::make_shared<ExpressionDetails>();
    detail->expDetails->themeId = 31;
    detail->goPunch();
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    page = std::dynamic_pointer_cast<ZpThemeDetailNewVC>(driver.topScreen());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->theme_id, 31);
    EXPECT_EQ(page->fromFlag, 1);
    waitForPosts();
    EXPECT_EQ(requestsFor("show_singlepic2_theme").front().value(), json::parse(R"({"page":0, "theme_id":31})"));
    page->showRewardEvent(*std::make_shared<ui::Button>(), 21);
    driver.advance(ui::ViewController::kPushDuration);
    driver.settle();
    EXPECT_EQ(driver.topScreen(), detail);
}

}  // namespace
}  // namespace themes_test
