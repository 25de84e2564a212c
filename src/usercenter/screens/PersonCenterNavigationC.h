#pragma once

#include "platform/ui/NavigationController.h"

// The own centre's navigation controller: white title and items over the bar picture
// "NavigationBar-Backgroud". No state of its own.
class PersonCenterNavigationC : public ui::NavigationController {
public:
    using ui::NavigationController::NavigationController;

    void viewDidLoad() override;
    const char* typeName() const override { return "PersonCenterNavigationC"; }
};
