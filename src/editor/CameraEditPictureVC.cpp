/*
 * Builds and runs the single-picture editor screen: a white top bar with back and next, a
 * five-tool bottom bar, and a middle area that holds the square canvas with a panel strip beneath
 * it. The received picture is redrawn to a kPictureSide square on a background queue. Only the
 * newest redraw, checked against redrawGeneration_, replaces pictureImage_ on the main queue, and
 * after that the filter tool is enabled. The filter, frame and text-bubble strips are tracked by
 * selectedBottomMode_: opening one closes the open one through closeOpenPanel, and tapping the
 * open tool's button again closes it. Stickers arrive from a presented picker stack, either
 * through the delegate call or through a notification. Next clears the edit modes, waits
 * kMergeDelay, merges the canvas into a JPEG, decodes it and pushes the publish form with it.
 */
#include "editor/CameraEditPictureVC.h"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "canvas/CanvasMerge.h"
#include "canvas/VidOraEditView.h"
#include "editor/PictureRedraw.h"
#include "editor/CameraNavigationC.h"
#include "model/AppState.h"
#include "model/HuaTiShouYeCellData.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Jpeg.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenRegistry.h"
#include "stickers/store/ExpressionDataBaseHelper.h"

namespace {

const gfx::Color kEditorAccent = gfx::Color::fromRGB255(247, 122, 107);
constexpr const char* kStickerNotification = "NOTICE_TIE_TIE_ZHAO_PIAN";

// A theme-context value as a whole number: numbers as they are, texts when they hold one.
int64_t editorThemeInt(const nlohmann::json& dict, const char* key) {
    if (!dict.is_object()) return 0;
    const auto it = dict.find(key);
    if (it == dict.end()) return 0;
    if (it->is_number_integer()) return it->get<int64_t>();
    // Non-integral numbers truncate toward zero, so 3.9 gives 3 and -3.9 gives -3.
    if (it->is_number()) return static_cast<int64_t>(it->get<double>());
    if (it->is_string()) {
        long long v = 0;
        // %lld skips leading whitespace and reads only a leading integer, so "12abc" gives 12 and
        // " 7" gives 7. Text that does not start with a number gives 0.
        return std::sscanf(it->get_ref<const std::string&>().c_str(), "%lld", &v) == 1 ? v : 0;
    }
    return 0;
}

}  // namespace

CameraEditPictureVC::CameraEditPictureVC() = default;

CameraEditPictureVC::~CameraEditPictureVC() = default;

std::shared_ptr<CameraEditPictureVC> CameraEditPictureVC::self() {
    // The cast relies on the editor already being owned by a shared_ptr. Every weak handler and
    // delegate registration below goes through this.
    return std::static_pointer_cast<CameraEditPictureVC>(shared_from_this());
}

bool CameraEditPictureVC::setValueForKey(const std::string& key, const std::any& value) {
    if (key == "pictureImage") return ui::anyValue(value, pictureImage_);
    if (key == "huaTiData") return ui::anyValue(value, huaTiData_);
    // Any other key returns false. For the two known keys, the result is whatever ui::anyValue
    // reports.
    return false;
}

std::shared_ptr<EditPictureBottomBarBtn> CameraEditPictureVC::makeToolButton(int k, const char* title,
                                                                             const char* picture,
                                                                             void (CameraEditPictureVC::*action)()) {
    const double W = ui::Device::screenSize().width;
    // The bar is split into five equal slots. With W = 375, k = 2 gives x = 150 and width 75, and
    // the 64-point height fills the bottom bar.
    auto button = std::make_shared<EditPictureBottomBarBtn>(gfx::Rect(k * W / 5, 0, W / 5, 64));
    button->pictureImage()->setImage(gfx::Image::named(picture));
    button->textLabel()->setText(title);
    // The stored member-function pointer is invoked on the editor that base::weakly hands to the
    // closure, so one lambda shape serves all five tools.
    button->addTarget(ui::ControlEventTouchUpInside, base::weakly(self(), [action](CameraEditPictureVC& s, ui::Control&) {
                          (s.*action)();
                      }));
    return button;
}

void CameraEditPictureVC::viewDidLoad() {
    const gfx::Size screen = ui::Device::screenSize();
    const double W = screen.width, H = screen.height, s = ui::Device::screenScale();
    auto root = view();
    root->setBackgroundColor(gfx::Color::black());

    auto topBar = std::make_shared<ui::View>(gfx::Rect(0, 0, W, 50));
    topBar->setBackgroundColor(gfx::Color::white());
    // 1 / s points is one device pixel. At scale 2 the line is 0.5 points tall and sits at y =
    // 49.5, along the bar's bottom edge.
    auto hairline = std::make_shared<ui::View>(gfx::Rect(0, 50 - 1 / s, W, 1 / s));
    hairline->setBackgroundColor(gfx::Color::fromRGB255(223, 223, 223));
    topBar->addSubview(hairline);
    auto back = std::make_shared<ui::Button>(gfx::Rect(0, 0, 50, 50));
    back->setImage(gfx::Image::named("backBtn"), ui::ControlStateNormal);
    back->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    back->addTarget(ui::ControlEventTouchUpInside,
                    base::weakly(self(), [](CameraEditPictureVC& e, ui::Control&) { e.finish(); }), "finish:");
    topBar->addSubview(back);
    auto next = std::make_shared<ui::Button>(gfx::Rect(W - 70, 0, 60, 50));
    next->setTitle("下一步", ui::ControlStateNormal);
    next->titleLabel()->setFont(gfx::Font::boldSystem(17));
    next->setTitleColor(kEditorAccent, ui::ControlStateNormal);
    next->addTarget(ui::ControlEventTouchUpInside,
                    base::weakly(self(), [](CameraEditPictureVC& e, ui::Control&) { e.editPictureNextStepEvent(); }),
                    "editPictureNextStepEvent:");
    topBar->addSubview(next);
    root->addSubview(topBar);

    auto bottomBar = std::make_shared<ui::View>(gfx::Rect(0, H - 64, W, 64));
    bottomBar->setBackgroundColor(gfx::Color::white());
    enterFilterBtn_ = makeToolButton(0, "滤镜", "add_filter_nor.png", &CameraEditPictureVC::enterFilterVC);
    enterExpBtn_ = makeToolButton(1, "贴纸", "add_emotion_nor.png", &CameraEditPictureVC::enterExpression);
    enterRahmenBtn_ = makeToolButton(2, "相框", "add_frame_nor.png", &CameraEditPictureVC::showRahmenEvent);
    enterDialogBtn_ = makeToolButton(3, "对话框", "add_text_nor.png", &CameraEditPictureVC::showTextDialogEvent);
    enterMoreBtn_ = makeToolButton(4, "更多", "add_other_nor.png", &CameraEditPictureVC::showMoreEvent);
    // Filter stays disabled until pictureRedrawn, so its thumbnails and filtering start from the
    // redrawn picture rather than the received one.
    enterFilterBtn_->setEnabled(false);
    for (const auto& b : {enterFilterBtn_, enterExpBtn_, enterRahmenBtn_, enterDialogBtn_, enterMoreBtn_}) {
        bottomBar->addSubview(b);
    }
    root->addSubview(bottomBar);

    // The middle area is the screen minus the 50-point top bar and the 64-point bottom bar. On a
    // 667-point-tall screen that leaves 553.
    middleViewHeight_ = H - 114;
    middleView_ = std::make_shared<ui::View>(gfx::Rect(0, 50, W, middleViewHeight_));
    middleView_->setBackgroundColor(gfx::Color::fromRGB255(241, 241, 241));
    middleView_->setClipsToBounds(true);
    root->addSubview(middleView_);
    editContainerView_ = std::make_shared<ui::View>(gfx::Rect(0, 0, W, W));
    editContainerView_->setBackgroundColor(gfx::Color::clear());
    editContainerView_->setClipsToBounds(true);
    middleView_->addSubview(editContainerView_);
    // The canvas is a W × W square at the top of the middle area; the panels use the space below
    // it.
    backEditView_ = std::make_shared<VidOraEditView>(gfx::Rect(0, 0, W, W));
    // The layer pictures of the comic's merge are drawn as edits end, not at "下一步".
    backEditView_->setMergePixelSize(kPictureSide, kPictureSide);
    editContainerView_->addSubview(backEditView_);

    // d is the height left under the square. With W = 375 and a middle of 553, d = 178, so panels
    // get exactly that space. With H = 568 the middle is 454 and d = 79, below 120, so the panel
    // height is fixed at 120 and the panel overlaps the canvas from below.
    const double d = middleViewHeight_ - W;
    screenTooSmall_ = d < 120;
    belowVidOraViewFrame_ = screenTooSmall_ ? gfx::Rect(0, W, W, 120) : gfx::Rect(0, W, W, d);

    // The received picture is shown at once, so the canvas is not empty while the redraw runs.
    backEditView_->setPictureImage(pictureImage_);
    preparePicture();

    // Two notifications feed this editor: the picker's close request, and the sticker sent from a
    // package detail screen.
    auto& center = base::NotificationCenter::defaultCenter();
    closeExpressionObserver_ =
        center.addObserver(ExpressionVC::kCloseNotification,
                           base::weakly(self(), [](CameraEditPictureVC& e, const base::Notification& n) {
                               e.shouldCloseExpression(n);
                           }));
    stickerObserver_ = center.addObserver(
        kStickerNotification,
        base::weakly(self(), [](CameraEditPictureVC& e, const base::Notification& n) { e.stickerFromDetail(n); }));
}

void CameraEditPictureVC::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // The navigation bar is hidden on every appearance, including returns from the picker or the
    // publish form; the editor's own top bar takes its place.
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(true);
        nav->navigationBar()->setHidden(true);
        nav->navigationBar()->setTranslucent(true);
    }
}

// ---- the picture

void CameraEditPictureVC::preparePicture() {
    // The picture is copied and the generation bumped before leaving the main queue. Later changes
    // to pictureImage_ therefore do not affect this redraw.
    const gfx::Image received = pictureImage_;
    const uint64_t generation = ++redrawGeneration_;
    // Held weakly so a pending redraw does not keep a closed editor alive; a result that arrives
    // after the editor is gone is dropped.
    auto weak = std::weak_ptr<CameraEditPictureVC>(self());
    base::DispatchQueue::global()->async([received, generation, weak] {
        const gfx::Image redrawn = editor::redrawSquare(received, kPictureSide);
        // The field is only ever written on the main queue: a tool reading it meanwhile sees
        // the received picture, never a half-made one.
        base::DispatchQueue::mainQueue()->async([redrawn, generation, weak] {
            auto editor = weak.lock();
            // A result from an older call is dropped. For example, generation 1 is dropped once
            // changeBackImage has made it 2, so a stale redraw cannot overwrite the newer picture.
            if (!editor || generation != editor->redrawGeneration_) return;
            editor->pictureRedrawn(redrawn);
        });
    });
}

void CameraEditPictureVC::pictureRedrawn(const gfx::Image& redrawn) {
    // An empty redraw keeps the received picture, but it is still shown and the filter tool is
    // still enabled.
    if (redrawn) pictureImage_ = redrawn;
    backEditView_->setPictureImage(pictureImage_);
    enterFilterBtn_->setEnabled(true);
    // When there is room below the canvas, the filter strip opens by itself once the picture is
    // ready. On small screens, where the strip would overlap the canvas, it waits for a tap.
    if (!screenTooSmall_) enterFilterVC();
}

void CameraEditPictureVC::changeBackImage(const gfx::Image& image) {
    pictureImage_ = image;
    // Resetting the flag ends the change-picture request made from the more sheet. Clearing
    // filteredImage_ means the new picture starts unfiltered.
    isChangeBackImage_ = false;
    filteredImage_ = {};
    // Before the view loads, only the field is set; viewDidLoad shows it and starts the redraw.
    if (!isViewLoaded()) return;
    // Filter is disabled again until the redraw of the new picture lands.
    enterFilterBtn_->setEnabled(false);
    backEditView_->setPictureImage(pictureImage_);
    preparePicture();
}

gfx::Image CameraEditPictureVC::scaleImage(const gfx::Image& image, gfx::Size finalSize) {
    base::Log::line("beigin scale");
    gfx::Image out;
    // Square sizes with a whole-number side go through the same redraw used for the picture, so
    // {100, 100} takes this path with side 100. Other sizes are drawn stretched into a scale-1
    // context.
    if (finalSize.width == finalSize.height && finalSize.width == std::floor(finalSize.width)) {
        out = editor::redrawSquare(image, static_cast<int>(finalSize.width));
    } else if (auto context = gfx::Context::create(finalSize, 1.0)) {
        context->drawImage(image, gfx::Rect(0, 0, finalSize.width, finalSize.height));
        out = context->makeImage();
    }
    base::Log::line("end scale");
    return out;
}

// ---- panels

void CameraEditPictureVC::placePanel(const std::shared_ptr<ui::ViewController>& panel) {
    // Containment order: add the child, insert its view, then call didMoveToParentViewController.
    addChildViewController(panel);
    auto panelView = panel->view();
    const gfx::Rect area = belowVidOraViewFrame_;
    // The panel is pinned to the bottom of the middle area. A height of 178 in a 553-point middle
    // gives y = 375, directly under the canvas.
    panelView->setFrame({0, middleViewHeight_ - area.height(), area.width(), area.height()});
    middleView_->addSubview(panelView);
    panel->didMoveToParentViewController(this);
}

void CameraEditPictureVC::closeOpenPanel() {
    // Calling the open tool's own toggle while its mode is still selected takes that toggle's
    // close branch: the panel is asked to finish and the mode returns to none.
    switch (selectedBottomMode_) {
        case BottomModeRahmen: showRahmenEvent(); break;
        case BottomModeFilter: enterFilterVC(); break;
        case BottomModeTextDialog: showTextDialogEvent(); break;
        default: break;
    }
}

void CameraEditPictureVC::enterFilterVC() {
    // A second tap on the open tool closes it. The pointer stays set until CameraFilterVCFinish
    // arrives after the slide-out.
    if (selectedBottomMode_ == BottomModeFilter) {
        if (filterPictureVC_) filterPictureVC_->finish();
        selectedBottomMode_ = BottomModeNone;
        return;
    }
    closeOpenPanel();
    selectedBottomMode_ = BottomModeFilter;
    filterPictureVC_ =
        CameraFilterPictureVC::initWithFilter(belowVidOraViewFrame_, scaleImage(pictureImage_, {100, 100}), filterSelectedIndex_);
    filterPictureVC_->setDelegate(std::static_pointer_cast<CameraFilterDelegate>(self()));
    placePanel(filterPictureVC_);
}

void CameraEditPictureVC::showRahmenEvent() {
    if (selectedBottomMode_ == BottomModeRahmen) {
        if (rahmenVC_) rahmenVC_->finish();
        selectedBottomMode_ = BottomModeNone;
        return;
    }
    closeOpenPanel();
    selectedBottomMode_ = BottomModeRahmen;
    // Frame previews use a 150 × 150 thumbnail and reopen with the last chosen frame row.
    rahmenVC_ = CameraRahmenVC::initWithFrame(belowVidOraViewFrame_, scaleImage(pictureImage_, {150, 150}),
                                              rahmenSelectedIndex_);
    rahmenVC_->setDelegate(std::static_pointer_cast<CameraRahmenDelegate>(self()));
    placePanel(rahmenVC_);
}

void CameraEditPictureVC::showTextDialogEvent() {
    if (selectedBottomMode_ == BottomModeTextDialog) {
        if (textDialogVC_) textDialogVC_->finish();
        selectedBottomMode_ = BottomModeNone;
        return;
    }
    closeOpenPanel();
    selectedBottomMode_ = BottomModeTextDialog;
    // The bubble strip needs no picture and is rebuilt on each open.
    textDialogVC_ = CameraTextDialogVC::initWithFrame(belowVidOraViewFrame_);
    textDialogVC_->setDelegate(std::static_pointer_cast<CameraTextDialogDelegate>(self()));
    placePanel(textDialogVC_);
}

void CameraEditPictureVC::CameraDidSelectedFilter(int64_t row) {
    if (filterPictureVC_ && selectedBottomMode_ == BottomModeFilter) {
        // The strip sets its selected index before calling here. Filtering always starts from the
        // unfiltered pictureImage_, so filters never stack.
        filteredImage_ = filterPictureVC_->imageFilter(pictureImage_);
        // A filter that gives nothing leaves the unfiltered picture on the canvas.
        backEditView_->setPictureImage(filteredImage_ ? filteredImage_ : pictureImage_);
    }
    // The row is remembered even when no strip is open, so the next strip opens with it selected.
    filterSelectedIndex_ = row;
}

// A strip reports its end 0.2 s after it was asked to close; when the same button has opened
// a new one meanwhile, that newer strip is the one that stays known.
void CameraEditPictureVC::CameraFilterVCFinish() {
    if (selectedBottomMode_ != BottomModeFilter) filterPictureVC_ = nullptr;
}

void CameraEditPictureVC::CameraDidSelectedRahmen(int64_t row, const std::string& rahmenName) {
    if (rahmenVC_ && selectedBottomMode_ == BottomModeRahmen) {
        // Row 0 removes the frame. Other rows load editor/<name>.png from the bundle, and a
        // missing file also leaves no frame.
        if (row == 0) {
            backEditView_->setRahmenImage({});
        } else {
            const auto path = base::Paths::bundleResource("editor/" + rahmenName, "png");
            backEditView_->setRahmenImage(path ? gfx::Image::fromFile(*path) : gfx::Image());
        }
    }
    rahmenSelectedIndex_ = row;
}

void CameraEditPictureVC::CameraRahmenVCFinish() {
    // Same rule as for the filter strip: the pointer is only dropped when its tool is no longer
    // the selected one.
    if (selectedBottomMode_ != BottomModeRahmen) rahmenVC_ = nullptr;
}

// Adds a bubble of the chosen style to the canvas, with no check of which tool is open.
void CameraEditPictureVC::CameraDidSelectedTextDialog(int64_t style) { backEditView_->addTextDialog(style); }

void CameraEditPictureVC::CameraTextDialogVCFinish() {
    if (selectedBottomMode_ != BottomModeTextDialog) textDialogVC_ = nullptr;
}

// ---- stickers

void CameraEditPictureVC::presentStickerPicker(const std::shared_ptr<ui::ViewController>& root,
                                               const std::shared_ptr<ui::ViewController>& detail, bool forgetTheme) {
    auto nav = std::make_shared<CameraNavigationC>(root);
    // With a detail screen the stack starts two deep, so going back from the package detail lands
    // on the sticker picker.
    if (detail) nav->setViewControllers({root, detail}, false);
    // expNav_ lets the close and sticker handlers tell whether this stack is what the editor is
    // presenting.
    expNav_ = nav;
    // With forgetTheme set, the theme's sticker keys are erased once presentation completes. The
    // theme's package is therefore preselected for one opening only.
    presentViewController(nav, true, [forgetTheme] {
        if (!forgetTheme) return;
        auto& dict = AppState::shared().dictionaryForThemeCamera();
        if (dict.is_object()) {
            dict.erase("AppTopicExp");
            dict.erase("AppTopicExpKind");
        }
    });
}

void CameraEditPictureVC::enterExpression() {
    auto& state = AppState::shared();
    const nlohmann::json& dict = state.dictionaryForThemeCamera();
    // A positive package id in the theme context selects that package. Missing, zero, negative or
    // unreadable values fall through to the plain picker below.
    const int64_t e = editorThemeInt(dict, "AppTopicExp");
    if (e > 0) {
        // The database helper is made on first need and then kept.
        if (!expDBHelper_) expDBHelper_ = ExpressionDataBaseHelper::initWithCreateTable();
        // The package counts as on the device when the database holds at least one item for that
        // category; without a helper it counts as absent.
        const bool onDevice = expDBHelper_ && !expDBHelper_->queryAllExpItemsByCatId(e).empty();
        expVC_ = std::make_shared<ExpressionVC>();
        expVC_->setExpressionDelegate(std::static_pointer_cast<ExpressionVCProtocol>(self()));
        if (onDevice) {
            // The package and its kind are recorded in AppState before the picker is presented.
            state.downloadedExpCatId = e;
            state.downloadedExpKindId = editorThemeInt(dict, "AppTopicExpKind");
            presentStickerPicker(expVC_, nullptr, true);
        } else {
            // When the package is not on the device, its detail screen is stacked over the picker
            // and given the id under "expPackID".
            auto detail =
                ui::ScreenRegistry::shared().make("GRStoryboard", "grExpressionDetailCollectionViewController");
            if (detail) ui::setValueForKey(detail.get(), "expPackID", e);
            presentStickerPicker(expVC_, detail, true);
        }
        return;
    }
    // Without a theme package, the existing picker is reused if there is one, and the theme keys
    // are left untouched.
    if (!expVC_) expVC_ = std::make_shared<ExpressionVC>();
    expVC_->setExpressionDelegate(std::static_pointer_cast<ExpressionVCProtocol>(self()));
    presentStickerPicker(expVC_, nullptr, false);
}

void CameraEditPictureVC::shouldGetExpression(const gfx::Image& image) { addExpressionToVidOra(image); }

void CameraEditPictureVC::addExpressionToVidOra(const gfx::Image& image) {
    if (!image || !backEditView_) return;
    backEditView_->addExpression(image);
}

void CameraEditPictureVC::shouldCloseExpression(const base::Notification& notification) {
    const nlohmann::json& info = notification.userInfo();
    if (!info.is_object()) return;
    const auto open = info.find("open");
    // Closes either when a "close" key is present, whatever its value, or when "open" is the text
    // "close". Anything else, including a userInfo that is not an object, is ignored.
    const bool close = info.contains("close") || (open != info.end() && open->is_string() && *open == "close");
    if (!close) return;
    // Dismisses only if this stack is still what the editor presents; the picker references are
    // dropped either way.
    if (expNav_ && presentedViewController() == expNav_) dismissViewControllerAnimated(true);
    expVC_ = nullptr;
    expNav_ = nullptr;
}

void CameraEditPictureVC::stickerFromDetail(const base::Notification& notification) {
    // The package detail hands its sticker to whoever listens and closes the stack: while
    // this editor's picker stack is up, the sticker is this editor's.
    if (!expNav_ || presentedViewController() != expNav_) return;
    // Only a gfx::Image attachment is used; attachments of any other type are ignored.
    if (const auto* image = std::any_cast<gfx::Image>(&notification.attachment)) addExpressionToVidOra(*image);
}

// ---- more, discard, merge

void CameraEditPictureVC::showMoreEvent() {
    // The open strip is closed before the sheet is shown.
    closeOpenPanel();
    auto sheet = std::make_shared<ui::ActionSheet>(std::string(), std::static_pointer_cast<ui::ActionSheetDelegate>(self()),
                                                   "取消", std::string(), std::vector<std::string>{"更换照片", "清除控件"});
    sheet->showInView(view().get());
}

void CameraEditPictureVC::clickedButtonAtIndex(ui::ActionSheet&, long buttonIndex) {
    // Index 0 is handled as changing the picture, and index 1 as clearing the canvas.
    if (buttonIndex == 0) {
        // Changing the picture pops the editor with isChangeBackImage_ set for the container to
        // read, and the filter choice restarts at row 0.
        isChangeBackImage_ = true;
        filterSelectedIndex_ = 0;
        if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
    } else if (buttonIndex == 1) {
        // Clearing resets the mode and the frame choice. If a filter was applied, the unfiltered
        // picture is put back.
        backEditView_->clearAll();
        selectedBottomMode_ = BottomModeNone;
        rahmenSelectedIndex_ = 0;
        if (filteredImage_) {
            filterSelectedIndex_ = 0;
            backEditView_->setPictureImage(pictureImage_);
            filteredImage_ = {};
        }
    }
}

void CameraEditPictureVC::finish() {
    // Back does not leave at once; it first shows a discard alert tagged with kDiscardAlertTag.
    auto alert = std::make_shared<ui::AlertView>("是否放弃编辑", std::string(),
                                                 std::static_pointer_cast<ui::AlertViewDelegate>(self()), "否",
                                                 std::vector<std::string>{"是"});
    alert->setTag(kDiscardAlertTag);
    alert->show();
}

void CameraEditPictureVC::clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) {
    // Only button 1 of the tagged discard alert pops. The cancel button and any other alert do
    // nothing.
    if (alertView.tag() != kDiscardAlertTag || buttonIndex != 1) return;
    if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
}

void CameraEditPictureVC::editPictureNextStepEvent() {
    // Edit modes are cleared first, and the merge then waits kMergeDelay on the main run loop
    // before drawing the canvas.
    backEditView_->clearAllEditMode();
    base::RunLoop::main().after(kMergeDelay, base::weakly(self(), [](CameraEditPictureVC& e) { e.combineVidOra(); }));
}

std::vector<std::uint8_t> CameraEditPictureVC::comicJpeg(VidOraEditView& canvas) {
    // Only the JPEG bytes of the merge result are kept.
    return canvas::mergeCanvasJpeg(canvas, kPictureSide, kPictureSide, kJpegQuality).jpeg;
}

gfx::Image CameraEditPictureVC::decodeComic(const std::vector<std::uint8_t>& jpeg) {
    // An empty buffer gives an empty image without attempting a decode.
    return jpeg.empty() ? gfx::Image() : gfx::Jpeg::decode(jpeg);
}

void CameraEditPictureVC::combineVidOra() {
    auto hud = std::make_shared<ui::ProgressHUD>(view().get());
    // The HUD removes itself when hidden. The merge below runs synchronously between show and
    // hide.
    hud->setRemoveFromSuperViewOnHide(true);
    view()->addSubview(hud);
    hud->show(true);
    // Always the comic's size, whether or not the redraw has finished: the canvas's picture
    // is stretched over the whole 1200 × 1200.
    const gfx::Image comic = decodeComic(comicJpeg(*backEditView_));
    auto form = ui::ScreenRegistry::shared().make("Main", "CameraUploadVC");
    // Pushes only when both the decoded comic and the form exist; otherwise it logs which one was
    // missing and stays on the editor.
    if (comic && form) {
        ui::setValueForKey(form.get(), "toUploadImage", comic);
        ui::setValueForKey(form.get(), "huaTiData", huaTiData_);
        if (auto nav = navigationController()) nav->pushViewController(form, true);
    } else {
        base::Log::line(comic ? "no publish form" : "merge failed");
    }
    hud->hide(true);
}
