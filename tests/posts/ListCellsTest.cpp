#include <memory>

#include "PostsTestSupport.h"
#include "kit/AttachIdButton.h"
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
        const gfx::Point inCell = view->convertPointToView({2, 2}, cell.get());
        EXPECT_EQ(cell->hitTest(inCell, nullptr), cell->backgroundBtn);
    }
    d.tap(*cell->backgroundBtn);
    EXPECT_EQ(taps, 1);
}

}  // namespace
