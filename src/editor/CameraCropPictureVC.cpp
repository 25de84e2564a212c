/*
 * Shows a picture in a W × W zoomable square for framing. viewDidLoad places the two buttons, and
 * setImageForCrop rebuilds the scroll view and sizes the picture so that it covers the square.
 * rotate turns the whole scroll view a quarter turn at a time and counts the turns in
 * photoDirection_, which setScrollViewContentSize reads to swap the content's sides.
 * setImageForCrop resets that count because each new picture gets a fresh, unturned scroll view.
 */
#include "editor/CameraCropPictureVC.h"

#include <cmath>
#include <cstdio>

#include "platform/base/Log.h"
#include "platform/base/Weak.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"

// The frame is only stored; viewDidLoad applies it.
CameraCropPictureVC::CameraCropPictureVC(const gfx::Rect& viewFrame) : viewFrame_(viewFrame) {}

CameraCropPictureVC::~CameraCropPictureVC() = default;

void CameraCropPictureVC::viewDidLoad() {
    const double W = ui::Device::screenSize().width;
    view()->setFrame(viewFrame_);
    view()->setClipsToBounds(true);
    setAutomaticallyAdjustsScrollViewInsets(false);
    auto me = std::static_pointer_cast<CameraCropPictureVC>(shared_from_this());
    // Both buttons sit at y W - 64, inside the square's lower right corner, 48 points apart.
    rotationBtn_ = std::make_shared<ui::Button>(gfx::Rect(W - 96, W - 64, 32, 32));
    rotationBtn_->setImage(gfx::Image::named("camera_picture_rotation"), ui::ControlStateNormal);
    rotationBtn_->addTarget(ui::ControlEventTouchUpInside, base::weakly(me, [](CameraCropPictureVC& s, ui::Control&) { s.rotate(); }));
    centerCropBtn_ = std::make_shared<ui::Button>(gfx::Rect(W - 48, W - 64, 32, 32));
    centerCropBtn_->setImage(gfx::Image::named("camera_picture_centercorp"), ui::ControlStateNormal);
    view()->addSubview(rotationBtn_);
    view()->addSubview(centerCropBtn_);
    buildScrollView();
}

void CameraCropPictureVC::buildScrollView() {
    const double W = ui::Device::screenSize().width;
    // Removes the previous scroll view by tag, so each call starts with zoom and turn undone.
    if (auto old = view()->viewWithTag(kScrollTag)) old->removeFromSuperview();
    containScrollView_ = std::make_shared<ui::ScrollView>(gfx::Rect(0, 0, W, W));
    containScrollView_->setTag(kScrollTag);
    containScrollView_->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(
        std::static_pointer_cast<CameraCropPictureVC>(shared_from_this())));
    containScrollView_->setShowsHorizontalScrollIndicator(false);
    containScrollView_->setShowsVerticalScrollIndicator(false);
    containScrollView_->setScrollsToTop(false);
    containScrollView_->setBounces(true);
    containScrollView_->setMinimumZoomScale(1);
    containScrollView_->setMaximumZoomScale(2);
    containScrollView_->setDecelerationRate(0.01);
    showPictureView_ = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, W, W));
    showPictureView_->setContentMode(ui::ContentMode::ScaleToFill);
    showPictureView_->setUserInteractionEnabled(true);
    showPictureView_->setMultipleTouchEnabled(true);
    showPictureView_->setClipsToBounds(true);
    showPictureView_->setTag(kPictureTag);
    containScrollView_->addSubview(showPictureView_);
    // Placed below the rotate button so both buttons stay on top of the picture.
    view()->insertSubviewBelow(containScrollView_, rotationBtn_.get());
}

void CameraCropPictureVC::setImageForCrop(const gfx::Image& image) {
    // Touching view() loads it first, so viewDidLoad has made the buttons that buildScrollView
    // inserts below.
    view();
    buildScrollView();
    photoDirection_ = 0;
    image_ = image;
    const gfx::Size size = image.size();
    const double w = size.width, h = size.height, W = ui::Device::screenSize().width;
    char line[96];
    std::snprintf(line, sizeof line, "image size = :%f.%f", w, h);
    base::Log::line(line);
    gfx::Rect frame;
    // A picture smaller than the square on both sides keeps its own size in a 2W × 2W content
    // area. Otherwise the shorter side is scaled to W: 3000 × 2000 at W = 375 gives 562.5 × 375.
    if (w < W && h < W) {
        containScrollView_->setContentSize({2 * W, 2 * W});
        frame = {0, 0, w, h};
    } else if (w > h) {
        frame = {0, 0, w * W / h, W};
        containScrollView_->setContentSize(frame.size);
    } else {
        frame = {0, 0, W, h * W / w};
        containScrollView_->setContentSize(frame.size);
    }
    showPictureView_->setFrame(frame);
    showPictureView_->setImage(image);
}

bool CameraCropPictureVC::setValueForKey(const std::string& key, const std::any& value) {
    const auto* picture = key == "image" ? std::any_cast<gfx::Image>(&value) : nullptr;
    // Only "image" with a gfx::Image value is taken.
    if (!picture) return false;
    setImageForCrop(*picture);
    return true;
}

gfx::Image CameraCropPictureVC::getCroppedImage() {
    if (containScrollView_) {
        const gfx::Point o = containScrollView_->contentOffset();
        char line[128];
        std::snprintf(line, sizeof line, "cropped scale = %f, offset = {%g, %g}", containScrollView_->zoomScale(), o.x, o.y);
        base::Log::line(line);
    }
    return gfx::Image::named("avatar_22.jpg");
}

void CameraCropPictureVC::setScrollViewContentSize() {
    const gfx::Size s = showPictureView_->frame().size;
    // After an odd number of quarter turns, width and height swap: 562.5 × 375 becomes 375 ×
    // 562.5.
    containScrollView_->setContentSize(photoDirection_ % 2 == 0 ? s : gfx::Size{s.height, s.width});
}

void CameraCropPictureVC::rotate() {
    auto scroll = containScrollView_;
    // Each call adds 90 degrees to the current transform. The count advances only when the
    // animation completes and the controller still lives, wrapping from 3 to 0.
    const gfx::AffineTransform turned = scroll->transform().rotated(M_PI / 2);
    ui::View::animate(kRotateDuration, 0, ui::AnimationOptionCurveEaseInOut, [scroll, turned] { scroll->setTransform(turned); },
                      base::weakly(std::static_pointer_cast<CameraCropPictureVC>(shared_from_this()),
                                   [](CameraCropPictureVC& s, bool) { s.photoDirection_ = (s.photoDirection_ + 1) % 4; }));
}

void CameraCropPictureVC::finish() { dismissViewControllerAnimated(true); }

// Pinching zooms the picture view, not the scroll view's content as a whole.
std::shared_ptr<ui::View> CameraCropPictureVC::viewForZoomingInScrollView(ui::ScrollView&) { return showPictureView_; }

void CameraBanner::createView() { setBackgroundColor(gfx::Color::white()); }
