/*
 * Runs the camera flow's root screen. It builds a top bar, a two-page horizontal scroll view
 * holding the library and capture child controllers, and a bottom bar of tabs. switchToLibrary,
 * switchToCamera and setBottomFlag then keep the tabs, the library's top controls and the scroll
 * offset in step. Named inputs set before the view loads fill huaTiData_ and startPage_, which
 * viewDidLoad applies at its end. showLibraryGroupsEvent slides the album list over the screen and
 * back. Each picture a page hands back goes, with the topic, to an editor pushed on the navigation
 * stack.
 */
#include "editor/CameraContainerVC.h"

#include "editor/CameraEditPictureVC.h"
#include "model/AppState.h"
#include "model/HuaTiShouYeCellData.h"
#include "platform/base/Log.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Device.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"

namespace {

// Built once on first call and shared by every later call; the selected tab's label and indicator
// and the "下一步" title use it.
const gfx::Color& containerAccent() {
    static const gfx::Color c = gfx::Color::fromRGB255(247, 122, 107);
    return c;
}

// Colour of the unselected tab label and of the top bar title.
const gfx::Color& containerDark() {
    static const gfx::Color c = gfx::Color::fromRGB255(32, 32, 32);
    return c;
}

}  // namespace

CameraContainerVC::CameraContainerVC() = default;

CameraContainerVC::~CameraContainerVC() = default;

std::shared_ptr<CameraContainerVC> CameraContainerVC::self() {
    return std::static_pointer_cast<CameraContainerVC>(shared_from_this());
}

bool CameraContainerVC::setValueForKey(const std::string& key, const std::any& value) {
    if (key == "huaTiData") {
        // A topic given by value is copied into a new shared object; otherwise anyValue decides
        // whether the value is accepted in its shared form.
        if (const auto* topic = std::any_cast<HuaTiShouYeCellData>(&value)) {
            huaTiData_ = std::make_shared<HuaTiShouYeCellData>(*topic);
            return true;
        }
        return ui::anyValue(value, huaTiData_);
    }
    if (key == "currentPageIndex") {
        // Runs opened by name may start on the capture page (1).
        int64_t page = 0;
        // Only 0 and 1 are accepted; the page is only stored here and acted on at the end of
        // viewDidLoad, so it must be set before the view loads.
        if (!ui::anyValue(value, page) || (page != 0 && page != 1)) return false;
        startPage_ = page;
        return true;
    }
    if (key == "strID" || key == "strName") {
        std::string text;
        if (!ui::anyValue(value, text)) return false;
        // Either text key starts an empty topic when none exists yet; a later "huaTiData" replaces
        // the whole topic, dropping texts set before it.
        if (!huaTiData_) huaTiData_ = std::make_shared<HuaTiShouYeCellData>();
        (key == "strID" ? huaTiData_->strID : huaTiData_->strName) = text;
        return true;
    }
    // Unknown keys are refused.
    return false;
}

std::shared_ptr<ui::View> CameraContainerVC::makeTab(const gfx::Rect& frame, const char* title,
                                                     void (CameraContainerVC::*action)()) {
    // Each tab is half the screen wide. The label spans it, and the indicator, W/3 wide from W/12,
    // is centred under it: at W = 360 it runs from 30 to 150 around the tab's centre 90.
    const double W = ui::Device::screenSize().width;
    auto tab = std::make_shared<ui::View>(frame);
    tab->setBackgroundColor(gfx::Color::white());
    auto label = std::make_shared<ui::Label>(gfx::Rect(0, 12, W / 2, 20));
    label->setTag(kTabLabelTag);
    label->setText(title);
    label->setFont(gfx::Font::boldSystem(14));
    label->setTextAlignment(gfx::TextAlignment::Center);
    tab->addSubview(label);
    auto indicator = std::make_shared<ui::View>(gfx::Rect(W / 12, 41, W / 3, 3));
    indicator->setTag(kTabIndicatorTag);
    indicator->setBackgroundColor(containerAccent());
    tab->addSubview(indicator);
    // The tap holds the controller only weakly and calls the member action only when the tap has
    // ended.
    tab->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        base::weakly(self(), [action](CameraContainerVC& c, ui::GestureRecognizer& g) {
            if (g.state() == ui::GestureState::Ended) (c.*action)();
        })));
    return tab;
}

void CameraContainerVC::viewDidLoad() {
    const gfx::Size screen = ui::Device::screenSize();
    const double W = screen.width, H = screen.height, s = ui::Device::screenScale();
    auto root = view();
    root->setFrame({0, 0, W, H});
    root->setBackgroundColor(gfx::Color::white());
    auto me = self();

    auto topBar = std::make_shared<ui::View>(gfx::Rect(0, 0, W, 50));
    topBar->setBackgroundColor(gfx::Color::white());
    // One physical pixel high at the bottom of the 50-point bar: at scale 2 it is 0.5 points tall
    // at y 49.5.
    auto hairline = std::make_shared<ui::View>(gfx::Rect(0, 50 - 1 / s, W, 1 / s));
    hairline->setBackgroundColor(gfx::Color::fromRGB255(223, 223, 223));
    topBar->addSubview(hairline);
    auto title = std::make_shared<ui::Label>(gfx::Rect((W - 60) / 2, 0, 60, 50));
    title->setText("拍照");
    title->setFont(gfx::Font::boldSystem(17));
    title->setTextColor(containerDark());
    title->setTextAlignment(gfx::TextAlignment::Center);
    topBar->addSubview(title);

    // Stops just above the hairline so the line stays visible; setBottomFlag hides this view on
    // the capture page.
    libraryTopControlView_ = std::make_shared<ui::View>(gfx::Rect(0, 0, W, 50 - 1 / s));
    libraryTopControlView_->setBackgroundColor(gfx::Color::white());
    selectLibraryGroupBtn_ = SelectLibraryGroupView::initWithCenter({W / 2, 25}, 50);
    // Stays hidden until cameraLibrarySelectGroup reports an album.
    selectLibraryGroupBtn_->setHidden(true);
    selectLibraryGroupBtn_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        base::weakly(me, [](CameraContainerVC& c, ui::GestureRecognizer& g) {
            if (g.state() == ui::GestureState::Ended) c.showLibraryGroupsEvent();
        })));
    libraryTopControlView_->addSubview(selectLibraryGroupBtn_);
    nextBtn_ = std::make_shared<ui::Button>(gfx::Rect(W - 70, 0, 60, 50));
    nextBtn_->setTitle("下一步", ui::ControlStateNormal);
    nextBtn_->titleLabel()->setFont(gfx::Font::boldSystem(17));
    nextBtn_->setTitleColor(containerAccent(), ui::ControlStateNormal);
    nextBtn_->addTarget(ui::ControlEventTouchUpInside,
                        base::weakly(me, [](CameraContainerVC& c, ui::Control&) { c.libraryNextStep(); }));
    libraryTopControlView_->addSubview(nextBtn_);
    topBar->addSubview(libraryTopControlView_);

    cancelBtn_ = std::make_shared<ui::Button>(gfx::Rect(0, 0, 50, 50));
    cancelBtn_->setImage(gfx::Image::named("cancelBtn"), ui::ControlStateNormal);
    cancelBtn_->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    cancelBtn_->addTarget(ui::ControlEventTouchUpInside,
                          base::weakly(me, [](CameraContainerVC& c, ui::Control&) { c.finish(); }));
    topBar->addSubview(cancelBtn_);
    root->addSubview(topBar);

    // The height left between the 50-point top bar and the 44-point bottom bar.
    const double pageHeight = H - 94;
    containerScrollView_ = std::make_shared<ui::ScrollView>(gfx::Rect(0, 50, W, pageHeight));
    containerScrollView_->setContentSize({2 * W, pageHeight});
    containerScrollView_->setPagingEnabled(true);
    containerScrollView_->setBounces(false);
    containerScrollView_->setShowsHorizontalScrollIndicator(false);
    containerScrollView_->setScrollsToTop(false);
    // Paging is on but dragging is off, so the page changes only through the tabs,
    // cameraOpenLibrary and the switch methods.
    containerScrollView_->setScrollEnabled(false);
    containerScrollView_->setDelegate(
        std::weak_ptr<ui::ScrollViewDelegate>(std::static_pointer_cast<ui::ScrollViewDelegate>(me)));
    root->addSubview(containerScrollView_);

    auto bottomBar = std::make_shared<ui::View>(gfx::Rect(0, H - 44, W, 44));
    bottomBar->setBackgroundColor(gfx::Color::white());
    bottomLeftView_ = makeTab({0, 0, W / 2, 44}, "相簿", &CameraContainerVC::switchToLibrary);
    bottomRightView_ = makeTab({W / 2, 0, W / 2, 44}, "拍照", &CameraContainerVC::switchToCamera);
    bottomBar->addSubview(bottomLeftView_);
    bottomBar->addSubview(bottomRightView_);
    root->addSubview(bottomBar);

    // The library page sits at x 0 and the capture page at x W, matching page indices 0 and 1.
    libraryVC_ = CameraLibraryVC::initWithFrame({0, 0, W, pageHeight});
    libraryVC_->setDelegate(
        std::weak_ptr<CameraLibraryGroupDelegate>(std::static_pointer_cast<CameraLibraryGroupDelegate>(me)));
    addChildViewController(libraryVC_);
    containerScrollView_->addSubview(libraryVC_->view());
    libraryVC_->didMoveToParentViewController(this);

    auto camera = CameraVC::initWithFrame({W, 0, W, pageHeight});
    camera->setCompleteDelegate(std::weak_ptr<cameraCompleteTakingPhotoDelegate>(
        std::static_pointer_cast<cameraCompleteTakingPhotoDelegate>(me)));
    addChildViewController(camera);
    containerScrollView_->addSubview(camera->view());
    camera->didMoveToParentViewController(this);
    // Held weakly; cameraVC() gives null once nothing else keeps the capture controller.
    cameraVC_ = camera;

    // Starts on the library so that switchToCamera's guard lets a start page of 1 move across.
    currentPageIndex_ = 0;
    setBottomFlag(0);
    if (startPage_ == 1) switchToCamera();
}

void CameraContainerVC::setBottomFlag(long flag) {
    // Finds the tab's label and indicator by their tags; a missing one is skipped.
    auto paint = [](const std::shared_ptr<ui::View>& tab, bool on) {
        if (auto label = std::dynamic_pointer_cast<ui::Label>(tab->viewWithTag(kTabLabelTag))) {
            label->setTextColor(on ? containerAccent() : containerDark());
        }
        if (auto indicator = tab->viewWithTag(kTabIndicatorTag)) indicator->setHidden(!on);
    };
    // Any flag but 1 counts as the library page.
    paint(bottomLeftView_, flag != 1);
    paint(bottomRightView_, flag == 1);
    libraryTopControlView_->setHidden(flag == 1);
}

void CameraContainerVC::switchToCamera() {
    // Does nothing unless on the library page; the jump is not animated and keeps the vertical
    // offset.
    if (currentPageIndex_ != 0) return;
    containerScrollView_->setContentOffset({ui::Device::screenSize().width, containerScrollView_->contentOffset().y},
                                           false);
    currentPageIndex_ = 1;
    setBottomFlag(1);
}

void CameraContainerVC::switchToLibrary() {
    // Does nothing unless on the capture page.
    if (currentPageIndex_ != 1) return;
    containerScrollView_->setContentOffset({0, containerScrollView_->contentOffset().y}, false);
    currentPageIndex_ = 0;
    setBottomFlag(0);
}

void CameraContainerVC::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    const double width = scrollView.frame().width();
    // A zero-width frame would divide by zero, so it is ignored.
    if (width <= 0) return;
    // Truncates to a page index: offset 375 over width 375 gives 1. Any result other than 0 or 1
    // leaves the state untouched.
    const long page = static_cast<long>(scrollView.contentOffset().x / width);
    if (page == 1 || page == 0) {
        currentPageIndex_ = page;
        setBottomFlag(page);
    }
}

void CameraContainerVC::showLibraryGroupsEvent() {
    const gfx::Size screen = ui::Device::screenSize();
    const double W = screen.width, H = screen.height;
    auto cancel = cancelBtn_, next = nextBtn_;
    // Toggles the list: with none shown it opens one, and with one shown it closes it.
    if (!groupsVC_) {
        selectLibraryGroupBtn_->beginOpenLibraryAnimation();
        // Starts just below the screen at y H and is H - 50 tall; moving it up by its height
        // leaves it at y 50, under the top bar.
        groupsVC_ = CameraLibraryGroupsVC::initWithFrame({0, H, W, H - 50}, libraryVC_->getAllGroup());
        groupsVC_->setDelegate(std::weak_ptr<CameraLibraryDelegate>(std::static_pointer_cast<CameraLibraryDelegate>(self())));
        addChildViewController(groupsVC_);
        view()->addSubview(groupsVC_->view());
        groupsVC_->didMoveToParentViewController(this);
        view()->bringSubviewToFront(groupsVC_->view().get());
        // Full opacity first so the fade-out starts from shown buttons; they are hidden only once
        // the slide ends.
        cancel->setAlpha(1);
        next->setAlpha(1);
        auto list = groupsVC_->view();
        ui::View::animate(
            kGroupsDuration, 0, 0,
            [list, cancel, next] {
                gfx::Rect f = list->frame();
                f.origin.y -= f.height();
                list->setFrame(f);
                cancel->setAlpha(0);
                next->setAlpha(0);
            },
            [cancel, next](bool) {
                cancel->setHidden(true);
                next->setHidden(true);
            });
        return;
    }
    selectLibraryGroupBtn_->beginCloseLibraryAnimation();
    // Unhidden at zero opacity so they fade back in while the list slides down to y H.
    cancel->setHidden(false);
    next->setHidden(false);
    cancel->setAlpha(0);
    next->setAlpha(0);
    auto list = groupsVC_;
    auto weak = std::weak_ptr<CameraContainerVC>(self());
    ui::View::animate(
        kGroupsDuration, 0, 0,
        [list, cancel, next, H] {
            gfx::Rect f = list->view()->frame();
            f.origin.y = H;
            list->view()->setFrame(f);
            cancel->setAlpha(1);
            next->setAlpha(1);
        },
        [list, cancel, next, weak](bool) {
            cancel->setHidden(false);
            next->setHidden(false);
            list->willMoveToParentViewController(nullptr);
            list->view()->removeFromSuperview();
            list->removeFromParentViewController();
            // The list is detached in the completion; groupsVC_ is cleared only if the controller
            // still lives and still points at this list.
            if (auto c = weak.lock(); c && c->groupsVC_ == list) c->groupsVC_.reset();
        });
}

void CameraContainerVC::libraryNextStep() {
    base::Log::line("click next crop");
    // Asks the library page to crop its current selection.
    libraryVC_->cropPictureEvent();
}

void CameraContainerVC::groupDidSelectedIndex(long, const media::AssetsGroupPtr& assetsGroup) {
    // A null album yields an empty name and id.
    const std::string name = assetsGroup ? assetsGroup->name() : std::string();
    const std::string id = assetsGroup ? assetsGroup->persistentID() : std::string();
    selectLibraryGroupBtn_->setGroupName(name);
    libraryVC_->reloadCollectionDataFromOtherVC(id);
    // With the list open, this call closes it.
    showLibraryGroupsEvent();
}

void CameraContainerVC::cameraLibrarySelectGroup(const media::AssetsGroupPtr& group) {
    selectLibraryGroupBtn_->setGroupName(group ? group->name() : std::string());
    selectLibraryGroupBtn_->setHidden(false);
}

void CameraContainerVC::openEditor(const gfx::Image& picture, bool keepLayers) {
    // The crop path reuses the existing editor when it reports isChangeBackImage, swapping only
    // its background; every other case builds a fresh editor.
    if (keepLayers && editVC_ && editVC_->isChangeBackImage()) {
        editVC_->changeBackImage(picture);
    } else {
        editVC_ = std::make_shared<CameraEditPictureVC>();
        editVC_->setPictureImage(picture);
    }
    editVC_->setHuaTiData(huaTiData_);
    // Without a navigation controller the editor is prepared but not shown.
    if (auto nav = navigationController()) nav->pushViewController(editVC_, true);
}

void CameraContainerVC::cameracompleteCropPhoto(const gfx::Image& picture) { openEditor(picture, true); }

// A new capture always starts a fresh editor.
void CameraContainerVC::cameraTakePhoto(const gfx::Image& picture) { openEditor(picture, false); }

void CameraContainerVC::finish() {
    auto& state = AppState::shared();
    // Clears the three shared state values to zero before closing the flow.
    state.downloadedExpCatId = 0;
    state.downloadedExpKindId = 0;
    state.setExpKindId = 0.0;
    dismissViewControllerAnimated(true);
}
