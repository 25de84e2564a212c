#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/media/AssetPictures.h"

namespace ui {
class ImageView;
}

namespace ext {

// An image view's library photo, decoded on a worker (media::AssetPictures): shown at once when
// it is ready, else the view is empty (its background is the placeholder) until it comes. The
// next show() (a reused cell) or clear() withdraws the earlier request, so a late picture never
// lands in a cell that shows another photo by then.
class AssetPictureSlot {
public:
    // `adjust` turns the delivered picture into the shown one (a scale, say).
    using Adjust = std::function<gfx::Image(const gfx::Image&)>;

    AssetPictureSlot() = default;
    // The request's completion refers to its slot: a slot stays where it was made.
    AssetPictureSlot(const AssetPictureSlot&) = delete;
    AssetPictureSlot& operator=(const AssetPictureSlot&) = delete;

    void show(const std::shared_ptr<ui::ImageView>& view, const media::AssetPtr& asset, media::AssetPictureKind kind,
              Adjust adjust = {});
    void clear();
    // The asset asked for last (its id), whether its picture has come or not.
    const std::string& assetIdentifier() const { return identifier_; }
    bool isLoading() const { return static_cast<bool>(handle_); }

private:
    media::AssetPictureHandle handle_;
    std::string identifier_;
    bool delivered_ = false;  // the picture of identifier_ (or its failure) is in the view
};

}  // namespace ext
