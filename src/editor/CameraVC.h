#pragma once
#include <memory>

#include "platform/ext/CaptureViews.h"
#include "platform/gfx/Image.h"
#include "platform/media/Camera.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Button;
}

// What the capture page hands on: the finished 1200-point square; and, from a page without a
// camera, the person's wish to choose a photo of the library instead (optional).
class cameraCompleteTakingPhotoDelegate {
public:
    virtual ~cameraCompleteTakingPhotoDelegate() = default;
    virtual void cameraTakePhoto(const gfx::Image& picture) = 0;
    virtual void cameraOpenLibrary() {}
};

// The capture page of the camera flow: a square live preview with flash and front/back
// buttons and a two-part lens cap, the shutter on a white panel below. A shot is cut to its
// centred square and handed on as a 1200 × 1200-point picture (mirrored for the front camera).
// Without a camera (no frame source) the page says so over the preview and offers the library
// instead of a shutter that cannot work.
class CameraVC : public ui::ViewController {
public:
    static constexpr const char* kNoCameraText = "没有可用的相机";
    static constexpr const char* kOpenLibraryText = "从相簿选择照片";

    static constexpr int kPictureSide = 1200;
    static constexpr double kLensDelay = 0.1;
    static constexpr double kLensDuration = 0.2;

    static std::shared_ptr<CameraVC> initWithFrame(const gfx::Rect& frame);
    ~CameraVC() override;

    void setCompleteDelegate(std::weak_ptr<cameraCompleteTakingPhotoDelegate> d) { completeDelegate_ = std::move(d); }

    // The centred square of a delivered still, wrapped as 1200 × 1200 points without a
    // redraw; `front` shows it mirrored. No picture for no still.
    static gfx::Image squarePicture(const gfx::Image& still, bool front);
    // The orientation that shows the same picture mirrored left to right.
    static gfx::ImageOrientation mirroredOrientation(gfx::ImageOrientation orientation);

    // ---- actions
    void cameraFlashEvent();
    void switchCameraEvent();
    void takePictureEvent();
    void openLens();
    void closeLens();
    void openLibraryEvent();
    // Whether the page shows its no-camera message (looked at again each time it appears).
    bool showsNoCamera() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    bool prefersStatusBarHidden() const override { return true; }

    const gfx::Rect& viewFrame() const { return viewFrame_; }
    const std::shared_ptr<media::CaptureSession>& recorder() const { return recorder_; }
    const std::shared_ptr<ext::CapturePreviewView>& previewView() const { return previewView_; }
    const std::shared_ptr<ui::ImageView>& maskTopView() const { return maskTopView_; }
    const std::shared_ptr<ui::ImageView>& maskBottomView() const { return maskBottomView_; }
    const std::shared_ptr<ext::CaptureFocusView>& focusView() const { return focusView_; }
    const std::shared_ptr<ui::Button>& cameraFlashBtn() const { return cameraFlashBtn_; }
    const std::shared_ptr<ui::Button>& cameraSwitchBtn() const { return cameraSwitchBtn_; }
    const std::shared_ptr<ui::Button>& cameraTakePictureBtn() const { return cameraTakePictureBtn_; }
    const std::shared_ptr<ui::View>& noCameraView() const { return noCameraView_; }
    const char* typeName() const override { return "CameraVC"; }

private:
    std::shared_ptr<CameraVC> self();
    void applyFlashRule();
    void showFlash(media::CaptureFlashMode mode);
    void stillTaken(const gfx::Image& picture, const std::optional<media::Error>& error);
    void makeNoCameraView(double width, double height);
    // Shows or hides the no-camera message as the frame source is there or not; true when shown.
    bool updateNoCamera();

    gfx::Rect viewFrame_;
    std::weak_ptr<cameraCompleteTakingPhotoDelegate> completeDelegate_;
    std::shared_ptr<media::CaptureSession> recorder_;
    std::shared_ptr<ext::CapturePreviewView> previewView_;
    std::shared_ptr<ui::ImageView> maskTopView_;
    std::shared_ptr<ui::ImageView> maskBottomView_;
    std::shared_ptr<ext::CaptureFocusView> focusView_;
    std::shared_ptr<ui::Button> cameraFlashBtn_;
    std::shared_ptr<ui::Button> cameraSwitchBtn_;
    std::shared_ptr<ui::Button> cameraTakePictureBtn_;
    std::shared_ptr<ui::View> noCameraView_;
};
