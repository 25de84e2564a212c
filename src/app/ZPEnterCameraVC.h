#pragma once
#include <memory>

#include "platform/ui/ViewController.h"

// The centre tab's screen of the earlier editor flow (the root of the HomeCameraNavigationC).
// Coming on screen it opens the earlier camera, or the earlier login container when nobody
// is signed in; back from the camera it returns to the first tab. The current tab bar never
// selects the centre tab, so nothing shows it today.
class ZPEnterCameraVC : public ui::ViewController {
public:
    static constexpr const char* kBackFromCameraKey = "backFromCamera";
    static constexpr const char* kComeFromTopicKey = "comeFromTopic";

    ZPEnterCameraVC();
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    const char* typeName() const override { return "ZPEnterCameraVC"; }

    // Held; never set.
    std::weak_ptr<ui::ViewController> myLoginRegisterVC;
};
