/*
 * Runs the camera screen: it builds an overlay with a white mask, a clear square window and its
 * buttons, then presents the platform capture view with that overlay and cuts each shot to the
 * window's square. The capture view's worker runs a preparation closure that cuts the square and
 * computes the editor's intake. The delegate callback then hands the result to the shared JEditVC,
 * which is pushed. Album photos are turned upright on the worker and pushed to JImageVC instead.
 * The showCamera_ flag, checked in cameraAppeared after each appearance, decides when the capture
 * view is presented again.
 */
#include "editor/JCameraVC.h"

#include <algorithm>
#include <cmath>

#include "editor/JEditVC.h"
#include "editor/JImageVC.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/Weak.h"
#include "platform/ext/ImagePickerController.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Context.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"

namespace {

// Makes an image button from a named asset, fitted without distortion. The caller adds its target
// and adds it to the overlay.
std::shared_ptr<ui::Button> jcameraButton(const gfx::Rect& frame, const char* picture) {
    auto button = std::make_shared<ui::Button>(frame);
    button->setImage(gfx::Image::named(picture), ui::ControlStateNormal);
    button->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    return button;
}

}  // namespace

struct JCameraVC::PreparedShot {
    gfx::Image square;
    JEditVC::Intake intake;
};

// Set at construction so the tab bar is hidden as soon as this screen is pushed.
JCameraVC::JCameraVC() { setHidesBottomBarWhenPushed(true); }

JCameraVC::~JCameraVC() = default;

// Depends on shared_from_this, so it works only once the screen is owned by a shared_ptr. It must
// not be called from the constructor.
std::shared_ptr<JCameraVC> JCameraVC::self() { return std::static_pointer_cast<JCameraVC>(shared_from_this()); }

// Key-value inputs from the bridges. A known key whose value has the wrong type, and any unknown
// key, return false and leave the fields unchanged. The integer keys use the comma operator to
// store the value and return true in one statement.
bool JCameraVC::setValueForKey(const std::string& key, const std::any& value) {
    if (key == "topic_title") {
        std::string title;
        if (!ui::anyValue(value, title)) return false;
        topic_title_ = title;
        return true;
    }
    int64_t number = 0;
    if (key == "topic_theme_id" && ui::anyValue(value, number)) return topic_theme_id_ = number, true;
    if (key == "packageId" && ui::anyValue(value, number)) return packageId_ = number, true;
    return false;
}

gfx::Rect JCameraVC::maskRect() const {
    // Uses the loaded view's width, and the screen width before the view loads. For a 375-point
    // width the window is {0, 64, 375, 375}. The const_cast is there because view() is not const.
    const double W = isViewLoaded() ? const_cast<JCameraVC*>(this)->view()->bounds().width() : ui::Device::screenSize().width;
    return {0, kWindowTop, W, W};
}

void JCameraVC::viewDidLoad() {
    // The order below matters: buildOverlay creates maskView_ and overlayView_ for
    // configureMaskView and for the picker's overlay, and showCameraUI places cameraImageView_
    // above maskView_.
    if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(true);
    view()->setBackgroundColor(gfx::Color::black());
    // The notification only sets showCamera_; the capture view comes up at the next
    // cameraAppeared.
    showCameraObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        JEditVC::kShowCameraNotification, base::weakly(self(), [](JCameraVC& s, const base::Notification&) { s.shouldShowCamera(); }));
    buildOverlay();
    configureMaskView();
    showLatestPhotoInAlbum();
    configureImagePickerController();
    // The capture view comes up once this screen is on screen (at its first appearance):
    // presenting from a screen that is still being pushed has nothing to present over.
    showCamera_ = static_cast<bool>(cameraPicker_);
    showCameraUI(true);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
    writeTopicKeys();
}

void JCameraVC::writeTopicKeys() {
    auto& defaults = base::UserDefaults::standard();
    // Keys of an earlier visit go first, so a post never carries a topic it was not made for.
    defaults.removeObjectForKey(JEditVC::kTopicTitleKey);
    defaults.removeObjectForKey(JEditVC::kTopicThemeKey);
    // The keys nest: the theme id is written only with a title, and the package id only with a
    // theme id.
    if (topic_title_) {
        defaults.setString(JEditVC::kTopicTitleKey, *topic_title_);
        if (topic_theme_id_) {
            defaults.setInteger(JEditVC::kTopicThemeKey, *topic_theme_id_);
            if (packageId_) defaults.setInteger(JEditVC::kPackageKey, *packageId_);
        }
    }
    defaults.synchronize();
}

// Lays out the overlay from the view's bounds. For 375 × 667, the window ends at 64 + 375 = 439,
// leaving 228 below it. The shutter is min(72, 216) = 72 at y 439 + 78 = 517, and the album,
// retake and use buttons are centred vertically in that same band.
void JCameraVC::buildOverlay() {
    const gfx::Rect bounds = view()->bounds();
    const double W = bounds.width(), H = bounds.height();
    overlayView_ = std::make_shared<ui::View>(bounds);
    overlayView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    overlayView_->setBackgroundColor(gfx::Color::clear());
    maskView_ = std::make_shared<ui::ImageView>(bounds);
    maskView_->setUserInteractionEnabled(false);
    overlayView_->addSubview(maskView_);
    const gfx::Rect window = maskRect();
    camFatherView_ = std::make_shared<ui::View>(window);
    camFatherView_->setClipsToBounds(true);
    camFatherView_->setUserInteractionEnabled(false);
    overlayView_->addSubview(camFatherView_);

    backBtn_ = jcameraButton({6, 7, 50, 50}, "JcameraBackBtn");
    flashBtn_ = jcameraButton({W / 2 - 25, 7, 50, 50}, "JflashAutoBtn");
    switchBtn_ = jcameraButton({W - 56, 7, 50, 50}, "JcameraSwitchBtn");
    const double below = window.maxY(), room = H - below;
    // On a short screen the shutter shrinks to 12 points less than the band below the window,
    // instead of overlapping it.
    const double shutter = std::min(72.0, room - 12);
    cameraBtn_ = jcameraButton({W / 2 - shutter / 2, below + (room - shutter) / 2, shutter, shutter}, "JcameraShutterBtn");
    albumBtn_ = jcameraButton({24, below + (room - 50) / 2, 50, 50}, "JcameraAlbumBtn");
    albumBtn_->imageView()->setContentMode(ui::ContentMode::ScaleAspectFill);
    albumBtn_->setClipsToBounds(true);
    retakeBtn_ = std::make_shared<ui::Button>(gfx::Rect(16, below + (room - 40) / 2, 80, 40));
    retakeBtn_->setTitle("重拍", ui::ControlStateNormal);
    sureBtn_ = std::make_shared<ui::Button>(gfx::Rect(W - 96, below + (room - 40) / 2, 80, 40));
    sureBtn_->setTitle("使用照片", ui::ControlStateNormal);
    for (const auto& b : {retakeBtn_, sureBtn_}) b->setTitleColor(gfx::Color::fromRGB255(32, 32, 32), ui::ControlStateNormal);

    // Each button is paired with its handler and a name passed to addTarget. The handler captures
    // only the member pointer and reaches the screen through base::weakly over self().
    const struct {
        const std::shared_ptr<ui::Button>& button;
        void (JCameraVC::*action)();
        const char* name;
    } wiring[] = {
        {backBtn_, &JCameraVC::backBtnPressed, "backBtnPressed:"},
        {switchBtn_, &JCameraVC::switchBtnPressed, "switchBtnPressed:"},
        {flashBtn_, &JCameraVC::flashBtnPressed, "flashBtnPressed:"},
        {cameraBtn_, &JCameraVC::cameraBtnPressed, "cameraBtnPressed:"},
        {albumBtn_, &JCameraVC::albumBtnPressed, "albumBtnPressed:"},
        {retakeBtn_, &JCameraVC::retakeBtnPressed, "retakeBtnPressed:"},
        {sureBtn_, &JCameraVC::sureBtnPressed, "sureBtnPressed:"},
    };
    for (const auto& w : wiring) {
        w.button->addTarget(ui::ControlEventTouchUpInside,
                            base::weakly(self(), [action = w.action](JCameraVC& s, ui::Control&) { (s.*action)(); }), w.name);
        overlayView_->addSubview(w.button);
    }
    view()->addSubview(overlayView_);
}

// Paints the mask at scale 1: it is white everywhere except the window, which is cleared so the
// live frame shows through. It needs maskView_ from buildOverlay.
void JCameraVC::configureMaskView() {
    const gfx::Size size = view()->bounds().size;
    auto ctx = gfx::Context::create(size, 1);
    ctx->setFillColor(gfx::Color::white());
    ctx->fillRect({{0, 0}, size});
    ctx->clearRect(maskRect());
    maskView_->setImage(ctx->makeImage());
}

void JCameraVC::showLatestPhotoInAlbum() {
    library_ = std::make_shared<media::AssetsLibrary>();
    auto weak = std::weak_ptr<JCameraVC>(self());
    // Looks only at the saved-photos group. The first non-null group stops the enumeration and
    // supplies its poster asset.
    library_->enumerateGroupsWithTypes(
        media::kAssetsGroupSavedPhotos,
        [weak](const media::AssetsGroupPtr& group, bool* stop) {
            auto s = weak.lock();
            // The callbacks hold the screen only weakly, so a screen that has gone away is never
            // touched.
            if (!group || !s) return;
            *stop = true;
            const media::AssetPtr newest = group->posterAsset();
            if (!newest) return;
            // The handle is kept in albumThumbLoad_ while the thumbnail decodes, and the callback
            // clears it. An empty thumbnail leaves the album button's default picture.
            s->albumThumbLoad_ = media::AssetPictures::load(
                newest, media::AssetPictureKind::Thumbnail, [weak](const gfx::Image& thumb) {
                    auto c = weak.lock();
                    if (!c) return;
                    c->albumThumbLoad_.reset();
                    if (thumb) c->albumBtn_->setImage(thumb, ui::ControlStateNormal);
                });
        },
        nullptr);
}

void JCameraVC::showAlert(const std::string& message) {
    std::make_shared<ui::AlertView>("Error", message, std::weak_ptr<ui::AlertViewDelegate>(), "Ok")->show();
}

void JCameraVC::configureImagePickerController() {
    using Source = media::ImagePickerSourceType;
    if (!media::ImagePicker::isSourceTypeAvailable(Source::Camera)) showAlert("Sorry, camera is unavailable");
    const auto types = media::ImagePicker::availableMediaTypesForSourceType(Source::Camera);
    if (std::find(types.begin(), types.end(), std::string(media::kMediaTypeImage)) == types.end()) {
        // Without still-image support, cameraPicker_ stays null. showImagePicker,
        // switchBtnPressed, cameraBtnPressed and the showCamera_ setup in viewDidLoad all check
        // for that.
        showAlert("Sorry, taking picture is not supported");
        return;
    }
    cameraPicker_ = ext::ImagePickerController::create(Source::Camera);
    cameraPicker_->setCameraOverlayView(overlayView_);
    cameraPicker_->setDelegate(std::static_pointer_cast<media::ImagePickerDelegate>(self()));
    cameraPicker_->setShowsCameraControls(false);
    // This preparation records the window geometry at configuration time. cameraBtnPressed
    // replaces it before each shot.
    cameraPicker_->picker()->setPreparation(shotPreparation());
    // The flash mode is kept as an int so that flashBtnPressed can compare it.
    cameraFlashMode_ = static_cast<int>(cameraPicker_->picker()->cameraFlashMode());
}

void JCameraVC::showImagePicker() {
    // Presenting is skipped when any view is already presented, so repeated requests never stack
    // capture views.
    if (!cameraPicker_ || presentedViewController()) return;
    presentViewController(cameraPicker_, false);
}

// on shows the capture controls and hides the still picture with its retake and use buttons; off
// does the reverse. The still view is created once, the first time, directly above the mask so the
// buttons stay on top of it.
void JCameraVC::showCameraUI(bool on) {
    for (const auto& b : {switchBtn_, flashBtn_, cameraBtn_, albumBtn_}) b->setHidden(!on);
    if (!cameraImageView_) {
        cameraImageView_ = std::make_shared<ui::ImageView>(maskRect());
        cameraImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
        cameraImageView_->setClipsToBounds(true);
        overlayView_->insertSubviewAbove(cameraImageView_, maskView_.get());
    }
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{cameraImageView_, retakeBtn_, sureBtn_}) v->setHidden(on);
}

void JCameraVC::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(true);
    // The overlay is this screen's face while no capture view shows it.
    if (overlayView_ && !presentedViewController() && overlayView_->superview().get() != view().get()) {
        overlayView_->setFrame(view()->bounds());
        view()->addSubview(overlayView_);
    }
}

void JCameraVC::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    cameraAppeared();
    // The shutter halves open only on systems at or above the given version.
    if (ui::Device::systemVersionAtLeast("8.0")) openShutter();
}

void JCameraVC::cameraAppeared() {
    // While a view it presented is still going away, the request waits for the next turn.
    if (showCamera_ && !presentedViewController()) {
        showCamera_ = false;
        showCameraUI(true);
        showImagePicker();
    }
}

void JCameraVC::openShutter() {
    const double S = camFatherView_->bounds().width();
    if (!camTopView_) camTopView_ = std::make_shared<ui::ImageView>();
    if (!camBottomView_) camBottomView_ = std::make_shared<ui::ImageView>();
    camTopView_->setImage(gfx::Image::named("cam_top_1"));
    camTopView_->setFrame({0, 0, S, 0.625 * S});
    camBottomView_->setImage(gfx::Image::named("cam_bottom"));
    camBottomView_->setFrame({0, 0.5 * S, S, 0.5 * S});
    camFatherView_->addSubview(camTopView_);
    camFatherView_->addSubview(camBottomView_);
    auto top = camTopView_, bottom = camBottomView_;
    ui::View::animate(0.3, 0.1, ui::AnimationOptionCurveEaseOut, [top, bottom, S] {
        top->setFrame({0, -0.625 * S, S, 0.625 * S});
        bottom->setFrame({0, S, S, 0.5 * S});
    });
}

void JCameraVC::closeShutter() {
    // There is nothing to close before the first openShutter has created the halves. The halves
    // return to their closed frames with no delay.
    if (!camTopView_ || !camBottomView_) return;
    const double S = camFatherView_->bounds().width();
    auto top = camTopView_, bottom = camBottomView_;
    ui::View::animate(0.3, 0.0, ui::AnimationOptionCurveEaseOut, [top, bottom, S] {
        top->setFrame({0, 0, S, 0.625 * S});
        bottom->setFrame({0, 0.5 * S, S, 0.5 * S});
    });
}

// ---- buttons

void JCameraVC::flashBtnPressed() {
    using Flash = media::ImagePickerFlashMode;
    // The next mode depends on the stored int: 1 leads to Off, 0 leads to On, and any other value
    // leads to Auto. The stored int then becomes the new mode, so the next press continues from
    // it.
    Flash next = Flash::Auto;
    const char* picture = "JflashAutoBtn";
    if (cameraFlashMode_ == 1) {
        next = Flash::Off;
        picture = "JflashCloseBtn";
    } else if (cameraFlashMode_ == 0) {
        next = Flash::On;
        picture = "JflashOpenBtn";
    }
    flashBtn_->setImage(gfx::Image::named(picture), ui::ControlStateNormal);
    if (cameraPicker_) cameraPicker_->picker()->setCameraFlashMode(next);
    cameraFlashMode_ = static_cast<int>(next);
}

void JCameraVC::switchBtnPressed() {
    if (!cameraPicker_) return;
    using Device = media::ImagePickerCameraDevice;
    auto& picker = *cameraPicker_->picker();
    // Only a press from the rear camera tries the front one, and it shows an alert when the front
    // camera is missing. A press from any other device always returns to the rear camera.
    if (picker.cameraDevice() == Device::Rear) {
        if (media::ImagePicker::isCameraDeviceAvailable(Device::Front)) {
            picker.setCameraDevice(Device::Front);
        } else {
            showAlert("Front camera is unavailable");
        }
        return;
    }
    picker.setCameraDevice(Device::Rear);
}

void JCameraVC::cameraBtnPressed() {
    if (cameraPicker_) {
        // The window as it is now.
        cameraPicker_->picker()->setPreparation(shotPreparation());
        cameraPicker_->takePicture();
    }
    // The shutter closes even when there is no picker.
    if (ui::Device::systemVersionAtLeast("8.0")) closeShutter();
}

void JCameraVC::albumBtnPressed() {
    // The capture view is dismissed first, since only one view can be presented. The album picker
    // is created once, on first use, and then presented animated.
    dismissViewControllerAnimated(false, base::weakly(self(), [](JCameraVC& s) {
                                      if (!s.albumPicker_) {
                                          s.albumPicker_ = ext::ImagePickerController::create(media::ImagePickerSourceType::PhotoLibrary);
                                          s.albumPicker_->setDelegate(std::static_pointer_cast<media::ImagePickerDelegate>(s.self()));
                                          s.albumPicker_->picker()->setPreparation(albumPreparation());
                                      }
                                      s.presentViewController(s.albumPicker_, true);
                                  }));
}

void JCameraVC::retakeBtnPressed() {
    showCameraUI(true);
    showImagePicker();
}

void JCameraVC::sureBtnPressed() {
    // The editor's intake is computed here on the main thread from the square last shown.
    JEditVC::Intake intake = JEditVC::intake(finalImage_);
    showEditor({finalImage_, std::move(intake)});
}

void JCameraVC::showEditor(PreparedShot shot) {
    finalImage_ = std::move(shot.square);
    // One editor is reused for every shot. Its source screen and intake are replaced each time
    // before the push.
    if (!editVC_) editVC_ = JEditVC::myEditVC();
    editVC_->setFromVC(self());
    editVC_->setIntake(std::move(shot.intake));
    editVC_->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(editVC_, true);
}

void JCameraVC::backBtnPressed() {
    // When the editor asked to come back, the flag is cleared first and the last square is
    // reopened in the editor instead of leaving the screen.
    if (shouldBackToEditVC_) {
        shouldBackToEditVC_ = false;
        sureBtnPressed();
        dismissViewControllerAnimated(false);
        return;
    }
    // A plain back press clears the topic keys, posts the clear-all notification and leaves. It
    // then marks the exit with kBackFromCameraKey.
    auto& defaults = base::UserDefaults::standard();
    defaults.removeObjectForKey(JEditVC::kTopicTitleKey);
    defaults.removeObjectForKey(JEditVC::kTopicThemeKey);
    defaults.synchronize();
    base::NotificationCenter::defaultCenter().post(JEditVC::kClearAllNotification);
    dismissViewControllerAnimated(false);
    if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
    defaults.setBool(kBackFromCameraKey, true);
    defaults.synchronize();
}

void JCameraVC::refresh() {
    // Pops the screen above this one without animation and presents the capture view at once.
    // showCamera_ is cleared so cameraAppeared does not present it a second time.
    if (auto nav = navigationController()) nav->popViewControllerAnimated(false);
    showCamera_ = false;
    showCameraUI(true);
    showImagePicker();
}

// ---- the shot

gfx::Rect JCameraVC::cutRect(gfx::Size shot, double g, const gfx::Rect& mask, double screenHeight) {
    // Scales the window from view points to shot pixels. For a 3000 × 4000 shot, g = 320 and the
    // mask {0, 64, 320, 320}: p = 426.67, so the cut is {0, 600, 3000, 3000}.
    const double e = shot.width, f = shot.height;
    const double p = f / e * g;
    if (screenHeight >= 500) return {e * mask.x() / g, f * mask.y() / p, e * mask.width() / g, f * mask.height() / p};
    // On screens shorter than 500, the mask, shifted 20 to the right, is divided by k, the larger
    // of 360/e and 360/f. For 3000 × 4000, k = 0.12 and the 320 side becomes 2666.7.
    const double k = std::max(360 / e, 360 / f);
    return {(mask.x() + 20) / k, mask.y() / k, mask.width() / k, mask.height() / k};
}

gfx::Image JCameraVC::windowSquare(const gfx::Image& picture, double viewWidth, const gfx::Rect& mask,
                                   double screenHeight) {
    // Upright whatever way the camera was held; a portrait shot gives the same numbers as
    // the quarter-turn redraw of a sideways bitmap.
    const gfx::Image upright = picture.fixOrientation();
    if (!upright) return {};
    const gfx::Size shot(upright.pixelWidth(), upright.pixelHeight());
    const gfx::Rect cut = cutRect(shot, viewWidth, mask, screenHeight);
    // Whole pixels with the cut's own size, so the square stays square; a cut larger than the
    // shot (a landscape frame) becomes the largest square inside it around the cut's centre.
    double side = std::round(std::min(cut.width(), cut.height()));
    double x = std::round(cut.x()), y = std::round(cut.y());
    // Example for a 4000 × 3000 shot with the same mask: the cut is {0, 800, 4000, 4000}. Its side
    // is taller than the shot, so the side becomes 3000, x = clamp(500, 0, 1000) = 500 and y =
    // clamp(1300, 0, 0) = 0.
    if (side > shot.width || side > shot.height || x < 0 || y < 0 || x + side > shot.width || y + side > shot.height) {
        const double cx = cut.x() + cut.width() / 2, cy = cut.y() + cut.height() / 2;
        side = std::min({side, shot.width, shot.height});
        x = std::clamp(std::round(cx - side / 2), 0.0, shot.width - side);
        y = std::clamp(std::round(cy - side / 2), 0.0, shot.height - side);
    }
    const gfx::Rect pixels(x, y, side, side);
    // The result has scale 1 and is already upright, so later steps have nothing left to turn.
    return upright.cropped(pixels).withScale(1.0, gfx::ImageOrientation::Up);
}

// This is the main-thread fallback when the capture view brought no prepared shot. Any image that
// yields no square is dropped.
void JCameraVC::showCameraImage(const gfx::Image& picture) {
    gfx::Image square = windowSquare(picture, view()->bounds().width(), maskRect(), ui::Device::screenBounds().height());
    if (!square) return;
    JEditVC::Intake intake = JEditVC::intake(square);
    showEditor({std::move(square), std::move(intake)});
}

media::ImagePicker::Preparation JCameraVC::shotPreparation() {
    // Captures the view width, window and screen height by value now, so the worker never reads a
    // view. The result is a PreparedShot inside std::any.
    return [viewWidth = view()->bounds().width(), mask = maskRect(),
            screenHeight = ui::Device::screenBounds().height()](const media::PickedMedia& picked) -> std::any {
        PreparedShot shot;
        shot.square = windowSquare(picked.originalImage, viewWidth, mask, screenHeight);
        // No intake is computed for an empty square, and the delegate then ignores the shot.
        if (shot.square) shot.intake = JEditVC::intake(shot.square);
        return shot;
    };
}

media::ImagePicker::Preparation JCameraVC::albumPreparation() {
    // The framing screen shows the photo upright: turned here, its setImage has nothing to turn.
    return [](const media::PickedMedia& picked) -> std::any { return JImageVC::uprightImage(picked.originalImage); };
}

void JCameraVC::imagePickerControllerDidFinishPickingMediaWithInfo(media::ImagePicker& picker, const media::PickedMedia& info) {
    // The camera and the album share this callback, and the picker's identity tells them apart.
    if (cameraPicker_ && &picker == cameraPicker_->picker().get()) {
        // Cut and taken in by the editor on the capture view's worker: this turn only shows it.
        if (const auto* shot = std::any_cast<PreparedShot>(&info.prepared)) {
            if (shot->square) showEditor(*shot);
        } else {
            showCameraImage(info.originalImage);
        }
        dismissViewControllerAnimated(false);
        return;
    }
    // The framing screen comes from the registry once, with a direct construction as the fallback,
    // and is reused afterwards.
    if (!imageVC_) {
        imageVC_ = std::dynamic_pointer_cast<JImageVC>(ui::ScreenRegistry::shared().make(JImageVC::kStoryboard, JImageVC::kIdentifier));
        if (!imageVC_) imageVC_ = std::make_shared<JImageVC>();
    }
    const auto* upright = std::any_cast<gfx::Image>(&info.prepared);
    // The photo turned upright on the worker is used when it is present, and the raw photo
    // otherwise.
    imageVC_->setImage(upright ? *upright : info.originalImage);
    dismissViewControllerAnimated(false, base::weakly(self(), [](JCameraVC& s) {
                                      if (auto nav = s.navigationController()) nav->pushViewController(s.imageVC_, false);
                                  }));
}

void JCameraVC::imagePickerControllerDidCancel(media::ImagePicker& picker) {
    // Only an album cancel asks for the camera again; a camera cancel leaves showCamera_
    // unchanged.
    if (albumPicker_ && &picker == albumPicker_->picker().get()) showCamera_ = true;
    // This screen is on screen again once the view is gone: the camera comes back then.
    dismissViewControllerAnimated(true, base::weakly(self(), [](JCameraVC& s) {
                                      // cameraAppeared is posted to the next turn after the
                                      // dismissal completes, so presentedViewController has been
                                      // cleared by the time it checks.
                                      base::RunLoop::main().post(base::weakly(s.self(), [](JCameraVC& c) { c.cameraAppeared(); }));
                                  }));
}

void JCameraVC::imagePickerControllerDidFailToReadPicture(media::ImagePicker& picker) {
    std::make_shared<ui::AlertView>("", kUnreadablePhotoMessage, std::weak_ptr<ui::AlertViewDelegate>(), "我知道啦")->show();
    // From the album: back to the camera, as a cancel does. A failed shot leaves the camera up.
    if (albumPicker_ && &picker == albumPicker_->picker().get()) imagePickerControllerDidCancel(picker);
}
