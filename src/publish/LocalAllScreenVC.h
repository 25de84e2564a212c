#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/Image.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

// The pictures of a post being published, full screen and one at a time: a horizontal pager
// of zoom pages (1.0 to 1.5; a double tap toggles), a counter "k/n" in the bottom strip, and a
// single tap that goes back. Zoom page i has tag 100 + i and holds the picture view of tag
// i + 1.
class LocalAllScreenVC : public ui::ViewController,
                         public ui::ScrollViewDelegate,
                         public ui::GestureRecognizerDelegate {
public:
    static constexpr double kMaxZoom = 1.5;

    LocalAllScreenVC();
    ~LocalAllScreenVC() override;

    std::vector<gfx::Image> photoArray;
    int64_t currentPage = 0;
    std::shared_ptr<ui::ScrollView> mainScrollView;
    std::shared_ptr<ui::ImageView> bottomView;
    std::shared_ptr<ui::Label> numLabel;

    void zoomInScrollview(ui::GestureRecognizer& recognizer);
    void hideImage(ui::GestureRecognizer& recognizer);

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView& scrollView) override;
    void scrollViewDidZoom(ui::ScrollView& scrollView) override;

    void viewDidLoad() override;
    bool prefersStatusBarHidden() const override { return true; }
    const char* typeName() const override { return "LocalAllScreenVC"; }

private:
    void showCounter();
};
