/*
 * Lays out the picker grid's two cell kinds, with every frame a fraction of the cell width so the
 * layout scales with the grid. The constructors create the subviews once and layoutSubviews places
 * them on every layout pass. The library cell's tick state lives in ticked_, and setTicked changes
 * it together with the button image.
 */
#include "publish/ShareLibraryCells.h"

#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Device.h"

FirstTakePicCell::FirstTakePicCell(const gfx::Rect& frame) : ui::CollectionViewCell(frame) {
    contentView()->setBackgroundColor(gfx::Color::fromRGB255(239, 239, 239));
    takePhoto = std::make_shared<ui::ImageView>(gfx::Rect());
    takePhoto->setBackgroundColor(gfx::Color::clear());
    takePhoto->setImage(gfx::Image::named("camera.png"));
    takePhoto->setContentMode(ui::ContentMode::ScaleAspectFit);
    contentView()->addSubview(takePhoto);
    photoLabel = std::make_shared<ui::Label>(gfx::Rect());
    photoLabel->setText("点击拍照");
    photoLabel->setTextColor(gfx::Color::lightGray());
    photoLabel->setTextAlignment(gfx::TextAlignment::Center);
    contentView()->addSubview(photoLabel);
}

void FirstTakePicCell::layoutSubviews() {
    // The base layout runs first so bounds() already holds the final cell size.
    ui::CollectionViewCell::layoutSubviews();
    const double w = bounds().width();
    // Screens 320 pt wide or less get a 10 pt label with no extra 5 pt gap.
    const bool narrow = ui::Device::screenSize().width <= 320;
    // With w = 80 the camera picture is 44 × 35 at (18, 18), and on a wide screen the label starts
    // at y 35 + 18 + 5 = 58.
    takePhoto->setFrame(gfx::Rect(9 * w / 40, 9 * w / 40, 11 * w / 20, 7 * w / 16));
    // Across the whole cell, centred under the picture as before: the picture's width (11w/20,
    // 51 pt on a 375-pt screen) cut "点击拍照" in 14 pt short.
    photoLabel->setFrame(gfx::Rect(0, 7 * w / 16 + 9 * w / 40 + (narrow ? 0 : 5), w, 20));
    photoLabel->setFont(gfx::Font::system(narrow ? 10 : 14));
}

ShareLibraryCell::ShareLibraryCell(const gfx::Rect& frame) : ui::CollectionViewCell(frame) {
    thumbImage = std::make_shared<ui::ImageView>(gfx::Rect());
    thumbImage->setContentMode(ui::ContentMode::ScaleAspectFill);
    thumbImage->setClipsToBounds(true);
    thumbImage->setBackgroundColor(gfx::Color::fromRGB255(235, 235, 235));  // until the thumbnail comes
    contentView()->addSubview(thumbImage);
    // The gray layer starts clear, leaving the thumbnail fully visible.
    grayLayer = ui::Layer::create();
    grayLayer->setBackgroundColor(gfx::Color::clear());
    contentView()->layer()->addSublayer(grayLayer);
    selectButton = std::make_shared<ui::Button>(gfx::Rect());
    contentView()->addSubview(selectButton);
    // A new cell starts unticked, showing "select_no.png".
    setTicked(false);
}

void ShareLibraryCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    const double w = bounds().width();
    thumbImage->setFrame(gfx::Rect(0, 0, w, bounds().height()));
    grayLayer->setFrame(gfx::Rect(0, 0, w, bounds().height()));
    // The tick is a square 11w/40 wide, 1 pt in from the top and right edges: with w = 80 it is 22
    // pt at x 57, ending at 79.
    selectButton->setFrame(gfx::Rect(29 * w / 40 - 1, 1, 11 * w / 40, 11 * w / 40));
}

void ShareLibraryCell::setTicked(bool ticked) {
    ticked_ = ticked;
    selectButton->setBackgroundImage(gfx::Image::named(ticked ? "select_share.png" : "select_no.png"), ui::ControlStateNormal);
}
