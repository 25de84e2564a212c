#pragma once
#include <memory>

#include "platform/ui/ViewController.h"

namespace ui {
class WebView;
}

// The user agreement ("Main" / "ProtocolViewController", title "用户协议"): the service's page
// "/agreement.html" on the service host, in a web view.
class ProtocolViewController : public ui::ViewController {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "ProtocolViewController";

    ProtocolViewController();
    ~ProtocolViewController() override;

    const std::shared_ptr<ui::WebView>& protocolWeb() const { return protocolWeb_; }
    // The service host address followed by "/agreement.html".
    static std::string agreementAddress();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    const char* typeName() const override { return "ProtocolViewController"; }

private:
    std::shared_ptr<ui::WebView> protocolWeb_;
};
