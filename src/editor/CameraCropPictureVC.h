#pragma once
#include <any>
#include <memory>
#include <string>

#include "platform/gfx/Image.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class ImageView;
}  // namespace ui

// An earlier square framing screen that nothing opens: the picture in a zoomable square
// (W × W, zoom 1 to 2) that turns by quarter turns, with a rotate and a centre-crop button
// (the latter does nothing) in the square's lower right corner. Only `--open` shows it
// ("cameraTool" / "CameraCropPictureVC", input "image").
class CameraCropPictureVC : public ui::ViewController, public ui::ScrollViewDelegate, public ui::KeyValueCoding {
public:
    static constexpr const char* kStoryboard = "cameraTool";
    static constexpr const char* kIdentifier = "CameraCropPictureVC";
    static constexpr long kScrollTag = 1;
    static constexpr long kPictureTag = 2;
    static constexpr double kRotateDuration = 0.2;

    explicit CameraCropPictureVC(const gfx::Rect& viewFrame);
    ~CameraCropPictureVC() override;

    void setImageForCrop(const gfx::Image& image);
    bool setValueForKey(const std::string& key, const std::any& value) override;
    // Logs the zoom and offset and gives the bundle's "avatar_22.jpg", whatever the view.
    gfx::Image getCroppedImage();
    void setScrollViewContentSize();
    void rotate();
    void finish();

    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView& scrollView) override;
    void viewDidLoad() override;

    const gfx::Rect& viewFrame() const { return viewFrame_; }
    const gfx::Image& image() const { return image_; }
    int photoDirection() const { return photoDirection_; }
    const std::shared_ptr<ui::ScrollView>& containScrollView() const { return containScrollView_; }
    const std::shared_ptr<ui::ImageView>& showPictureView() const { return showPictureView_; }
    const std::shared_ptr<ui::Button>& rotationBtn() const { return rotationBtn_; }
    const std::shared_ptr<ui::Button>& centerCropBtn() const { return centerCropBtn_; }

    const char* typeName() const override { return "CameraCropPictureVC"; }

private:
    void buildScrollView();

    gfx::Rect viewFrame_;
    gfx::Image image_;
    std::shared_ptr<ui::ScrollView> containScrollView_;
    std::shared_ptr<ui::ImageView> showPictureView_;
    std::shared_ptr<ui::Button> rotationBtn_;
    std::shared_ptr<ui::Button> centerCropBtn_;
    int photoDirection_ = 0;
};

// A plain view; `createView` makes it white.
class CameraBanner : public ui::View {
public:
    explicit CameraBanner(const gfx::Rect& frame = {}) : ui::View(frame) {}
    void createView();
    const char* typeName() const override { return "CameraBanner"; }
};
