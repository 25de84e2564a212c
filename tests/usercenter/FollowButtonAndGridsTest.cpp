/*
 * Checks the follow button's three states and the layout of its parts, the geometry of the square
 * and time-line post rows, the rows loaded from interface files, the tap recognizer that carries a
 * post id, and the cell identifiers both user centres register. Most tests build views directly
 * and read their frames, hidden flags and texts. Only the interface-file test and the tap test
 * show a window and settle it. Each grid test makes a small-screen driver before building any
 * cell, and the expected frames fit a 320-pt width.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "support/UiDriver.h"
#include "usercenter/screens/FriendshipView.h"
#include "usercenter/screens/OtherUserCenterVC.h"
#include "usercenter/screens/PersonVidOraCells.h"
#include "usercenter/screens/PersonVidOraDateForTimeCell.h"
#include "usercenter/screens/PersonVidOraDateForTimeHeadView.h"
#include "usercenter/screens/UITapGestureRecognizerForVidOraDetail.h"
#include "usercenter/screens/UserCenterMainScreens.h"
#include "usercenter/screens/ZpPersonCenterVC.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Window.h"
#include "platform/ui/TableView.h"

namespace {

// Lists, in subview order, whether each part of the button is visible, so a state can be compared
// as a pattern of six flags.
std::vector<bool> shown(const FriendshipView& button) {
    std::vector<bool> out;
    for (const auto& part : button.subviews()) out.push_back(!part->isHidden());
    return out;
}

TEST(FollowButton, StartsEmptyAndEachStateShowsOneIconWithItsLabel) {
    FriendshipView button;
    EXPECT_EQ(button.iStatus, 0);
    EXPECT_EQ(button.frame().size, (gfx::Size{70, 24}));
    // A fresh button has status 0, a 70×24 frame and all six parts hidden.
    EXPECT_EQ(shown(button), (std::vector<bool>{false, false, false, false, false, false}));

    // Parts go in consecutive icon-and-label pairs: status 1 shows the first pair, 2 the second
    // and 3 the third. The last case returns to status 1 to prove the later pairs hide again.
    struct Case {
        void (FriendshipView::*set)();
        int64_t status;
        std::vector<bool> visible;
    } cases[] = {
        {&FriendshipView::setShowAddFriend, 1, {true, true, false, false, false, false}},
        {&FriendshipView::setShowAlreadyFriend, 2, {false, false, true, true, false, false}},
        {&FriendshipView::setShowRemoveBlackList, 3, {false, false, false, false, true, true}},
        {&FriendshipView::setShowAddFriend, 1, {true, true, false, false, false, false}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.status);
        (button.*c.set)();
        EXPECT_EQ(button.iStatus, c.status);
        EXPECT_EQ(shown(button), c.visible);
    }
}

TEST(FollowButton, PartsHaveTheirTextsAndFrames) {
    FriendshipView button;
    EXPECT_EQ(button.frontLabelGuanZhu->text(), "关注");
    EXPECT_EQ(button.backLabelYiGuanZhu->text(), "已关注");
    EXPECT_EQ(button.backLabelQuXiaoHeiDian->text(), "");
    // Each icon meets its label and both end at the 70-pt right edge. The first icon runs from 12
    // to 30, where its 40-wide label starts. The second icon runs from 0 to 18, where its 52-wide
    // label starts.
    EXPECT_EQ(button.imageViewGuanZhu->frame(), (gfx::Rect{12, 3, 18, 18}));
    EXPECT_EQ(button.frontLabelGuanZhu->frame(), (gfx::Rect{30, 0, 40, 24}));
    EXPECT_EQ(button.imageViewYiGuanZhu->frame(), (gfx::Rect{0, 3, 18, 18}));
    EXPECT_EQ(button.backLabelYiGuanZhu->frame(), (gfx::Rect{18, 0, 52, 24}));
    EXPECT_EQ(button.imageViewQuXiaoHeiDian->frame(), (gfx::Rect{40, 0, 23, 24}));
    EXPECT_EQ(button.frontLabelGuanZhu->textColor(), gfx::Color::fromRGB255(0xF5, 0x7B, 0x6E));
}

TEST(UserPostGrids, SquareRowsOnANarrowScreen) {
    test::UiDriver d{test::UiDriver::kSmallScreen};
    PersonVidOraForSquareCell cell;
    EXPECT_DOUBLE_EQ(cell.leftSquareVidOraImage->frame().width(), 100);
    EXPECT_DOUBLE_EQ(cell.frame().height(), 105);
    struct Case {
        std::shared_ptr<ui::ImageView> picture, mark, overlay, flag;
        double x;
    } cases[] = {
        {cell.leftSquareVidOraImage, cell.leftSquarePrivilegeImage, cell.leftSquareCheckImage, cell.leftSquareCheckFlag, 5},
        {cell.middleSquareVidOraImage, cell.middleSquarePrivilegeImage, cell.middleSquareCheckImage,
         cell.middleSquareCheckFlag, 110},
        {cell.rightSquareVidOraImage, cell.rightSquarePrivilegeImage, cell.rightSquareCheckImage, cell.rightSquareCheckFlag,
         215},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(c.picture->frame(), (gfx::Rect{c.x, 0, 100, 100}));
        // The permission mark fills the square's bottom-right 20-pt corner (x + 80, 80). The check
        // flag sits 2 pt inside the top-right corner (x + 78, 2). The overlay covers the whole
        // picture.
        EXPECT_EQ(c.mark->frame(), (gfx::Rect{c.x + 80, 80, 20, 20}));
        EXPECT_EQ(c.overlay->frame(), (gfx::Rect{c.x, 0, 100, 100}));
        EXPECT_EQ(c.flag->frame(), (gfx::Rect{c.x + 78, 2, 20, 20}));
        EXPECT_FALSE(c.picture->isHidden());
        EXPECT_TRUE(c.mark->isHidden());
        EXPECT_TRUE(c.overlay->isHidden());
        EXPECT_TRUE(c.flag->isHidden());
    }
    // Pictures first, then marks, overlays and flags on top.
    EXPECT_EQ(cell.contentView()->subviews().front(), cell.leftSquareVidOraImage);
    EXPECT_EQ(cell.contentView()->subviews().back(), cell.rightSquareCheckFlag);
}

TEST(UserPostGrids, TimeLineRowsOnANarrowScreen) {
    test::UiDriver d{test::UiDriver::kSmallScreen};
    PersonVidOraForTimeCell cell;
    // On a time row, an 83.33 image plus a 5-pt gap gives a step and a row height of 88.33, and
    // the flag is one fifth of the image. The right image starts at 55 + 2 × 88.33 = 231.67, so
    // its mark sits at 231.67 + 83.33 − 16.67 = 298.33.
    EXPECT_NEAR(cell.imageWidth, 83.33, 0.01);
    EXPECT_NEAR(cell.flagWidth, 16.67, 0.01);
    EXPECT_NEAR(cell.frame().height(), 88.33, 0.01);
    EXPECT_NEAR(cell.middleVidOraImage->frame().x(), 55 + 88.33, 0.01);
    EXPECT_NEAR(cell.rightPrivilegeImage->frame().x(), 298.33, 0.01);
    EXPECT_EQ(cell.lineView->frame().x(), 30);
    EXPECT_TRUE(cell.leftPrivilegeImage->isHidden());
}

TEST(UserPostGrids, TheDayRowAndTheHeadComeFromTheirInterfaceFiles) {
    test::UiDriver d{test::UiDriver::kSmallScreen};
    usercenter::registerUserCenterMainScreens();
    auto& registry = ui::ScreenRegistry::shared();
    // The registry returns the last top-level object loaded from the named interface file. Its
    // outlets must be connected, with the label inside the content view.
    auto day = registry.lastTopLevelObject<PersonVidOraDateForTimeCell>("PersonVidOraDateForTimeCell");
    ASSERT_TRUE(day);
    ASSERT_TRUE(day->vidoraDateLabel);
    EXPECT_EQ(day->vidoraDateLabel->superview(), day->contentView());
    // The day sits beside a dot on the time line the rows draw at x = 30.
    EXPECT_EQ(day->lineView->frame().x(), 30);
    EXPECT_NEAR(day->dotView->frame().midX(), 30.5, 0.01);
    // The date label starts 15 pt right of the 30-pt line, beside the dot centred on it.
    EXPECT_EQ(day->vidoraDateLabel->frame().x(), 45);
    EXPECT_EQ(day->frame(), (gfx::Rect{0, 0, 320, 30}));
    day->vidoraDateLabel->setText("2016-06-02");
    // The day row is added straight to the window. Settling must then make its text findable as
    // drawn text.
    d.show(std::make_shared<ui::ViewController>());
    d.window().addSubview(day);
    d.settle();
    EXPECT_TRUE(d.findText("2016-06-02"));

    auto head = registry.lastTopLevelObject<PersonVidOraDateForTimeHeadView>("PersonVidOraDateForTimeHeadView");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->reuseIdentifier(), "PersonVidOraDateForTimeHeadView");
}

TEST(UserPostGrids, APictureTapCarriesItsPostAndActsAsAPlainTap) {
    test::UiDriver d{test::UiDriver::kSmallScreen};
    auto screen = std::make_shared<ui::ViewController>();
    d.show(screen);
    auto picture = std::make_shared<ui::ImageView>(gfx::Rect(20, 100, 100, 100));
    picture->setUserInteractionEnabled(true);
    screen->view()->addSubview(picture);
    int64_t opened = 0;
    // The recognizer passes itself to the callback, so the callback downcasts it to read the post
    // id set before the tap.
    auto tap = std::make_shared<UITapGestureRecognizerForVidOraDetail>([&opened](ui::GestureRecognizer& g) {
        opened = static_cast<UITapGestureRecognizerForVidOraDetail&>(g).vidora_id;
    });
    tap->vidora_id = 2051;
    picture->addGestureRecognizer(tap);
    d.settle();
    d.tap(*picture);
    EXPECT_EQ(opened, 2051);
}

TEST(UserPostGrids, BothCentresRegisterTheGridRowsUnderTheirCrossedNames) {
    test::UiDriver d{test::UiDriver::kSmallScreen};
    auto own = std::make_shared<ZpPersonCenterVC>();
    auto other = std::make_shared<OtherUserCenterVC>();
    // In both centres' tables, "vidOraTimeCell" yields the square cell class and
    // "vidOraSquareCell" yields the time cell class. Code that dequeues rows has to use these
    // crossed names.
    for (auto* table : {own->tableView().get(), other->tableView().get()}) {
        EXPECT_TRUE(std::dynamic_pointer_cast<PersonVidOraForSquareCell>(
            table->dequeueReusableCellWithIdentifier("vidOraTimeCell", ui::IndexPath::forRow(0, 0))));
        EXPECT_TRUE(std::dynamic_pointer_cast<PersonVidOraForTimeCell>(
            table->dequeueReusableCellWithIdentifier("vidOraSquareCell", ui::IndexPath::forRow(0, 0))));
    }
}

}  // namespace
