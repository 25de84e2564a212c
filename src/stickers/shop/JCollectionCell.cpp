/*
 * Shows one sticker's thumbnail in a grid cell. The constructor fills the content view with an
 * opaque, grey, rounded image view. setExpression loads the thumbnail from a URL for a server
 * sticker or from a file for an installed one, and cancels the loader it does not use. clearColor
 * removes the grey backing for a caller that wants it gone, and no method here sets the backing
 * back.
 */
#include "stickers/shop/JCollectionCell.h"

#include "model/ServiceAddress.h"
#include "platform/ui/FileImage.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/WebImage.h"
#include "stickers/store/StickerPaths.h"

JCollectionCell::JCollectionCell(const gfx::Rect& frame) : ui::CollectionViewCell(frame) {
    mImageView_ = std::make_shared<ui::ImageView>(contentView()->bounds());
    mImageView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    mImageView_->setBackgroundColor(gfx::Color::fromRGB255(152, 152, 152));
    mImageView_->setOpaque(true);
    // The 7-point radius cuts the picture as well as the background, because clipping is turned on
    // below.
    mImageView_->layer()->setCornerRadius(7);
    mImageView_->setClipsToBounds(true);
    contentView()->addSubview(mImageView_);
}

JCollectionCell::~JCollectionCell() = default;

void JCollectionCell::setExpression(std::shared_ptr<JExpression> expression) {
    expression_ = std::move(expression);
    // A null sticker cancels both loaders and blanks the picture, so a reused cell shows nothing
    // from its last sticker.
    if (!expression_) {
        ui::cancelFileImageLoad(*mImageView_);
        ui::cancelCurrentImageLoad(*mImageView_);
        mImageView_->setImage({});
        return;
    }
    if (expression_->fromServer) {
        ui::cancelFileImageLoad(*mImageView_);
        // This is plain string concatenation with no separator inserted, unlike the bar cell's
        // path join, so pathThumb is appended to the base address exactly as stored.
        ui::setImageWithURL(*mImageView_, ServiceAddress::baseAddress() + expression_->pathThumb);
        return;
    }
    ui::cancelCurrentImageLoad(*mImageView_);
    // Read and decoded on a worker at the cell's size: a package's files are outside input.
    auto file = StickerPaths::resolvePackageFile(expression_->localPath, expression_->pathThumb);
    if (file) {
        ui::setImageWithFile(*mImageView_, *file);
    } else {
        // No resolvable file: any earlier file load is cancelled and the cell is emptied.
        ui::cancelFileImageLoad(*mImageView_);
        mImageView_->setImage({});
    }
}

void JCollectionCell::clearColor() {
    mImageView_->setBackgroundColor(gfx::Color::clear());
}
