/*
 * Builds the editing canvas from three views that each fill it: the photo at the bottom, the frame
 * picture over it, and the layer view on top. Once a merge size is set, every end of a layer edit
 * restarts a short timer. When the timer fires, the layer pictures for that size are drawn ahead
 * of time into the kept merge pictures. The sticker, text-frame and clear calls go to the layer
 * view, and sticker adds are capped with a short notice.
 */
#include "canvas/VidOraEditView.h"

#include "canvas/CanvasMerge.h"
#include "canvas/JEditView.h"
#include "canvas/MergeLayerPictures.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Log.h"
#include "platform/gfx/Font.h"
#include "platform/ui/ProgressHUD.h"

VidOraEditView::VidOraEditView(const gfx::Rect& frame)
    : View(frame), mergeLayerPictures_(std::make_unique<canvas::MergeLayerPictures>()) {
    const gfx::Rect all(0, 0, frame.width(), frame.height());
    // The editors hand square pictures to a square canvas: both fill it exactly, as the
    // merge draws them.
    backPictureImageView_ = std::make_shared<ui::ImageView>(all);
    rahmenImageView_ = std::make_shared<ui::ImageView>(all);
    jEditView_ = std::make_shared<JEditView>(all);
    // The order of the calls sets the stacking: photo first, then frame picture, then the layer
    // view drawn over both.
    addSubview(backPictureImageView_);
    addSubview(rahmenImageView_);
    addSubview(jEditView_);
}

VidOraEditView::~VidOraEditView() {
    // Stops a pending prepare. The callback only holds a weak pointer, so it would find no canvas
    // in any case.
    if (mergePicturesTimer_) mergePicturesTimer_->invalidate();
}

void VidOraEditView::setMergePixelSize(int width, int height) {
    // Negative sizes clamp to 0, and a zero side turns scheduling off in scheduleMergePictures.
    mergeWidth_ = std::max(0, width);
    mergeHeight_ = std::max(0, height);
    std::weak_ptr<ui::View> weak = weak_from_this();
    // The handler holds the canvas weakly because the canvas owns the layer view. If the canvas is
    // not owned by a shared_ptr, lock yields null and edits schedule nothing.
    jEditView_->setLayersEditedHandler([weak] {
        if (auto self = std::static_pointer_cast<VidOraEditView>(weak.lock())) self->scheduleMergePictures();
    });
}

void VidOraEditView::scheduleMergePictures() {
    if (mergeWidth_ <= 0 || mergeHeight_ <= 0) return;
    // Each edit starts the wait again: pictures are drawn once the user pauses, not at every
    // step of a drag or every character.
    if (mergePicturesTimer_) mergePicturesTimer_->invalidate();
    std::weak_ptr<ui::View> weak = weak_from_this();
    mergePicturesTimer_ = base::RunLoop::main().after(kMergePicturesDelay, [weak] {
        auto self = std::static_pointer_cast<VidOraEditView>(weak.lock());
        if (!self) return;
        // The timer has fired, so it is dropped; a later edit then starts a fresh one, and the
        // destructor has nothing to invalidate.
        self->mergePicturesTimer_.reset();
        canvas::prepareMergePictures(*self, self->mergeWidth_, self->mergeHeight_);
    });
}

void VidOraEditView::setPictureImage(const gfx::Image& image) { backPictureImageView_->setImage(image); }

void VidOraEditView::setRahmenImage(const gfx::Image& image) { rahmenImageView_->setImage(image); }

void VidOraEditView::addExpression(const gfx::Image& image) {
    if (!image) {
        base::Log::line("canvas: no sticker picture, no layer added");
        return;
    }
    // For example, with 11 stickers present 11 > 10 holds, so the notice shows and no layer is
    // added; with 10 present, the 11th is added.
    if (jEditView_->getExpressionsCount() > kMaxExpressions - 1) {
        auto hud = ui::ProgressHUD::showHUDAddedTo(this, true);
        hud->setMode(ui::ProgressHUDMode::Text);
        hud->setLabelText(kLimitMessage);
        hud->setLabelFont(gfx::Font::system(14));
        hud->setRemoveFromSuperViewOnHide(true);
        // Fades out after 1.0 s and then takes itself off the canvas.
        hud->hide(true, 1.0);
        return;
    }
    jEditView_->addExpression(image);
}

void VidOraEditView::addTextDialog(int64_t mode) { jEditView_->addTextFrame(mode); }

void VidOraEditView::clearAllEditMode() { jEditView_->clearAllEditMode(); }

void VidOraEditView::clearAll() {
    jEditView_->clearAll();
    // An empty image clears the frame picture; the photo view is left untouched.
    setRahmenImage({});
}
