/*
 * Builds the chooser panel in code and relays button taps. loadView puts a clear view and a white
 * panel, both the full panel size, under one root and spreads four 80-point buttons evenly across
 * the panel. viewDidLoad reads those buttons and the panel, so it needs loadView to have run; it
 * connects each button's touch-up-inside to its tip method and adds two grey rule lines. Each tip
 * method tells the delegate, if it still exists, which style was picked.
 */
#include "canvas/JTextChooseVC.h"

#include "platform/gfx/Image.h"
#include "platform/ui/Device.h"
#include "platform/ui/Layer.h"

namespace {

// A custom button whose icon is scaled to fit inside it, keeping its shape.
std::shared_ptr<ui::Button> chooserStyleButton(const char* icon) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    button->setImage(gfx::Image::named(icon), ui::ControlStateNormal);
    button->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    return button;
}

}  // namespace

JTextChooseVC::JTextChooseVC() = default;

JTextChooseVC::~JTextChooseVC() = default;

void JTextChooseVC::loadView() {
    const double width = ui::Device::screenBounds().width();
    auto root = std::make_shared<ui::View>(gfx::Rect(0, 0, width, kPanelHeight));
    myTapCancelView_ = std::make_shared<ui::View>(gfx::Rect(0, 0, width, kPanelHeight));
    myTapCancelView_->setBackgroundColor(gfx::Color::clear());
    myShowTextView_ = std::make_shared<ui::View>(gfx::Rect(0, 0, width, kPanelHeight));
    myShowTextView_->setBackgroundColor(gfx::Color::white());
    // Styles 2, 1, 3 and 4 from left to right.
    clickNoneModel_ = chooserStyleButton("jedit_none_textIcon.png");
    clickNormalModel_ = chooserStyleButton("jedit_normal_textIcon.png");
    pinkCornerBtn_ = chooserStyleButton("jedit_PinkCorner_textIcon.png");
    picCornerBtn_ = chooserStyleButton("jedit_PicCorner_textIcon.png");
    // Five equal gaps around four buttons. Example: width 375 gives (375 - 320) / 5 = 11, so the
    // buttons start at x 11, 102, 193 and 284, each 35 points from the top of the 150-point panel.
    const double side = 80, gap = (width - 4 * side) / 5;
    double x = gap;
    for (const auto& button : {clickNoneModel_, clickNormalModel_, pinkCornerBtn_, picCornerBtn_}) {
        button->setFrame({x, (kPanelHeight - side) / 2, side, side});
        myShowTextView_->addSubview(button);
        x += side + gap;
    }
    root->addSubview(myTapCancelView_);
    root->addSubview(myShowTextView_);
    setView(root);
}

void JTextChooseVC::viewDidLoad() {
    // shared_from_this needs the chooser to be owned by a shared_ptr by the time the view loads.
    auto self = std::static_pointer_cast<JTextChooseVC>(shared_from_this());
    const struct {
        const std::shared_ptr<ui::Button>& button;
        void (JTextChooseVC::*action)(ui::Control&);
        const char* name;
    } connections[] = {
        {clickNoneModel_, &JTextChooseVC::tipNoneModel, "tipNoneModel:"},
        {clickNormalModel_, &JTextChooseVC::tipNormalModel, "tipNormalModel:"},
        {pinkCornerBtn_, &JTextChooseVC::tipPinkCornerModel, "tipPinkCornerModel:"},
        {picCornerBtn_, &JTextChooseVC::tipPicCornerModel, "tipPicCornerModel:"},
    };
    for (const auto& c : connections) {
        c.button->addTarget(
            ui::ControlEventTouchUpInside,
            [weak = std::weak_ptr<JTextChooseVC>(self), action = c.action](ui::Control& sender) {
                if (auto chooser = weak.lock()) ((*chooser).*action)(sender);
            },
            c.name);
    }
    const double width = view()->bounds().width();
    const double panelHeight = myShowTextView_->bounds().height();
    // One rule sits just above the panel's top edge and one at its bottom, each reaching a point
    // past both sides; a 1-point-high layer with a 0.5 border shows as a thin grey line.
    for (const double y : {-1.0, panelHeight}) {
        auto rule = ui::Layer::create();
        rule->setFrame({-1, y, width + 2, 1});
        rule->setBorderWidth(0.5);
        rule->setBorderColor(gfx::Color::lightGray());
        myShowTextView_->layer()->addSublayer(rule);
    }
}

// Each tip method checks the weak delegate, so a tap with no delegate left is ignored.
void JTextChooseVC::tipNoneModel(ui::Control&) {
    if (auto d = myDelegate_.lock()) d->clickNoneModelText();
}

void JTextChooseVC::tipNormalModel(ui::Control&) {
    if (auto d = myDelegate_.lock()) d->clickNormalModelText();
}

void JTextChooseVC::tipPinkCornerModel(ui::Control&) {
    if (auto d = myDelegate_.lock()) d->clickPinkCornerModelText();
}

void JTextChooseVC::tipPicCornerModel(ui::Control&) {
    if (auto d = myDelegate_.lock()) d->clickPicCornerModelText();
}
