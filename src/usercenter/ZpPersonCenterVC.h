#pragma once
#include "platform/ui/ViewController.h"

// The own user centre, root of the mine tab ("Main" / "ZpPersonCenterVC"). For now a plain
// screen titled "我的"; the user centre grows here.
class ZpPersonCenterVC : public ui::ViewController {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "ZpPersonCenterVC";

    ZpPersonCenterVC();
    void viewDidLoad() override;
    const char* typeName() const override { return "ZpPersonCenterVC"; }
};
