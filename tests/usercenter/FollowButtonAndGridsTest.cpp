#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "support/UiDriver.h"
#include "usercenter/screens/FriendshipView.h"
#include "usercenter/screens/PersonVidOraCells.h"

namespace {

std::vector<bool> shown(const FriendshipView& button) {
    std::vector<bool> out;
    for (const auto& part : button.subviews()) out.push_back(!part->isHidden());
    return out;
}

TEST(FollowButton, StartsEmptyAndEachStateShowsOneIconWithItsLabel) {
    FriendshipView button;
    EXPECT_EQ(button.iStatus, 0);
    EXPECT_EQ(button.frame().size, (gfx::Size{70, 24}));
    EXPECT_EQ(shown(button), (std::vector<bool>{false, false, false, false, false, false}));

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
    EXPECT_NEAR(cell.imageWidth, 83.33, 0.01);
    EXPECT_NEAR(cell.flagWidth, 16.67, 0.01);
    EXPECT_NEAR(cell.frame().height(), 88.33, 0.01);
    EXPECT_NEAR(cell.middleVidOraImage->frame().x(), 55 + 88.33, 0.01);
    EXPECT_NEAR(cell.rightPrivilegeImage->frame().x(), 298.33, 0.01);
    EXPECT_EQ(cell.lineView->frame().x(), 30);
    EXPECT_TRUE(cell.leftPrivilegeImage->isHidden());
}

}  // namespace
