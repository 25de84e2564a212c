/*
 * Base controller for single-field account steps. loadView builds a full-screen grey view holding
 * the field and the coral next-step button, and layoutStep stacks them from the top. Subclasses
 * add rows through layoutExtras and supply the action through nextStepAction. Layout runs again on
 * load, on every appearance and on every subview layout pass.
 */
#include "account/AccountStepVC.h"

#include "account/AccountMessages.h"
#include "account/AccountViews.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"

namespace {

constexpr double kAccountStepTop = 64 + 24;
constexpr double kAccountStepSide = 24;

}  // namespace

AccountStepVC::AccountStepVC(std::string title, std::string placeholder, std::string buttonTitle)
    : title_(std::move(title)), placeholder_(std::move(placeholder)), buttonTitle_(std::move(buttonTitle)) {}

AccountStepVC::~AccountStepVC() = default;

void AccountStepVC::loadView() {
    auto root = std::make_shared<ui::View>(ui::Device::screenBounds());
    root->setBackgroundColor(gfx::Color::fromRGB255(245, 245, 245));
    field_ = AccountViews::field(placeholder_, false);
    field_->setBackgroundColor(gfx::Color::white());
    field_->setBorderStyle(ui::TextBorderStyle::None);
    auto inset = std::make_shared<ui::View>(gfx::Rect(0, 0, 14, 10));
    field_->setLeftView(inset);
    field_->setLeftViewMode(ui::TextFieldViewMode::Always);
    // The button's action holds only a weak pointer, since the button lives in this controller's
    // view; the cast back to AccountStepVC reaches the subclass's nextStepAction.
    auto weak = std::weak_ptr<ViewController>(shared_from_this());
    nextStepBtn_ = AccountViews::coralButton(buttonTitle_, 0, [weak] {
        if (auto step = std::dynamic_pointer_cast<AccountStepVC>(weak.lock())) step->nextStepAction();
    });
    root->addSubview(field_);
    root->addSubview(nextStepBtn_);
    setView(root);
}

void AccountStepVC::layoutStep() {
    const double width = view()->bounds().width();
    // Worked layout at width 375 with height 50: field {0, 88, 375, 50}, buttonTop 88+50+30 = 168,
    // button {24, 168, 327, 46}, and extras start at 214.
    field_->setFrame({0, kAccountStepTop, width, phoneNumHeight_});
    const double buttonTop = kAccountStepTop + phoneNumHeight_ + 30;
    nextStepBtn_->setFrame({kAccountStepSide, buttonTop, width - 2 * kAccountStepSide, 46});
    layoutExtras(buttonTop + 46, width);
}

void AccountStepVC::viewDidLoad() {
    setTitle(title_);
    // From here on every back button of the app shows only its arrow.
    ui::NavigationBar::setBackButtonsShowOnlyArrow(true);
    if (auto nav = navigationController()) nav->navigationBar()->setTintColor(gfx::Color::black());
    nextStepBtn_->layer()->setCornerRadius(10);
    layoutStep();
}

void AccountStepVC::viewWillAppear(bool) {
    // phoneNumHeight_ starts at 44, so the layout done in viewDidLoad uses 44 and the field only
    // reaches 50 once the step appears.
    phoneNumHeight_ = kFieldHeight;
    layoutStep();
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false);
}

void AccountStepVC::viewWillDisappear(bool) {
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
}

void AccountStepVC::viewDidLayoutSubviews() { layoutStep(); }

void AccountStepVC::showMessage(const std::string& text) {
    AccountMessages::showText(view().get(), text, AccountMessages::kStepMessageSeconds);
}
