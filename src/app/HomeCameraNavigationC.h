#pragma once
#include "platform/ui/NavigationController.h"

// The centre tab's navigation controller, styled the same; the tab bar never selects it.
class HomeCameraNavigationC : public ui::NavigationController {
public:
    using ui::NavigationController::NavigationController;
    void viewDidLoad() override;
    const char* typeName() const override { return "HomeCameraNavigationC"; }
};
