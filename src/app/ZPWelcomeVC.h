#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class PageControl;
}  // namespace ui

// Four full-screen introduction pages with a page indicator and, on the last page, a start
// button that records the running version and installs the root tab bar. Start-up shows them
// once per version and build.
class ZPWelcomeVC : public ui::ViewController, public ui::ScrollViewDelegate {
public:
    static constexpr double kStartButtonWidth = 260;
    static constexpr double kStartButtonHeight = 60;
    static constexpr double kStartButtonBottom = 94;

    ZPWelcomeVC();
    ~ZPWelcomeVC() override;

    // The pictures for the screen: the 3.5-inch set on a phone whose longer side is under 568
    // points, else the standard set.
    static std::vector<std::string> pictureNames();

    void viewDidLoad() override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    // The start button: "CurrentVersion" stored and flushed, the root tab bar installed.
    void clickStart();

    const std::vector<std::string>& imageNames() const { return imageNames_; }
    std::shared_ptr<ui::PageControl> pageControl() const { return pageControl_.lock(); }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<ui::Button>& startButton() const { return startButton_; }

    const char* typeName() const override { return "ZPWelcomeVC"; }

private:
    std::vector<std::string> imageNames_;
    std::weak_ptr<ui::PageControl> pageControl_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::Button> startButton_;
};
