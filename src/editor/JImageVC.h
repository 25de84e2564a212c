#pragma once
#include <memory>

#include <any>
#include <string>

#include "platform/gfx/Image.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class ImageView;
}  // namespace ui
class JEditVC;

// What the framing screen hears from its zooming area.
class JTouchScrollViewProtocol {
public:
    virtual ~JTouchScrollViewProtocol() = default;
    virtual void didTouchScrollView() = 0;
};

// The framing screen's zooming area: a scroll view that reports a tap (no drag) ending
// outside the zooming view. Touch ends go no further.
class JTouchScrollView : public ui::ScrollView {
public:
    using ui::ScrollView::ScrollView;
    void setTouchDelegate(std::weak_ptr<JTouchScrollViewProtocol> delegate) { touchDelegate_ = std::move(delegate); }
    std::shared_ptr<JTouchScrollViewProtocol> touchDelegate() const { return touchDelegate_.lock(); }
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    const char* typeName() const override { return "JTouchScrollView"; }

private:
    std::weak_ptr<JTouchScrollViewProtocol> touchDelegate_;
    gfx::Point began_;
};

// The first-generation framing screen ("cameraTool" / "JImageVC"): an album photo inside the
// camera's square window (x 0, y 64, side W = the view's width), panned and zoomed, fitted
// ("auto") or filling ("custom"), turned by quarter turns, with a black or white fill where
// the photo does not reach. Confirming hands an s × s square (s the photo's shorter side) to
// the shared editor.
class JImageVC : public ui::ViewController,
                 public ui::ScrollViewDelegate,
                 public JTouchScrollViewProtocol,
                 public ui::KeyValueCoding {
public:
    static constexpr const char* kStoryboard = "cameraTool";
    static constexpr const char* kIdentifier = "JImageVC";
    static constexpr double kWindowTop = 64;

    JImageVC();
    ~JImageVC() override;

    // Upright, stored, and a fresh placement (custom mode, filling zoom, offset zero).
    void setImage(const gfx::Image& photo);
    const gfx::Image& image() const { return image_; }
    // Named input "image" (a gfx::Image): setImage, for openers by name.
    bool setValueForKey(const std::string& key, const std::any& value) override;
    // The photo turned by `deg` degrees (positive: clockwise on screen).
    static gfx::Image imageRotatedByDegrees(const gfx::Image& image, double deg);
    // The upright redraw of the first step of setImage (mirrored orientations stay as given).
    static gfx::Image uprightImage(const gfx::Image& photo);

    // ---- actions
    void backBtnPressed();
    void rotateBtnPressed();
    void sureBtnPressed();
    void viewModeBtnPressed(ui::Button& sender);
    void setIsViewModeAuto(bool on);
    bool isViewModeAuto() const { return isViewModeAuto_; }
    // The square the confirmation hands on.
    gfx::Image squareImage() const;

    void didTouchScrollView() override;
    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView& scrollView) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }

    // ---- state
    double curScale() const { return curScale_; }
    double minScale() const { return minScale_; }
    const gfx::Insets& insets() const { return insets_; }
    bool isFillColorBlack() const { return isFillColorBlack_; }
    const std::shared_ptr<JTouchScrollView>& mScrollView() const { return mScrollView_; }
    const std::shared_ptr<ui::ImageView>& mImageView() const { return mImageView_; }
    const std::shared_ptr<ui::ImageView>& maskView() const { return maskView_; }
    const std::shared_ptr<ui::Button>& viewModeBtn() const { return viewModeBtn_; }
    const std::shared_ptr<ui::Button>& backBtn() const { return backBtn_; }
    const std::shared_ptr<ui::Button>& rotateBtn() const { return rotateBtn_; }
    const std::shared_ptr<ui::Button>& sureBtn() const { return sureBtn_; }
    const std::shared_ptr<JEditVC>& editVC() const { return editVC_; }

    const char* typeName() const override { return "JImageVC"; }

private:
    std::shared_ptr<JImageVC> self();

    gfx::Image image_;
    gfx::Insets insets_;
    double curScale_ = 1;
    double minScale_ = 1;
    bool isViewModeAuto_ = false;
    bool isFillColorBlack_ = true;
    std::shared_ptr<JTouchScrollView> mScrollView_;
    std::shared_ptr<ui::ImageView> mImageView_;
    std::shared_ptr<ui::ImageView> maskView_;
    std::shared_ptr<ui::Button> viewModeBtn_;
    std::shared_ptr<ui::Button> backBtn_;
    std::shared_ptr<ui::Button> rotateBtn_;
    std::shared_ptr<ui::Button> sureBtn_;
    std::shared_ptr<JEditVC> editVC_;
};
