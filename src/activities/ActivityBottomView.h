#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/gfx/Color.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class Control;
}  // namespace ui

// A bar for the bottom of a screen: a left and a right button on a background view. One
// callback hears the taps: 0 for the left button, 1 for the right.
class ActivityBottomView : public ui::View {
public:
    static constexpr const char* kInterfaceFile = "ActivityBottomView";
    static constexpr double kHeight = 60;
    using Block = std::function<void(int index)>;

    ActivityBottomView();
    ~ActivityBottomView() override;

    // The bar as its interface file makes it, 60 points high and screen wide.
    static std::shared_ptr<ActivityBottomView> initbottomButtonView();

    std::shared_ptr<ui::Button> leftButton;
    std::shared_ptr<ui::Button> rightButton;
    std::shared_ptr<ui::View> backView;

    void awakeFromNib();
    void setButtonLeftTitle(const std::string& left, const std::string& right);
    void setBackViewColor(const gfx::Color& color);
    // Replaces any earlier callback.
    void bottomButtonBlockAction(Block block);
    // Does nothing without a callback or for a sender other than the two buttons.
    void buttonAction(const ui::Control& sender);
    void layoutSubviews() override;
    const char* typeName() const override { return "ActivityBottomView"; }

private:
    Block block_;
};
