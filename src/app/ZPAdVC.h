#pragma once
#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

namespace ui {
class WebView;
}

// An advertiser's page in a web view; nothing creates or presents it today. The page's
// address is the setting "adPageAddress" (nothing is loaded while it is empty).
class ZPAdVC : public ui::ViewController {
public:
    ZPAdVC();
    ~ZPAdVC() override;
    void viewDidLoad() override;
    const std::shared_ptr<ui::WebView>& myWebView() const { return myWebView_; }
    const char* typeName() const override { return "ZPAdVC"; }

    // Held; not used.
    std::string adUrlString;

private:
    std::shared_ptr<ui::WebView> myWebView_;
};
