#include "platform/ext/AssetPictureSlot.h"

#include "platform/ui/ImageView.h"

namespace ext {

void AssetPictureSlot::show(const std::shared_ptr<ui::ImageView>& view, const media::AssetPtr& asset,
                            media::AssetPictureKind kind, Adjust adjust) {
    if (!view) return;
    const std::string identifier = asset ? asset->identifier() : std::string();
    // The same photo again (a cell laid out anew): what is shown or coming stays.
    if (asset && identifier == identifier_ && (handle_ || delivered_)) return;
    handle_.reset();
    identifier_ = identifier;
    delivered_ = false;
    if (!asset) {
        view->setImage({});
        return;
    }
    if (gfx::Image ready = media::AssetPictures::ready(*asset, kind)) {
        view->setImage(adjust ? adjust(ready) : ready);
        delivered_ = true;
        return;
    }
    view->setImage({});
    std::weak_ptr<ui::ImageView> weakView = view;
    handle_ = media::AssetPictures::load(asset, kind, [this, weakView, adjust](const gfx::Image& picture) {
        // Runs only while this slot still holds the request (it owns the handle).
        handle_.reset();
        delivered_ = true;
        if (auto v = weakView.lock()) v->setImage(picture && adjust ? adjust(picture) : picture);
    });
}

void AssetPictureSlot::clear() {
    handle_.reset();
    identifier_.clear();
    delivered_ = false;
}

}  // namespace ext
