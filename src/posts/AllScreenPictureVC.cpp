/*
 * Full-screen picture viewers. AllScreenPictureVC takes its post, picture, work and page through
 * setValueForKey, then builds a paging scroll view with one zooming page per picture and a bottom
 * bar with download, share and a page counter. shown() picks whether the work or the post feeds
 * the screen. currentPage, updated as the main view scrolls, selects the entry that download and
 * share act on. Pages and their pictures are found again by tag: kPageTagBase plus the index for a
 * page, 1 plus the index for its picture. PicAllScreenVC builds simpler pictures that close on a
 * tap and scale with a pinch.
 */
#include "posts/AllScreenPictureVC.h"

#include <algorithm>
#include <cmath>

#include "kit/ShareSheet.h"
#include "kit/PicAndNumButton.h"
#include "kit/TimedTextHUD.h"
#include "model/ServiceAddress.h"
#include "model/ThemeSharePicData.h"
#include "model/VidoraAndShareData.h"
#include "model/WorkDetailData.h"
#include "platform/base/Settings.h"
#include "platform/ext/Sharing.h"
#include "platform/gfx/Image.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PictureFetch.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/WebImage.h"
#include "posts/ThemeDetailCellHost.h"

namespace {

// Viewer sizes come from the device screen on each call, not from the view's bounds.
double viewerWidth() { return ui::Device::screenSize().width; }
double viewerHeight() { return ui::Device::screenSize().height; }

// The picture's height shown `width` wide; a picture without proportions is shown square.
double viewerShownHeight(const ThemeSharePicData& pic, double width) {
    // Zero or negative proportions give a square: such a picture shown 400 wide is 400 tall.
    if (pic.width_t <= 0 || pic.height_t <= 0) return width;
    // For example, proportions of 3 by 4 at width 375 give a height of 500.
    return width * static_cast<double>(pic.height_t) / static_cast<double>(pic.width_t);
}

}  // namespace

AllScreenPictureVC::AllScreenPictureVC() = default;
AllScreenPictureVC::~AllScreenPictureVC() = default;

// Returns true only when the key is known and the value has the type that key takes. The pointer
// keys replace the whole shared pointer.
bool AllScreenPictureVC::setValueForKey(const std::string& key, const std::any& value) {
    if (key == "vidOraOrShareData") {
        const auto* post = std::any_cast<std::shared_ptr<VidoraAndShareData>>(&value);
        if (!post) return false;
        vidOraOrShareData = *post;
        return true;
    }
    if (key == "current_picData") {
        const auto* picture = std::any_cast<std::shared_ptr<ThemeSharePicData>>(&value);
        if (!picture) return false;
        current_picData = *picture;
        return true;
    }
    if (key == "workDetaildata") {
        const auto* work = std::any_cast<std::shared_ptr<WorkDetailData>>(&value);
        if (!work) return false;
        workDetaildata = *work;
        return true;
    }
    // A numeric page is taken through anyValue. A page given as text falls through to the strtoll
    // branch below, which reads non-numbers as 0.
    if ((key == "currentPage" || key == "page") && ui::anyValue(value, currentPage)) return true;
    // Every key past this point needs a string value; anything else is refused.
    const auto* text = std::any_cast<std::string>(&value);
    if (!text) return false;
    if (key == "comeFrom") {
        comeFrom = *text;
        return true;
    }
    if (key == "page") {
        currentPage = std::strtoll(text->c_str(), nullptr, 10);
        return true;
    }
    // The paths key builds a fresh post of type 6 from a comma-separated list and replaces any
    // post set before.
    if (key != "paths") return false;
    auto post = std::make_shared<VidoraAndShareData>();
    post->type = 6;
    size_t start = 0;
    // When no comma remains, find gives npos and min clamps end to the size. The last segment is
    // taken, then start passes the size and the loop ends. For example, "a,,/b," yields two
    // pictures, a and the root address followed by /b; the empty segments are skipped.
    while (start <= text->size()) {
        const size_t end = std::min(text->find(',', start), text->size());
        if (end > start) {
            auto pic = std::make_shared<ThemeSharePicData>();
            std::string path = text->substr(start, end - start);
            // A path alone is a picture of the service.
            if (path.front() == '/') path = ServiceAddress::rootAddress() + path;
            pic->path = path;
            // The fixed 3 by 4 proportions make every picture from paths show 4/3 as tall as it is
            // wide.
            pic->width_t = 3;
            pic->height_t = 4;
            post->picList.push_back(pic);
        }
        start = end + 1;
    }
    post->file_count = static_cast<int64_t>(post->picList.size());
    vidOraOrShareData = post;
    // An empty list leaves current_picData as it was.
    if (!post->picList.empty()) current_picData = post->picList.front();
    return true;
}

// The returned pointers point into the chosen model, so raising *share_count changes the model
// itself. With no model, a default-constructed Shown is returned.
AllScreenPictureVC::Shown AllScreenPictureVC::shown() const {
    Shown s;
    if (comeFrom == "work") {
        if (!workDetaildata) return s;
        s.type = workDetaildata->type;
        s.file_count = workDetaildata->file_count;
        s.share_count = &workDetaildata->share_count;
        s.picList = &workDetaildata->picList;
        s.name = workDetaildata->name.value_or("");
        return s;
    }
    if (!vidOraOrShareData) return s;
    s.type = vidOraOrShareData->type;
    s.file_count = vidOraOrShareData->file_count;
    s.share_count = &vidOraOrShareData->share_count;
    s.picList = &vidOraOrShareData->picList;
    s.name = vidOraOrShareData->name.value_or("");
    return s;
}

std::shared_ptr<ThemeSharePicData> AllScreenPictureVC::currentEntry() const {
    const Shown s = shown();
    // A negative page, or one past the list, gives null, and download and share then do nothing.
    if (!s.picList || currentPage < 0 || static_cast<size_t>(currentPage) >= s.picList->size()) return nullptr;
    return (*s.picList)[static_cast<size_t>(currentPage)];
}

std::string AllScreenPictureVC::counterText() const {
    // The page is shown counting from one: page 0 of 5 reads 1/5.
    return std::to_string(currentPage + 1) + "/" + std::to_string(shown().file_count);
}

void AllScreenPictureVC::viewDidLoad() {
    view()->setBackgroundColor(gfx::Color::black());
    setAutomaticallyAdjustsScrollViewInsets(false);
    const double W = viewerWidth();
    const double H = viewerHeight();
    mainScrollView = std::make_shared<ui::ScrollView>(gfx::Rect(0, 0, W, H));
    mainScrollView->setBackgroundColor(gfx::Color::black());
    mainScrollView->setPagingEnabled(true);
    mainScrollView->setBounces(false);
    mainScrollView->setDirectionalLockEnabled(true);
    mainScrollView->setScrollsToTop(false);
    mainScrollView->setShowsHorizontalScrollIndicator(false);
    mainScrollView->setShowsVerticalScrollIndicator(false);
    // Content width is one screen per file; a negative count gives zero width.
    mainScrollView->setContentSize(gfx::Size(static_cast<double>(std::max<int64_t>(shown().file_count, 0)) * W, H));
    view()->addSubview(mainScrollView);
    view()->sendSubviewToBack(mainScrollView.get());
    initPicFullScreen();
    initBottomView();
    // Set last: building the pages must not move the page the opener asked for.
    mainScrollView->setDelegate(std::static_pointer_cast<AllScreenPictureVC>(shared_from_this()));
}

// Each page is its own zooming scroll view tagged kPageTagBase + index. It holds one picture
// tagged 1 + index, which the zoom callbacks find again by that tag.
void AllScreenPictureVC::addPage(const gfx::Rect& pageFrame, const gfx::Rect& imageFrame, long index,
                                 const std::string& path, gfx::Size content, double minZoom, double maxZoom) {
    auto self = std::static_pointer_cast<AllScreenPictureVC>(shared_from_this());
    auto page = std::make_shared<ui::ScrollView>(pageFrame);
    page->setBackgroundColor(gfx::Color::black());
    page->setTag(kPageTagBase + index);
    page->setMinimumZoomScale(minZoom);
    page->setMaximumZoomScale(maxZoom);
    page->setContentSize(content);
    page->setDelegate(self);
    auto image = std::make_shared<ui::ImageView>(imageFrame);
    image->setTag(1 + index);
    image->setUserInteractionEnabled(true);
    image->setContentMode(ui::ContentMode::ScaleAspectFit);
    if (!path.empty()) ui::setImageWithURL(*image, path);
    page->addSubview(image);
    // The recognizers hold the page and controller weakly. A callback that fires after either is
    // gone does nothing.
    std::weak_ptr<AllScreenPictureVC> weak = self;
    std::weak_ptr<ui::ScrollView> weakPage = page;
    auto doubleTap = std::make_shared<ui::TapGestureRecognizer>([weak, weakPage](ui::GestureRecognizer&) {
        auto vc = weak.lock();
        auto p = weakPage.lock();
        if (vc && p) vc->zoomInScrollview(*p);
    });
    doubleTap->numberOfTapsRequired = 2;
    auto singleTap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto vc = weak.lock()) vc->hideImage();
    });
    // A single tap waits for the double tap to fail, so a double tap zooms without also closing
    // the viewer.
    singleTap->requireGestureRecognizerToFail(doubleTap);
    page->addGestureRecognizer(doubleTap);
    page->addGestureRecognizer(singleTap);
    mainScrollView->addSubview(page);
    pages_.push_back(page);
}

void AllScreenPictureVC::initPicFullScreen() {
    const double W = viewerWidth();
    const double H = viewerHeight();
    const Shown s = shown();
    // Type 4 shows only current_picData, on one square page at page 0. For example, W 400 and H
    // 800 put the square at y = (800 - 20 - 400) / 2 = 190.
    if (s.type == 4) {
        currentPage = 0;
        const std::string path = current_picData && current_picData->path ? *current_picData->path : std::string();
        addPage(gfx::Rect(0, 0, W, H), gfx::Rect(0, (H - 20 - W) / 2, W, W), 0, path, gfx::Size(W, H), 1.0, kMaxZoom);
        return;
    }
    // Only type 6 with a list builds pages; any other type leaves the scroll view empty.
    if (s.type != 6 || !s.picList) return;
    // The view opens at the requested page: page 2 at W 400 is offset 800.
    mainScrollView->setContentOffset(gfx::Point(W * static_cast<double>(currentPage), 0));
    for (int64_t i = 0; i < s.file_count; ++i) {
        // An index past the list or a null entry leaves that page with no picture, since
        // file_count sets the content width.
        if (static_cast<size_t>(i) >= s.picList->size() || !(*s.picList)[static_cast<size_t>(i)]) continue;
        const auto& pic = *(*s.picList)[static_cast<size_t>(i)];
        const double h = viewerShownHeight(pic, W);
        const std::string path = pic.path.value_or("");
        const gfx::Rect pageFrame(W * static_cast<double>(i), 0, W, H);
        if (pic.overSize == -1) {
            // A long page zooms by its own picture: never above 1.0 once it is taller than
            // 1.2 screens, and never a minimum above the maximum.
            const double maxZoom = h > 1.2 * H ? 1.0 : kMaxZoom;
            // For example, with H 800 a shown height of 1000 exceeds 960, so the maximum is 1.0. A
            // height_t of 2000 gives 2000 / 800 = 2.5, which is held to 1.0; a height_t of 40
            // gives 0.05, which is raised to 0.1.
            const double minZoom = std::min(maxZoom, std::max(0.1, static_cast<double>(pic.height_t) / H));
            addPage(pageFrame, gfx::Rect(0, 0, W, h), static_cast<long>(i), path, gfx::Size(W, h), minZoom, maxZoom);
        } else {
            // An ordinary page is one screen tall, with the picture at y = (H - 20 - h) / 2.
            addPage(pageFrame, gfx::Rect(0, (H - 20 - h) / 2, W, h), static_cast<long>(i), path, gfx::Size(W, H), 1.0,
                    kMaxZoom);
        }
    }
}

void AllScreenPictureVC::initBottomView() {
    const double W = viewerWidth();
    const double H = viewerHeight();
    // 975 plus 149 is 1124, so the bar covers the lowest 149/1124 of the screen and ends at its
    // bottom edge.
    bottomView = std::make_shared<ui::ImageView>(gfx::Rect(0, H * 975 / 1124, W, H * 149 / 1124));
    bottomView->setImage(gfx::Image::named("all_bottomBack.png"));
    bottomView->setUserInteractionEnabled(true);
    view()->addSubview(bottomView);
    view()->bringSubviewToFront(bottomView.get());
    std::weak_ptr<AllScreenPictureVC> weak = std::static_pointer_cast<AllScreenPictureVC>(shared_from_this());
    downLoadBtn = std::make_shared<ui::Button>(gfx::Rect(W - 65, 28, 65, 65));
    downLoadBtn->setImage(gfx::Image::named("allScreen_downLoad.png"), ui::ControlStateNormal);
    // The button targets hold the controller weakly, so the bar does not keep the screen alive.
    downLoadBtn->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->downLoadBtnAction();
    }, "downLoadBtnAction:");
    bottomView->addSubview(downLoadBtn);
    shareImageBtn = std::make_shared<PicAndNumButton>(gfx::Rect(W - 120, 30, 65, 65));
    const Shown s = shown();
    shareImageBtn->setImageWithTitle(gfx::Image::named("allScreen_share.png"),
                                     std::to_string(s.share_count ? *s.share_count : 0), ui::ControlStateNormal);
    shareImageBtn->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->shareBtnAction();
    }, "shareBtnAction:");
    bottomView->addSubview(shareImageBtn);
    numLabel = std::make_shared<ui::Label>(gfx::Rect(20, 45, 100, 30));
    numLabel->setTextColor(gfx::Color::white());
    numLabel->setText(counterText());
    bottomView->addSubview(numLabel);
}

// A linear search by tag. It returns null when no page was built for that index, such as a skipped
// entry.
std::shared_ptr<ui::ScrollView> AllScreenPictureVC::pageAt(int64_t index) const {
    for (const auto& page : pages_) {
        if (page->tag() == kPageTagBase + index) return page;
    }
    return nullptr;
}

void AllScreenPictureVC::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // The navigation bar is hidden only when the viewer is pushed on a stack, not when it is
    // presented. viewWillDisappear restores the bar under the same test.
    if (auto nav = navigationController(); nav && !presentingViewController()) nav->setNavigationBarHidden(true, false);
}

void AllScreenPictureVC::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (auto nav = navigationController(); nav && !presentingViewController()) nav->setNavigationBarHidden(false, false);
}

// A pushed viewer pops itself without animation; otherwise it is dismissed.
void AllScreenPictureVC::hideImage() {
    auto nav = navigationController();
    if (nav && !presentingViewController()) {
        nav->popViewControllerIfOnStack(this, false);
        return;
    }
    dismissViewControllerAnimated(false);
}

void AllScreenPictureVC::zoomInScrollview(ui::ScrollView& page) {
    // A double tap toggles the zoom: any scale other than kMaxZoom goes to kMaxZoom, and kMaxZoom
    // goes back to 1.0. A picture taller than 1.2 screens is not zoomed in.
    if (page.zoomScale() != kMaxZoom) {
        auto picture = mainScrollView->viewWithTag(currentPage + 1);
        if (!picture) return;
        if (picture->frame().height() > 1.2 * viewerHeight()) return;
        page.setZoomScale(kMaxZoom, true);
    } else {
        page.setZoomScale(1.0, true);
    }
}

std::shared_ptr<ui::View> AllScreenPictureVC::viewForZoomingInScrollView(ui::ScrollView& scrollView) {
    // The main paging view never zooms. A page zooms the picture tagged for currentPage.
    if (&scrollView == mainScrollView.get()) return nullptr;
    return scrollView.viewWithTag(currentPage + 1);
}

void AllScreenPictureVC::scrollViewDidZoom(ui::ScrollView& scrollView) {
    if (&scrollView == mainScrollView.get()) return;
    auto picture = scrollView.viewWithTag(currentPage + 1);
    if (!picture) return;
    const auto content = scrollView.contentSize();
    const double page = scrollView.bounds().height();
    // Keeps the picture centred while zooming. Once the zoomed content is taller than the page,
    // the picture is centred in the content; otherwise it sits at half the screen height.
    const double y = content.height > page ? content.height / 2 : viewerHeight() / 2;
    picture->setCenter(gfx::Point(content.width / 2, y));
}

void AllScreenPictureVC::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (&scrollView != mainScrollView.get()) return;
    const double W = viewerWidth();
    if (W <= 0) return;
    // Truncation picks the page whose left edge is at or before the offset: 1199 at W 400 is page
    // 2.
    currentPage = static_cast<int64_t>(scrollView.contentOffset().x / W);
    if (numLabel) numLabel->setText(counterText());
}

void AllScreenPictureVC::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    if (&scrollView != mainScrollView.get()) return;
    // When paging settles, every page returns to scale 1.0, so pages scrolled away from do not
    // stay zoomed.
    for (const auto& page : pages_) page->setZoomScale(1.0, false);
}

// Downloads the current entry's path and saves it to the photo album. A picture that does not
// decode, or a save that returns an error, is reported as a failure.
void AllScreenPictureVC::downLoadBtnAction() {
    auto entry = currentEntry();
    if (!entry || !entry->path) return;
    // Both callbacks hold the controller weakly. If the screen is gone when they return, no
    // message is shown.
    std::weak_ptr<AllScreenPictureVC> weak = std::static_pointer_cast<AllScreenPictureVC>(shared_from_this());
    // Fetched afresh without holding the screen; bytes that are no picture fail the save.
    net::fetchDecodedPicture(net::HttpClient::shared(), *entry->path, [weak](const gfx::Image& picture) {
        auto vc = weak.lock();
        if (!vc) return;
        if (picture.isNull()) {
            vc->image_didFinishSavingWithError(true);
            return;
        }
        media::imageWriteToSavedPhotosAlbum(picture, [weak](const std::optional<media::Error>& error) {
            if (auto later = weak.lock()) later->image_didFinishSavingWithError(error.has_value());
        });
    });
}

void AllScreenPictureVC::image_didFinishSavingWithError(bool failed) {
    // failed picks which of the two messages is shown on this screen's view.
    TimedTextHUD::show(view().get(), failed ? "保存失败" : "已保存到系统相册", 1.0, 14);
}

// Opens the share sheet for the current entry, sets the per-platform texts and the picture address
// at once, and adds the image itself once it has downloaded.
void AllScreenPictureVC::shareBtnAction() {
    auto entry = currentEntry();
    if (!entry) return;
    const Shown s = shown();
    const std::string address = entry->path.value_or("");
    if (auto sharing = ext::Sharing::shared()) {
        ext::ShareSheetRequest request = kit::shareSheetRequest();
        sharing->presentSnsController(view().get(), request);
        sharing->setFinishToast(true, ext::kShareToastCenter);
        auto& data = sharing->data();
        data.setWechatMessageType(ext::kShareWechatMessageImage);
        data.setUrlResource(1, address);
        data.setText(ext::kShareQzone, posts::kShareSlogan);
        // The Sina text puts the post name between # marks, then the account, then the slogan
        // followed by the address.
        data.setText(ext::kShareSina, "#" + s.name + "#" + posts::kWeiboAccount + " " + posts::kShareSlogan + address);
        if (!address.empty()) {
            std::weak_ptr<ext::Sharing> weakSharing = sharing;
            // The picture goes to the four platforms only if the share component still exists and
            // the bytes decode.
            net::fetchDecodedPicture(net::HttpClient::shared(), address, [weakSharing](const gfx::Image& picture) {
                auto component = weakSharing.lock();
                if (!component || picture.isNull()) return;
                for (const char* platform : {ext::kShareWechatSession, ext::kShareWechatTimeline, ext::kShareQzone,
                                             ext::kShareSina}) {
                    component->data().setImage(platform, picture);
                }
            });
        }
    }
    // The count rises in the shown model and on the button each time the action finds an entry,
    // even when no share component is available.
    if (s.share_count) {
        *s.share_count += 1;
        shareImageBtn->setTitle(std::to_string(*s.share_count), ui::ControlStateNormal);
    }
}

// ---- the older viewer

PicAllScreenVC::PicAllScreenVC() = default;
PicAllScreenVC::~PicAllScreenVC() = default;

// Each picture closes the viewer on a tap and scales on a pinch. This controller is the tap's
// delegate and lets through only touches on image views.
void PicAllScreenVC::addImage(const std::shared_ptr<ui::View>& parent, const gfx::Rect& frame, long tag,
                              const std::string& path) {
    auto image = std::make_shared<ui::ImageView>(frame);
    image->setTag(tag);
    image->setUserInteractionEnabled(true);
    if (!path.empty()) ui::setImageWithURL(*image, path);
    std::weak_ptr<PicAllScreenVC> weak = std::static_pointer_cast<PicAllScreenVC>(shared_from_this());
    auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto vc = weak.lock()) vc->closePicAllScreenVC();
    });
    tap->setDelegate(std::static_pointer_cast<PicAllScreenVC>(shared_from_this()));
    image->addGestureRecognizer(tap);
    image->addGestureRecognizer(std::make_shared<ui::PinchGestureRecognizer>([weak](ui::GestureRecognizer& g) {
        if (auto vc = weak.lock()) vc->pinchAction(static_cast<ui::PinchGestureRecognizer&>(g));
    }));
    parent->addSubview(image);
}

void PicAllScreenVC::viewDidLoad() {
    view()->setBackgroundColor(gfx::Color::black());
    const double W = viewerWidth();
    const double H = viewerHeight();
    // A missing post or a negative file count gives no pages.
    const int64_t count = vidOraOrShareData ? std::max<int64_t>(vidOraOrShareData->file_count, 0) : 0;
    mainScrollView = std::make_shared<ui::ScrollView>(gfx::Rect(0, 0, W, H));
    mainScrollView->setBackgroundColor(gfx::Color::black());
    mainScrollView->setPagingEnabled(true);
    mainScrollView->setBounces(false);
    mainScrollView->setShowsHorizontalScrollIndicator(false);
    mainScrollView->setShowsVerticalScrollIndicator(false);
    // A content height of 0 makes the main view page only sideways.
    mainScrollView->setContentSize(gfx::Size(static_cast<double>(count) * W, 0));
    view()->addSubview(mainScrollView);
    // Type 4 shows current_picData as one square tagged 1000; type 6 shows the list, each picture
    // tagged 100 + index.
    if (vidOraOrShareData && vidOraOrShareData->type == 4) {
        const std::string path = current_picData && current_picData->path ? *current_picData->path : std::string();
        addImage(mainScrollView, gfx::Rect(0, (H - 20 - W) / 2, W, W), 1000, path);
    } else if (vidOraOrShareData && vidOraOrShareData->type == 6) {
        const auto& list = vidOraOrShareData->picList;
        // The loop stops at the shorter of file_count and the list, and skips null entries.
        for (int64_t i = 0; i < count && static_cast<size_t>(i) < list.size(); ++i) {
            if (!list[static_cast<size_t>(i)]) continue;
            const auto& pic = *list[static_cast<size_t>(i)];
            const double h = viewerShownHeight(pic, W);
            const std::string path = pic.path.value_or("");
            // A picture whose height_t is more than the screen height gets its own vertical scroll
            // view, with the shown height as its content height. Other pictures sit directly on
            // the main view, placed at y = (H - 20 - h) / 2.
            if (static_cast<double>(pic.height_t) > H) {
                auto page = std::make_shared<ui::ScrollView>(gfx::Rect(W * static_cast<double>(i), 0, W, H));
                page->setContentSize(gfx::Size(0, h));
                mainScrollView->addSubview(page);
                addImage(page, gfx::Rect(0, 0, W, h), 100 + static_cast<long>(i), path);
            } else {
                addImage(mainScrollView, gfx::Rect(W * static_cast<double>(i), (H - 20 - h) / 2, W, h),
                         100 + static_cast<long>(i), path);
            }
        }
    }
    // Uses the same bar layout as the newer viewer, reaching the bottom of the screen.
    bottomView = std::make_shared<ui::ImageView>(gfx::Rect(0, H * 975 / 1124, W, H * 149 / 1124));
    bottomView->setImage(gfx::Image::named("all_bottomBack.png"));
    view()->addSubview(bottomView);
    downLoadBtn = std::make_shared<ui::Button>(gfx::Rect(W - 65, 28, 65, 65));
    downLoadBtn->setImage(gfx::Image::named("allScreen_downLoad.png"), ui::ControlStateNormal);
    bottomView->addSubview(downLoadBtn);
    shareImageBtn = std::make_shared<PicAndNumButton>(gfx::Rect(W - 120, 30, 65, 65));
    shareImageBtn->setImageWithTitle(gfx::Image::named("allScreen_share.png"),
                                     std::to_string(vidOraOrShareData ? vidOraOrShareData->share_count : 0),
                                     ui::ControlStateNormal);
    bottomView->addSubview(shareImageBtn);
}

// Dismisses without animation and never pops from a navigation stack, unlike hideImage.
void PicAllScreenVC::closePicAllScreenVC() { dismissViewControllerAnimated(false); }

// Scaling is incremental. The current scale is read from the transform's a and multiplied by the
// pinch scale, and pinch.scale is reset to 1, so the next callback applies only the new change.
void PicAllScreenVC::pinchAction(ui::PinchGestureRecognizer& pinch) {
    auto* v = pinch.view();
    if (!v) return;
    // Held between the picture's own size and half as large again, as the other viewers hold
    // theirs: unbounded, a few quick notches out left a speck that neither the wheel nor a
    // click could reach any more.
    const double now = v->transform().a;
    const double asked = now * pinch.scale;
    pinch.scale = 1;
    // A zero, negative or non-finite current scale cannot be divided by, so the transform is reset
    // to identity instead.
    if (!(now > 0) || !std::isfinite(now)) {
        v->setTransform(gfx::AffineTransform::identity());
        return;
    }
    if (std::isnan(asked)) return;
    // For example, at scale 1.0 a pinch of 0.5 asks for 0.5, which is held to 1.0, so nothing
    // changes. Otherwise the transform is scaled by next / now to reach the clamped value.
    const double next = std::clamp(asked, 1.0, AllScreenPictureVC::kMaxZoom);
    if (next != now) v->setTransform(v->transform().scaled(next / now, next / now));
}

// A touch goes through only while its view is alive and is an image view.
bool PicAllScreenVC::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) {
    auto v = touch.view.lock();
    return v && dynamic_cast<ui::ImageView*>(v.get()) != nullptr;
}
