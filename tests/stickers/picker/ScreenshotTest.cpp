#include "PickerFixture.h"

#include <cstdlib>
#include <filesystem>

#include "support/TestEnv.h"

namespace {

// What people see of the picker on the first service kind, drawn once. The picture goes to
// $ZGB_STICKERS_RENDER_DIR when it is set (to look at it), else the case's folder.
TEST_F(PickerTest, ThePickerIsDrawnWithItsPagesColumnAndBar) {
    script(3, {{12, "小熊"}, {13, "猫咪"}, {14, "对话框"}}, 6);
    tipSeen();
    test::UiDriver d;
    auto picker = present(d);
    d.advance(ExpressionVC::kFirstKindDelay);
    d.settle();
    d.advance(1);
    const char* dir = std::getenv("ZGB_STICKERS_RENDER_DIR");
    const auto path = (dir ? std::filesystem::path(dir) : test::tempDir()) / "sticker-picker.png";
    const gfx::Image shot = d.screenshot(path);
    ASSERT_TRUE(shot);
    // The kind bar is the dark panel colour over the background.
    const auto bar = picker->bottomVC()->view()->frame();
    const uint32_t pixel = shot.pixelARGB(static_cast<int>(bar.maxX() * 2 - 4), static_cast<int>(bar.midY() * 2 + 30));
    EXPECT_LT(pixel & 0xFFu, 0x60u);
}

TEST_F(PickerTest, ScrolledToItsEndTheLastStickerStandsWholeAboveTheBar) {
    script(3, {{12, "小熊"}, {13, "猫咪"}, {14, "对话框"}}, 6);
    tipSeen();
    test::UiDriver d;
    auto picker = present(d);
    d.advance(ExpressionVC::kFirstKindDelay);
    d.settle();
    d.advance(1);
    auto grid = picker->expVCList()[1]->mainCollectionView();
    ASSERT_TRUE(grid && grid->window());
    const double room = grid->contentSize().height + grid->contentInset().bottom - grid->bounds().height();
    ASSERT_GT(room, 0);
    grid->setContentOffset({0, room});
    d.settle();
    ASSERT_EQ(grid->numberOfSections(), 3);
    auto last = grid->cellForItemAtIndexPath(ui::IndexPath::forItem(5, 2));
    ASSERT_TRUE(last);
    const gfx::Rect sticker = last->superview()->convertRectToView(last->frame(), nullptr);
    const gfx::Rect bar = picker->bottomVC()->view()->superview()->convertRectToView(picker->bottomVC()->view()->frame(), nullptr);
    // A line spacing (a 25th of the page's width) between the last sticker and the bar.
    EXPECT_NEAR(bar.minY() - sticker.maxY(), grid->bounds().width() / 25, 0.01);
}

}  // namespace
