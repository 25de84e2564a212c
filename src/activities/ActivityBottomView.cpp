/*
 * Builds a bottom bar of two buttons on a background view and routes their taps to one stored
 * callback as index 0 or 1. The constructor makes the views and wires both buttons to
 * buttonAction. initbottomButtonView then calls awakeFromNib to set the screen-wide size and the
 * white titles. layoutSubviews splits the bounds into two equal halves.
 */
#include "activities/ActivityBottomView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"

ActivityBottomView::ActivityBottomView() {
    backView = std::make_shared<ui::View>();
    backView->setBackgroundColor(gfx::Color::fromHex(0xF57B6E));
    addSubview(backView);
    leftButton = std::make_shared<ui::Button>();
    rightButton = std::make_shared<ui::Button>();
    // Both buttons share one font, one tap handler and one parent; buttonAction tells them apart
    // only by comparing the sender's address with each button.
    for (auto& button : {leftButton, rightButton}) {
        button->titleLabel()->setFont(gfx::Font::system(16));
        button->addTarget(
            ui::ControlEventTouchUpInside,
            [this](ui::Control& sender) { buttonAction(sender); }, "buttonAction:");
        backView->addSubview(button);
    }
}

ActivityBottomView::~ActivityBottomView() = default;

std::shared_ptr<ActivityBottomView> ActivityBottomView::initbottomButtonView() {
    auto bar = std::make_shared<ActivityBottomView>();
    bar->awakeFromNib();
    return bar;
}

void ActivityBottomView::awakeFromNib() {
    setBounds({0, 0, ui::Device::screenBounds().width(), kHeight});
    leftButton->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    rightButton->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
}

void ActivityBottomView::layoutSubviews() {
    ui::View::layoutSubviews();
    const gfx::Rect b = bounds();
    backView->setFrame(b);
    // Each button takes half the width: on a 375-point bar the left one spans 0 to 187.5 and the
    // right one 187.5 to 375.
    leftButton->setFrame({0, 0, b.width() / 2, b.height()});
    rightButton->setFrame({b.width() / 2, 0, b.width() / 2, b.height()});
}

void ActivityBottomView::setButtonLeftTitle(const std::string& left, const std::string& right) {
    leftButton->setTitle(left, ui::ControlStateNormal);
    rightButton->setTitle(right, ui::ControlStateNormal);
}

void ActivityBottomView::setBackViewColor(const gfx::Color& color) { backView->setBackgroundColor(color); }

void ActivityBottomView::bottomButtonBlockAction(Block block) { block_ = std::move(block); }

void ActivityBottomView::buttonAction(const ui::Control& sender) {
    if (!block_) return;
    if (&sender == leftButton.get()) block_(0);
    else if (&sender == rightButton.get()) block_(1);
}
