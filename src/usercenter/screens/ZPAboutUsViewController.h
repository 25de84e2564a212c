#pragma once
#include <any>
#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

namespace ui {
class Label;
class View;
}  // namespace ui

// The about page ("Main" / "aboutUsForPersonCenter"): the version, the public account box that
// copies the account name, and the advertisement page ("adSegue", address from the online
// configuration "adUrl").
class ZPAboutUsViewController : public ui::ViewController {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "aboutUsForPersonCenter";
    static constexpr const char* kAdConfigKey = "adUrl";

    ZPAboutUsViewController();
    ~ZPAboutUsViewController() override;

    std::shared_ptr<ui::Label> app_verson;
    std::shared_ptr<ui::View> weixinAccountVIew;
    std::shared_ptr<ui::View> weixinPublicAccountView;
    std::shared_ptr<ui::Label> descriptionLabel;
    std::shared_ptr<ui::View> adButton;
    std::string adUrlString;

    void viewDidLoad() override;
    void viewTapped();
    void JumpToAd();
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override;

    const char* typeName() const override { return "ZPAboutUsViewController"; }
};
