/*
 * Tests the publish landing page and the choice of creation method. Card sizes and page numbers
 * are computed by static functions and checked against tables. The landing page's buttons only
 * answer after the tips are dismissed. Swipes and touchpad scrolls settle on a tip and update the
 * dots and button pictures. Component entries call an installed photo editor. Finally, the choice
 * screen routes to the comic flow, the share form, or login depending on sign-in.
 */
#include "PublishFixture.h"
#include "kit/Utility.h"
#include "platform/base/UserDefaults.h"
#include "platform/ext/StandInPhotoEditor.h"
#include "platform/ui/ScrollView.h"
#include "publish/FaBuShouYeViewController.h"
#include "publish/SelectCreateWayVC.h"
#include "publish/ShareUploadVC.h"

namespace publish_test {
namespace {

// Every row's expected width is its height × 56/65; for example 568 gives height 300 and width 300
// × 56/65 ≈ 258.46. 667 and 1024 share height 325 but have different offsets.
TEST(FaBuShouYeCard, SizeFollowsTheLongerSide) {
    struct Case {
        double longSide;
        float height;
        float offset;
        double width;
    };
    const Case cases[] = {
        {480, 260, 100, 224.0}, {568, 300, 50, 258.46}, {667, 325, 27.5f, 280.0},
        {736, 350, 30.985916f, 301.54}, {1024, 325, 0, 280.0},
    };
    for (const Case& c : cases) {
        const auto m = FaBuShouYeViewController::cardMetrics(c.longSide);
        EXPECT_FLOAT_EQ(m.height, c.height) << c.longSide;
        EXPECT_FLOAT_EQ(m.offset, c.offset) << c.longSide;
        EXPECT_NEAR(m.width(), c.width, 0.01) << c.longSide;
    }
    // With false as the second argument, the 568-point side gets 325 instead of the 300 it gets by
    // default.
    EXPECT_FLOAT_EQ(FaBuShouYeViewController::cardMetrics(568, false).height, 325);
}

TEST(FaBuShouYeCard, PagesRoundHalvesAwayFromZero) {
    struct Case {
        double x;
        int page;
    };
    // Page is x / 260 rounded half away from zero: 129 → 0.496 → 0, 130 → 0.5 → 1, 390 → 1.5 → 2,
    // and 389.9 → 1.4996 → 1.
    for (const Case& c : {Case{0, 0}, Case{129, 0}, Case{130, 1}, Case{390, 2}, Case{389.9, 1}}) {
        EXPECT_EQ(FaBuShouYeViewController::pageForOffset(c.x, 260), c.page) << c.x;
    }
}

class CreationEntryTest : public PublishTest {};

TEST_F(CreationEntryTest, TheLandingPageButtonsAnswerOnlyOnceTheTipsWereLeft) {
    // Removing the hint key makes the page treat this as a first launch, so the tips show.
    base::UserDefaults::standard().removeObjectForKey(FaBuShouYeViewController::kHintKey);
    test::UiDriver d({320, 568});
    auto page = std::make_shared<FaBuShouYeViewController>();
    int left = 0, right = 0, closed = 0;
    page->blkLeftButtonEvent = [&] { ++left; };
    page->blkRightButtonEvent = [&] { ++right; };
    page->blkClose = [&] { ++closed; };
    d.show(page);
    d.settle();
    EXPECT_FLOAT_EQ(page->fHeightCollectionView, 300);
    EXPECT_NEAR(page->collectionView->frame().width(), 258.46, 0.01);
    // The card's centre sits one offset (50) above the screen's middle: 568 / 2 - 50 = 234.
    EXPECT_NEAR(page->collectionView->frame().midY(), 568 / 2.0 - 50, 0.01);
    EXPECT_TRUE(page->btnLeft->isHidden());
    page->startAnimation();
    // The buttons appear only once the start animation has run.
    d.advance(1.5);
    EXPECT_FALSE(page->btnLeft->isHidden());
    d.tap(*page->btnLeft);
    d.tap(*page->btnRight);
    // Visible buttons still ignore taps while the tips are showing.
    EXPECT_EQ(left + right, 0);
    // The top button dismisses the tips, hides the card and records the hint key, so later
    // launches skip the tips.
    d.tap(*page->btnTopButton);
    EXPECT_TRUE(page->collectionView->isHidden());
    EXPECT_FALSE(Utility::getFirstLaunch(FaBuShouYeViewController::kHintKey));
    d.tap(*page->btnLeft);
    d.tap(*page->btnRight);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 1);
    d.tap(*page->btnBottom);
    // The bottom button calls the close block exactly once.
    EXPECT_EQ(closed, 1);
}

TEST_F(CreationEntryTest, SwipingToTheThirdTipSwapsTheButtonPictures) {
    test::UiDriver d({320, 568});
    auto page = std::make_shared<FaBuShouYeViewController>();
    d.show(page);
    d.settle();
    const double w = page->fWidthCollectionView;
    struct Case {
        double x;
        int page;
        const char* left;
    };
    // The third tip turns the left button grey and the others restore it. A negative offset (-20)
    // is expected to settle at page 0 with the offset pulled back to 0 or more.
    for (const Case& c : {Case{2 * w, 2, "FaBuShouYeFaBuGray"}, Case{w, 1, "FaBuShouYeFaBu"}, Case{-20, 0, "FaBuShouYeFaBu"}}) {
        page->collectionView->setContentOffset({c.x, 0});
        // Calls the deceleration callback directly, as the scroll view would after a swipe ends at
        // this offset.
        page->scrollViewDidEndDecelerating(*page->collectionView);
        EXPECT_EQ(page->pageControl->currentPage(), c.page) << c.x;
        EXPECT_GE(page->collectionView->contentOffset().x, 0) << c.x;
        const gfx::Image expected = gfx::Image::named(c.left);
        // The picture is compared only when the named asset loads in this environment.
        if (expected) {
            EXPECT_EQ(page->btnLeft->backgroundImageForState(ui::ControlStateNormal).bitmap(), expected.bitmap());
        }
    }
}

// A touchpad's sideways scroll over the tips: after its pause they settle on the nearer tip,
// and the dots and the buttons' pictures follow, as after a swipe.
TEST_F(CreationEntryTest, ATouchpadsSidewaysScrollSettlesOnATipAndTheButtonsFollow) {
    test::UiDriver d({320, 568});
    auto page = std::make_shared<FaBuShouYeViewController>();
    d.show(page);
    d.settle();
    const double w = page->fWidthCollectionView;
    const gfx::Rect card = page->collectionView->frame();
    // Three steps of 0.6 of a tip: 1.8 tips, nearer the third.
    d.wheel({card.midX(), card.midY()}, {w * 0.6, 0}, 3);
    // Nothing settles while the wheel is still moving; the page changes only after the pause and
    // the settling animation.
    EXPECT_EQ(page->pageControl->currentPage(), 0);
    d.advance(ui::ScrollView::kWheelPause + ui::ScrollView::kAnimationDuration + 0.05);
    // 1.8 tips of travel rounds to the third tip, so the offset lands on exactly 2w.
    EXPECT_DOUBLE_EQ(page->collectionView->contentOffset().x, 2 * w);
    EXPECT_EQ(page->pageControl->currentPage(), 2);
    const gfx::Image gray = gfx::Image::named("FaBuShouYeFaBuGray");
    ASSERT_TRUE(gray);
    EXPECT_EQ(page->btnLeft->backgroundImageForState(ui::ControlStateNormal).bitmap(), gray.bitmap());
}

TEST_F(CreationEntryTest, TheComponentEntriesOnlyLog) {
    auto editor = std::make_shared<ext::StandInPhotoEditor>();
    // The installed editor records each entry it is asked for; it is uninstalled at the end so
    // later tests do not see it.
    ext::PhotoEditor::install(editor);
    test::UiDriver d;
    auto page = std::make_shared<FaBuShouYeViewController>();
    d.show(page);
    d.settle();
    page->openAlbum();
    page->openAvatar();
    d.settle();
    EXPECT_EQ(editor->entriesAsked(), (std::vector<std::string>{"album", "avatar"}));
    // The avatar entry asks for a filter list that starts with "SkinNature".
    EXPECT_EQ(editor->lastAvatarFilters().front(), "SkinNature");
    // Once a pick is scripted, the album entry goes on to open the editing step with that picture.
    editor->setScriptedPick(ext::PhotoEditor::ScriptedPick{gfx::Image::filled(10, 10, gfx::Color::white()), "/tmp/a.jpg", "u"});
    page->openAlbum();
    d.settle();
    EXPECT_EQ(editor->entriesAsked().back(), "edit");
    editor->setCameraAllowed(false);
    // When the camera is not allowed, no camera screen is kept.
    page->openCamera();
    EXPECT_FALSE(page->camera);
    ext::PhotoEditor::install(nullptr);
}

// Screens that only report a type name, so the test can tell which route was taken without
// building the real login or camera screens.
class CreationChoiceLogin : public ui::ViewController {
public:
    const char* typeName() const override { return "CreationChoiceLogin"; }
};
class CreationChoiceCamera : public ui::ViewController {
public:
    const char* typeName() const override { return "CreationChoiceCamera"; }
};

TEST_F(CreationEntryTest, TheChoiceOpensTheFlowsSignedInAndTheLoginOtherwise) {
    auto& registry = ui::ScreenRegistry::shared();
    // Replaces the real login and camera screens with the named screens above, so routing is the
    // only thing checked.
    registry.registerInterfaceScreen("LoginNewVC", [] { return std::make_shared<CreationChoiceLogin>(); });
    registry.registerScreen("Camera", "CameraContainerVC", [] { return std::make_shared<CreationChoiceCamera>(); });
    struct Case {
        bool signedIn;
        bool comic;
        std::string expected;
    };
    const Case cases[] = {
        {true, true, "CreationChoiceCamera"},
        {true, false, "ShareUploadVC"},
        {false, true, "CreationChoiceLogin"},
        {false, false, "CreationChoiceLogin"},
    };
    for (const Case& c : cases) {
        if (!c.signedIn) ZpUser::logout();
        // A signed-in case following a logout calls the fixture's SetUp again to sign a user back
        // in.
        if (c.signedIn && !ZpUser::currentZpUser()) SetUp();
        test::UiDriver d;
        auto choice = std::make_shared<SelectCreateWayVC>();
        auto n = d.showInNavigation(choice);
        d.settle();
        d.tap(c.comic ? *choice->vidoraCreateBtn : *choice->shareCreateBtn);
        d.advance(0.5);
        std::shared_ptr<ui::ViewController> shown;
        // Both flows are presented inside a navigation controller; anything else is looked for as
        // a push on the choice's own navigation.
        if (auto presented = std::dynamic_pointer_cast<ui::NavigationController>(choice->presentedViewController())) {
            shown = presented->viewControllers().front();  // both flows come in a navigation controller
        } else {
            shown = n->topViewController();
        }
        ASSERT_TRUE(shown);
        EXPECT_EQ(std::string(shown->typeName()), c.expected) << c.signedIn << c.comic;
        // Dismissing without animation lets the next case start with nothing presented.
        if (choice->presentedViewController()) choice->dismissViewControllerAnimated(false);
        d.settle();
    }
}

}  // namespace
}  // namespace publish_test
