/*
 * Runs the camera capture page: a square live preview with flash and switch buttons under a
 * two-part lens cap, and a shutter on the panel below. Each appearance checks again for a frame
 * source and shows the no-camera view when there is none. Otherwise, a granted or undecided
 * permission starts the session and opens the lens, and a refused one gets an alert. The shutter
 * is enabled only after the lens has opened and is disabled again for each shot. The still comes
 * back through the main run loop, where it is cut square and handed to the weakly held delegate.
 */
#include "editor/CameraVC.h"

#include <algorithm>

#include "platform/base/RunLoop.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Font.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

namespace {

// Button images in index order 0, 1 and 2; showFlash picks one by the flash mode's integer value.
constexpr const char* kFlashPictures[] = {"camera_flash_close", "camera_flash_open", "camera_flash_auto"};

}  // namespace

std::shared_ptr<CameraVC> CameraVC::initWithFrame(const gfx::Rect& frame) {
    auto page = std::make_shared<CameraVC>();
    page->viewFrame_ = frame;
    return page;
}

CameraVC::~CameraVC() {
    // Detaches the session so the preview no longer refers to it once the page goes.
    if (previewView_) previewView_->setSession({});
}

// Works only once the page is held by a shared_ptr, as initWithFrame arranges.
std::shared_ptr<CameraVC> CameraVC::self() { return std::static_pointer_cast<CameraVC>(shared_from_this()); }

gfx::ImageOrientation CameraVC::mirroredOrientation(gfx::ImageOrientation orientation) {
    using O = gfx::ImageOrientation;
    switch (orientation) {
    case O::Up: return O::UpMirrored;
    case O::Down: return O::DownMirrored;
    // Left and Right change sides when mirrored, so Left becomes RightMirrored and Right becomes
    // LeftMirrored.
    case O::Left: return O::RightMirrored;
    case O::Right: return O::LeftMirrored;
    case O::UpMirrored: return O::Up;
    case O::DownMirrored: return O::Down;
    case O::LeftMirrored: return O::Right;
    case O::RightMirrored: return O::Left;
    }
    // Reached only for a value outside the eight listed, which comes back unchanged.
    return orientation;
}

gfx::Image CameraVC::squarePicture(const gfx::Image& still, bool front) {
    if (!still) return {};
    // The centred square of the stored bitmap, whichever way the still is turned: a portrait
    // shot stored a quarter turned and a landscape one stored as seen both give a square.
    const int bw = still.pixelWidth(), bh = still.pixelHeight();
    const int side = std::min(bw, bh);
    // For a 3024 × 4032 still, side is 3024 and the crop starts at (0, 504); a scale of 3024 /
    // 1200 = 2.52 then makes that 3024-pixel square 1200 points wide.
    const gfx::Image cut = still.cropped({static_cast<double>((bw - side) / 2), static_cast<double>((bh - side) / 2),
                                          static_cast<double>(side), static_cast<double>(side)});
    // A failed crop gives no picture rather than the uncut still.
    if (!cut) return {};
    const double scale = static_cast<double>(side) / kPictureSide;
    // Front shots only have their orientation mirrored; the pixels are not redrawn.
    const gfx::ImageOrientation orientation = front ? mirroredOrientation(still.orientation()) : still.orientation();
    return cut.withScale(scale, orientation);
}

void CameraVC::viewDidLoad() {
    const double W = ui::Device::screenSize().width;
    const double H = viewFrame_.height();
    auto root = view();
    root->setFrame(viewFrame_);
    root->setBackgroundColor(gfx::Color::black());
    auto me = self();

    auto square = std::make_shared<ui::View>(gfx::Rect(0, 0, W, W));
    square->setBackgroundColor(gfx::Color::clear());
    square->setUserInteractionEnabled(true);
    previewView_ = std::make_shared<ext::CapturePreviewView>(gfx::Rect(0, 0, W, W));
    previewView_->setClipsToBounds(true);
    previewView_->setBackgroundColor(gfx::Color::clear());
    previewView_->setUserInteractionEnabled(true);
    square->addSubview(previewView_);

    // Both buttons are 48 points with a 10-point margin from the square's bottom corners: flash on
    // the right, switch on the left.
    cameraFlashBtn_ = std::make_shared<ui::Button>(gfx::Rect(W - 58, W - 58, 48, 48));
    cameraFlashBtn_->imageView()->setContentMode(ui::ContentMode::ScaleToFill);
    cameraFlashBtn_->addTarget(ui::ControlEventTouchUpInside,
                               base::weakly(me, [](CameraVC& p, ui::Control&) { p.cameraFlashEvent(); }));
    square->addSubview(cameraFlashBtn_);
    cameraSwitchBtn_ = std::make_shared<ui::Button>(gfx::Rect(10, W - 58, 48, 48));
    cameraSwitchBtn_->setImage(gfx::Image::named("capture_flip"), ui::ControlStateNormal);
    cameraSwitchBtn_->imageView()->setContentMode(ui::ContentMode::ScaleToFill);
    cameraSwitchBtn_->addTarget(ui::ControlEventTouchUpInside,
                                base::weakly(me, [](CameraVC& p, ui::Control&) { p.switchCameraEvent(); }));
    square->addSubview(cameraSwitchBtn_);

    // The top cap covers 0 to 0.625W. The bottom one starts at 0.8 × 0.625W = 0.5W and is 0.5575W
    // tall, so the two overlap by 0.125W when closed. With W = 400, the top spans 0–250 and the
    // bottom 200–423.
    const double topHeight = W * 500 / 800;
    maskTopView_ = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, W, topHeight));
    maskTopView_->setImage(gfx::Image::named("camera_mask_top"));
    square->addSubview(maskTopView_);
    maskBottomView_ = std::make_shared<ui::ImageView>(gfx::Rect(0, 0.8 * topHeight, W, W * 446 / 800));
    maskBottomView_->setImage(gfx::Image::named("camera_mask_bottom"));
    square->addSubview(maskBottomView_);
    root->addSubview(square);

    // The white panel fills the frame below the square, H − W tall, with the 60-point shutter
    // centred in it.
    auto panel = std::make_shared<ui::View>(gfx::Rect(0, W, W, H - W));
    panel->setBackgroundColor(gfx::Color::white());
    root->addSubview(panel);
    cameraTakePictureBtn_ = std::make_shared<ui::Button>(gfx::Rect((W - 60) / 2, (H - W - 60) / 2, 60, 60));
    cameraTakePictureBtn_->setImage(gfx::Image::named("take_photo_btn"), ui::ControlStateNormal);
    cameraTakePictureBtn_->addTarget(ui::ControlEventTouchUpInside,
                                     base::weakly(me, [](CameraVC& p, ui::Control&) { p.takePictureEvent(); }));
    // The shutter starts disabled and only openLens's completion enables it, so no shot can be
    // taken before the cap is open.
    cameraTakePictureBtn_->setUserInteractionEnabled(false);
    panel->addSubview(cameraTakePictureBtn_);

    recorder_ = std::make_shared<media::CaptureSession>();
    recorder_->setSessionPreset(std::string(media::CaptureSession::kPresetPhoto));
    recorder_->setAutomaticallyAdjustsVideoOrientation(true);
    previewView_->setSession(recorder_);

    focusView_ = ext::CaptureFocusView::create(previewView_->bounds());
    focusView_->attachSession(recorder_);
    focusView_->setOutsideFocusTargetImage(gfx::Image::named("camera_out_focus_ok"));
    focusView_->setInsideFocusTargetImage(gfx::Image::named("camera_in_focus_ok"));
    previewView_->addSubview(focusView_);

    // Flash starts Off on both the session and the button; applyFlashRule then disables the button
    // if this camera has no flash.
    recorder_->setFlashMode(media::CaptureFlashMode::Off);
    showFlash(media::CaptureFlashMode::Off);
    applyFlashRule();
    // Built last, so it lies above the preview and the panel.
    makeNoCameraView(W, H);
}

void CameraVC::makeNoCameraView(double width, double height) {
    noCameraView_ = std::make_shared<ui::View>(gfx::Rect(0, 0, width, height));
    noCameraView_->setBackgroundColor(gfx::Color::fromRGB255(32, 32, 32));
    noCameraView_->setHidden(true);
    // The texts and the button are placed around the middle of the square area, min(width, height)
    // / 2, not around the middle of the whole page.
    const double middle = std::min(width, height) / 2;
    auto title = std::make_shared<ui::Label>(gfx::Rect(20, middle - 60, width - 40, 26));
    title->setText(kNoCameraText);
    title->setFont(gfx::Font::boldSystem(18));
    title->setTextColor(gfx::Color::white());
    title->setTextAlignment(gfx::TextAlignment::Center);
    noCameraView_->addSubview(title);
    auto hint = std::make_shared<ui::Label>(gfx::Rect(20, middle - 26, width - 40, 20));
    hint->setText("可以从相簿里选一张照片来创作");
    hint->setFont(gfx::Font::system(14));
    hint->setTextColor(gfx::Color::fromRGB255(162, 163, 164));
    hint->setTextAlignment(gfx::TextAlignment::Center);
    noCameraView_->addSubview(hint);
    auto open = std::make_shared<ui::Button>(gfx::Rect((width - 180) / 2, middle + 14, 180, 40));
    open->setTitle(kOpenLibraryText, ui::ControlStateNormal);
    open->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    open->titleLabel()->setFont(gfx::Font::boldSystem(15));
    open->setBackgroundColor(gfx::Color::fromRGB255(247, 122, 107));
    open->layer()->setCornerRadius(5);
    open->addTarget(ui::ControlEventTouchUpInside,
                    base::weakly(self(), [](CameraVC& p, ui::Control&) { p.openLibraryEvent(); }));
    noCameraView_->addSubview(open);
    view()->addSubview(noCameraView_);
}

bool CameraVC::showsNoCamera() const { return noCameraView_ && !noCameraView_->isHidden(); }

bool CameraVC::updateNoCamera() {
    // A camera here is a folder of frames (or a test's): it may come and go between visits.
    const bool none = !media::CameraFrames::hasSource();
    noCameraView_->setHidden(!none);
    // Brought to the front each time it is shown, so it also covers views added after it.
    if (none) view()->bringSubviewToFront(noCameraView_.get());
    return none;
}

void CameraVC::openLibraryEvent() {
    if (auto d = completeDelegate_.lock()) d->cameraOpenLibrary();
}

void CameraVC::viewDidLayoutSubviews() {
    if (previewView_) previewView_->previewViewFrameChanged();
}

void CameraVC::showFlash(media::CaptureFlashMode mode) {
    // The mode's integer value indexes the three-entry table; the clamp keeps any value inside it.
    const int index = std::clamp(static_cast<int>(mode), 0, 2);
    cameraFlashBtn_->setImage(gfx::Image::named(kFlashPictures[index]), ui::ControlStateNormal);
}

void CameraVC::applyFlashRule() {
    // A camera without flash forces the session and the button back to Off and disables the
    // button.
    if (!recorder_->hasFlash()) {
        recorder_->setFlashMode(media::CaptureFlashMode::Off);
        showFlash(media::CaptureFlashMode::Off);
        cameraFlashBtn_->setEnabled(false);
    } else {
        cameraFlashBtn_->setEnabled(true);
    }
}

void CameraVC::cameraFlashEvent() {
    if (!recorder_->hasFlash()) {
        recorder_->setFlashMode(media::CaptureFlashMode::Off);
        showFlash(media::CaptureFlashMode::Off);
        cameraFlashBtn_->setEnabled(false);
        return;
    }
    cameraFlashBtn_->setEnabled(true);
    media::CaptureFlashMode next = media::CaptureFlashMode::Off;
    // Cycles Off → On → Auto → Off; any other current mode also goes to Off.
    switch (recorder_->flashMode()) {
    case media::CaptureFlashMode::Off: next = media::CaptureFlashMode::On; break;
    case media::CaptureFlashMode::On: next = media::CaptureFlashMode::Auto; break;
    default: next = media::CaptureFlashMode::Off; break;
    }
    recorder_->setFlashMode(next);
    showFlash(next);
}

void CameraVC::switchCameraEvent() {
    recorder_->switchCaptureDevices();
    // The other camera may lack a flash, so the flash rule is applied again.
    applyFlashRule();
    previewView_->refresh();
}

void CameraVC::viewWillAppear(bool) {
    // The recording target is attached only on an appearance that finds none.
    if (!recorder_->hasRecordingTarget()) recorder_->attachRecordingTarget("com.apple.quicktime-movie");
    updateNoCamera();
}

void CameraVC::viewDidAppear(bool) {
    if (updateNoCamera()) return;  // nothing to run and no permission worth asking for
    const media::AuthorizationStatus status = media::CaptureDevice::authorizationStatusForVideo();
    // An undecided status starts the session just as a granted one does; any other status gets the
    // alert and leaves the session stopped and the lens closed.
    if (status == media::AuthorizationStatus::NotDetermined || status == media::AuthorizationStatus::Authorized) {
        recorder_->startRunning();
        previewView_->refresh();
        openLens();
        return;
    }
    const std::string message =
        "请在设备的\"设置-隐私-相机\"选项中，允许" + ui::Device::bundleDisplayName() + "访问你的手机相机";
    auto alert = std::make_shared<ui::AlertView>("无法访问相机", message, std::weak_ptr<ui::AlertViewDelegate>(), "好的");
    alert->show();
}

void CameraVC::viewWillDisappear(bool) {
    // Stops the session each time the page leaves; viewDidAppear starts it again.
    recorder_->stopRunning();
    previewView_->refresh();
}

void CameraVC::openLens() {
    // Both caps are first reset to their closed positions, so the opening always plays from a
    // closed cap.
    maskTopView_->setTransform(gfx::AffineTransform::identity());
    maskBottomView_->setTransform(gfx::AffineTransform::identity());
    auto top = maskTopView_, bottom = maskBottomView_;
    auto me = self();
    ui::View::animate(
        kLensDuration, kLensDelay, ui::AnimationOptionCurveEaseIn,
        [top, bottom] {
            top->setTransform(gfx::AffineTransform::makeTranslation(0, -top->bounds().height()));
            bottom->setTransform(gfx::AffineTransform::makeTranslation(0, bottom->bounds().height()));
        },
        base::weakly(me, [](CameraVC& p, bool) { p.cameraTakePictureBtn_->setUserInteractionEnabled(true); }));
}

void CameraVC::closeLens() {
    // Both caps first jump to their open positions and are then animated shut, so the close plays
    // even if they were already closed.
    maskTopView_->setTransform(gfx::AffineTransform::makeTranslation(0, -maskTopView_->bounds().height()));
    maskBottomView_->setTransform(gfx::AffineTransform::makeTranslation(0, maskBottomView_->bounds().height()));
    auto top = maskTopView_, bottom = maskBottomView_;
    ui::View::animate(kLensDuration, 0, ui::AnimationOptionCurveEaseOut, [top, bottom] {
        top->setTransform(gfx::AffineTransform::identity());
        bottom->setTransform(gfx::AffineTransform::identity());
    });
}

void CameraVC::takePictureEvent() {
    closeLens();
    // Disabled for the shot. The failure path in stillTaken turns it back on; after a good shot it
    // stays off until the next openLens.
    cameraTakePictureBtn_->setUserInteractionEnabled(false);
    std::weak_ptr<CameraVC> weak = self();
    recorder_->captureStillImage([weak](const gfx::Image& picture, const std::optional<media::Error>& error) {
        // The still arrives on the camera's own thread.
        base::RunLoop::main().post([weak, picture, error] {
            if (auto page = weak.lock()) page->stillTaken(picture, error);
        });
    });
}

void CameraVC::stillTaken(const gfx::Image& picture, const std::optional<media::Error>& error) {
    previewView_->refresh();
    if (!picture) {
        // With no error given, the alert's message is empty.
        const std::string message = error ? error->description : std::string();
        auto alert = std::make_shared<ui::AlertView>("拍照失败", message, std::weak_ptr<ui::AlertViewDelegate>(), "OK");
        alert->show();
        cameraTakePictureBtn_->setUserInteractionEnabled(true);
        return;
    }
    // The camera position is read when the still is handled, after the post to the main loop, not
    // when the shutter was pressed.
    const bool front = recorder_->devicePosition() == media::CaptureDevicePosition::Front;
    const gfx::Image square = squarePicture(picture, front);
    if (auto d = completeDelegate_.lock()) d->cameraTakePhoto(square);
}
