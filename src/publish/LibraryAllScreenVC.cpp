/*
 * Shows one library photo full screen inside a paging scroll view, with a top bar holding back and
 * select buttons and a bottom bar with the chosen count and "完成". currentPage is a 1-based index
 * into currentLibraryAssets. At load, only the page for that index is built, as a zoomable scroll
 * view whose full-resolution picture loads in the background. Selecting toggles the shown asset in
 * choseArray, capped at kMaxPictures. Leaving dismisses the screen and hands choseArray to
 * libDelegate.
 */
#include "publish/LibraryAllScreenVC.h"

#include "kit/AnimationUtil.h"
#include "kit/Helper.h"
#include "kit/Utility.h"
#include "platform/base/Log.h"
#include "platform/base/Strings.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Device.h"

namespace {
// Accent shared by the count badge background and the "完成" text.
const gfx::Color kFullScreenAccent = gfx::Color::fromRGB255(247, 114, 110);
}

LibraryAllScreenVC::LibraryAllScreenVC() = default;
LibraryAllScreenVC::~LibraryAllScreenVC() = default;

media::AssetPtr LibraryAllScreenVC::shownAsset() const {
    // currentPage is 1-based: page 3 of 5 returns element 2, while page 0 or page 6 returns null.
    if (currentPage < 1 || static_cast<size_t>(currentPage) > currentLibraryAssets.size()) return nullptr;
    return currentLibraryAssets[static_cast<size_t>(currentPage - 1)];
}

gfx::Rect LibraryAllScreenVC::pictureFrame(const gfx::Size& dimensions, const gfx::Size& screen) {
    const double W = screen.width, H = screen.height;
    // Scales to the screen width while keeping the aspect ratio. A 3000×4000 photo on 375×667
    // gives h = 500 and y = 83.5. A 1000×3000 photo gives h = 1125, taller than the screen, so y =
    // 0. A zero width falls back to the full screen height.
    const double h = dimensions.width > 0 ? dimensions.height * W / dimensions.width : H;
    return gfx::Rect(0, h > H ? 0 : (H - h) / 2, W, h);
}

void LibraryAllScreenVC::viewDidLoad() {
    // The list is created when the opener supplied none.
    if (!choseArray) choseArray = std::make_shared<PictureItemList>();
    auto root = view();
    root->setBackgroundColor(gfx::Color::black());
    setAutomaticallyAdjustsScrollViewInsets(false);
    mainScrollView = std::make_shared<ui::ScrollView>(root->bounds());
    mainScrollView->setBackgroundColor(gfx::Color::black());
    mainScrollView->setPagingEnabled(true);
    mainScrollView->setBounces(false);
    mainScrollView->setDirectionalLockEnabled(true);
    mainScrollView->setScrollsToTop(false);
    mainScrollView->setShowsHorizontalScrollIndicator(false);
    mainScrollView->setShowsVerticalScrollIndicator(false);
    mainScrollView->setDelegate(std::static_pointer_cast<LibraryAllScreenVC>(shared_from_this()));
    root->addSubview(mainScrollView);
    // Keeps the pager beneath every other subview of the root, including the bars added next.
    root->sendSubviewToBack(mainScrollView.get());
    initPicFullScreen();
    initNaviAndBottomView();
}

void LibraryAllScreenVC::initPicFullScreen() {
    auto self = std::static_pointer_cast<LibraryAllScreenVC>(shared_from_this());
    const gfx::Size screen = ui::Device::screenSize();
    const double W = screen.width, H = screen.height;
    // Page 3 on a 375-wide screen starts at x = 750.
    const double x = W * static_cast<double>(currentPage - 1);
    mainScrollView->setContentOffset({x, 0});
    const auto asset = shownAsset();
    // Without an asset, the offset is still set but no page is built.
    if (!asset) return;
    const auto& rep = asset->defaultRepresentation();
    const gfx::Rect frame = pictureFrame(rep.dimensions(), screen);

    pageView = std::make_shared<ui::ScrollView>(gfx::Rect(x, 0, W, H));
    pageView->setBackgroundColor(gfx::Color::black());
    pageView->setMinimumZoomScale(1.0);
    pageView->setMaximumZoomScale(kMaxZoom);
    // The tag is the page number plus 100; page 3 gets 103.
    pageView->setTag(static_cast<long>(currentPage) + 100);
    pageView->setDelegate(self);
    // The content height is the picture's height, so a picture taller than the screen can scroll
    // vertically.
    pageView->setContentSize({0, frame.height()});
    pictureView = std::make_shared<ui::ImageView>(frame);
    // The photo at full resolution (it can be zoomed into), decoded on a worker: the page is
    // black until it comes.
    pictureLoad_ = media::AssetPictures::load(
        asset, media::AssetPictureKind::FullResolution, base::weakly(self, [](LibraryAllScreenVC& s, const gfx::Image& picture) {
            // The handle is dropped once the picture arrives, and the picture is only set while
            // the image view exists.
            s.pictureLoad_.reset();
            if (s.pictureView) s.pictureView->setImage(picture);
        }));
    pictureView->setContentMode(ui::ContentMode::ScaleToFill);
    pictureView->setUserInteractionEnabled(true);
    pageView->addSubview(pictureView);

    auto doubleTap = std::make_shared<ui::TapGestureRecognizer>(
        base::weakly(self, [](LibraryAllScreenVC& s, ui::GestureRecognizer& r) { s.zoomInScrollview(r); }));
    doubleTap->numberOfTapsRequired = 2;
    pageView->addGestureRecognizer(doubleTap);
    auto singleTap = std::make_shared<ui::TapGestureRecognizer>(
        base::weakly(self, [](LibraryAllScreenVC& s, ui::GestureRecognizer& r) { s.hideImage(r); }));
    // The single tap waits for the double tap to fail, so a double tap zooms without also leaving
    // the screen.
    singleTap->requireGestureRecognizerToFail(doubleTap);
    pageView->addGestureRecognizer(singleTap);
    mainScrollView->addSubview(pageView);
}

void LibraryAllScreenVC::initNaviAndBottomView() {
    auto self = std::static_pointer_cast<LibraryAllScreenVC>(shared_from_this());
    auto root = view();
    const gfx::Size screen = ui::Device::screenSize();
    const double W = screen.width, H = screen.height;

    // Heights are scaled from a 1124-pt design height; on a 667-pt screen, 149/1124 gives about 88
    // pt.
    naviView = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, W, H * 149 / 1124));
    naviView->setImage(gfx::Image::named("top_black.png"));
    naviView->setUserInteractionEnabled(true);
    root->addSubview(naviView);
    backLastBtn = std::make_shared<ui::Button>(gfx::Rect(0, 20, 60, 44));
    backLastBtn->setImage(gfx::Image::named("back_topic.png"), ui::ControlStateNormal);
    backLastBtn->addTarget(ui::ControlEventTouchUpInside,
                           base::weakly(self, [](LibraryAllScreenVC& s, ui::Control&) { s.backLastVC(); }), "backLastVC");
    naviView->addSubview(backLastBtn);
    selectImageView = std::make_shared<ui::Button>(gfx::Rect(W - 60, 20, 60, 44));
    const auto asset = shownAsset();
    // The select mark reflects whether the shown asset is already in the list.
    isSelectFlag = asset && !choseArray->empty() && Utility::checkContianObject(*choseArray, asset);
    selectImageView->setImage(gfx::Image::named(isSelectFlag ? "select_share.png" : "select_no.png"), ui::ControlStateNormal);
    selectImageView->addTarget(ui::ControlEventTouchUpInside,
                               base::weakly(self, [](LibraryAllScreenVC& s, ui::Control&) { s.selectPicture(); }),
                               "selectPicture");
    naviView->addSubview(selectImageView);

    // Starts at 975/1124 of the height and is 149/1124 tall, so it ends exactly at the bottom.
    bottomView = std::make_shared<ui::ImageView>(gfx::Rect(0, H * 975 / 1124, W, H * 149 / 1124));
    bottomView->setImage(gfx::Image::named("all_bottomBack.png"));
    // Taps on the bottom bar, badge and "完成" label are not handled by these views.
    bottomView->setUserInteractionEnabled(false);
    root->addSubview(bottomView);

    choseLabel = std::make_shared<ui::Label>(gfx::Rect(W - 80, H - 45, 20, 20));
    choseLabel->setBackgroundColor(kFullScreenAccent);
    choseLabel->setTextColor(gfx::Color::white());
    choseLabel->setTextAlignment(gfx::TextAlignment::Center);
    choseLabel->setFont(gfx::Font::system(12));
    choseLabel->setUserInteractionEnabled(false);
    // A 20×20 label with radius 10 draws as a circle.
    Helper::setLayerCornerRadius(choseLabel.get(), 10);
    root->addSubview(choseLabel);
    doneLabel = std::make_shared<ui::Label>(gfx::Rect(W - 50, H - 50, 50, 30));
    doneLabel->setText("完成");
    doneLabel->setTextColor(kFullScreenAccent);
    doneLabel->setUserInteractionEnabled(false);
    root->addSubview(doneLabel);
    showCount();
}

void LibraryAllScreenVC::showCount() { choseLabel->setText(base::stringf("%ld", static_cast<long>(choseArray->size()))); }

void LibraryAllScreenVC::selectPicture() {
    const auto asset = shownAsset();
    if (!asset) return;
    if (isSelectFlag) {
        selectImageView->setImage(gfx::Image::named("select_no.png"), ui::ControlStateNormal);
        // Deselecting removes the asset through Utility::deleteObject and refreshes the badge.
        Utility::deleteObject(*choseArray, asset);
        showCount();
        isSelectFlag = false;
        return;
    }
    // Once the list holds kMaxPictures, an alert is shown and nothing is added.
    if (choseArray->size() >= SharePicLibraryVC::kMaxPictures) {
        auto alert = std::make_shared<ui::AlertView>(std::string(), base::stringf("你最多只能选择%d张照片", 9),
                                                     std::weak_ptr<ui::AlertViewDelegate>(), "我知道了");
        alert->show();
        return;
    }
    selectImageView->setImage(gfx::Image::named("select_share.png"), ui::ControlStateNormal);
    // The new record carries only the asset, with no decoded image.
    auto item = std::make_shared<PictureItem>();
    item->imageAsset = asset;
    choseArray->push_back(item);
    showCount();
    AnimationUtil::twinkleLikeAnimation(selectImageView);
    isSelectFlag = true;
}

void LibraryAllScreenVC::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (&scrollView != mainScrollView.get()) return;
    // The page number follows the offset: 750 / 375 gives 2, so page 3.
    currentPage = static_cast<int64_t>(scrollView.contentOffset().x / ui::Device::screenSize().width) + 1;
}

std::shared_ptr<ui::View> LibraryAllScreenVC::viewForZoomingInScrollView(ui::ScrollView& scrollView) {
    // Only the picture page zooms; the outer pager never does.
    if (&scrollView != pageView.get()) return nullptr;
    return pictureView;
}

void LibraryAllScreenVC::scrollViewDidZoom(ui::ScrollView& scrollView) {
    if (&scrollView != pageView.get() || !pictureView) return;
    // Keeps the picture centred horizontally in the zoomed content and vertically at the screen's
    // middle.
    pictureView->setCenter({scrollView.contentSize().width / 2, ui::Device::screenSize().height / 2});
}

void LibraryAllScreenVC::zoomInScrollview(ui::GestureRecognizer&) {
    base::Log::line("双击放大~~~~");
    if (!pageView) return;
    // Any scale other than kMaxZoom jumps to kMaxZoom, and kMaxZoom returns to 1.
    pageView->setZoomScale(pageView->zoomScale() != kMaxZoom ? kMaxZoom : 1.0, true);
}

void LibraryAllScreenVC::hideImage(ui::GestureRecognizer&) { backLastVC(); }

void LibraryAllScreenVC::backLastVC() {
    // The delegate and list are copied before dismissing, so the completion does not touch this
    // controller. The delegate is told only if it still exists.
    auto weak = libDelegate;
    auto list = choseArray;
    dismissViewControllerAnimated(true, [weak, list] {
        if (auto delegate = weak.lock()) delegate->getChoseArray(list);
    });
}
