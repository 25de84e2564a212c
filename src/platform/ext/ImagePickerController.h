#pragma once
#include <memory>
#include <vector>

#include "platform/media/ImagePicker.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/NavigationController.h"

namespace ui {
class View;
}

namespace ext {

// The platform's capture view controller: a media::ImagePicker shown as a screen of its own,
// to be presented (and dismissed by the delegate, as on the phone).
//   - Camera source: the stand-in camera's current frame fills the screen; the caller's
//     overlay view lies on top of it; the picker's own shutter and "取消" show only while
//     showsCameraControls is on.
//   - Library source: as the phone's, the albums that hold photos (newest photo, name, number
//     of photos), then an album's photos newest first, four to a row; "取消" in the bar.
// A view has one superview here, so the overlay is a view the caller owns for this purpose
// (not the caller's own root view); it moves into the camera page when that page appears.
// A pick still being read or prepared when the picker is cancelled or dismissed reaches nobody;
// the same picker presented again delivers the picks made then.
class ImagePickerController : public ui::NavigationController {
public:
    // A picker of that source with its page on the stack (the camera's without a bar).
    static std::shared_ptr<ImagePickerController> create(media::ImagePickerSourceType source);
    explicit ImagePickerController(media::ImagePickerSourceType source);
    ~ImagePickerController() override;

    // The data side (flash, device, controls flag, delegate).
    const std::shared_ptr<media::ImagePicker>& picker() const { return picker_; }
    media::ImagePickerSourceType sourceType() const { return picker_->sourceType(); }
    void setDelegate(std::weak_ptr<media::ImagePickerDelegate> delegate) { picker_->setDelegate(std::move(delegate)); }
    void setShowsCameraControls(bool on);
    void setCameraOverlayView(std::shared_ptr<ui::View> overlay);
    const std::shared_ptr<ui::View>& cameraOverlayView() const { return overlay_; }

    // The person's actions (also wired to the picker's own controls).
    void takePicture();
    void cancel() { picker_->cancel(); }
    // Library source: the listed pictures (album by album, each newest first) and a choice
    // among them.
    const std::vector<media::AssetPtr>& assets() const { return assets_; }
    void pickAssetAt(size_t index);

    // The frame the camera page shows.
    gfx::Image previewImage() const;

    void viewWillDisappear(bool animated) override;

    const char* typeName() const override { return "ImagePickerController"; }

private:
    friend class ImagePickerCameraPage;
    friend class ImagePickerLibraryPage;
    friend class ImagePickerAlbumPage;

    std::shared_ptr<media::ImagePicker> picker_;
    std::shared_ptr<ui::View> overlay_;
    std::vector<media::AssetPtr> assets_;
    std::shared_ptr<media::AssetsLibrary> library_;
    std::weak_ptr<ui::ViewController> page_;
};

}  // namespace ext
