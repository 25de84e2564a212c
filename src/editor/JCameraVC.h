#pragma once
#include "platform/ui/ViewController.h"

// The earlier camera screen ("cameraTool" / "JCameraVC"), pushed without animation by the
// earlier centre-tab screen. For now a plain screen whose close ends the earlier editor flow:
// it stores YES under "backFromCamera" (which sends the centre-tab screen back to the first
// tab) and pops. The camera and editor grow here.
class JCameraVC : public ui::ViewController {
public:
    static constexpr const char* kStoryboard = "cameraTool";
    static constexpr const char* kIdentifier = "JCameraVC";
    static constexpr const char* kBackFromCameraKey = "backFromCamera";

    JCameraVC();
    void viewDidLoad() override;
    // The flow's end: "backFromCamera" YES, then back to the screen below.
    void closeFlow();
    const char* typeName() const override { return "JCameraVC"; }
};
