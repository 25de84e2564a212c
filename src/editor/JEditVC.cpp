/*
 * Drives the photo editor screen. A picture handed in through setImage or setIntake is scaled to a
 * kPictureSide square, passed through a JPEG round trip and paired with a blurred backdrop, then
 * shown under the layer view once the view exists. viewDidLoad builds the backdrop, the back and
 * next buttons, the square canvas and a five-button tool bar whose buttons call the insert
 * methods. Each of those opens a child picker (frames, text styles) or a presented sticker picker,
 * and the picker's delegate callbacks come back here to change the layer view and close the
 * picker. Next takes the layers out of edit mode, waits kMergeDelay, merges the canvas at full
 * size and pushes the upload screen with the result.
 */
#include "editor/JEditVC.h"

#include <cmath>

#include "canvas/CanvasMerge.h"
#include "canvas/JEditView.h"
#include "canvas/VidOraEditView.h"
#include "editor/CameraNavigationC.h"
#include "editor/EditPictureBottomBarBtn.h"
#include "editor/JCameraVC.h"
#include "platform/base/Log.h"
#include "platform/base/ResetHooks.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/ImageEffects.h"
#include "platform/gfx/Jpeg.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBar.h"
#include "stickers/shop/JCollectionVC.h"
#include "stickers/store/ZPCameraUtil.h"

namespace {

// Holds the one shared editor in a function-local static, so myEditVC and its reset hook both
// reach the same slot.
std::shared_ptr<JEditVC>& sharedEditVC() {
    static std::shared_ptr<JEditVC> instance;
    return instance;
}

}  // namespace

JEditVC::JEditVC() { setHidesBottomBarWhenPushed(true); }

JEditVC::~JEditVC() = default;

std::shared_ptr<JEditVC> JEditVC::myEditVC() {
    // The static initializer runs once, so the reset hook is registered only on the first call and
    // repeated calls add no more hooks. The hook empties the slot, so the next call builds a fresh
    // editor.
    static const bool hooked = [] {
        base::addResetHook([] { sharedEditVC().reset(); });
        return true;
    }();
    (void)hooked;
    auto& instance = sharedEditVC();
    if (!instance) {
        // The registered screen is preferred. If the registry makes nothing, or something that is
        // not a JEditVC, the cast yields null and a plain instance is built instead.
        instance = std::dynamic_pointer_cast<JEditVC>(ui::ScreenRegistry::shared().make(kStoryboard, kIdentifier));
        if (!instance) instance = std::make_shared<JEditVC>();
    }
    return instance;
}

// Gives callers a shared_ptr to this editor, which works only while the editor is already owned
// through a shared_ptr. The cast is static because the object is known to be a JEditVC.
std::shared_ptr<JEditVC> JEditVC::self() { return std::static_pointer_cast<JEditVC>(shared_from_this()); }

// If scaling fails, the image stays empty. If only the JPEG encode or decode fails, the scaled
// picture is kept, so out.image is empty only when scaling itself gave nothing.
JEditVC::Intake JEditVC::intake(const gfx::Image& picture) {
    Intake out;
    const gfx::Image scaled =
        ZPCameraUtil::imageWithImage(picture, {static_cast<double>(kPictureSide), static_cast<double>(kPictureSide)});
    const gfx::Image decoded = scaled ? gfx::Jpeg::decode(gfx::Jpeg::encode(scaled, kIntakeQuality)) : gfx::Image();
    out.image = decoded ? decoded : scaled;
    // The backdrop is blurred from a quarter-size copy (the same points at a quarter of the
    // scale): the blur smooths away what the other pixels hold, and blurring all 1200 × 1200
    // of them held the main thread some 100 ms as the editor opened.
    gfx::Image small;
    // Keeps the point size and divides the scale by kBackdropReduction, so a scale-1 picture
    // becomes scale 0.25.
    if (out.image) small = out.image.scaledToSize(out.image.size(), out.image.scale() / kBackdropReduction);
    // The blur runs only on a non-empty copy. Otherwise the backdrop stays empty, and showImage
    // later gives the ground-glass view an empty image.
    if (small) out.backdrop = gfx::ImageEffects::blur(small, 10, gfx::Color(0, 0, 0, 0.6), 1.0);
    return out;
}

void JEditVC::setImage(const gfx::Image& picture) { setIntake(intake(picture)); }

// Takes the Intake by value and moves out of it. Before the view is loaded, the pieces only wait
// in the fields; viewDidLoad calls showImage, so a picture set early still appears.
void JEditVC::setIntake(Intake ready) {
    image_ = std::move(ready.image);
    backdrop_ = std::move(ready.backdrop);
    if (isViewLoaded()) showImage();
}

void JEditVC::showImage() {
    // editView_ is taken from canvasView_ in viewDidLoad after groundGlassView_ is made, so a
    // non-null editView_ means all three views exist.
    if (!editView_) return;
    editView_->setBackgroundImage(image_);
    // The picture itself under the layers, so the screen and the merge both show it.
    canvasView_->setPictureImage(image_);
    groundGlassView_->setImage(backdrop_);
}

// Builds tool button k of five, each a fifth of the screen width. On a 375-point screen, button 2
// sits at x 150 and is 75 wide and 64 high. The member pointer is captured and called on the
// editor the callback receives.
std::shared_ptr<EditPictureBottomBarBtn> JEditVC::makeTool(int k, const char* title, const char* picture,
                                                           void (JEditVC::*action)()) {
    const gfx::Size screen = ui::Device::screenSize();
    auto button = std::make_shared<EditPictureBottomBarBtn>(gfx::Rect(k * screen.width / 5, 0, screen.width / 5, 64));
    button->pictureImage()->setImage(gfx::Image::named(picture));
    button->textLabel()->setText(title);
    button->addTarget(ui::ControlEventTouchUpInside,
                      base::weakly(self(), [action](JEditVC& s, ui::Control&) { (s.*action)(); }));
    return button;
}

// Builds the views in stacking order: the full-screen backdrop first so everything lies above it,
// then the buttons, the square canvas at y 64 and the 64-point tool bar at the bottom. showImage
// runs last because it needs the canvas, the layer view and the backdrop view.
void JEditVC::viewDidLoad() {
    const gfx::Size screen = ui::Device::screenSize();
    const double W = screen.width, H = screen.height;
    auto root = view();
    root->setBackgroundColor(gfx::Color::fromRGB255(241, 241, 241));
    groundGlassView_ = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, W, H));
    groundGlassView_->setContentMode(ui::ContentMode::ScaleAspectFill);
    groundGlassView_->setClipsToBounds(true);
    root->addSubview(groundGlassView_);

    backBtn_ = std::make_shared<ui::Button>(gfx::Rect(0, 7, 50, 50));
    // It sits on the darkened, blurred photo: the flow's light round back button, as on the
    // camera and the framing screen (the single-picture editor's dark one is for its white bar).
    backBtn_->setImage(gfx::Image::named("JcameraBackBtn"), ui::ControlStateNormal);
    backBtn_->addTarget(ui::ControlEventTouchUpInside, base::weakly(self(), [](JEditVC& s, ui::Control&) { s.backBtnPressed(); }),
                        "backBtnPressed:");
    nextBtn_ = std::make_shared<ui::Button>(gfx::Rect(W - 80, 14, 70, 36));
    nextBtn_->setTitle("下一步", ui::ControlStateNormal);
    nextBtn_->setTitleColor(gfx::Color::white(), ui::ControlStateNormal);
    nextBtn_->setBackgroundColor(gfx::Color::fromRGB255(247, 122, 107));
    nextBtn_->addTarget(ui::ControlEventTouchUpInside, base::weakly(self(), [](JEditVC& s, ui::Control&) { s.nextBtnPressed(); }),
                        "nextBtnPressed:");
    root->addSubview(backBtn_);
    root->addSubview(nextBtn_);

    // The canvas is a screen-width square under the 64-point top strip. Its merge size is the same
    // kPictureSide that mergedImage later passes to the merge.
    canvasView_ = std::make_shared<VidOraEditView>(gfx::Rect(0, 64, W, W));
    canvasView_->setClipsToBounds(true);
    canvasView_->setMergePixelSize(kPictureSide, kPictureSide);
    editView_ = canvasView_->jEditView();
    root->addSubview(canvasView_);

    auto bottomBar = std::make_shared<ui::View>(gfx::Rect(0, H - 64, W, 64));
    bottomBar->setBackgroundColor(gfx::Color::white());
    bottomBar->addSubview(makeTool(0, "相框", "add_frame_nor.png", &JEditVC::insertRahmen));
    bottomBar->addSubview(makeTool(1, "文字", "add_text_nor.png", &JEditVC::insertText));
    bottomBar->addSubview(makeTool(2, "贴纸", "add_emotion_nor.png", &JEditVC::insertFace));
    bottomBar->addSubview(makeTool(3, "滤镜", "add_filter_nor.png", &JEditVC::insertFilter));
    bottomBar->addSubview(makeTool(4, "更多", "add_other_nor.png", &JEditVC::showMore));
    root->addSubview(bottomBar);

    showImage();
    // The token is kept in a field for the editor's lifetime. Each post of kClearAllNotification
    // runs clearAll.
    clearObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        kClearAllNotification, base::weakly(self(), [](JEditVC& s, const base::Notification&) { s.clearAll(); }));
}

// Each appearance hides the tab bar and the navigation bar and puts a fresh, empty frame layer on
// the layer view. As a result, a frame chosen earlier is gone once the screen is left and shown
// again.
void JEditVC::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(true);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
    addFrameLayer();
}

void JEditVC::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    removeFrameLayer();
}

// Removes any earlier frame view first, so only one sits on editView_. The new view is a
// screen-width square with touches off, so taps reach the layers beneath it. Without editView_,
// the view is made and stored but not added.
void JEditVC::addFrameLayer() {
    removeFrameLayer();
    const double S = ui::Device::screenSize().width;
    myDefaultRahmenIV_ = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, S, S));
    myDefaultRahmenIV_->setUserInteractionEnabled(false);
    if (editView_) editView_->addSubview(myDefaultRahmenIV_);
}

void JEditVC::removeFrameLayer() {
    if (myDefaultRahmenIV_) myDefaultRahmenIV_->removeFromSuperview();
}

// ---- frames

void JEditVC::insertRahmen() {
    // Each tap makes a new picker and replaces the earlier one. The steps follow child containment
    // order: add the child, put its view in the hierarchy, then call
    // didMoveToParentViewController. removeRahmenView undoes this in reverse.
    rahmenVC_ = std::dynamic_pointer_cast<JRahmenVC>(ui::ScreenRegistry::shared().make(JRahmenVC::kStoryboard, JRahmenVC::kIdentifier));
    if (!rahmenVC_) rahmenVC_ = std::make_shared<JRahmenVC>();
    addChildViewController(rahmenVC_);
    rahmenVC_->setMyDelegate(std::static_pointer_cast<JRahmenVCProtocol>(self()));
    rahmenVC_->setDefaultImage(image_);
    auto pickerView = rahmenVC_->view();
    pickerView->setBackgroundColor(gfx::Color::clear());
    pickerView->setFrame({{0, 0}, view()->frame().size});
    view()->addSubview(pickerView);
    rahmenVC_->didMoveToParentViewController(this);
    // Kept so removeRahmenView can take the picker view off screen.
    myRahmenChoose_ = pickerView;
}

// The name "0" clears the frame; any other name is loaded as a named image and fitted inside the
// square. Nothing happens while there is no frame layer.
void JEditVC::changeRahmenInEditView(const std::string& rahmenName) {
    if (!myDefaultRahmenIV_) return;
    if (rahmenName == "0") {
        myDefaultRahmenIV_->setImage({});
        return;
    }
    myDefaultRahmenIV_->setClipsToBounds(true);
    myDefaultRahmenIV_->setContentMode(ui::ContentMode::ScaleAspectFit);
    myDefaultRahmenIV_->setImage(gfx::Image::named(rahmenName));
}

// The picker view leaves the screen first, then the child is detached. rahmenVC_ itself stays
// until the next insertRahmen replaces it.
void JEditVC::removeRahmenView() {
    if (myRahmenChoose_) myRahmenChoose_->removeFromSuperview();
    myRahmenChoose_.reset();
    if (rahmenVC_) {
        rahmenVC_->willMoveToParentViewController(nullptr);
        rahmenVC_->removeFromParentViewController();
    }
}

// ---- text frames

void JEditVC::insertText() {
    // V and H are the root view's width and height. The chooser panel starts just below the bottom
    // edge, at y H, and slides up from there.
    const auto V = static_cast<double>(static_cast<float>(view()->frame().width()));
    const auto H = static_cast<double>(static_cast<float>(view()->frame().height()));
    textChooseVC_ = std::dynamic_pointer_cast<JTextChooseVC>(
        ui::ScreenRegistry::shared().make(JTextChooseVC::kStoryboard, JTextChooseVC::kIdentifier));
    if (!textChooseVC_) textChooseVC_ = std::make_shared<JTextChooseVC>();
    addChildViewController(textChooseVC_);
    textChooseVC_->setMyDelegate(std::static_pointer_cast<JTextChooseVCProtocol>(self()));
    auto chooser = textChooseVC_->view();
    chooser->setBackgroundColor(gfx::Color::clear());
    chooser->setFrame({0, H, V, JTextChooseVC::kPanelHeight});
    chooser->setUserInteractionEnabled(true);
    // A clear overlay the size of the screen holds the panel, and a tap on the overlay calls
    // tapCloseTextChoose.
    myShowTextChoose_ = std::make_shared<ui::View>(gfx::Rect(0, 0, V, H));
    myShowTextChoose_->setBackgroundColor(gfx::Color::clear());
    myShowTextChoose_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
        base::weakly(self(), [](JEditVC& s, ui::GestureRecognizer&) { s.tapCloseTextChoose(); })));
    myShowTextChoose_->addSubview(chooser);
    view()->addSubview(myShowTextChoose_);
    textChooseVC_->didMoveToParentViewController(this);
    // Moves the panel from y H to H minus kPanelHeight over kTextChooseDuration. For example, with
    // H 667 and a 200-point panel, it ends at y 467.
    ui::View::animate(kTextChooseDuration, [chooser, V, H] {
        chooser->setFrame({0, H - JTextChooseVC::kPanelHeight, V, JTextChooseVC::kPanelHeight});
    });
}

// Runs both on an overlay tap and after a style is chosen. Removing the overlay takes the panel
// with it, since the panel is its subview.
void JEditVC::tapCloseTextChoose() {
    if (myShowTextChoose_) myShowTextChoose_->removeFromSuperview();
    myShowTextChoose_.reset();
    if (textChooseVC_) {
        textChooseVC_->willMoveToParentViewController(nullptr);
        textChooseVC_->removeFromParentViewController();
    }
}

// With no editView_, only the closing happens.
void JEditVC::addTextStyle(int64_t style) {
    if (editView_) editView_->addTextFrame(style);
    tapCloseTextChoose();
}

// The four buttons map to style codes 2, 1, 3 and 4 as written; what each code draws is decided by
// JEditView::addTextFrame.
void JEditVC::clickNoneModelText() { addTextStyle(2); }
void JEditVC::clickNormalModelText() { addTextStyle(1); }
void JEditVC::clickPinkCornerModelText() { addTextStyle(3); }
void JEditVC::clickPicCornerModelText() { addTextStyle(4); }

// ---- stickers

void JEditVC::insertFace() {
    // Each tap makes a new picker and replaces the one held in myExpressionVC_.
    myExpressionVC_ = std::make_shared<ExpressionVC>();
    // The editor hears the chosen sticker (the picker only tells its delegate). The picker
    // closes itself by dismissal, so it comes presented in the flow's navigation controller.
    myExpressionVC_->setExpressionDelegate(std::static_pointer_cast<ExpressionVCProtocol>(self()));
    // Presented without animation, wrapped in a CameraNavigationC.
    presentViewController(std::make_shared<CameraNavigationC>(myExpressionVC_), false);
}

// Both sticker callbacks end in shouldAddExpression.
void JEditVC::shouldGetExpression(const gfx::Image& image) { shouldAddExpression(image); }

// Made once and then reused. If the registry cannot make a JCollectionVC, nothing is shown and
// collectionVC_ stays null, so the next call tries again.
void JEditVC::showCollectionVC() {
    if (!collectionVC_) {
        collectionVC_ = std::dynamic_pointer_cast<JCollectionVC>(ui::ScreenRegistry::shared().make("cameraTool", "JCollectionVC"));
        if (!collectionVC_) return;
        collectionVC_->setDelegate(std::static_pointer_cast<JCollectionVCProtocol>(self()));
    }
    collectionVC_->showCollectionViewHalfInView(view());
}

// An empty image adds nothing, but the panel is still hidden if one exists.
void JEditVC::shouldAddExpression(const gfx::Image& image) {
    if (editView_ && image) editView_->addExpression(image);
    if (collectionVC_) collectionVC_->hideCollectionView();
}

// Made once by the registry and pushed on every call. Nothing is pushed without a navigation
// controller or when the registry made nothing.
void JEditVC::didPressDownloadBtn() {
    if (!downloadVC_) downloadVC_ = ui::ScreenRegistry::shared().make("cameraTool", "JDownloadVC");
    if (auto nav = navigationController(); nav && downloadVC_) nav->pushViewController(downloadVC_, true);
}

// ---- more

void JEditVC::showMore() {
    // The choice arrives in didDismissWithButtonIndex, which matches the buttons by title rather
    // than by index.
    auto sheet = std::make_shared<ui::ActionSheet>("", std::static_pointer_cast<ui::ActionSheetDelegate>(self()), "取消", "",
                                                   std::vector<std::string>{"更换背景", "清除控件"});
    sheet->showInView(view().get());
}

// A negative or cancel index does nothing, and so does any unknown title. Clearing also rebuilds
// the frame layer as an empty one. Changing the background posts kShowCameraNotification and pops
// back to the first JCameraVC on the stack, flagged to return here. With no camera on the stack,
// only the notification goes out.
void JEditVC::didDismissWithButtonIndex(ui::ActionSheet& actionSheet, long buttonIndex) {
    if (buttonIndex < 0 || buttonIndex == actionSheet.cancelButtonIndex()) return;
    const std::string title = actionSheet.buttonTitleAtIndex(buttonIndex);
    if (title == "清除控件") {
        if (editView_) editView_->clearAll();
        addFrameLayer();
        return;
    }
    if (title != "更换背景") return;
    base::NotificationCenter::defaultCenter().post(kShowCameraNotification);
    auto nav = navigationController();
    auto camera = nav ? nav->firstViewControllerOfType<JCameraVC>() : nullptr;
    if (!camera) return;
    camera->setShouldBackToEditVC(true);
    nav->popToViewController(camera.get(), false);
}

// ---- back and next

void JEditVC::backBtnPressed() {
    // Asks for confirmation; the answer comes to willDismissWithButtonIndex.
    auto alert = std::make_shared<ui::AlertView>("", "是否放弃编辑", std::static_pointer_cast<ui::AlertViewDelegate>(self()), "否",
                                                 std::vector<std::string>{"是"});
    alert->show();
}

// Any button other than cancel leaves the edit, and the frame layer is taken off first. On a
// screen under 500 points high whose fromVC is a JCameraVC, the camera is only refreshed and
// nothing is popped. Otherwise the camera notification is posted and this screen is popped if it
// is on the stack.
void JEditVC::willDismissWithButtonIndex(ui::AlertView& alertView, long buttonIndex) {
    if (buttonIndex == alertView.cancelButtonIndex() || buttonIndex < 0) return;
    if (myDefaultRahmenIV_) myDefaultRahmenIV_->removeFromSuperview();
    auto camera = std::dynamic_pointer_cast<JCameraVC>(fromVC());
    if (ui::Device::screenBounds().height() < 500 && camera) {
        camera->refresh();
        return;
    }
    base::NotificationCenter::defaultCenter().post(kShowCameraNotification);
    if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
}

// The layers leave edit mode before they are merged. The merge runs kMergeDelay (0.2 s) later on
// the main run loop.
void JEditVC::nextBtnPressed() {
    if (editView_) editView_->clearAllEditMode();
    base::RunLoop::main().after(kMergeDelay, base::weakly(self(), [](JEditVC& s) { s.save(); }));
}

// Empty before viewDidLoad. The merge gets the canvas, a 1200 × 1200 size and the stored picture.
gfx::Image JEditVC::mergedImage() {
    if (!canvasView_) return {};
    return canvas::mergeCanvas(*canvasView_, kPictureSide, kPictureSide, image_);
}

// A failed merge is logged and nothing is pushed. The upload screen receives the comic by
// key-value setting under "image". If the registry has no such screen, save stops without a log.
void JEditVC::save() {
    const gfx::Image comic = mergedImage();
    if (!comic) {
        base::Log::line("JEditVC: the comic could not be merged");
        return;
    }
    auto upload = ui::ScreenRegistry::shared().make(kStoryboard, kUploadIdentifier);
    if (!upload) return;
    ui::setValueForKey(upload.get(), "image", std::any(comic));
    if (auto nav = navigationController()) nav->pushViewController(upload, true);
}

// Unlike the action sheet's clear choice, this does not rebuild the frame layer.
void JEditVC::clearAll() {
    if (editView_) editView_->clearAll();
}
