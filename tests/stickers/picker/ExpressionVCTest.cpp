/*
 * Drives the sticker picker end to end against the fake service from PickerFixture.h. Each test
 * scripts the kind, package and sticker replies, presents an ExpressionVC over the recording host,
 * and steps the UiDriver clock by the picker's own delays. It then checks which page, bar item and
 * package row end up selected. Replies can be held and released to order them against those
 * delays, and AppState's download ids and set-row value carry over between presentations, so the
 * table-driven test resets them after each case.
 */
#include "PickerFixture.h"

#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ScreenRegistry.h"
#include "support/StandInScreen.h"

namespace {

// Three kinds give four pages: index 0 is the history page and kind n sits at index n. The delayed
// jump therefore lands on page 1, whose scroll offset is exactly one pager width.
TEST_F(PickerTest, AFastKindsReplyOpensTheFirstServiceKindHalfASecondAfterAppearing) {
    script(3, {{12, "小熊"}, {13, "猫咪"}});
    tipSeen();
    test::UiDriver d;
    auto picker = present(d);
    ASSERT_EQ(picker->expVCList().size(), 4u);
    EXPECT_EQ(picker->pageExpression()->currentPageIndex(), 0);
    EXPECT_TRUE(ui::Application::shared().statusBarHiddenOnScreen());
    d.advance(ExpressionVC::kFirstKindDelay);
    d.settle();
    EXPECT_EQ(picker->pageExpression()->currentPageIndex(), 1);
    EXPECT_EQ(picker->pageExpression()->controllerScrollView()->contentOffset().x,
              picker->pageExpression()->view()->frame().size.width);
    EXPECT_EQ(highlightedKind(*picker->bottomVC()), 1);
    EXPECT_EQ(rowNames(*picker->leftTableView()), (std::vector<std::string>{"小熊", "猫咪"}));
}

// The kinds request is held past the presentation plus the first-kind delay, so the pages only
// exist once that delay has passed, and the picker then stays at offset 0 instead of jumping late.
TEST_F(PickerTest, ASlowKindsReplyLeavesThePickerOnTheHistoryPage) {
    script(3, {{12, "小熊"}});
    tipSeen();
    service.hold("list_my_expression_kind");
    test::UiDriver d;
    d.show(host);
    auto picker = std::make_shared<ExpressionVC>();
    picker->setExpressionDelegate(std::weak_ptr<ExpressionVCProtocol>(host));
    auto nav = std::make_shared<ui::NavigationController>(picker);
    host->presentViewController(nav, true);
    d.advanceWhileInFlight(ui::ViewController::kPresentDuration + ExpressionVC::kFirstKindDelay);
    EXPECT_TRUE(picker->expVCList().empty());
    service.release("list_my_expression_kind");
    d.settle();
    ASSERT_EQ(picker->expVCList().size(), 4u);
    // One more second shows that no late jump to page 1 was scheduled when the pages finally
    // arrived.
    d.advance(1);
    EXPECT_EQ(picker->pageExpression()->currentPageIndex(), 0);
    EXPECT_EQ(picker->pageExpression()->controllerScrollView()->contentOffset().x, 0);
}

TEST_F(PickerTest, AKindsFailureLeavesTheHistoryPageAlone) {
    service.reply("list_my_expression_kind", test::FakeReply::text("down", "text/plain", 500));
    tipSeen();
    test::UiDriver d;
    auto picker = present(d);
    ASSERT_EQ(picker->expVCList().size(), 1u);
    EXPECT_EQ(picker->expVCList().front()->kind_id, ExpressionVC::kHistoryKindId);
    EXPECT_EQ(rowNames(*picker->leftTableView()), std::vector<std::string>{"最近使用"});
    picker->didChangeExpDetailContentOffSet(0);  // one page: the bar does nothing
    EXPECT_EQ(picker->pageExpression()->currentPageIndex(), 0);
}

// Pointing at a pending package: what the picker does with the kind and the package replies.
TEST_F(PickerTest, PointingAtAPendingPackage) {
    // Each case sets the pending kind and package ids in AppState before presenting. row is the
    // package's index in the scripted list (13 is second, so row 1), idsCleared says whether both
    // ids are reset to 0, and closePosted whether kCloseNotification goes out.
    struct Case {
        const char* name;
        int64_t kind;
        int64_t package;
        bool kindsArrived;
        long row;            // selected row after the scroll, -1 none
        bool idsCleared;
        bool closePosted;
    };
    const Case cases[] = {
        {"found", 2, 13, true, 1, true, false},
        {"no such package", 2, 99, true, -1, false, false},
        {"unknown kind", 7, 13, true, -1, false, true},
        {"no pages yet", 2, 13, false, -1, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script(3, {{12, "小熊"}, {13, "猫咪"}, {14, "对话框"}});
        tipSeen();
        if (!c.kindsArrived) service.hold("list_my_expression_kind");
        app().downloadedExpKindId = c.kind;
        app().downloadedExpCatId = c.package;
        test::UiDriver d;
        d.show(host);
        auto picker = std::make_shared<ExpressionVC>();
        picker->setExpressionDelegate(std::weak_ptr<ExpressionVCProtocol>(host));
        auto nav = std::make_shared<ui::NavigationController>(picker);
        host->presentViewController(nav, true);
        // Cleared here so that notifications left from earlier cases or from showing the host
        // don't count, while those posted during the picker's appearance still do.
        d.clearNotifications();
        if (c.kindsArrived) {
            // Settle, wait out the presentation, settle again so the package replies land, then
            // wait for the delayed scroll to the pending package.
            d.settle();
            d.advance(ui::ViewController::kPresentDuration);
            d.settle();
            d.advance(ExpressionVC::kPointScrollDelay);
        } else {
            d.advanceWhileInFlight(ui::ViewController::kPresentDuration + 2);
        }
        // Kind 2 exists among the three scripted kinds, so the pager moves to page 2 and the bar
        // marks it; kind 7 does not exist.
        if (c.kind == 2 && c.kindsArrived) {
            EXPECT_EQ(picker->pageExpression()->currentPageIndex(), 2);
            EXPECT_EQ(highlightedKind(*picker->bottomVC()), 2);
        }
        // Only the found case names a row; the other cases pin their outcome through the id and
        // notification checks.
        EXPECT_EQ(selectedRow(*picker->leftTableView()) == c.row || c.row < 0, true);
        if (c.row >= 0) {
            EXPECT_EQ(picker->leftTableView()->nameIndex(), c.row);
            // The package's page has scrolled its sticker grid away from the top.
            EXPECT_GT(picker->expVCList()[2]->mainCollectionView()->contentOffset().y, 0);
        }
        EXPECT_EQ(app().downloadedExpCatId == 0 && app().downloadedExpKindId == 0, c.idsCleared);
        const auto names = d.notificationNames();
        const bool posted = std::find(names.begin(), names.end(), ExpressionVC::kCloseNotification) != names.end();
        EXPECT_EQ(posted, c.closePosted);
        if (posted) {
            for (const auto& n : d.notifications()) {
                if (n.name == ExpressionVC::kCloseNotification) {
                    EXPECT_EQ(n.userInfo(), (nlohmann::json{{"open", "close"}}));
                }
            }
        }
        // Releasing the request, dismissing without animation and zeroing both ids returns the
        // shared state to where the next case expects it.
        service.release("list_my_expression_kind");
        host->dismissViewControllerAnimated(false);
        d.settle();
        app().downloadedExpKindId = 0;
        app().downloadedExpCatId = 0;
    }
}

// Five one-sticker packages across two kinds. The row chosen on page 1 is kept in
// AppState::setExpKindId on dismissal (it reads 3, the row index) and given back to the list on
// the next appearance, after which it reads 0 again.
TEST_F(PickerTest, TheSelectedPackageRowComesBackAfterADismissal) {
    script(2, {{11, "a"}, {12, "b"}, {13, "c"}, {14, "d"}, {15, "e"}}, 1);
    tipSeen();
    test::UiDriver d;
    auto picker = present(d);
    d.advance(ExpressionVC::kFirstKindDelay);
    d.settle();
    // The user came to rest on page 1, so the column shows that page's packages.
    picker->didMoveToPage(*picker->expVCList()[1], 1);
    picker->didChangeLeftSelect(3);
    host->dismissViewControllerAnimated(true);
    d.advance(ui::ViewController::kPresentDuration);
    EXPECT_EQ(app().setExpKindId, 3);
    // Selecting row 0 by hand shows that the restore overrides whatever the list held while it was
    // hidden.
    picker->leftTableView()->cellSelected(0);
    presentAgain(d, picker);
    EXPECT_EQ(selectedRow(*picker->leftTableView()), 3);
    EXPECT_EQ(picker->leftTableView()->nameIndex(), 3);
    EXPECT_EQ(app().setExpKindId, 0);
}

// Without tipSeen the tip is due. The shown version is stored under expressionMaskShow in the
// showMask dictionary, and the tip returns only when StickerTip::versionText() no longer matches,
// as after the build setting changes.
TEST_F(PickerTest, TheShopTipShowsOnceAVersionASecondAfterAppearing) {
    script(1, {{12, "小熊"}});
    test::UiDriver d;
    auto picker = present(d);
    EXPECT_FALSE(picker->mask());
    d.advance(ExpressionVC::kTipDelay);
    ASSERT_TRUE(picker->mask());
    const auto stored = base::UserDefaults::standard().dictionaryForKey("showMask");
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["expressionMaskShow"], StickerTip::versionText());
    d.tap(*picker->mask());
    d.settle();
    EXPECT_FALSE(picker->mask());

    host->dismissViewControllerAnimated(false);
    d.settle();
    presentAgain(d, picker);
    d.advance(2);
    EXPECT_FALSE(picker->mask());

    base::Settings::shared().setString("build", "77");  // a new build shows it again
    host->dismissViewControllerAnimated(false);
    d.settle();
    presentAgain(d, picker);
    d.advance(ExpressionVC::kTipDelay);
    EXPECT_TRUE(picker->mask());
}

// The shop screen comes from the registry under "Main" and the grExpressionRootViewController
// identifier. The factory keeps a pointer to the screen it made, so the test can read the
// isFromCamera input it was given.
TEST_F(PickerTest, CloseDismissesWithoutTellingTheEditorAndTheShopIsPushedByName) {
    script(1, {{12, "小熊"}});
    tipSeen();
    std::shared_ptr<test::StandInScreen> shop;
    ui::ScreenRegistry::shared().registerScreen("Main", "grExpressionRootViewController", [&] {
        shop = std::make_shared<test::StandInScreen>();
        return shop;
    });
    test::UiDriver d;
    auto picker = present(d);
    picker->openShop();
    d.advance(ui::ViewController::kPushDuration);
    auto nav = picker->navigationController();
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(nav->topViewController()->restorationIdentifier(), "grExpressionRootViewController");
    ASSERT_TRUE(shop);
    EXPECT_TRUE(shop->input<bool>("isFromCamera"));
    EXPECT_FALSE(nav->isNavigationBarHidden());
    nav->popViewControllerAnimated(false);
    d.settle();
    // After the shop is popped, close() dismisses the navigation controller and hands no image to
    // the editor, so host->got stays empty.
    picker->close();
    d.advance(ui::ViewController::kPresentDuration);
    EXPECT_FALSE(host->presentedViewController());
    EXPECT_TRUE(host->got.empty());
}

}  // namespace
