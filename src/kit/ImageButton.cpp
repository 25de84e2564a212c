/*
 * Pins the image view to a 20 pt square at the top right, after the base layout.
 */
#include "kit/ImageButton.h"

#include "platform/ui/ImageView.h"

void ImageButton::layoutSubviews() {
    ui::Button::layoutSubviews();
    imageView()->setFrame(gfx::Rect(bounds().width() - 25, 5, 20, 20));
}
