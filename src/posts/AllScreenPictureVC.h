#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

class PicAndNumButton;
struct ThemeSharePicData;
struct VidoraAndShareData;
struct WorkDetailData;
namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

// The pictures of a post (or of a contest work, comeFrom "work") full screen on black: one
// zooming page per picture, a counter, save to the album and share. A single tap closes it.
// The opener sets the tapped picture, the record and the tapped index, then presents it
// without animation.
class AllScreenPictureVC : public ui::ViewController,
                           public ui::ScrollViewDelegate,
                           public ui::GestureRecognizerDelegate,
                           public ui::KeyValueCoding {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "AllScreenPictureVC";
    static constexpr long kPageTagBase = 100;
    static constexpr double kMaxZoom = 1.5;

    AllScreenPictureVC();
    ~AllScreenPictureVC() override;

    std::shared_ptr<VidoraAndShareData> vidOraOrShareData;
    std::shared_ptr<WorkDetailData> workDetaildata;
    std::string comeFrom;
    std::shared_ptr<ThemeSharePicData> current_picData;
    int64_t currentPage = 0;
    // Named inputs for an opening by name: "vidOraOrShareData" (the record), "currentPage",
    // "current_picData", "workDetaildata" with "comeFrom" "work" (a contest entry's pictures);
    // and, as texts, "paths" (picture addresses joined by ",": a post of those pictures, 3:4;
    // a path alone is one of the service's pictures) and "page".
    bool setValueForKey(const std::string& key, const std::any& value) override;

    std::shared_ptr<ui::ScrollView> mainScrollView;
    std::shared_ptr<ui::ImageView> bottomView;
    std::shared_ptr<ui::Button> downLoadBtn;
    std::shared_ptr<PicAndNumButton> shareImageBtn;
    std::shared_ptr<ui::Label> numLabel;

    void viewDidLoad() override;
    // Opened by name it sits on a navigation stack: the bar leaves while it shows.
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void initPicFullScreen();
    void initBottomView();
    void hideImage();
    void zoomInScrollview(ui::ScrollView& page);
    void downLoadBtnAction();
    void image_didFinishSavingWithError(bool failed);
    void shareBtnAction();

    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView& scrollView) override;
    void scrollViewDidZoom(ui::ScrollView& scrollView) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

    // The page (zooming scroll view) of picture `index`, if built.
    std::shared_ptr<ui::ScrollView> pageAt(int64_t index) const;
    // The counter's text: "<page>/<file_count>".
    std::string counterText() const;

    const char* typeName() const override { return "AllScreenPictureVC"; }

private:
    struct Shown {
        int64_t type = 0;
        int64_t file_count = 0;
        int64_t* share_count = nullptr;
        const std::vector<std::shared_ptr<ThemeSharePicData>>* picList = nullptr;
        std::string name;
    };
    Shown shown() const;
    std::shared_ptr<ThemeSharePicData> currentEntry() const;
    void addPage(const gfx::Rect& pageFrame, const gfx::Rect& imageFrame, long index, const std::string& path,
                 gfx::Size content, double minZoom, double maxZoom);
    std::vector<std::shared_ptr<ui::ScrollView>> pages_;
};

// The older viewer of a post's pictures: pinch zoom (between 1 and kMaxZoom) and a bottom bar
// whose buttons do nothing. No screen opens it.
class PicAllScreenVC : public ui::ViewController, public ui::GestureRecognizerDelegate {
public:
    PicAllScreenVC();
    ~PicAllScreenVC() override;

    std::shared_ptr<VidoraAndShareData> vidOraOrShareData;
    std::shared_ptr<ThemeSharePicData> current_picData;
    std::shared_ptr<ui::ScrollView> mainScrollView;
    std::shared_ptr<ui::ImageView> bottomView;
    std::shared_ptr<ui::Button> downLoadBtn;
    std::shared_ptr<PicAndNumButton> shareImageBtn;
    int64_t currentPhotoIndex = 0;
    bool flag = false;

    void viewDidLoad() override;
    void closePicAllScreenVC();
    void pinchAction(ui::PinchGestureRecognizer& pinch);
    void downLoadCurrentImage() {}
    void shareBtnCurrentImage() {}
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;

    const char* typeName() const override { return "PicAllScreenVC"; }

private:
    void addImage(const std::shared_ptr<ui::View>& parent, const gfx::Rect& frame, long tag, const std::string& path);
};
