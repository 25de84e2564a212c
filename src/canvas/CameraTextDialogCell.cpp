#include "canvas/CameraTextDialogCell.h"

CameraTextDialogCell::CameraTextDialogCell(const gfx::Rect& frame)
    : CollectionViewCell(frame),
      textDialogThumbImage_(std::make_shared<ui::ImageView>(gfx::Rect(0, 0, frame.width(), frame.width()))) {
    textDialogThumbImage_->setContentMode(ui::ContentMode::ScaleAspectFill);
    textDialogThumbImage_->setClipsToBounds(true);
    contentView()->addSubview(textDialogThumbImage_);
}

CameraTextDialogCell::~CameraTextDialogCell() = default;

void CameraTextDialogCell::layoutSubviews() {
    CollectionViewCell::layoutSubviews();
    // Collection views make their cells before they know the item's size: the picture keeps
    // to the square of the cell's width whenever the cell is sized.
    const double side = bounds().width();
    textDialogThumbImage_->setFrame({0, 0, side, side});
}
