/*
 * Builds the about page in code when the view loads: a name label, a version label, a bordered
 * white box with a tappable public-account row, a hint line and a recommendation button. Tapping
 * the account row shows a toast and copies the account name to the general pasteboard. The button
 * reads an address from the shared analytics configuration and performs "adSegue" with that
 * address as the sender. prepareForSegue then writes the address into the destination's
 * "adUrlString" key. Both handlers capture the controller weakly, so a tap that arrives after the
 * controller is gone does nothing.
 */
#include "usercenter/screens/ZPAboutUsViewController.h"

#include "kit/ColorHex.h"
#include "kit/TimedTextHUD.h"
#include "platform/base/Log.h"
#include "platform/ext/Analytics.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/Label.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ScreenRegistry.h"

namespace {
constexpr const char* kPublicAccount = "dzmnnfvqc";
}

ZPAboutUsViewController::ZPAboutUsViewController() { setTitle("关于《Zingbo》"); }

ZPAboutUsViewController::~ZPAboutUsViewController() = default;

void ZPAboutUsViewController::viewDidLoad() {
    const double width = view()->bounds().width();
    view()->setBackgroundColor(colorWithHex(0xEFEFF4));
    auto name = std::make_shared<ui::Label>(gfx::Rect(0, 110, width, 30));
    name->setText("Zingbo");
    name->setFont(gfx::Font::boldSystem(24));
    name->setTextAlignment(gfx::TextAlignment::Center);
    view()->addSubview(name);
    app_verson = std::make_shared<ui::Label>(gfx::Rect(0, 145, width, 20));
    app_verson->setTextAlignment(gfx::TextAlignment::Center);
    app_verson->setTextColor(colorWithHex(0x797979));
    app_verson->setFont(gfx::Font::system(14));
    // Short version, a dot, then the build: a short version "2.3" with build "15" shows as
    // "v2.3.15".
    app_verson->setText("v" + ui::Device::bundleShortVersion() + "." + ui::Device::bundleVersion());
    view()->addSubview(app_verson);

    // The box is inset 20 pt on each side, so it is width - 40 wide at y 190.
    weixinAccountVIew = std::make_shared<ui::View>(gfx::Rect(20, 190, width - 40, 50));
    weixinAccountVIew->setBackgroundColor(gfx::Color::white());
    weixinAccountVIew->layer()->setBorderColor(gfx::Color::lightGray());
    weixinAccountVIew->layer()->setBorderWidth(1);
    view()->addSubview(weixinAccountVIew);
    // The inner view fills the whole box at (0, 0), so the tap area is the full box rather than
    // only the label.
    weixinPublicAccountView = std::make_shared<ui::View>(gfx::Rect(0, 0, width - 40, 50));
    weixinPublicAccountView->setUserInteractionEnabled(true);
    auto account = std::make_shared<ui::Label>(gfx::Rect(10, 15, width - 60, 20));
    account->setText(std::string("微信公众号：") + kPublicAccount);
    account->setFont(gfx::Font::system(15));
    weixinPublicAccountView->addSubview(account);
    weixinAccountVIew->addSubview(weixinPublicAccountView);
    // shared_from_this needs the controller to be owned by a std::shared_ptr before the view
    // loads. The weak pointer keeps the gesture and button closures from keeping the controller
    // alive.
    auto weak = std::weak_ptr<ZPAboutUsViewController>(
        std::static_pointer_cast<ZPAboutUsViewController>(shared_from_this()));
    auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto vc = weak.lock()) vc->viewTapped();
    });
    tap->numberOfTapsRequired = 1;
    weixinPublicAccountView->addGestureRecognizer(tap);

    descriptionLabel = std::make_shared<ui::Label>(gfx::Rect(20, 250, width - 40, 40));
    descriptionLabel->setText("点击复制公众号，在微信中搜索关注");
    descriptionLabel->setFont(gfx::Font::system(12));
    descriptionLabel->setTextColor(colorWithHex(0x797979));
    descriptionLabel->setUserInteractionEnabled(true);
    view()->addSubview(descriptionLabel);

    // Centred, because the 120-pt button starts 60 pt left of the middle.
    auto ad = std::make_shared<ui::Button>(gfx::Rect(width / 2 - 60, 300, 120, 30));
    ad->setTitle("精彩推荐", ui::ControlStateNormal);
    ad->setTitleColor(colorWithHex(0x3A89E8), ui::ControlStateNormal);
    ad->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->JumpToAd();
    }, "JumpToAd:");
    // Kept as a plain view pointer; the button's target still works because it was added before
    // the assignment.
    adButton = ad;
    view()->addSubview(ad);
}

void ZPAboutUsViewController::viewTapped() {
    // Shows the toast for 1.5 s, then puts the account name on the pasteboard.
    TimedTextHUD::show(view().get(), "已经复制到剪切板", 1.5);
    ui::Pasteboard::general().setString(kPublicAccount);
    base::Log::line("修复BUG");
}

void ZPAboutUsViewController::JumpToAd() {
    auto analytics = ext::Analytics::shared();
    // With no shared analytics object, or no value under kAdConfigKey, the address is empty and
    // the method returns without navigating.
    auto address = analytics ? analytics->getConfigParams(kAdConfigKey) : std::nullopt;
    if (!address) return;
    // The address is also kept on this controller before it is passed to the segue as the sender.
    adUrlString = *address;
    performSegueWithIdentifier("adSegue", adUrlString);
}

void ZPAboutUsViewController::prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) {
    std::string address;
    // Only a string sender is forwarded. Any other sender leaves the destination untouched. The
    // value is set by key name, so the destination must answer to "adUrlString".
    if (ui::anyValue(sender, address)) ui::setValueForKey(segue.destinationViewController().get(), "adUrlString", address);
}
