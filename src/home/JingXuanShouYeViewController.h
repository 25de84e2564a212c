#pragma once
#include "platform/ui/ViewController.h"

// The featured tab's root ("Main" / "JingXuanShouYeViewController"). For now a plain screen
// titled "精选"; the featured feeds grow here.
class JingXuanShouYeViewController : public ui::ViewController {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "JingXuanShouYeViewController";

    JingXuanShouYeViewController();
    void viewDidLoad() override;
    const char* typeName() const override { return "JingXuanShouYeViewController"; }
};
