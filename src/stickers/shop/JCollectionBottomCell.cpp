/*
 * Shows one sticker package's icon in a cell of the package bar. The constructor lays an
 * aspect-fit image view over the whole content view. setPackage picks a URL load for a server
 * package or a file load for an installed one, and cancels the loader that path does not use.
 * setSelected changes only the image view's background. Because a cell is reused for other
 * packages, every branch of setPackage leaves exactly one loader running, or none.
 */
#include "stickers/shop/JCollectionBottomCell.h"

#include "model/ServiceAddress.h"
#include "platform/base/Paths.h"
#include "platform/ui/FileImage.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/WebImage.h"
#include "stickers/store/StickerPaths.h"

JCollectionBottomCell::JCollectionBottomCell(const gfx::Rect& frame) : ui::CollectionViewCell(frame) {
    // The view takes the content view's bounds now and follows its size through the autoresizing
    // mask, so the cell needs no layout code.
    mImageView_ = std::make_shared<ui::ImageView>(contentView()->bounds());
    mImageView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    mImageView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    contentView()->addSubview(mImageView_);
}

JCollectionBottomCell::~JCollectionBottomCell() = default;

void JCollectionBottomCell::setPackage(std::shared_ptr<JExpressionPackage> package) {
    package_ = std::move(package);
    // A null package cancels both loaders and empties the image, so a reused cell does not go on
    // showing the previous package's icon.
    if (!package_) {
        ui::cancelFileImageLoad(*mImageView_);
        ui::cancelCurrentImageLoad(*mImageView_);
        mImageView_->setImage({});
        return;
    }
    if (package_->fromServer) {
        ui::cancelFileImageLoad(*mImageView_);
        // The root address and iconPath are joined as a path component rather than concatenated.
        ui::setImageWithURL(*mImageView_, base::appendingPathComponent(ServiceAddress::rootAddress(), package_->iconPath));
        return;
    }
    ui::cancelCurrentImageLoad(*mImageView_);
    // Read and decoded on a worker at the icon's size: a package's files are outside input.
    auto file = StickerPaths::resolvePackageFile(package_->localPath, package_->iconName);
    if (file) {
        ui::setImageWithFile(*mImageView_, *file);
    } else {
        ui::cancelFileImageLoad(*mImageView_);
        mImageView_->setImage({});
    }
}

void JCollectionBottomCell::setSelected(bool selected) {
    ui::CollectionViewCell::setSelected(selected);
    // Grey while selected and clear otherwise; the image itself is unchanged.
    mImageView_->setBackgroundColor(selected ? gfx::Color::fromRGB255(152, 152, 152) : gfx::Color::clear());
}
