#pragma once
#include <memory>

#include "platform/ui/NavigationController.h"

// The navigation controller of the camera flow and of the sticker pickers the editors
// present: its bar is hidden once its view loads. Also the interface screen "CameraNavigationC".
class CameraNavigationC : public ui::NavigationController {
public:
    static constexpr const char* kInterfaceName = "CameraNavigationC";

    CameraNavigationC() = default;
    explicit CameraNavigationC(std::shared_ptr<ui::ViewController> root) : NavigationController(std::move(root)) {}

    void viewDidLoad() override;
    const char* typeName() const override { return "CameraNavigationC"; }
};
