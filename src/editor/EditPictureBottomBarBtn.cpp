/*
 * A bottom-bar button that draws its own pressed look and decides from the raw touch calls whether
 * a lift sends TouchUpInside. The constructor lays out the icon and the label from the frame
 * width. All three touch handlers do nothing while the button is disabled.
 */
#include "editor/EditPictureBottomBarBtn.h"

#include "platform/ui/Touch.h"

EditPictureBottomBarBtn::EditPictureBottomBarBtn(const gfx::Rect& frame)
    : Button(ui::ButtonType::Custom, frame),
      pictureImage_(std::make_shared<ui::ImageView>(gfx::Rect((frame.width() - 28) / 2, 10, 28, 28))),
      textLabel_(std::make_shared<ui::Label>(gfx::Rect(0, 40, frame.width(), 21))) {
    pictureImage_->setContentMode(ui::ContentMode::ScaleAspectFit);
    textLabel_->setFont(gfx::Font::system(11));
    textLabel_->setTextColor(gfx::Color::fromRGB255(32, 32, 32));
    textLabel_->setTextAlignment(gfx::TextAlignment::Center);
    addSubview(pictureImage_);
    addSubview(textLabel_);
}

EditPictureBottomBarBtn::~EditPictureBottomBarBtn() = default;

void EditPictureBottomBarBtn::showPressed(bool pressed) {
    pictureImage_->setHighlighted(pressed);
    textLabel_->setTextColor(pressed ? gfx::Color::fromRGB255(200, 200, 200) : gfx::Color::fromRGB255(32, 32, 32));
}

void EditPictureBottomBarBtn::touchesBegan(const ui::TouchSet&, const ui::Event&) {
    if (!isEnabled()) return;
    isTouchOutside_ = false;
    showPressed(true);
}

void EditPictureBottomBarBtn::touchesMoved(const ui::TouchSet& touches, const ui::Event&) {
    if (!isEnabled()) return;
    const gfx::Rect b = bounds();
    // For bounds 0, 0, 80, 61 the zone is −60, −60, 200, 181.
    const gfx::Rect zone(b.x() - kOutsideMargin, b.y() - kOutsideMargin, b.width() + 2 * kOutsideMargin,
                         b.height() + 2 * kOutsideMargin);
    // Each touch overwrites the flag, so with several touches only the last one counts.
    for (const auto& touch : touches) {
        const gfx::Point p = touch->locationInView(this);
        isTouchOutside_ = !(p.x >= zone.x() && p.x <= zone.maxX() && p.y >= zone.y() && p.y <= zone.maxY());
    }
    showPressed(!isTouchOutside_);
}

void EditPictureBottomBarBtn::touchesEnded(const ui::TouchSet&, const ui::Event&) {
    if (!isEnabled()) return;
    showPressed(false);
    // The button sends TouchUpInside itself, and only when the last move ended inside the widened
    // zone.
    if (!isTouchOutside_) sendActionsForControlEvents(ui::ControlEventTouchUpInside);
}
