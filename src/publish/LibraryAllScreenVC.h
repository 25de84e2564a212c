#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/media/AssetPictures.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "publish/SharePicLibraryVC.h"

// One library photo of the picker full screen on black (zoom 1.0 to 1.5, a double tap
// toggles), with the picker's tick and the count of ticked photos; the back button, a single
// tap and "完成" close it, and the picker hears `getChoseArray` once it has gone.
class LibraryAllScreenVC : public ui::ViewController,
                           public ui::ScrollViewDelegate,
                           public ui::GestureRecognizerDelegate {
public:
    static constexpr double kMaxZoom = 1.5;

    LibraryAllScreenVC();
    ~LibraryAllScreenVC() override;

    // ---- given by the picker
    std::vector<media::AssetPtr> currentLibraryAssets;
    // Grid position of the photo (1 is the first photo; 0 is the camera cell).
    int64_t currentPage = 1;
    std::shared_ptr<PictureItemList> choseArray;
    std::weak_ptr<LibraryAllScreenVCDelegate> libDelegate;

    bool isSelectFlag = false;
    std::shared_ptr<ui::ScrollView> mainScrollView;
    std::shared_ptr<ui::ScrollView> pageView;
    std::shared_ptr<ui::ImageView> pictureView;  // the photo, decoded on a worker (empty until it comes)
    std::shared_ptr<ui::ImageView> naviView;
    std::shared_ptr<ui::ImageView> bottomView;
    std::shared_ptr<ui::Button> backLastBtn;
    std::shared_ptr<ui::Button> selectImageView;
    std::shared_ptr<ui::Label> choseLabel;
    std::shared_ptr<ui::Label> doneLabel;

    void viewDidLoad() override;
    bool prefersStatusBarHidden() const override { return true; }
    const char* typeName() const override { return "LibraryAllScreenVC"; }

    void initPicFullScreen();
    void initNaviAndBottomView();
    void selectPicture();
    void zoomInScrollview(ui::GestureRecognizer& recognizer);
    void backLastVC();
    void hideImage(ui::GestureRecognizer& recognizer);
    // The picture file's upright size scaled to the screen width: (W, h').
    static gfx::Rect pictureFrame(const gfx::Size& dimensions, const gfx::Size& screen);

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    std::shared_ptr<ui::View> viewForZoomingInScrollView(ui::ScrollView& scrollView) override;
    void scrollViewDidZoom(ui::ScrollView& scrollView) override;

private:
    media::AssetPictureHandle pictureLoad_;
    void showCount();
    media::AssetPtr shownAsset() const;
};
