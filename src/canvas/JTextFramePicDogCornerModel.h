#pragma once
#include <array>
#include <memory>

#include "canvas/JTextFrameView.h"

// Style 6: an orange box with a dark brown outline and dog pictures on its corners.
// No tail: the tail handle leaves the view tree at creation and the tip is never drawn.
class JTextFramePicDogCornerModel : public JTextFrameView {
public:
    static std::shared_ptr<JTextFramePicDogCornerModel> generateTextFrame();
    void initWithFrame(const gfx::Rect& frame) override;
    // The box, then the corner pictures.
    void draw(gfx::Context& context, const gfx::Rect& rect) override;
    // The four corner pictures, upright, over the box's corners.
    void drawCorner(gfx::Context& context);
    // The box around the text box.
    gfx::Rect boxRect() const;
    // The squares of the corner pictures: left top, right top, left bottom, right bottom.
    std::array<gfx::Rect, 4> cornerRects() const;
    int64_t styleNumber() const override { return 6; }
    const char* typeName() const override { return "JTextFramePicDogCornerModel"; }

    const gfx::Image& dogImage() const { return dogImage_; }
    const gfx::Image& rightTopImage() const { return rightTopImage_; }
    const gfx::Image& leftBottomImage() const { return leftBottomImage_; }
    const gfx::Image& rightBottomImage() const { return rightBottomImage_; }

protected:
    void prepareCornerPictures() override;
    void styleTextView() override;
    bool keepsTailHandle() const override { return false; }

private:
    gfx::Image dogImage_;
    gfx::Image rightTopImage_;
    gfx::Image leftBottomImage_;
    gfx::Image rightBottomImage_;
};
