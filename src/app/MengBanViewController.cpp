/*
 * Builds the guide overlay: a clear view filled edge to edge by the guide picture, cropped to
 * fill, with a tap recogniser that forwards to gueTap and from there to blkTap.
 */
#include "app/MengBanViewController.h"

#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutHelpers.h"

MengBanViewController::MengBanViewController() = default;

void MengBanViewController::viewDidLoad() {
    view()->setBackgroundColor(gfx::Color::clear());
    auto picture = std::make_shared<ui::ImageView>(gfx::Image::named(kGuidePicture));
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    view()->addSubview(picture);
    ui::pinToEdges(*picture);
    // The view holds the recogniser and the recogniser holds this lambda, so capturing the
    // controller strongly would form a cycle that keeps it alive; a tap after it is gone does
    // nothing.
    auto weak = std::weak_ptr<ui::ViewController>(shared_from_this());
    view()->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        // The static cast holds because the weak pointer was taken from this
        // MengBanViewController's own shared_from_this.
        if (auto self = std::static_pointer_cast<MengBanViewController>(weak.lock())) self->gueTap();
    }));
}

void MengBanViewController::gueTap() {
    if (blkTap) blkTap();
}
