#pragma once
#include <memory>

#include "platform/ui/NavigationController.h"

namespace ui {
class ScrollView;
}

// The styled navigation controller of the tabs: white title and items over the bar picture
// "NavigationBar-Backgroud".
class ZPMyNavigationC : public ui::NavigationController {
public:
    using ui::NavigationController::NavigationController;

    // The styling both tab navigation controllers share.
    static void styleBar(ui::NavigationController& navigation);

    void viewDidLoad() override;
    // Only logs.
    void clickNavi();
    const char* typeName() const override { return "ZPMyNavigationC"; }

    // Held; nothing sets it.
    std::shared_ptr<ui::ScrollView> fatherView;
};
