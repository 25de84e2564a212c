/*
 * Checks three list cells at fixed screen sizes: the sizes of the theme and collection cards at
 * the small screen, the author row's two nested bands and the colours drawn along their edges, and
 * that taps on the collection card's inner views land on its background button. Each test builds
 * its UiDriver before any cell, because the expected frames follow the screen width that the
 * driver sets.
 */
#include <cmath>
#include <memory>

#include "PostsTestSupport.h"
#include "kit/AttachIdButton.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ImageView.h"
#include "posts/VidOraListCells.h"

namespace {

TEST(ListCellsTest, CardsAt320) {
    test::UiDriver d{test::UiDriver::kSmallScreen};
    VidOraListThemeCell theme;
    EXPECT_NEAR(theme.themeTopThumb->frame().height(), 116.5, 0.05);
    EXPECT_NEAR(theme.frame().height(), 220.5, 0.05);
    EXPECT_EQ(theme.themeLeftThumb, nullptr) << "one thumbnail only";
    EXPECT_EQ(theme.themeJoinBtn->frame().width(), 112.5);
    VidOraListCollectionCell collection;
    EXPECT_NEAR(collection.collectionIconImage->frame().height(), 84, 0.01);
    EXPECT_NEAR(collection.frame().height(), 148, 0.01);
}

TEST(ListCellsTest, TheAuthorRowsBandsAreSixtyHigh) {
    for (const gfx::Size screen : {test::UiDriver::kSmallScreen, test::UiDriver::kLargeScreen}) {
        SCOPED_TRACE(screen.width);
        test::UiDriver d{screen};
        auto cell = std::make_shared<VidOraListAuthorCell>();
        // boundView is inset 10 points on each side, so at a width of 320 it is 300 wide. backView
        // sits 1 point inside it and is 2 points narrower, which leaves the 1-point border that
        // the pixel checks below sample.
        EXPECT_EQ(cell->boundView->frame(), gfx::Rect(10, 0, screen.width - 20, 60));
        EXPECT_EQ(cell->backView->frame(), gfx::Rect(1, 1, screen.width - 22, 60));
        // The look: a 1-pt border over the top and down the sides, white down to the row's end.
        cell->setFrame({0, 0, screen.width, 60});
        cell->layoutIfNeeded();
        const gfx::Image drawn = ui::renderView(*cell, 2, true);
        const gfx::Color border(0.86f, 0.87f, 0.87f);
        // Only r, g and b are compared, each within 0.01; alpha is ignored.
        auto near = [](const gfx::Color& a, const gfx::Color& b) {
            return std::abs(a.r - b.r) < 0.01f && std::abs(a.g - b.g) < 0.01f && std::abs(a.b - b.b) < 0.01f;
        };
        EXPECT_TRUE(near(drawn.colorAtPoint({screen.width / 2, 0.5}), border)) << "top edge";
        // x 10.5 and width − 10.5 fall in the 1-point strip between boundView's edge at x 10 and
        // backView's edge at x 11.
        EXPECT_TRUE(near(drawn.colorAtPoint({10.5, 30}), border)) << "left side";
        EXPECT_TRUE(near(drawn.colorAtPoint({screen.width - 10.5, 30}), border)) << "right side";
        EXPECT_TRUE(near(drawn.colorAtPoint({screen.width / 2, 1.5}), gfx::Color::white()));
        // backView starts at y 1 and is 60 high, so it runs past the 60-point row; the last point
        // is white, with no bottom border.
        EXPECT_TRUE(near(drawn.colorAtPoint({screen.width / 2, 59.5}), gfx::Color::white())) << "the row's last point";
    }
}

TEST(ListCellsTest, ATapAnywhereOnTheCollectionCardReachesItsButton) {
    test::UiDriver d{test::UiDriver::kSmallScreen};
    auto cell = std::make_shared<VidOraListCollectionCell>();
    int taps = 0;
    cell->backgroundBtn->addTarget(ui::ControlEventTouchUpInside, [&](ui::Control&) { ++taps; }, "open");
    auto screen = std::make_shared<ui::ViewController>();
    d.show(screen);
    screen->view()->addSubview(cell);
    d.settle();
    // The icon, the text and the card's corner all answer with the button.
    for (ui::View* view : std::initializer_list<ui::View*>{cell->collectionIconImage.get(), cell->collectionDescLabel.get(),
                                                         cell->superWhiteView.get()}) {
        // The point (2, 2) near each view's top-left corner is converted into cell coordinates;
        // superWhiteView's corner stands for the card's corner.
        const gfx::Point inCell = view->convertPointToView({2, 2}, cell.get());
        // backgroundBtn must win the hit test over the icon, the label and the white card that lie
        // on top of it.
        EXPECT_EQ(cell->hitTest(inCell, nullptr), cell->backgroundBtn);
    }
    // A real tap on the button must fire the "open" target exactly once.
    d.tap(*cell->backgroundBtn);
    EXPECT_EQ(taps, 1);
}

}  // namespace
