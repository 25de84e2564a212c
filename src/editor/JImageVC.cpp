/*
 * Lets the user frame a photo in a square window before editing. setImage, or setValueForKey with
 * "image", turns the photo upright and loads it into a zoomable scroll view whose window is the
 * screen-width square kWindowTop down. A dimmed mask leaves only that square clear. The mode
 * button switches between a fit view showing the whole photo and the fill scale. Rotate redraws
 * the photo 90 degrees and runs setImage again, and taps on the canvas flip the fill between black
 * and white. Confirm crops what the window shows and pushes it into the shared JEditVC.
 */
#include "editor/JImageVC.h"

#include <algorithm>
#include <cmath>

#include "editor/JEditVC.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Context.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Touch.h"

// ---- JTouchScrollView

void JTouchScrollView::touchesBegan(const ui::TouchSet& touches, const ui::Event&) {
    // Remembers where the touch began, so touchesEnded can tell a tap from a move.
    if (!touches.empty()) began_ = touches.front()->locationInView(this);
}

// A touch counts only when the view is not dragging, the finger moved at most 10 points, and the
// end lies outside the zoomed view's frame. For example, (20,20) to (26,28) is exactly 10 points
// and still counts. Only then is the touch delegate told.
void JTouchScrollView::touchesEnded(const ui::TouchSet& touches, const ui::Event&) {
    if (touches.empty() || isDragging()) return;
    const gfx::Point end = touches.front()->locationInView(this);
    if (std::hypot(end.x - began_.x, end.y - began_.y) > 10) return;
    auto owner = delegate();
    auto zoomed = owner ? owner->viewForZoomingInScrollView(*this) : nullptr;
    if (zoomed && zoomed->frame().contains(end)) return;
    if (auto d = touchDelegate_.lock()) d->didTouchScrollView();
}

// ---- JImageVC

namespace {

// A null picture or title skips that part; the title is white.
std::shared_ptr<ui::Button> jimageButton(const gfx::Rect& frame, const char* picture, const char* title = nullptr) {
    auto button = std::make_shared<ui::Button>(frame);
    if (picture) button->setImage(gfx::Image::named(picture), ui::ControlStateNormal);
    if (title) {
        button->setTitle(title, ui::ControlStateNormal);
        button->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    }
    return button;
}

}  // namespace

JImageVC::JImageVC() { setHidesBottomBarWhenPushed(true); }

JImageVC::~JImageVC() = default;

// Needs the screen to be owned through a shared_ptr already; the cast is static because the object
// is a JImageVC.
std::shared_ptr<JImageVC> JImageVC::self() { return std::static_pointer_cast<JImageVC>(shared_from_this()); }

// Accepts only the key "image" holding a gfx::Image. Any other key or type returns false and
// changes nothing.
bool JImageVC::setValueForKey(const std::string& key, const std::any& value) {
    const auto* photo = key == "image" ? std::any_cast<gfx::Image>(&value) : nullptr;
    if (!photo) return false;
    setImage(*photo);
    return true;
}

void JImageVC::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
}

// The scroll view is the window square at kWindowTop and does not clip. The photo therefore spills
// over the rest of the screen, where the mask dims it.
void JImageVC::viewDidLoad() {
    const gfx::Rect bounds = view()->bounds();
    const double W = bounds.width(), H = bounds.height();
    view()->setBackgroundColor(gfx::Color::black());
    mScrollView_ = std::make_shared<JTouchScrollView>(gfx::Rect(0, kWindowTop, W, W));
    mScrollView_->setClipsToBounds(false);
    mScrollView_->setBackgroundColor(gfx::Color::black());
    mScrollView_->setShowsHorizontalScrollIndicator(false);
    mScrollView_->setShowsVerticalScrollIndicator(false);
    mScrollView_->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(self()));
    mScrollView_->setTouchDelegate(std::static_pointer_cast<JTouchScrollViewProtocol>(self()));
    mImageView_ = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, W, W));
    mScrollView_->addSubview(mImageView_);
    view()->addSubview(mScrollView_);
    isFillColorBlack_ = true;

    // The mask is a single image: the whole screen filled at 55% black, then the window square
    // cleared. It ignores touches, so they reach the scroll view.
    auto ctx = gfx::Context::create(bounds.size, 1);
    ctx->setFillColor(gfx::Color(0, 0, 0, 0.55f));
    ctx->fillRect({{0, 0}, bounds.size});
    ctx->clearRect({0, kWindowTop, W, W});
    maskView_ = std::make_shared<ui::ImageView>(bounds);
    maskView_->setImage(ctx->makeImage());
    maskView_->setUserInteractionEnabled(false);
    view()->addSubview(maskView_);

    backBtn_ = jimageButton({6, 7, 50, 50}, "JcameraBackBtn");
    // below is the window's bottom edge and room is the space under it. The buttons are centred
    // vertically in that room; with room 200, a 50-point button sits at below + 75.
    const double below = kWindowTop + W, room = H - below;
    rotateBtn_ = jimageButton({24, below + (room - 50) / 2, 50, 50}, "camera_picture_rotation");
    viewModeBtn_ = jimageButton({W / 2 - 25, below + (room - 50) / 2, 50, 50}, "JviewModeCustomBtn");
    sureBtn_ = jimageButton({W - 90, below + (room - 40) / 2, 70, 40}, nullptr, "确定");
    sureBtn_->setBackgroundColor(gfx::Color::fromRGB255(247, 122, 107));
    backBtn_->addTarget(ui::ControlEventTouchUpInside, base::weakly(self(), [](JImageVC& s, ui::Control&) { s.backBtnPressed(); }),
                        "backBtnPressed:");
    rotateBtn_->addTarget(ui::ControlEventTouchUpInside,
                          base::weakly(self(), [](JImageVC& s, ui::Control&) { s.rotateBtnPressed(); }), "rotateBtnPressed:");
    viewModeBtn_->addTarget(ui::ControlEventTouchUpInside,
                            base::weakly(self(), [](JImageVC& s, ui::Control& c) { s.viewModeBtnPressed(static_cast<ui::Button&>(c)); }),
                            "viewModeBtnPressed:");
    sureBtn_->addTarget(ui::ControlEventTouchUpInside, base::weakly(self(), [](JImageVC& s, ui::Control&) { s.sureBtnPressed(); }),
                        "sureBtnPressed:");
    for (const auto& b : {backBtn_, rotateBtn_, viewModeBtn_, sureBtn_}) view()->addSubview(b);
    // With no image yet, this only records the mode; setImage switches it later.
    setIsViewModeAuto(false);
}

// Redraws Right, Left and Down photos upright; an empty photo or any other orientation comes back
// unchanged. For the quarter turns, the raw bitmap is drawn into an h × w rectangle that the
// transforms turn into the w × h output. A context that cannot be made gives an empty image, which
// setImage rejects.
gfx::Image JImageVC::uprightImage(const gfx::Image& photo) {
    using O = gfx::ImageOrientation;
    const O o = photo.orientation();
    if (!photo || (o != O::Right && o != O::Left && o != O::Down)) return photo;
    const gfx::Size size = photo.size();
    const double w = size.width, h = size.height;
    auto ctx = gfx::Context::create({w, h}, 1);
    if (!ctx) return {};
    if (o == O::Right) {
        ctx->translateBy(0, h);
        ctx->rotateBy(M_PI / 2);
        ctx->translateBy(-h, 0);
        ctx->scaleBy(1, -1);
        ctx->drawRawBitmap(photo, {0, 0, h, w});
    } else if (o == O::Left) {
        ctx->rotateBy(-M_PI / 2);
        ctx->scaleBy(1, -1);
        ctx->translateBy(-h, -w);
        ctx->drawRawBitmap(photo, {0, 0, h, w});
    } else {
        ctx->translateBy(w, 0);
        ctx->scaleBy(-1, 1);
        ctx->drawRawBitmap(photo, {0, 0, w, h});
    }
    return ctx->makeImage();
}

// The canvas is the turned picture's bounding box, rounded: w·|cos| + h·|sin| by w·|sin| +
// h·|cos|. For 90 degrees on 1600 × 1200, that is 1200 × 1600, with round removing the tiny
// cosine. The picture is drawn centred on the canvas middle.
gfx::Image JImageVC::imageRotatedByDegrees(const gfx::Image& image, double deg) {
    if (!image) return {};
    const double rad = deg * M_PI / 180;
    const gfx::Size size = image.size();
    const double w = size.width, h = size.height;
    const double c = std::fabs(std::cos(rad)), s = std::fabs(std::sin(rad));
    const double bw = std::round(w * c + h * s), bh = std::round(w * s + h * c);
    auto ctx = gfx::Context::create({bw, bh}, 1);
    if (!ctx) return {};
    ctx->translateBy(bw / 2, bh / 2);
    ctx->rotateBy(rad);
    ctx->scaleBy(1, -1);
    ctx->drawRawBitmap(image, {-w / 2, -h / 2, w, h});
    return ctx->makeImage();
}

// view() comes first so the scroll and image views exist. Zoom is reset to 1 before the frame and
// content size are set, and the minimum is lowered to at most 1 first so that reset is allowed.
// curScale_ fills the window with the shorter side and minScale_ fits the whole photo, capped at
// 1. For a 3000 × 2000 photo in a 375 window, that gives 0.1875 and 0.125. Auto is then set on and
// flipped off by the button call, so a new photo starts at fill scale with offset zero.
void JImageVC::setImage(const gfx::Image& photo) {
    auto root = view();  // loads the screen first
    const gfx::Image upright = uprightImage(photo);
    if (!upright) return;
    image_ = upright;
    const gfx::Size size = image_.size();
    const double w = size.width, h = size.height;
    const double W = root->bounds().width(), H = root->bounds().height();
    mScrollView_->setMinimumZoomScale(std::min(1.0, mScrollView_->minimumZoomScale()));
    mScrollView_->setZoomScale(1.0);
    mImageView_->setImage(image_);
    mImageView_->setFrame({0, 0, w, h});
    mScrollView_->setContentSize({w, h});
    // Insets of a window width on three sides and the screen height below let the photo scroll
    // well past each edge of the window.
    insets_ = gfx::Insets{W, W, H, W};
    mScrollView_->setContentInset(insets_);
    curScale_ = std::max(W / w, W / h);
    minScale_ = std::min(1.0, std::min(W / w, W / h));
    mScrollView_->setMinimumZoomScale(minScale_);
    mScrollView_->setMaximumZoomScale(1.0);
    mScrollView_->setZoomScale(curScale_);
    setIsViewModeAuto(true);
    viewModeBtnPressed(*viewModeBtn_);
}

// Off means fill scale at offset (0,0). On means fit scale, with the shorter side centred. For
// example, 3000 × 2000 at 0.125 in a 375 window gives a margin of ceil((375 − 250)/2) = 63.
// Because the photo is wider than tall, the offset is (0, −63).
void JImageVC::setIsViewModeAuto(bool on) {
    isViewModeAuto_ = on;
    if (!mScrollView_ || !image_) return;
    if (!on) {
        mScrollView_->setZoomScale(curScale_);
        mScrollView_->setContentOffset({0, 0});
        return;
    }
    mScrollView_->setZoomScale(minScale_);
    const gfx::Size b = mImageView_->bounds().size;
    const double W = mScrollView_->bounds().width();
    const float margin = std::ceil((static_cast<float>(W) - static_cast<float>(minScale_ * std::min(b.width, b.height))) / 2.0f);
    const double m = margin;
    mScrollView_->setContentOffset(b.width >= b.height ? gfx::Point{0, -m} : gfx::Point{-m, 0});
}

void JImageVC::viewModeBtnPressed(ui::Button& sender) {
    setIsViewModeAuto(!isViewModeAuto_);
    sender.setImage(gfx::Image::named(isViewModeAuto_ ? "JviewModeAutoBtn" : "JviewModeCustomBtn"), ui::ControlStateNormal);
}

// The same flag picks the backdrop of the square made by squareImage.
void JImageVC::didTouchScrollView() {
    isFillColorBlack_ = !isFillColorBlack_;
    mScrollView_->setBackgroundColor(isFillColorBlack_ ? gfx::Color::black() : gfx::Color::white());
}

std::shared_ptr<ui::View> JImageVC::viewForZoomingInScrollView(ui::ScrollView&) { return mImageView_; }

// Runs the whole setImage setup again, so zoom and mode reset.
void JImageVC::rotateBtnPressed() { setImage(imageRotatedByDegrees(image_, 90)); }

// The output is s × s, where s is the photo's shorter side, and k converts window points to photo
// pixels. The photo is drawn at its zoomed size times k, shifted by the negative offset, and
// uncovered parts show the fill colour. For a 3000 × 2000 photo in a 375 window, k ≈ 5.33. At zoom
// 0.1875 and offset (0,0), the rect is 3000 × 2000 at the origin, so the left 2000 columns are
// kept.
gfx::Image JImageVC::squareImage() const {
    if (!image_ || !mScrollView_) return {};
    const gfx::Size size = image_.size();
    const double w = size.width, h = size.height;
    const double s = std::min(w, h), W = mScrollView_->bounds().width(), k = s / W;
    const double z = mScrollView_->zoomScale();
    const gfx::Point o = mScrollView_->contentOffset();
    auto ctx = gfx::Context::create({s, s}, 1);
    if (!ctx) return {};
    ctx->setFillColor(isFillColorBlack_ ? gfx::Color::black() : gfx::Color::white());
    ctx->fillRect({0, 0, s, s});
    ctx->drawImage(image_, gfx::Rect(-o.x * k, -o.y * k, z * w * k, z * h * k));
    return ctx->makeImage();
}

// An empty crop does nothing. The shared editor is fetched once and kept; it is told this screen
// as its fromVC and given the square before it is pushed.
void JImageVC::sureBtnPressed() {
    const gfx::Image square = squareImage();
    if (!square) return;
    if (!editVC_) editVC_ = JEditVC::myEditVC();
    editVC_->setFromVC(self());
    editVC_->setImage(square);
    if (auto nav = navigationController()) nav->pushViewController(editVC_, true);
}

// Switches to fill mode, posts the camera notification and pops this screen if it is on the stack.
void JImageVC::backBtnPressed() {
    setIsViewModeAuto(false);
    base::NotificationCenter::defaultCenter().post(JEditVC::kShowCameraNotification);
    if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
}
