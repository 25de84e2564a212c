#pragma once
#include <any>
#include <memory>
#include <string>

#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ViewController.h"

namespace ui {
class WebView;
class Button;
}  // namespace ui

// An activity's own page ("奖项设置"): `webUrl`, the activity's "h5" address, loaded as it is
// when the view loads (the web view itself takes only http and https). Input "webUrl" (text).
class ActivityWebViewController : public ui::ViewController, public ui::KeyValueCoding {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "ActivityWebViewController";

    ActivityWebViewController();
    ~ActivityWebViewController() override;

    std::string webUrl;
    std::shared_ptr<ui::WebView> webView;
    const std::shared_ptr<ui::Button>& backButton() const { return backButton_; }

    bool setValueForKey(const std::string& key, const std::any& value) override;
    void viewDidLoad() override;
    void btnEventReturn();
    const char* typeName() const override { return "ActivityWebViewController"; }

private:
    std::shared_ptr<ui::Button> backButton_;
};

// The advertiser's page: always the fixed page of the setting "adPageAddress" (also the
// shell's ad screen's page); `adUrlString` is kept and never read.
class ZPWebAD : public ui::ViewController, public ui::KeyValueCoding {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "ZPWebAD";

    ZPWebAD();
    ~ZPWebAD() override;

    std::shared_ptr<ui::WebView> ADweb;
    std::string adUrlString;

    bool setValueForKey(const std::string& key, const std::any& value) override;
    void viewDidLoad() override;
    const char* typeName() const override { return "ZPWebAD"; }
};
