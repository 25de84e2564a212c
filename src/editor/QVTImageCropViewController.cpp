/*
 * Implements the square crop window as three parts: a zooming picture scroll view, a clear overlay
 * that passes touches on to it and carries a dimming mask, and the controller that connects them.
 * viewDidLoad builds the views and gesture recognizers. Each layout pass sets the mask rect, then
 * the scroll view frame, the overlay frame and the mask path, and then shows originalImage_ if the
 * scroll view has no zoom view yet. A chosen library asset is decoded asynchronously: pictureLoad_
 * holds the pending load, and cropWhenShown_ holds back a crop requested in the meantime. A crop
 * copies the visible rect, rotation and zoom into a request, runs it on a global queue and posts
 * the result back to the main run loop.
 */
#include "editor/QVTImageCropViewController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kit/Helper.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Weak.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"

namespace {

// Rounds halves away from zero, so 2.5 gives 3, -2.5 gives -3 and -2.4 gives -2; cropRect uses it
// for the origin.
double qvtRoundAway(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

}  // namespace

// ---- QVTImageScrollView

std::shared_ptr<QVTImageScrollView> QVTImageScrollView::create(const gfx::Rect& frame) {
    auto view = std::make_shared<QVTImageScrollView>(frame);
    // The view becomes its own scroll delegate through a weak_ptr, which avoids an ownership
    // cycle. This is only possible once shared ownership exists, so a view built with the
    // constructor alone has no delegate set here.
    view->setDelegate(std::weak_ptr<ui::ScrollViewDelegate>(std::static_pointer_cast<ui::ScrollViewDelegate>(view)));
    return view;
}

QVTImageScrollView::QVTImageScrollView(const gfx::Rect& frame) : ui::ScrollView(frame) {
    aspectFill_ = false;
    setShowsVerticalScrollIndicator(false);
    setShowsHorizontalScrollIndicator(false);
    setBouncesZoom(true);
    setScrollsToTop(false);
    setDecelerationRate(DecelerationRateFast);
}

void QVTImageScrollView::didAddSubview(ui::View*) {
    base::Log::line("didAddSubview");
    centerZoomView();
}

void QVTImageScrollView::setFrame(const gfx::Rect& frame) {
    // A frame change that only moves the view skips the resize bookkeeping and only recentres.
    const bool sizeChanging = frame.size != this->frame().size;
    base::Log::linef("setFrame sizeChanging = %s", sizeChanging ? "YES" : "NO");
    // Must run before the base frame changes, because it reads the old bounds centre and zoom
    // scale.
    if (sizeChanging) prepareToResize();
    ui::ScrollView::setFrame(frame);
    if (sizeChanging) recoverFromResizing();
    centerZoomView();
}

void QVTImageScrollView::scrollViewDidZoom(ui::ScrollView&) {
    base::Log::line("scrollViewDidZoom");
    centerZoomView();
}

void QVTImageScrollView::centerZoomView() {
    if (!zoomView_) return;
    const gfx::Size b = bounds().size;
    // In aspect-fill mode, content smaller than the bounds is centred with equal insets. For
    // example, content 200 wide in bounds 320 wide gives an inset of 60 on each side.
    if (aspectFill_) {
        const gfx::Size c = contentSize();
        const double dx = c.width < b.width ? (b.width - c.width) / 2 : 0;
        const double dy = c.height < b.height ? (b.height - c.height) / 2 : 0;
        setContentInset({dy, dx, dy, dx});
        return;
    }
    // In fit mode, the zoom view itself is moved. A 200-wide frame in 320-wide bounds gets origin
    // x 60 and centre x 160; a dimension larger than the bounds keeps origin 0.
    gfx::Rect frame = zoomView_->frame();
    frame.origin.x = frame.width() < b.width ? (b.width - frame.width()) / 2 : 0;
    frame.origin.y = frame.height() < b.height ? (b.height - frame.height()) / 2 : 0;
    zoomView_->setCenter({frame.x() + frame.width() / 2, frame.y() + frame.height() / 2});
    base::Log::linef("zoom frame =%s", zoomView_->frame().description().c_str());
}

void QVTImageScrollView::removeZoomView() {
    if (!zoomView_) return;
    zoomView_->removeFromSuperview();
    // Clearing the pointer is what lets viewDidLayoutSubviews see there is no zoom view and
    // display the image again.
    zoomView_.reset();
}

void QVTImageScrollView::displayImage(const gfx::Image& image) {
    removeZoomView();
    // Zoom goes back to 1 before the new image view is added, so its frame equals the image size
    // in points.
    setZoomScale(1.0);
    zoomView_ = std::make_shared<ui::ImageView>(image);
    const gfx::Size size = image.size();
    zoomView_->setFrame({0, 0, size.width, size.height});
    addSubview(zoomView_);
    configureForImageSize(size);
}

void QVTImageScrollView::configureForImageSize(gfx::Size imageSize) {
    // The order matters: the limits come before the zoom scale that must lie inside them, and the
    // offset is computed from the zoomed frame. The inset is cleared last; centerZoomView may set
    // it again on a later zoom.
    imageSize_ = imageSize;
    setContentSize(imageSize);
    setMaxMinZoomScalesForCurrentBounds();
    setInitialZoomScale();
    setInitialContentOffset();
    setContentInset({});
}

void QVTImageScrollView::setMaxMinZoomScalesForCurrentBounds() {
    const gfx::Size B = bounds().size;
    const gfx::Size I = imageSize_;
    // Zero or negative sizes leave the current limits unchanged and avoid dividing by zero.
    if (I.width <= 0 || I.height <= 0 || B.width <= 0 || B.height <= 0) return;
    const double xScale = B.width / I.width;
    const double yScale = B.height / I.height;
    // Example: bounds 320×320 and image 640×480 give xScale 0.5 and yScale 0.667, so fill is 0.667
    // and fit is 0.5. The maximum is the largest of 0.667, 0.5, 1.333 and 1.0, which is 1.333.
    const double fill = std::max(xScale, yScale);
    const double fit = std::min(xScale, yScale);
    const double minimum = aspectFill_ ? fill : fit;
    const double maximum = std::max({fill, minimum, I.width * fill / B.width, I.height * fill / B.width});
    setMaximumZoomScale(maximum);
    // Clamping keeps the minimum from ever exceeding the maximum.
    setMinimumZoomScale(std::min(minimum, maximum));
}

void QVTImageScrollView::setInitialZoomScale() {
    const gfx::Size B = bounds().size;
    const gfx::Size I = imageSize_;
    if (I.width <= 0 || I.height <= 0) return;
    // Uses the fill scale so the picture covers the bounds: a 640×480 image in 320×320 bounds
    // starts at 0.667, about 427×320.
    setZoomScale(std::max(B.width / I.width, B.height / I.height));
}

void QVTImageScrollView::setInitialContentOffset() {
    if (!zoomView_) return;
    const gfx::Size b = bounds().size;
    const gfx::Rect z = zoomView_->frame();
    // Centres any overflow: a 427-wide frame in 320-wide bounds gets an x offset of 53.5.
    gfx::Point offset{z.width() > b.width ? (z.width() - b.width) / 2 : 0,
                      z.height() > b.height ? (z.height() - b.height) / 2 : 0};
    setContentOffset(offset);
}

void QVTImageScrollView::prepareToResize() {
    if (!zoomView_) return;
    const gfx::Rect b = bounds();
    // Stores the bounds centre in zoom-view coordinates, so the same picture point can be put back
    // at the centre after the resize.
    pointToCenterAfterResize_ = convertPointToView({b.midX(), b.midY()}, zoomView_.get());
    scaleToRestoreAfterResize_ = zoomScale();
    // A scale at the minimum (within float epsilon) is stored as 0. recoverFromResizing then
    // clamps it up to the new minimum, so a fully zoomed-out picture stays zoomed out.
    if (scaleToRestoreAfterResize_ <= minimumZoomScale() + std::numeric_limits<float>::epsilon()) {
        scaleToRestoreAfterResize_ = 0;
    }
}

void QVTImageScrollView::recoverFromResizing() {
    if (!zoomView_) return;
    setMaxMinZoomScalesForCurrentBounds();
    // Clamps the stored scale into the new limits; the upper bound is never below the minimum.
    const double scale = std::clamp(scaleToRestoreAfterResize_, minimumZoomScale(),
                                    std::max(minimumZoomScale(), maximumZoomScale()));
    setZoomScale(scale);
    const gfx::Point center = convertPointFromView(pointToCenterAfterResize_, zoomView_.get());
    const gfx::Size b = bounds().size;
    gfx::Point offset{center.x - b.width / 2, center.y - b.height / 2};
    const gfx::Point maxOffset = maximumContentOffset();
    const gfx::Point minOffset = minimumContentOffset();
    // Keeps the offset between 0 and contentSize minus bounds. When the content is smaller, for
    // example 200 in 320, the maximum is -120 and the offset becomes 0.
    offset.x = std::max(minOffset.x, std::min(maxOffset.x, offset.x));
    offset.y = std::max(minOffset.y, std::min(maxOffset.y, offset.y));
    setContentOffset(offset);
}

gfx::Point QVTImageScrollView::maximumContentOffset() const {
    const gfx::Size c = contentSize();
    const gfx::Size b = bounds().size;
    return {c.width - b.width, c.height - b.height};
}

// ---- QVTTouchView

std::shared_ptr<ui::View> QVTTouchView::hitTest(const gfx::Point& point, const ui::Event* event) {
    // A hidden or non-interactive overlay takes no touches. Otherwise every touch inside it goes
    // to the receiver, or to nothing once the receiver has been released.
    if (isHidden() || !isUserInteractionEnabled()) return nullptr;
    return pointInside(point, event) ? receiver() : nullptr;
}

// ---- QVTImageCropViewController

QVTImageCropViewController::QVTImageCropViewController() = default;

std::shared_ptr<QVTImageCropViewController> QVTImageCropViewController::initWithFrame(const gfx::Rect& frame) {
    auto c = std::make_shared<QVTImageCropViewController>();
    // The frame is only recorded here; viewDidLoad applies it to the root view.
    c->initialFrame_ = frame;
    c->hasInitialFrame_ = true;
    return c;
}

std::shared_ptr<QVTImageCropViewController> QVTImageCropViewController::initWithImage(const gfx::Image& image) {
    auto c = std::make_shared<QVTImageCropViewController>();
    c->originalImage_ = image;
    return c;
}

std::shared_ptr<QVTImageCropViewController> QVTImageCropViewController::initWithImage(const gfx::Image& image,
                                                                                     std::uint64_t cropMode) {
    auto c = initWithImage(image);
    c->cropMode_ = cropMode;
    return c;
}

std::shared_ptr<QVTImageCropViewController> QVTImageCropViewController::self() {
    // Requires the controller to be owned by a shared_ptr; each factory here creates it with
    // make_shared.
    return std::static_pointer_cast<QVTImageCropViewController>(shared_from_this());
}

gfx::Color QVTImageCropViewController::backgroundForChoice() const {
    // Only choice 1 gives white; every other value gives black.
    return selectBackColor_ == 1 ? gfx::Color::white() : gfx::Color::black();
}

void QVTImageCropViewController::viewDidLoad() {
    auto root = view();
    if (hasInitialFrame_) root->setFrame(initialFrame_);
    root->setBackgroundColor(gfx::Color::fromRGB255(37, 39, 42));
    root->setClipsToBounds(true);

    noPhotoLabel_ = std::make_shared<ui::Label>(gfx::Rect(0, 0, 80, 30));
    noPhotoLabel_->setText(kNoPhotoText);
    noPhotoLabel_->setTextAlignment(gfx::TextAlignment::Center);
    noPhotoLabel_->setTextColor(gfx::Color::fromRGB255(162, 163, 164));
    noPhotoLabel_->setFont(gfx::Font::boldSystem(20));
    root->addSubview(noPhotoLabel_);

    // Subviews are added as label, scroll view, then overlay, so the overlay sits on top and hands
    // its touches to the scroll view.
    imageScrollView_ = QVTImageScrollView::create(root->bounds());
    imageScrollView_->setClipsToBounds(false);
    imageScrollView_->setAspectFill(avoidEmptySpaceAroundImage_);
    imageScrollView_->setBackgroundColor(backgroundForChoice());
    root->addSubview(imageScrollView_);

    overlayView_ = std::make_shared<QVTTouchView>(root->bounds());
    overlayView_->setReceiver(imageScrollView_);
    overlayView_->setBackgroundColor(gfx::Color::clear());
    maskLayer_ = ui::ShapeLayer::create();
    // The path drawn is the overlay rect plus the mask rect. With even-odd filling, the mask rect
    // becomes a hole and only the area outside it is tinted.
    maskLayer_->setFillRule(gfx::FillRule::EvenOdd);
    maskLayer_->setFillColor(maskLayerColor_);
    overlayView_->layer()->addSublayer(maskLayer_);
    root->addSubview(overlayView_);

    const double W = ui::Device::screenSize().width;
    // Placed from the screen width on both axes and hidden.
    rotateBtn_ = std::make_shared<ui::Button>(gfx::Rect(W - 48, W - 64, 32, 32));
    rotateBtn_->setImage(gfx::Image::named("camera_picture_rotation"), ui::ControlStateNormal);
    rotateBtn_->setHidden(true);
    root->addSubview(rotateBtn_);

    // The handlers capture a weak reference, so recognizers held by the root view do not keep the
    // controller alive.
    auto weakSelf = std::weak_ptr<QVTImageCropViewController>(self());
    auto asDelegate = std::weak_ptr<ui::GestureRecognizerDelegate>(
        std::static_pointer_cast<ui::GestureRecognizerDelegate>(self()));
    singleTap_ = std::make_shared<ui::TapGestureRecognizer>([weakSelf](ui::GestureRecognizer& g) {
        if (g.state() != ui::GestureState::Ended) return;
        if (auto s = weakSelf.lock()) s->handleSingleTap();
    });
    singleTap_->setDelaysTouchesEnded(false);
    singleTap_->setDelegate(asDelegate);
    doubleTap_ = std::make_shared<ui::TapGestureRecognizer>([weakSelf](ui::GestureRecognizer& g) {
        if (g.state() != ui::GestureState::Ended) return;
        if (auto s = weakSelf.lock()) s->handleDoubleTap();
    });
    doubleTap_->numberOfTapsRequired = 2;
    doubleTap_->setDelaysTouchesEnded(false);
    doubleTap_->setDelegate(asDelegate);
    rotation_ = std::make_shared<ui::RotationGestureRecognizer>();
    rotation_->setDelaysTouchesEnded(false);
    rotation_->setEnabled(rotationEnabled_);
    rotation_->setDelegate(asDelegate);
    // A single tap waits for the double tap to fail, so a double tap does not also switch the
    // background colour.
    singleTap_->requireGestureRecognizerToFail(doubleTap_);
    root->addGestureRecognizer(singleTap_);
    root->addGestureRecognizer(doubleTap_);
    root->addGestureRecognizer(rotation_);

    const bool hasPicture = static_cast<bool>(originalImage_);
    imageScrollView_->setHidden(!hasPicture);
    noPhotoLabel_->setHidden(hasPicture);
}

void QVTImageCropViewController::viewWillAppear(bool) {
    noPhotoLabel_->setCenter({view()->bounds().midX(), view()->bounds().midY()});
    auto& app = ui::Application::shared();
    // Saved here and restored in viewWillDisappear.
    originalStatusBarHidden_ = app.isStatusBarHidden();
    app.setStatusBarHidden(true);
    // The window is the whole top of the flow: no bar over it (also when opened by name on a
    // screen with a bar).
    if (auto nav = navigationController()) {
        originalNavigationBarHidden_ = nav->isNavigationBarHidden();
        nav->setNavigationBarHidden(true, false);
        // Marks the navigation state as saved, so viewWillDisappear restores only what was
        // actually saved.
        savedNavigationState_ = true;
    }
}

void QVTImageCropViewController::viewDidAppear(bool) {
    if (auto nav = navigationController()) {
        // Read after the view appears and restored in viewWillDisappear only while
        // savedNavigationState_ is set.
        originalNavigationViewBackground_ = nav->view()->backgroundColor();
        nav->view()->setBackgroundColor(gfx::Color::black());
    }
}

void QVTImageCropViewController::viewWillDisappear(bool animated) {
    ui::Application::shared().setStatusBarHidden(originalStatusBarHidden_);
    if (auto nav = navigationController(); nav && savedNavigationState_) {
        nav->setNavigationBarHidden(originalNavigationBarHidden_, animated);
        nav->view()->setBackgroundColor(originalNavigationViewBackground_);
        savedNavigationState_ = false;
    }
}

void QVTImageCropViewController::viewWillLayoutSubviews() {
    // Runs first because the scroll view frame and the mask path both read maskRect_.
    updateMaskRect();
    layoutImageScrollView();
    layoutOverlayView();
    updateMaskPath();
}

void QVTImageCropViewController::viewDidLayoutSubviews() {
    // Display waits until the scroll view has its laid-out bounds, and happens only when there is
    // no zoom view. Clearing the zoom view therefore schedules a redisplay.
    if (imageScrollView_ && !imageScrollView_->zoomView()) displayImage();
}

void QVTImageCropViewController::updateMaskRect() {
    const gfx::Rect b = view()->bounds();
    maskRect_ = {0, 0, b.width(), b.height()};
}

void QVTImageCropViewController::layoutImageScrollView() {
    if (!imageScrollView_) return;
    const gfx::AffineTransform transform = imageScrollView_->transform();
    // The frame is set while the transform is identity and the rotation is put back afterwards, so
    // the frame size is the mask rect itself.
    imageScrollView_->setTransform(gfx::AffineTransform::identity());
    imageScrollView_->setFrame(maskRect_);
    imageScrollView_->setTransform(transform);
}

void QVTImageCropViewController::layoutOverlayView() {
    if (!overlayView_) return;
    const gfx::Rect b = view()->bounds();
    // The overlay is twice the root bounds.
    overlayView_->setFrame({0, 0, 2 * b.width(), 2 * b.height()});
}

void QVTImageCropViewController::updateMaskPath() {
    if (!maskLayer_) return;
    const gfx::Path path = gfx::Path::rect(maskRect_);
    // An unchanged bounding box returns early, so repeated layout passes do not restart the
    // animation.
    if (maskPathSet_ && path.boundingBox() == maskPath_.boundingBox()) return;
    maskPath_ = path;
    maskPathSet_ = true;
    gfx::Path clip = gfx::Path::rect(overlayView_->frame());
    clip.addPath(maskPath_);
    auto animation = std::make_shared<ui::LayerAnimation>();
    animation->keyPath = "path";
    animation->fromValue = maskLayer_->path();
    animation->toValue = clip;
    // The final path is set before the animation is added, so the layer keeps the new path once
    // the animation ends.
    maskLayer_->setPath(clip);
    maskLayer_->addAnimation(animation, "path");
}

void QVTImageCropViewController::setOriginalImage(const gfx::Image& image) {
    // The same bitmap, scale and orientation count as unchanged, which avoids resetting zoom and
    // offset for nothing.
    if (image.sameBitmap(originalImage_) && image.scale() == originalImage_.scale() &&
        image.orientation() == originalImage_.orientation()) {
        return;
    }
    originalImage_ = image;
    // Shown now only if the view is in a window; otherwise the next layout pass shows it.
    if (isViewLoaded() && view()->window()) {
        displayImage();
    } else if (imageScrollView_) {
        // Shown at the next layout pass.
        imageScrollView_->removeZoomView();
        view()->setNeedsLayout();
    }
}

void QVTImageCropViewController::displayImage() {
    if (!originalImage_ || !imageScrollView_) return;
    imageScrollView_->displayImage(originalImage_);
    // After display, the zoom and offset are put into the reset position without animation.
    reset(false);
}

bool QVTImageCropViewController::setPrepareToCropAsset(const media::AssetPtr& asset,
                                                       std::function<void(bool hasPicture)> shown) {
    selectAsset_ = asset;
    // Dropping the handle here means a pictureLoaded call for an earlier asset does not run.
    pictureLoad_.reset();  // a photo chosen before this one no longer comes
    (void)view();
    // A photo that is there but has more pixels than the editors take says so, from its header.
    bool tooLarge = false;
    if (asset) {
        // Only the header dimensions are read. For example, 8000×6000 gives 48e6 pixels, compared
        // as a double with the library-photo limit.
        const gfx::Size size = asset->defaultRepresentation().dimensions();
        tooLarge = size.width * size.height > static_cast<double>(gfx::maxPixelsFor(gfx::PictureUse::LibraryPhoto));
    }
    noPhotoLabel_->setText(tooLarge ? kTooLargeText : kNoPhotoText);
    if (!asset || tooLarge) {
        showPicture(false);
        // A crop that was waiting ends here with an empty result, and the HUD is hidden.
        if (cropWhenShown_) pictureLoaded({}, {});
        return false;
    }
    // Nothing in the window until the picture comes: the one before must not be cut instead.
    imageScrollView_->setHidden(true);
    noPhotoLabel_->setHidden(true);
    // The callback is bound weakly to the controller, and `shown` is moved into it.
    pictureLoad_ = media::AssetPictures::load(
        asset, media::AssetPictureKind::FullScreen,
        base::weakly(self(), [shown = std::move(shown)](QVTImageCropViewController& c, const gfx::Image& picture) {
            c.pictureLoaded(picture, shown);
        }));
    return true;
}

void QVTImageCropViewController::showPicture(bool shown) {
    imageScrollView_->setHidden(!shown);
    noPhotoLabel_->setHidden(shown);
}

void QVTImageCropViewController::pictureLoaded(const gfx::Image& picture, const std::function<void(bool)>& shown) {
    // Cleared first, so isLoadingPicture is false and a crop started from here runs at once
    // instead of being deferred.
    pictureLoad_.reset();
    // Normalised to scale 1 and upright, so picture points equal pixels for cropRect.
    if (picture) setOriginalImage(picture.withScale(1.0, gfx::ImageOrientation::Up));
    showPicture(static_cast<bool>(picture));
    if (shown) shown(static_cast<bool>(picture));
    if (!cropWhenShown_) return;
    cropWhenShown_ = false;
    if (picture) {
        startCrop();
    } else {
        tellDelegate(QVTCropResult{});  // no picture: the host says so
        hideHUD();
    }
}

std::string QVTImageCropViewController::missingPhotoText() const {
    return noPhotoLabel_ ? noPhotoLabel_->text() : std::string(kNoPhotoText);
}

void QVTImageCropViewController::reset(bool animated) {
    if (!imageScrollView_ || !imageScrollView_->zoomView()) return;
    auto apply = [this] {
        // rotation
        imageScrollView_->setTransform(gfx::AffineTransform::identity());
        // frame
        layoutImageScrollView();
        // zoom: the picture's width fills the square window
        const gfx::Size viewSize = view()->bounds().size;
        const gfx::Size I = imageScrollView_->imageSize();
        if (I.width > 0 && I.height > 0) {
            // Fits the shorter side of the view: in a 320×320 view, a 640×480 image gets 320/640 =
            // 0.5.
            const double scale = viewSize.width > viewSize.height ? viewSize.height / I.height : viewSize.width / I.width;
            imageScrollView_->setZoomScale(scale);
        }
        // offset: centred
        const gfx::Size b = imageScrollView_->bounds().size;
        const gfx::Rect z = imageScrollView_->zoomView()->frame();
        imageScrollView_->setContentOffset({z.width() > b.width ? (z.width() - b.width) / 2 : 0,
                                            z.height() > b.height ? (z.height() - b.height) / 2 : 0});
    };
    if (animated) {
        // When animated, the transform, frame, zoom and offset changes all share one ease-in-out
        // animation.
        ui::View::beginAnimations("qvt_reset");
        ui::View::setAnimationCurve(ui::AnimationOptionCurveEaseInOut);
        ui::View::setAnimationDuration(kResetDuration);
        apply();
        ui::View::commitAnimations();
    } else {
        apply();
    }
}

gfx::Rect QVTImageCropViewController::cropRect() const {
    if (!imageScrollView_) return {};
    const double z = imageScrollView_->zoomScale();
    const gfx::Point offset = imageScrollView_->contentOffset();
    const gfx::Size b = imageScrollView_->bounds().size;
    // Maps the visible window back to picture points. An offset of (53.5, 0) at zoom 0.667 in
    // 320-point bounds gives origin (80, 0) and size 480×480, made integral.
    return gfx::Rect(qvtRoundAway(offset.x / z), qvtRoundAway(offset.y / z), b.width / z, b.height / z).integral();
}

double QVTImageCropViewController::rotationAngle() const {
    if (!imageScrollView_) return 0;
    const gfx::AffineTransform& t = imageScrollView_->transform();
    // For a rotation transform, b is the sine and a is the cosine, so atan2 returns the angle in
    // (-π, π].
    return std::atan2(t.b, t.a);
}

void QVTImageCropViewController::setRotationAngle(double angle) {
    if (!imageScrollView_) return;
    imageScrollView_->setTransform(gfx::AffineTransform::makeRotation(angle));
}

double QVTImageCropViewController::zoomScale() const { return imageScrollView_ ? imageScrollView_->zoomScale() : 1; }

void QVTImageCropViewController::setCropMode(std::uint64_t mode) {
    cropMode_ = mode;
    // Layout is requested only when the view is already loaded, so setting the mode early does not
    // load the view.
    if (isViewLoaded()) view()->setNeedsLayout();
}

void QVTImageCropViewController::setAvoidEmptySpaceAroundImage(bool on) {
    if (avoidEmptySpaceAroundImage_ == on) return;
    avoidEmptySpaceAroundImage_ = on;
    if (imageScrollView_) imageScrollView_->setAspectFill(on);
}

void QVTImageCropViewController::setRotationEnabled(bool on) {
    if (rotationEnabled_ == on) return;
    rotationEnabled_ = on;
    if (rotation_) rotation_->setEnabled(on);
}

void QVTImageCropViewController::setMaskLayerColor(const gfx::Color& color) {
    maskLayerColor_ = color;
    if (maskLayer_) maskLayer_->setFillColor(color);
}

void QVTImageCropViewController::setSelectBackColor(long choice) {
    selectBackColor_ = choice;
    if (imageScrollView_) imageScrollView_->setBackgroundColor(backgroundForChoice());
}

// Toggles between 0 and 1; any other stored value, such as 5, becomes 0.
void QVTImageCropViewController::handleSingleTap() { setSelectBackColor((selectBackColor_ + 1) % 2); }

void QVTImageCropViewController::handleDoubleTap() { reset(true); }

void QVTImageCropViewController::cancelCrop() {
    if (auto d = delegate_.lock(); d && d->answersDidCancelCrop()) d->imageCropViewControllerDidCancelCrop(*this);
}

void QVTImageCropViewController::cropImage() {
    (void)view();
    // A second request while a deferred crop is waiting returns here, so only one crop runs and
    // only one HUD is shown.
    if (pictureLoad_ && cropWhenShown_) return;  // asked again while it waits: one crop, one HUD
    hud_ = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    if (hud_) hud_->setRemoveFromSuperViewOnHide(true);
    // The chosen photo is still being decoded: the crop runs as soon as it is shown.
    if (pictureLoad_) {
        // pictureLoaded calls startCrop, or reports an empty result, once the load finishes.
        cropWhenShown_ = true;
        return;
    }
    startCrop();
}

void QVTImageCropViewController::startCrop() {
    if (auto d = delegate_.lock(); d && d->answersWillCropImage()) {
        // The delegate hears about the crop before the request is built.
        d->imageCropViewControllerWillCropImage(*this, originalImage_);
    }
    // Everything the worker needs is copied on the main thread, so the worker never reads the
    // controller.
    QVTCropRequest request;
    request.originalImage = originalImage_;
    request.asset = selectAsset_;
    request.useScreenPicture = Helper::deviceModel() < 7;
    request.cropRect = cropRect();
    request.rotationAngle = rotationAngle();
    request.zoomScale = zoomScale();
    request.cropMode = cropMode_;
    request.maskPath = maskPath_;
    request.applyMaskToCroppedImage = applyMaskToCroppedImage_;
    request.selectBackColor = selectBackColor_;
    // Incremented before dispatch and decremented in deliver. If the controller is gone when the
    // result arrives, deliver never runs.
    ++cropsRunning_;
    auto weak = std::weak_ptr<QVTImageCropViewController>(self());
    base::DispatchQueue::global()->async([request = std::move(request), weak] {
        QVTCropResult result = qvt_cropper::run(request);
        // The result is handed back on the main run loop, and only to a controller that is still
        // alive.
        base::RunLoop::main().post([weak, result = std::move(result)] {
            if (auto s = weak.lock()) s->deliver(result);
        });
    });
}

void QVTImageCropViewController::deliver(const QVTCropResult& result) {
    --cropsRunning_;
    tellDelegate(result);
    hideHUD();
}

void QVTImageCropViewController::tellDelegate(const QVTCropResult& result) {
    if (auto d = delegate_.lock()) {
        // The rotation-angle callback is preferred; at most one of the two callbacks is called.
        if (d->answersDidCropImageUsingCropRectRotationAngle()) {
            d->imageCropViewControllerDidCropImageUsingCropRectRotationAngle(*this, result.image, result.cropRect,
                                                                             result.rotationAngle);
        } else if (d->answersDidCropImageUsingCropRect()) {
            d->imageCropViewControllerDidCropImageUsingCropRect(*this, result.image, result.cropRect);
        }
    }
}

void QVTImageCropViewController::hideHUD() {
    if (hud_) {
        hud_->hide(true);
        // Cleared after hiding, so a later call does nothing.
        hud_.reset();
    }
}
