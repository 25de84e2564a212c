/*
 * Thumbnail cell for the filter strip: a square image view as wide as the cell with a bold 9-point
 * centred name label 5 points below it, inside a content view with rounded corners. layoutSubviews
 * keeps both views sized to the current width, and setCellSelected switches between the white and
 * accent looks.
 */
#include "editor/CameraFilterThumbCell.h"

#include "platform/ui/Layer.h"

CameraFilterThumbCell::CameraFilterThumbCell(const gfx::Rect& frame)
    : CollectionViewCell(frame),
      filterThumbImage_(std::make_shared<ui::ImageView>(gfx::Rect(0, 0, frame.width(), frame.width()))),
      filterNameLabel_(std::make_shared<ui::Label>(gfx::Rect(0, frame.width() + 5, frame.width(), 20))) {
    // With width 60 the thumbnail fills 60×60 and the label sits at y 65, 20 high; the aspect-fit
    // mode keeps the whole filtered picture visible inside that square.
    filterThumbImage_->setContentMode(ui::ContentMode::ScaleAspectFit);
    filterNameLabel_->setBackgroundColor(gfx::Color::clear());
    filterNameLabel_->setFont(gfx::Font::boldSystem(9));
    filterNameLabel_->setTextAlignment(gfx::TextAlignment::Center);
    contentView()->addSubview(filterThumbImage_);
    contentView()->addSubview(filterNameLabel_);
    contentView()->layer()->setCornerRadius(6);
    contentView()->setClipsToBounds(true);
    // Sets the unselected colours now, so a new cell never shows the label's default text colour.
    setCellSelected(false);
}

CameraFilterThumbCell::~CameraFilterThumbCell() = default;

void CameraFilterThumbCell::setCellSelected(bool selected) {
    // Background and label colour change together, so selected text stays readable on the accent
    // fill.
    cellSelected_ = selected;
    contentView()->setBackgroundColor(selected ? gfx::Color::fromRGB255(247, 122, 107) : gfx::Color::white());
    filterNameLabel_->setTextColor(selected ? gfx::Color::white() : gfx::Color::fromRGB255(32, 32, 32));
}

void CameraFilterThumbCell::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    // Cells are made before their item size is known: the views follow the cell's width.
    const double c = bounds().width();
    filterThumbImage_->setFrame({0, 0, c, c});
    filterNameLabel_->setFrame({0, c + 5, c, 20});
}
