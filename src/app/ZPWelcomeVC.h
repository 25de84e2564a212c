#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Button;
class ImageView;
class PageControl;
}  // namespace ui

// Four full-screen introduction pages with a page indicator and, on the last page, a start
// button that records the running version and installs the root tab bar. Start-up shows them
// once per version and build. Each page picture is a full-screen PNG: only the page shown is
// decoded before the first frame; the page ahead of the one shown is decoded on a worker, and a
// page scrolled to before its picture is ready shows it as soon as it is.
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
    // Starts decoding the first page's picture on a worker (into the named-picture cache), for
    // a start-up that has other work to do before the screen loads.
    static void decodeFirstPageAhead();

    void viewDidLoad() override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    // The start button: "CurrentVersion" stored and flushed, the root tab bar installed.
    void clickStart();

    const std::vector<std::string>& imageNames() const { return imageNames_; }
    // The page views, one per picture name (a page whose picture is not decoded yet is empty).
    const std::vector<std::shared_ptr<ui::ImageView>>& pageViews() const { return pageViews_; }
    std::shared_ptr<ui::PageControl> pageControl() const { return pageControl_.lock(); }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<ui::Button>& startButton() const { return startButton_; }

    const char* typeName() const override { return "ZPWelcomeVC"; }

private:
    // Starts decoding page `index` on a worker unless it is decoded or on its way.
    void loadPage(size_t index);
    // The pages under the offset and the one after them.
    void loadPagesAround(double offsetX);

    std::vector<std::string> imageNames_;
    std::vector<std::shared_ptr<ui::ImageView>> pageViews_;
    std::vector<bool> pageRequested_;
    std::weak_ptr<ui::PageControl> pageControl_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::Button> startButton_;
};
