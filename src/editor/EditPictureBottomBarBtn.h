#pragma once
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// A tool of the editor's bottom bar: a 28-point icon over a small title. It tracks its own
// touch: a finger that moves more than 60 points outside the button on any side no longer
// counts, and lifting it there sends nothing; the last touch moved decides.
class EditPictureBottomBarBtn : public ui::Button {
public:
    static constexpr double kOutsideMargin = 60;

    explicit EditPictureBottomBarBtn(const gfx::Rect& frame = {});
    ~EditPictureBottomBarBtn() override;

    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;

    bool isTouchOutside() const { return isTouchOutside_; }
    const std::shared_ptr<ui::ImageView>& pictureImage() const { return pictureImage_; }
    const std::shared_ptr<ui::Label>& textLabel() const { return textLabel_; }

    const char* typeName() const override { return "EditPictureBottomBarBtn"; }

private:
    void showPressed(bool pressed);

    bool isTouchOutside_ = false;
    std::shared_ptr<ui::ImageView> pictureImage_;
    std::shared_ptr<ui::Label> textLabel_;
};
