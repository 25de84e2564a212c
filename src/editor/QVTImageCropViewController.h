#pragma once
#include <cstdint>
#include <memory>

#include "editor/QVTImageCropper.h"
#include "platform/gfx/Path.h"
#include "platform/media/AssetPictures.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class Label;
class ProgressHUD;
}  // namespace ui

class QVTImageCropViewController;

// What the crop controller tells its host; every operation is optional.
class QVTImageCropViewControllerDelegate {
public:
    virtual ~QVTImageCropViewControllerDelegate() = default;
    virtual bool answersDidCancelCrop() const { return false; }
    virtual void imageCropViewControllerDidCancelCrop(QVTImageCropViewController&) {}
    virtual bool answersWillCropImage() const { return false; }
    virtual void imageCropViewControllerWillCropImage(QVTImageCropViewController&, const gfx::Image&) {}
    virtual bool answersDidCropImageUsingCropRect() const { return false; }
    virtual void imageCropViewControllerDidCropImageUsingCropRect(QVTImageCropViewController&, const gfx::Image&,
                                                                  const gfx::Rect&) {}
    virtual bool answersDidCropImageUsingCropRectRotationAngle() const { return false; }
    virtual void imageCropViewControllerDidCropImageUsingCropRectRotationAngle(QVTImageCropViewController&,
                                                                               const gfx::Image&, const gfx::Rect&,
                                                                               double) {}
};

// Mask and movement rectangles of the custom mode; nothing in the app uses that mode.
class QVTImageCropViewControllerDataSource {
public:
    virtual ~QVTImageCropViewControllerDataSource() = default;
};

// The zooming picture of the crop window; its own scroll delegate.
class QVTImageScrollView : public ui::ScrollView, public ui::ScrollViewDelegate {
public:
    static std::shared_ptr<QVTImageScrollView> create(const gfx::Rect& frame);
    explicit QVTImageScrollView(const gfx::Rect& frame);

    void displayImage(const gfx::Image& image);
    void removeZoomView();
    void configureForImageSize(gfx::Size imageSize);
    void setMaxMinZoomScalesForCurrentBounds();
    void setInitialZoomScale();
    void setInitialContentOffset();
    void centerZoomView();
    void prepareToResize();
    void recoverFromResizing();
    gfx::Point maximumContentOffset() const;
    gfx::Point minimumContentOffset() const { return {0, 0}; }

    void setFrame(const gfx::Rect& frame) override;
    void didAddSubview(ui::View* subview) override;
    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView&) override { return zoomView_; }
    void scrollViewDidZoom(ui::ScrollView&) override;

    bool aspectFill() const { return aspectFill_; }
    void setAspectFill(bool on) { aspectFill_ = on; }
    const gfx::Size& imageSize() const { return imageSize_; }
    const std::shared_ptr<ui::ImageView>& zoomView() const { return zoomView_; }
    const char* typeName() const override { return "QVTImageScrollView"; }

private:
    gfx::Size imageSize_;
    gfx::Point pointToCenterAfterResize_;
    double scaleToRestoreAfterResize_ = 0;
    bool aspectFill_ = false;
    std::shared_ptr<ui::ImageView> zoomView_;
};

// A clear overlay that hands every touch inside it to its receiver.
class QVTTouchView : public ui::View {
public:
    using ui::View::View;
    std::shared_ptr<ui::View> hitTest(const gfx::Point& point, const ui::Event* event) override;
    void setReceiver(std::weak_ptr<ui::View> receiver) { receiver_ = std::move(receiver); }
    std::shared_ptr<ui::View> receiver() const { return receiver_.lock(); }
    const char* typeName() const override { return "QVTTouchView"; }

private:
    std::weak_ptr<ui::View> receiver_;
};

// The square crop window of the library page: one library photo to pan and zoom; a tap turns
// the background black/white, a double tap puts the photo back; cropImage cuts the window
// from the photo at full resolution (off the main thread) and hands the square to the delegate.
class QVTImageCropViewController : public ui::ViewController, public ui::GestureRecognizerDelegate {
public:
    static constexpr double kResetDuration = 0.4f;
    static constexpr const char* kNoPhotoText = "没有照片";
    // In its place for a photo over the pixels a library photo may have.
    static constexpr const char* kTooLargeText = "照片太大";

    QVTImageCropViewController();
    static std::shared_ptr<QVTImageCropViewController> initWithFrame(const gfx::Rect& frame);
    static std::shared_ptr<QVTImageCropViewController> initWithImage(const gfx::Image& image);
    static std::shared_ptr<QVTImageCropViewController> initWithImage(const gfx::Image& image, std::uint64_t cropMode);

    // The asset's screen picture goes into the window once a worker has decoded it (a large
    // photo takes seconds); the window is empty meanwhile. False at once for no asset or one
    // with more pixels than a library photo may have (its header says so), else true, and
    // `shown` tells later whether a picture came. A crop asked for meanwhile runs when it comes.
    bool setPrepareToCropAsset(const media::AssetPtr& asset, std::function<void(bool hasPicture)> shown = {});
    bool isLoadingPicture() const { return static_cast<bool>(pictureLoad_); }
    // What the window says while it has no photo: kNoPhotoText, or kTooLargeText.
    std::string missingPhotoText() const;
    void cropImage();
    void cancelCrop();
    void reset(bool animated);

    void setOriginalImage(const gfx::Image& image);
    const gfx::Image& originalImage() const { return originalImage_; }
    const media::AssetPtr& selectAsset() const { return selectAsset_; }
    void setDelegate(std::weak_ptr<QVTImageCropViewControllerDelegate> d) { delegate_ = std::move(d); }
    void setDataSource(std::weak_ptr<QVTImageCropViewControllerDataSource> d) { dataSource_ = std::move(d); }
    std::uint64_t cropMode() const { return cropMode_; }
    void setCropMode(std::uint64_t mode);
    bool avoidEmptySpaceAroundImage() const { return avoidEmptySpaceAroundImage_; }
    void setAvoidEmptySpaceAroundImage(bool on);
    bool applyMaskToCroppedImage() const { return applyMaskToCroppedImage_; }
    void setApplyMaskToCroppedImage(bool on) { applyMaskToCroppedImage_ = on; }
    bool isRotationEnabled() const { return rotationEnabled_; }
    void setRotationEnabled(bool on);
    const gfx::Color& maskLayerColor() const { return maskLayerColor_; }
    void setMaskLayerColor(const gfx::Color& color);
    long selectBackColor() const { return selectBackColor_; }
    void setSelectBackColor(long choice);
    const gfx::Rect& maskRect() const { return maskRect_; }
    const gfx::Path& maskPath() const { return maskPath_; }

    // The visible window in picture points.
    gfx::Rect cropRect() const;
    double rotationAngle() const;
    void setRotationAngle(double angle);
    double zoomScale() const;

    const std::shared_ptr<QVTImageScrollView>& imageScrollView() const { return imageScrollView_; }
    const std::shared_ptr<QVTTouchView>& overlayView() const { return overlayView_; }
    const std::shared_ptr<ui::Label>& noPhotoLabel() const { return noPhotoLabel_; }
    const std::shared_ptr<ui::Button>& rotateBtn() const { return rotateBtn_; }
    const std::shared_ptr<ui::TapGestureRecognizer>& singleTapGestureRecognizer() const { return singleTap_; }
    const std::shared_ptr<ui::TapGestureRecognizer>& doubleTapGestureRecognizer() const { return doubleTap_; }
    const std::shared_ptr<ui::RotationGestureRecognizer>& rotationGestureRecognizer() const { return rotation_; }
    // Delivered results while this many crops run (tests look at it).
    int cropsRunning() const { return cropsRunning_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;
    void viewDidLayoutSubviews() override;
    bool prefersStatusBarHidden() const override { return true; }
    bool gestureRecognizerShouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) override {
        return true;
    }
    const char* typeName() const override { return "QVTImageCropViewController"; }

private:
    std::shared_ptr<QVTImageCropViewController> self();
    void displayImage();
    void updateMaskRect();
    void updateMaskPath();
    void layoutImageScrollView();
    void layoutOverlayView();
    void handleSingleTap();
    void handleDoubleTap();
    void deliver(const QVTCropResult& result);
    void tellDelegate(const QVTCropResult& result);
    void hideHUD();
    void startCrop();
    void showPicture(bool shown);
    void pictureLoaded(const gfx::Image& picture, const std::function<void(bool)>& shown);
    gfx::Color backgroundForChoice() const;

    std::weak_ptr<QVTImageCropViewControllerDelegate> delegate_;
    std::weak_ptr<QVTImageCropViewControllerDataSource> dataSource_;
    gfx::Image originalImage_;
    media::AssetPtr selectAsset_;
    std::uint64_t cropMode_ = QVTImageCropModeSquare;
    gfx::Rect maskRect_;
    gfx::Path maskPath_;
    bool maskPathSet_ = false;
    gfx::Color maskLayerColor_ = gfx::Color(0, 0, 0, 0.7f);
    bool avoidEmptySpaceAroundImage_ = false;
    bool applyMaskToCroppedImage_ = false;
    bool rotationEnabled_ = false;
    long selectBackColor_ = 0;
    gfx::Rect initialFrame_;
    bool hasInitialFrame_ = false;
    bool originalStatusBarHidden_ = false;
    bool originalNavigationBarHidden_ = false;
    gfx::Color originalNavigationViewBackground_;
    bool savedNavigationState_ = false;
    int cropsRunning_ = 0;
    media::AssetPictureHandle pictureLoad_;
    bool cropWhenShown_ = false;

    std::shared_ptr<QVTImageScrollView> imageScrollView_;
    std::shared_ptr<QVTTouchView> overlayView_;
    std::shared_ptr<ui::ShapeLayer> maskLayer_;
    std::shared_ptr<ui::Button> rotateBtn_;
    std::shared_ptr<ui::Label> noPhotoLabel_;
    std::shared_ptr<ui::TapGestureRecognizer> singleTap_;
    std::shared_ptr<ui::TapGestureRecognizer> doubleTap_;
    std::shared_ptr<ui::RotationGestureRecognizer> rotation_;
    std::shared_ptr<ui::ProgressHUD> hud_;
};
