/*
 * Backs one picture of the multi-picture editor. It owns the VidOraEditView canvas that holds the
 * picture's added expressions, merges that canvas onto a picture as a bitmap or as a JPEG, and
 * opens the sticker picker. The theme camera context can name a package: the picker then opens on
 * it, or on its detail screen when it is not on the device, and the package keys are erased once
 * it has been presented. Stickers reach the canvas either through the picker's delegate call or
 * through a notification, which is taken only while this controller's own picker stack is
 * presented.
 */
#include "editor/EditPictureSubViewController.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "canvas/CanvasMerge.h"
#include "canvas/JEditView.h"
#include "canvas/VidOraEditView.h"
#include "editor/CameraNavigationC.h"
#include "model/AppState.h"
#include "platform/base/Log.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Jpeg.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/View.h"
#include "stickers/store/ExpressionDataBaseHelper.h"

namespace {

// A theme-context value as a whole number: numbers as they are, texts when they hold one.
int64_t subEditorThemeInt(const nlohmann::json& dict, const char* key) {
    // A non-object, a missing key or an unreadable value gives 0. 3.7 gives 3, and the text
    // "12abc" gives 12, because sscanf stops at the first non-digit.
    if (!dict.is_object()) return 0;
    const auto it = dict.find(key);
    if (it == dict.end()) return 0;
    if (it->is_number_integer()) return it->get<int64_t>();
    if (it->is_number()) return static_cast<int64_t>(it->get<double>());
    if (it->is_string()) {
        long long v = 0;
        return std::sscanf(it->get_ref<const std::string&>().c_str(), "%lld", &v) == 1 ? v : 0;
    }
    return 0;
}

}  // namespace

EditPictureSubViewController::EditPictureSubViewController() = default;
EditPictureSubViewController::~EditPictureSubViewController() = default;

std::shared_ptr<EditPictureSubViewController> EditPictureSubViewController::creatEditPictureSubViewController() {
    return std::make_shared<EditPictureSubViewController>();
}

std::shared_ptr<EditPictureSubViewController> EditPictureSubViewController::self() {
    return std::static_pointer_cast<EditPictureSubViewController>(shared_from_this());
}

void EditPictureSubViewController::loadView() {
    auto v = std::make_shared<ui::View>(gfx::Rect());
    v->setBackgroundColor(gfx::Color::clear());
    setView(v);
}

void EditPictureSubViewController::viewDidLoad() {
    // The observer token is kept in stickerObserver_, and the handler reaches this controller
    // through base::weakly.
    stickerObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        kStickerNotification, base::weakly(self(), [](EditPictureSubViewController& e, const base::Notification& n) {
            e.LoadImageNoticefacation(n);
        }));
}

void EditPictureSubViewController::setBackView(const gfx::Rect& rect) {
    // Later calls only move and resize: the existing canvas and its content are kept, and its
    // layer view is resized to fill it from the origin.
    if (backEditView_) {
        backEditView_->setFrame(rect);
        if (auto layers = backEditView_->jEditView()) layers->setFrame(gfx::Rect(0, 0, rect.width(), rect.height()));
        return;
    }
    backEditView_ = std::make_shared<VidOraEditView>(rect);
    backEditView_->setClipsToBounds(true);
    view()->addSubview(backEditView_);
}

gfx::Image EditPictureSubViewController::combineVidOra(const gfx::Image& picture) {
    if (!backEditView_ || !picture) return picture;
    const gfx::Size size = picture.size();
    // Sizes are rounded to the nearest whole point, e.g. 1079.6 → 1080.
    const int w = static_cast<int>(size.width + 0.5);
    const int h = static_cast<int>(size.height + 0.5);
    // One full-size bitmap and its JPEG live only inside this call.
    gfx::Image merged;
    {
        const canvas::MergedJpeg result = canvas::mergeCanvasJpeg(*backEditView_, w, h, kJpegQuality, picture);
        gfx::JpegDecodeOptions options;
        options.use = gfx::PictureUse::LibraryPhoto;  // the photo's own size
        // An empty JPEG leaves merged empty, which the fallback below handles.
        if (!result.jpeg.empty()) merged = gfx::Jpeg::decode(result.jpeg, options);
    }
    // Any merge or decode failure returns the picture unchanged, so a caller that passed an image
    // always gets one back.
    if (!merged) {
        base::Log::line("combineVidOra: merge failed, the picture goes as it is");
        return picture;
    }
    return merged;
}

gfx::Image EditPictureSubViewController::drawMerge(const gfx::Image& picture) {
    // Unlike combineVidOra, a missing canvas or picture gives an empty image here, not the input.
    if (!backEditView_ || !picture) return {};
    const gfx::Size size = picture.size();
    const int w = static_cast<int>(size.width + 0.5);
    const int h = static_cast<int>(size.height + 0.5);
    return canvas::mergeCanvas(*backEditView_, w, h, picture);
}

std::vector<std::uint8_t> EditPictureSubViewController::mergedJpeg(const gfx::Image& drawn) {
    return gfx::Jpeg::encode(drawn, kJpegQuality);
}

bool EditPictureSubViewController::stickerPickerOpen() const {
    // Open means the stored navigation stack is currently presented by some controller.
    return expNav_ && expNav_->presentingViewController() != nullptr;
}

void EditPictureSubViewController::openTieZhiVC() {
    auto& state = AppState::shared();
    const nlohmann::json& dict = state.dictionaryForThemeCamera();
    const int64_t e = subEditorThemeInt(dict, "AppTopicExp");
    // A theme package id of 1 or more takes the theme route. 0, which also covers a missing or
    // unreadable key, takes the plain route below.
    if (e >= 1) {
        auto helper = expDBHelper();
        // The package counts as on the device when the database holds any items for it.
        const bool onDevice = helper && !helper->queryAllExpItemsByCatId(e).empty();
        // The theme route always builds a new picker and presents it from this controller, not
        // through the parent.
        expVC_ = std::make_shared<ExpressionVC>();
        expVC_->setExpressionDelegate(std::static_pointer_cast<ExpressionVCProtocol>(self()));
        auto nav = std::make_shared<CameraNavigationC>(expVC_);
        if (onDevice) {
            // Both ids are stored only when the package is on the device.
            state.downloadedExpCatId = e;
            state.downloadedExpKindId = subEditorThemeInt(dict, "AppTopicExpKind");
        } else {
            auto detail = ui::ScreenRegistry::shared().make("GRStoryboard", "grExpressionDetailCollectionViewController");
            // If the detail screen cannot be made, the stack holds only the picker.
            if (detail) {
                ui::setValueForKey(detail.get(), "expPackID", e);
                nav->setViewControllers({expVC_, detail}, false);
            }
        }
        expNav_ = nav;
        // The completion erases both keys, so the next call takes the plain route.
        presentViewController(nav, true, [] {
            // The theme's package is offered once.
            auto& d = AppState::shared().dictionaryForThemeCamera();
            if (d.is_object()) {
                d.erase("AppTopicExp");
                d.erase("AppTopicExpKind");
            }
        });
        return;
    }
    if (!expVC_) expVC_ = std::make_shared<ExpressionVC>();
    expVC_->setExpressionDelegate(std::static_pointer_cast<ExpressionVCProtocol>(self()));
    // The kept picker leaves the closed stack it was in before it goes into a new one.
    if (expNav_ && !stickerPickerOpen()) expNav_->setViewControllers({}, false);
    auto nav = std::make_shared<CameraNavigationC>(expVC_);
    expNav_ = nav;
    // Without a live parent, the new stack is kept in expNav_ but nothing is presented.
    if (auto parent = parentVC.lock()) {
        parent->presentStickerPicker(nav);
    } else {
        base::Log::line("openTieZhiVC: no multi-picture editor to present the picker");
    }
}

void EditPictureSubViewController::shouldGetExpression(const gfx::Image& image) { addExpressionToVidOra(image); }

void EditPictureSubViewController::LoadImageNoticefacation(const base::Notification& notification) {
    // The package detail posts its sticker to everyone: it is this picture's only while this
    // editor's own picker stack is up.
    if (!stickerPickerOpen()) return;
    // An attachment that is not a gfx::Image gives a null pointer from any_cast and is ignored.
    if (const auto* image = std::any_cast<gfx::Image>(&notification.attachment)) addExpressionToVidOra(*image);
}

void EditPictureSubViewController::addExpressionToVidOra(const gfx::Image& image) {
    // Empty images are dropped, and so are calls made before setBackView has built the canvas.
    if (!image || !backEditView_) return;
    backEditView_->addExpression(image);
}

std::shared_ptr<ExpressionDataBaseHelper> EditPictureSubViewController::expDBHelper() {
    // Made on first use and kept for later calls.
    if (!expDBHelper_) expDBHelper_ = ExpressionDataBaseHelper::initWithCreateTable();
    return expDBHelper_;
}
