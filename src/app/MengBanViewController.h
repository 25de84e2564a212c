#pragma once
#include <functional>

#include "platform/ui/ViewController.h"

// The one-time guide overlay over the tab bar (interface file "MengBanViewController"): the
// guide picture over the whole screen; a tap runs `blkTap`.
class MengBanViewController : public ui::ViewController {
public:
    static constexpr const char* kInterfaceFile = "MengBanViewController";
    static constexpr const char* kGuidePicture = "guide_topics";

    MengBanViewController();
    void viewDidLoad() override;
    // The tap recogniser's action: runs blkTap when it is set.
    void gueTap();
    const char* typeName() const override { return "MengBanViewController"; }

    std::function<void()> blkTap;
};
