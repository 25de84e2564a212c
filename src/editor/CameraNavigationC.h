#pragma once
#include <memory>

#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/NavigationController.h"

// The navigation controller of the camera flow and of the sticker pickers the editors
// present: its bar is hidden once its view loads. Also the interface screen "CameraNavigationC"
// and "Camera" / "CameraNavigationC", whose named input "rootViewController" (a
// std::shared_ptr<ui::ViewController>) becomes its only screen.
class CameraNavigationC : public ui::NavigationController, public ui::KeyValueCoding {
public:
    static constexpr const char* kInterfaceName = "CameraNavigationC";
    static constexpr const char* kStoryboard = "Camera";

    CameraNavigationC() = default;
    explicit CameraNavigationC(std::shared_ptr<ui::ViewController> root) : NavigationController(std::move(root)) {}

    void viewDidLoad() override;
    bool setValueForKey(const std::string& key, const std::any& value) override;
    const char* typeName() const override { return "CameraNavigationC"; }
};
