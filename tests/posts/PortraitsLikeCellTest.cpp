/*
 * Tests the row of liker portraits: slot count per screen width, frames, filling from lists of
 * VidOraArticleLikeUserInfo, taps passed to a trend delegate, the end button's pressed state, and
 * weak holding of the delegate. Also checks the hud_delegate helpers, which call only the
 * operations a receiver implements. TrendHost implements PortraitsLikeCellTrend and records the
 * user ids it receives. SilentHost implements only the base delegate.
 */
#include <memory>
#include <vector>

#include "PostsTestSupport.h"
#include "kit/AttachIdButton.h"
#include "kit/HUDDelegate.h"
#include "kit/UITapGestureRecognizerForUser.h"
#include "model/VidOraArticleLikeUserInfo.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "posts/PortraitsLikeCell.h"

namespace {

// Ids run on from first, so a slot's index maps to an id. Example: slot 4 of likers(100, 8) is
// user 104.
std::vector<std::shared_ptr<VidOraArticleLikeUserInfo>> likers(int64_t first, size_t n, const char* portrait = "") {
    std::vector<std::shared_ptr<VidOraArticleLikeUserInfo>> out;
    for (size_t i = 0; i < n; ++i) {
        auto liker = std::make_shared<VidOraArticleLikeUserInfo>();
        liker->like_user_id = first + static_cast<int64_t>(i);
        liker->like_portrait = portrait;
        out.push_back(liker);
    }
    return out;
}

class TrendHost : public PortraitsLikeCellDelegate, public PortraitsLikeCellTrend {
public:
    void passTrendValues(int64_t userId) override { tapped.push_back(userId); }
    std::vector<int64_t> tapped;
};

class SilentHost : public PortraitsLikeCellDelegate {};

TEST(PortraitsLikeCellTest, SlotsByScreenWidth) {
    struct Case {
        gfx::Size screen;
        size_t slots;
    } cases[] = {{test::UiDriver::kSmallScreen, 5}, {test::UiDriver::kMediumScreen, 7}, {test::UiDriver::kLargeScreen, 8}};
    for (auto& c : cases) {
        test::UiDriver d{c.screen};
        PortraitsLikeCell cell;
        EXPECT_EQ(cell.arrayPortraits().size(), c.slots) << c.screen.width;
        EXPECT_EQ(cell.frame(), gfx::Rect(10, 0, c.screen.width - 20, 50));
        // Slot 1 is expected at x 46, 30 × 30 and 10 points down in the 50-high cell.
        EXPECT_EQ(cell.arrayPortraits()[1]->frame(), gfx::Rect(30 + 16, 10, 30, 30));
        // The end button is 87.5 wide, with its right edge 32 points inside the screen's right
        // edge.
        EXPECT_EQ(cell.detailLikeBtn()->frame(), gfx::Rect(c.screen.width - 32 - 87.5, 10, 87.5, 35));
    }
    // A width too narrow for any slot must yield 0 rather than a negative count.
    EXPECT_EQ(PortraitsLikeCell::slotCount(50), 0) << "never negative";
}

TEST(PortraitsLikeCellTest, FillHideAndTaps) {
    test::UiDriver d{test::UiDriver::kSmallScreen};
    auto cell = std::make_shared<PortraitsLikeCell>();
    auto host = std::make_shared<TrendHost>();
    cell->setTrendDelegate(host);
    cell->detailLikeBtn()->setTitle("8人赞过", ui::ControlStateNormal);
    auto screen = std::make_shared<ui::ViewController>();
    d.show(screen);
    screen->view()->addSubview(cell);
    d.settle();

    // Eight likers on the small screen's five slots: only five are shown.
    cell->setPortraits(likers(100, 8));
    size_t shown = 0;
    for (auto& slot : cell->arrayPortraits()) shown += slot->isHidden() ? 0 : 1;
    EXPECT_EQ(shown, 5u);
    EXPECT_EQ(cell->arrayPortraits()[0]->image().pngData(), gfx::Image::named("placeholder_unLogin.png").pngData());
    d.tap(*cell->arrayPortraits()[4]);
    EXPECT_EQ(host->tapped, std::vector<int64_t>{104});

    // A refill with two likers must rebind slot 1 to 201 and hide slot 2. Slot 1 must also keep a
    // single recognizer, so refills don't stack taps.
    cell->setPortraits(likers(200, 2));
    d.tap(*cell->arrayPortraits()[1]);
    EXPECT_EQ(host->tapped.back(), 201) << "a refill rebinds the tap";
    EXPECT_TRUE(cell->arrayPortraits()[2]->isHidden());
    EXPECT_EQ(cell->arrayPortraits()[1]->gestureRecognizers().size(), 1u);

    // An empty list hides every slot but leaves the end button and its title as they were.
    cell->setPortraits({});
    for (auto& slot : cell->arrayPortraits()) EXPECT_TRUE(slot->isHidden());
    EXPECT_FALSE(cell->detailLikeBtn()->isHidden());
    EXPECT_EQ(cell->detailLikeBtn()->currentTitle(), "8人赞过");

    auto silent = std::make_shared<SilentHost>();
    cell->setTrendDelegate(silent);
    cell->setPortraits(likers(300, 1));
    // Calls showUserCenter directly with slot 0's recognizer, because the silent delegate has no
    // passTrendValues to call.
    cell->showUserCenter(*std::static_pointer_cast<UITapGestureRecognizerForUser>(cell->arrayPortraits()[0]->gestureRecognizers()[0]));
    EXPECT_EQ(host->tapped.back(), 201) << "a delegate without passTrendValues gets nothing";
}

TEST(PortraitsLikeCellTest, TheEndButtonDimsWhilePressed) {
    test::UiDriver d{test::UiDriver::kSmallScreen};
    auto cell = std::make_shared<PortraitsLikeCell>();
    auto button = cell->detailLikeBtn();
    button->setTitle("8人赞过", ui::ControlStateNormal);
    int opened = 0;
    button->addTarget(ui::ControlEventTouchUpInside, [&](ui::Control&) { ++opened; }, "showLikeUserPage:");
    auto screen = std::make_shared<ui::ViewController>();
    d.show(screen);
    screen->view()->addSubview(cell);
    d.settle();
    // The title is grey at 0.5; it drops to alpha 0.2 while pressed and comes back on release. A
    // release inside the button fires the target once.
    const gfx::Color grey(0.5f, 0.5f, 0.5f);
    EXPECT_EQ(button->titleLabel()->textColor(), grey);
    const gfx::Rect shown = button->convertRectToView(button->bounds(), nullptr);
    const gfx::Point middle{shown.midX(), shown.midY()};
    d.touchDown(middle);
    EXPECT_EQ(button->titleLabel()->textColor(), grey.withAlpha(0.2f)) << "pressed";
    d.touchUp(middle);
    EXPECT_EQ(button->titleLabel()->textColor(), grey);
    EXPECT_EQ(opened, 1);
}

TEST(PortraitsLikeCellTest, TheHostIsHeldWeakly) {
    test::UiDriver d{test::UiDriver::kSmallScreen};
    PortraitsLikeCell cell;
    {
        auto host = std::make_shared<TrendHost>();
        cell.setTrendDelegate(host);
    }
    // The host dies at the end of the block, and the cell then reads nullptr, so the cell does not
    // keep its delegate alive.
    EXPECT_EQ(cell.trendDelegate(), nullptr);
}

// A progress receiver that answers two of the four operations.
class HalfReceiver : public HUDDelegate, public HUDDelegateShowHUD, public HUDDelegateShowHUDwithMessage {
public:
    void showHUD() override { calls.push_back("showHUD"); }
    void showHUDwithMessage(const std::string& message) override { calls.push_back(message); }
    std::vector<std::string> calls;
};

// Each helper returns true only when it calls the receiver. hideHUD and the four-argument message
// form are not implemented by HalfReceiver, so they return false and record nothing, and a null
// delegate returns false.
TEST(HUDDelegateTest, ASenderCallsOnlyWhatTheReceiverAnswers) {
    auto receiver = std::make_shared<HalfReceiver>();
    std::shared_ptr<HUDDelegate> delegate = receiver;
    EXPECT_TRUE(hud_delegate::showHUD(delegate));
    EXPECT_FALSE(hud_delegate::hideHUD(delegate));
    EXPECT_TRUE(hud_delegate::showHUDwithMessage(delegate, "已删除"));
    EXPECT_FALSE(hud_delegate::showHUDwithMessage(delegate, "已删除", 0, -40));
    EXPECT_FALSE(hud_delegate::showHUD(nullptr));
    EXPECT_EQ(receiver->calls, (std::vector<std::string>{"showHUD", "已删除"}));
}

}  // namespace
