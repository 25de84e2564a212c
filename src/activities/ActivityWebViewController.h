#pragma once
#include <memory>
#include <string>

#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ViewController.h"

namespace ui {
class WebView;
}

// The award-settings page ("奖项设置"): loads webUrl when its view loads; back pops it.
class ActivityWebViewController : public ui::ViewController, public ui::KeyValueCoding {
public:
    static constexpr const char* kInterfaceFile = "ActivityWebViewController";

    ActivityWebViewController();
    ~ActivityWebViewController() override;
    const char* typeName() const override { return "ActivityWebViewController"; }
    // "webUrl" (text).
    bool setValueForKey(const std::string& key, const std::any& value) override;

    std::string webUrl;
    std::shared_ptr<ui::WebView> webView;

protected:
    void viewDidLoad() override;
};
