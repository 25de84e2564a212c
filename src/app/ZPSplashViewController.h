#pragma once
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/gfx/Image.h"
#include "platform/ui/ViewController.h"

// A splash screen nothing creates or presents today: the picture "splash.png" of the
// documents folder over its view; three seconds after it came on screen it dismisses itself.
class ZPSplashViewController : public ui::ViewController {
public:
    static constexpr double kShowSeconds = 3;

    ZPSplashViewController();
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // The picture in "<folder>/<name>.<type>", or no picture.
    static gfx::Image loadImage(std::string_view name, std::string_view type, const std::filesystem::path& folder);
    const char* typeName() const override { return "ZPSplashViewController"; }
};
