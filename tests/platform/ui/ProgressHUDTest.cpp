/*
 * Checks the progress overlay's show and hide state machine against a page view that sits 64 pt
 * down inside a visible key window. Time moves only when the main run loop is advanced, so every
 * delay, grace period and fade is stepped explicitly. The tests cover delayed and animated hides,
 * reuse after removal, grace-time shows, the per-view lookup and hide helpers, touch blocking, and
 * overlays hosted on the window or on no view.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/base/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Window.h"

namespace hud_test {

using gfx::Rect;
using ui::ProgressHUD;
using ui::ProgressHUDMode;
using State = ui::ProgressHUD::State;

struct HUDScreen : ::testing::Test {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(Rect(0, 0, 375, 667));
    std::shared_ptr<ui::View> page = std::make_shared<ui::View>(Rect(0, 64, 375, 603));

    void SetUp() override {
        window->makeKeyAndVisible();
        window->addSubview(page);
    }
    // Advances the main run loop's clock by s seconds, so timers and animations fire
    // deterministically.
    void advance(double s) { base::RunLoop::main().advance(s); }
};

// The result-message sequence of the screens: a running spinner is hidden at once, turned
// into text, shown at once, and hidden animated 0.8 s later, removing itself.
TEST_F(HUDScreen, SpinnerTurnsIntoATextMessageThatRemovesItselfAfter08s) {
    auto hud = ProgressHUD::showHUDAddedTo(page.get(), true);
    EXPECT_EQ(hud->superview(), page);
    EXPECT_EQ(hud->frame(), page->bounds());
    EXPECT_EQ(hud->mode(), ProgressHUDMode::Indeterminate);
    EXPECT_TRUE(hud->indicator()->isAnimating());
    EXPECT_TRUE(hud->removeFromSuperViewOnHide());
    int completions = 0;
    hud->setCompletionBlock([&] { ++completions; });

    // An unanimated hide removes the overlay at once because removeFromSuperViewOnHide is set, and
    // runs the completion block synchronously.
    hud->hide(false);
    EXPECT_EQ(hud->superview(), nullptr);
    EXPECT_EQ(completions, 1);
    hud->setMode(ProgressHUDMode::Text);
    hud->setLabelText("感谢您的帮助");
    hud->setDetailsLabelText("Zing小管家将尽快核实并处理");
    hud->setDetailsLabelFont(gfx::Font::system(16));
    // The removed overlay is reused: show puts it back on the view it was made for, as the
    // hostView check below confirms.
    hud->show(false);
    hud->setRemoveFromSuperViewOnHide(true);
    // Waits 0.8 s, then fades over kAnimationDuration before removal.
    hud->hide(true, 0.8);

    // Back on its page, as text only.
    EXPECT_EQ(hud->superview(), page);
    EXPECT_TRUE(hud->isShown());
    EXPECT_TRUE(hud->indicator()->isHidden());
    EXPECT_FALSE(hud->indicator()->isAnimating());
    // shownHUDs lists only overlays currently shown, so the earlier hidden phase of this same
    // object is not counted twice.
    ASSERT_EQ(ProgressHUD::shownHUDs().size(), 1u);
    EXPECT_EQ(ProgressHUD::shownHUDs()[0]->labelText(), "感谢您的帮助");
    EXPECT_EQ(hud->detailsLabel()->text(), "Zing小管家将尽快核实并处理");
    EXPECT_EQ(hud->hostView(), page);
    hud->layoutIfNeeded();
    // Layout must run before the bezel frame is read: its centre should be 375 / 2 = 187.5 within
    // 1 pt.
    EXPECT_NEAR(hud->bezel()->frame().midX(), page->bounds().width() / 2, 1);
    EXPECT_FALSE(hud->label()->isHidden());

    advance(0.79);
    EXPECT_TRUE(hud->isShown());
    // At 0.79 + 0.01 = 0.8 s the delay ends, and the overlay leaves shownHUDs while it stays
    // attached for the fade.
    advance(0.01);
    EXPECT_EQ(hud->state(), State::Hiding);
    EXPECT_TRUE(ProgressHUD::shownHUDs().empty());
    EXPECT_EQ(hud->superview(), page);  // still fading
    advance(ProgressHUD::kAnimationDuration);
    EXPECT_EQ(hud->superview(), nullptr);
    // The block was used up by the first hide, so the second hide adds no run.
    EXPECT_EQ(completions, 1);  // the block runs once, then is gone
}

TEST_F(HUDScreen, GraceTimeDelaysTheShowAndAnEarlyHideCancelsIt) {
    struct Case {
        const char* name;
        // Seconds after show at which hide is called.
        double hideAt;  // < 0: never hidden
        bool shownAt15;
    };
    const Case cases[] = {{"shown 1.5 s later", -1, true}, {"hidden before its grace time", 1.0, false}};
    for (const auto& c : cases) {
        auto hud = std::make_shared<ProgressHUD>(page.get());
        page->addSubview(hud);
        hud->setMode(ProgressHUDMode::Text);
        hud->setLabelText("加载失败，请检查网络！");
        hud->setGraceTime(1.5);
        hud->setRemoveFromSuperViewOnHide(true);
        hud->show(true);
        // With a grace time, show(true) only waits, and hitTest still lands on the page.
        EXPECT_EQ(hud->state(), State::WaitingForGrace) << c.name;
        EXPECT_EQ(page->hitTest({10, 10}, nullptr), page) << c.name << ": no touch taken while waiting";
        if (c.hideAt >= 0) {
            advance(c.hideAt);
            // Hidden before it ever appeared, it is removed at once even though the hide is
            // animated.
            hud->hide(true);
            EXPECT_EQ(hud->superview(), nullptr) << c.name;
            // Runs on to the full 1.5 s to prove the cancelled show never fires.
            advance(1.5 - c.hideAt);
        } else {
            advance(1.49);
            EXPECT_FALSE(hud->isShown()) << c.name;
            advance(0.01);
        }
        EXPECT_EQ(hud->isShown(), c.shownAt15) << c.name;
        // Clears the page so the next case starts with no overlays on it.
        ProgressHUD::hideAllHUDsForView(page.get(), false);
    }
}

TEST_F(HUDScreen, HideOneTakesTheTopmostShownAndHideAllTakesEvery) {
    auto first = ProgressHUD::showHUDAddedTo(page.get(), true);
    auto second = ProgressHUD::showHUDAddedTo(page.get(), true);
    auto third = ProgressHUD::showHUDAddedTo(page.get(), true);
    // HUDForView returns the most recently added overlay.
    EXPECT_EQ(ProgressHUD::HUDForView(page.get()), third);

    // One per finished load: two quick calls take down two overlays, not the same one twice.
    EXPECT_TRUE(ProgressHUD::hideHUDForView(page.get(), true));
    EXPECT_TRUE(ProgressHUD::hideHUDForView(page.get(), true));
    EXPECT_EQ(third->state(), State::Hiding);
    EXPECT_EQ(second->state(), State::Hiding);
    EXPECT_TRUE(first->isShown());
    advance(ProgressHUD::kAnimationDuration);
    EXPECT_EQ(ProgressHUD::allHUDsForView(page.get()).size(), 1u);

    ProgressHUD::showHUDAddedTo(page.get(), false);
    // The untouched first overlay plus the new one make 2.
    EXPECT_EQ(ProgressHUD::hideAllHUDsForView(page.get(), false), 2u);
    EXPECT_TRUE(ProgressHUD::allHUDsForView(page.get()).empty());
    // Returns false when the view has no overlay left.
    EXPECT_FALSE(ProgressHUD::hideHUDForView(page.get(), true));
}

TEST_F(HUDScreen, ShownOverlayTakesTouchesUnlessToldNot) {
    auto button = std::make_shared<ui::Button>(Rect(10, 10, 100, 44));
    int taps = 0;
    button->addTarget(ui::ControlEventTouchUpInside, [&](ui::Control&) { ++taps; });
    page->addSubview(button);
    auto tap = [&] {
        // Window point (60, 96) is (60, 32) in the page, inside the button's 10–54 pt vertical
        // span.
        window->touchBegan({60, 96});
        window->touchEnded({60, 96});
    };
    for (bool blocks : {true, false}) {
        taps = 0;
        auto hud = ProgressHUD::showHUDAddedTo(page.get(), true);
        hud->setBlocksTouches(blocks);
        tap();
        EXPECT_EQ(taps, blocks ? 0 : 1) << "blocks " << blocks;
        hud->hide(true);
        // A fading overlay no longer intercepts, so this tap always reaches the button: 1 or 2
        // taps.
        tap();  // fading out: it takes no more touches
        EXPECT_EQ(taps, blocks ? 1 : 2) << "blocks " << blocks;
        // Lets the fade finish so the next iteration starts with an empty page.
        advance(ProgressHUD::kAnimationDuration);
    }
}

TEST_F(HUDScreen, WithoutAViewNothingShowsAndOnTheWindowItOutlivesThePage) {
    // A page with no parent view: the toast has nowhere to go.
    auto detached = ProgressHUD::showHUDAddedTo(nullptr, true);
    // A null view still yields an overlay object, with no host and no window.
    ASSERT_NE(detached, nullptr);
    detached->setMode(ProgressHUDMode::Text);
    detached->setLabelText("昵称非法");
    detached->hide(true, 1.0);
    EXPECT_EQ(detached->hostView(), nullptr);
    EXPECT_EQ(detached->window(), nullptr);

    // On the window, near the top: the page goes (popped) and the overlay stays its time.
    auto onWindow = ProgressHUD::showHUDAddedTo(window.get(), true);
    onWindow->setMode(ProgressHUDMode::Text);
    onWindow->setLabelText("修改成功");
    onWindow->setYOffset(-150);
    onWindow->hide(true, 1.0);
    window->layoutIfNeeded();
    // The window is 667 pt tall: 333.5 − 150 gives a bezel centre of 183.5.
    EXPECT_NEAR(onWindow->bezel()->frame().midY(), window->bounds().height() / 2 - 150, 1);
    page->removeFromSuperview();
    // Dropping the page does not touch an overlay that is hosted on the window.
    page.reset();
    advance(0.5);
    EXPECT_TRUE(onWindow->isShown());
    advance(0.5 + ProgressHUD::kAnimationDuration);
    EXPECT_EQ(onWindow->superview(), nullptr);
    // More than the detached overlay's 1.0 s delay has passed by now.
    EXPECT_FALSE(detached->isShown());
}

}  // namespace hud_test
