/*
 * Tests the layout helpers on a 375×667 container added to the fixture's window. A vertical stack
 * places rows from given heights and gaps and re-lays them when one changes. A bottom pin holds a
 * view's bottom a distance above the container's bottom, and a keyboard follower moves that pin up
 * by the keyboard's overlap. Free functions fill a view to the right of a neighbour or pin it to
 * its superview's edges. Each test lays views out, then changes a height, distance, responder or
 * container frame and checks the new frames.
 */
#include <gtest/gtest.h>

#include "platform/ui/Keyboard.h"
#include "platform/ui/LayoutHelpers.h"
#include "platform/ui/TextField.h"
#include "ScreenTestSupport.h"

namespace layout_helpers_test {

using gfx::Rect;

// Each test gets a fresh container; SetUp runs the base fixture's SetUp before adding the
// container to its window.
struct LayoutHelpers : screen_test::ScreenFixture {
    std::shared_ptr<ui::View> container = std::make_shared<ui::View>(Rect(0, 0, 375, 667));
    void SetUp() override {
        ScreenFixture::SetUp();
        window->addSubview(container);
    }
};

TEST_F(LayoutHelpers, HeightConstantsOnAVerticalStackMoveTheViewsBelow) {
    // The frames below show a top of 64 and side insets of 10, so each row is 375 - 10 - 10 = 355
    // wide and the body's y is 64 + 44 + 8 = 116.
    ui::VerticalStack stack(container, 64, 10, 10);
    auto header = std::make_shared<ui::View>();
    auto body = std::make_shared<ui::View>();
    auto footer = std::make_shared<ui::View>();
    stack.add(header, 44);
    stack.add(body, 100, 8);
    stack.add(footer, 30, 8);
    EXPECT_EQ(body->superview(), container);
    EXPECT_EQ(body->frame(), Rect(10, 64 + 44 + 8, 355, 100));
    // Only the height changes: the body keeps its 8 gap and moves up to 72, and the footer follows
    // at 180.
    stack.setHeight(header.get(), 0);  // a collapsed row
    EXPECT_EQ(body->frame(), Rect(10, 64 + 8, 355, 100));
    EXPECT_EQ(footer->frame(), Rect(10, 64 + 8 + 100 + 8, 355, 30));
    // The total is the last row's bottom, 64 + 8 + 100 + 8 + 30 = 210, with no bottom margin
    // added.
    EXPECT_EQ(stack.contentHeight(), 64 + 8 + 100 + 8 + 30);
    container->setFrame(Rect(0, 0, 320, 568));
    // Widths are recomputed by apply() after the container resizes, giving 320 - 20 = 300.
    stack.apply();
    EXPECT_EQ(footer->frame().width(), 300);
}

TEST_F(LayoutHelpers, ABottomConstantFollowsTheKeyboard) {
    auto bar = std::make_shared<ui::View>(Rect(0, 0, 375, 49));
    container->addSubview(bar);
    // A distance of 0 puts the bar's bottom on the container's bottom, so its y is 667 - 49 = 618.
    auto pin = std::make_shared<ui::BottomPin>(bar, 0);
    EXPECT_EQ(bar->frame(), Rect(0, 667 - 49, 375, 49));
    pin->setDistance(20);  // "V:[bar]-20-|", replaced
    EXPECT_EQ(bar->frame().maxY(), 667 - 20);

    ui::KeyboardFollower follower(pin);
    follower.setRestingDistance(0);
    auto field = std::make_shared<ui::TextField>(Rect(10, 10, 200, 30));
    container->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    // The container fills the window, so the whole default keyboard height overlaps it and the bar
    // rises by that much; resigning brings it back to 667.
    EXPECT_EQ(follower.keyboardOverlap(), ui::Keyboard::kDefaultHeight);
    EXPECT_EQ(bar->frame().maxY(), 667 - ui::Keyboard::kDefaultHeight);
    field->resignFirstResponder();
    EXPECT_EQ(bar->frame().maxY(), 667);

    // With a fixed top the view stretches instead ("V:|-64-[list]-c-|").
    auto list = std::make_shared<ui::View>();
    container->addSubview(list);
    // With a fixed top of 64 the height stretches to 667 - 64 - 49 = 554, and the width stays the
    // default view's 0.
    ui::BottomPin listPin(list, 49, 64.0);
    EXPECT_EQ(list->frame(), Rect(0, 64, 0, 667 - 64 - 49));
}

TEST_F(LayoutHelpers, FillRightTracksTheLeftNeighbourAndPinsFollowTheSuperview) {
    auto avatar = std::make_shared<ui::View>(Rect(10, 10, 40, 40));
    auto name = std::make_shared<ui::View>(Rect(0, 12, 0, 20));
    container->addSubview(avatar);
    container->addSubview(name);
    // x is the avatar's right edge plus the gap, 10 + 40 + 8 = 58, and the width runs to 10 from
    // the right, 375 - 10 - 58 = 307; after the avatar widens to 60 the call is made again and
    // gives 78.
    ui::fillRightOf(*name, *avatar, 8, 10);
    EXPECT_EQ(name->frame(), Rect(58, 12, 375 - 10 - 58, 20));
    avatar->setFrame(Rect(10, 10, 60, 40));
    ui::fillRightOf(*name, *avatar, 8, 10);
    EXPECT_EQ(name->frame().x(), 78);

    auto cover = std::make_shared<ui::View>();
    auto top = std::make_shared<ui::View>();
    auto bottom = std::make_shared<ui::View>();
    for (auto& v : {cover, top, bottom}) container->addSubview(v);
    // The expected frame reads the insets as top 1, left 2, bottom 3, right 4: width 375 - 2 - 4,
    // height 667 - 1 - 3.
    ui::pinToEdges(*cover, {1, 2, 3, 4});
    ui::pinTop(*top, 20, 44);
    ui::pinBottom(*bottom, 20, 49);
    EXPECT_EQ(cover->frame(), Rect(2, 1, 375 - 6, 667 - 4));
    EXPECT_EQ(bottom->frame(), Rect(0, 667 - 20 - 49, 375, 49));
    // The three pinned views re-lay from the container's new frame with no further call.
    container->setFrame(Rect(0, 0, 414, 736));
    EXPECT_EQ(cover->frame(), Rect(2, 1, 414 - 6, 736 - 4));
    EXPECT_EQ(top->frame(), Rect(0, 20, 414, 44));
    EXPECT_EQ(bottom->frame(), Rect(0, 736 - 20 - 49, 414, 49));
}

}  // namespace layout_helpers_test
