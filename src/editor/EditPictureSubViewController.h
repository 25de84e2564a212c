#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ViewController.h"
#include "stickers/picker/ExpressionVC.h"

class VidOraEditView;
class ExpressionDataBaseHelper;
namespace ui {
class NavigationController;
}

// What a per-picture editor needs of the multi-picture editor that owns it: a screen that
// presents the sticker picker in the default path. The multi-picture editor (a publishing
// screen, above this area) implements it.
class EditPicPresenter {
public:
    virtual ~EditPicPresenter() = default;
    // Presents `screen` animated over the multi-picture editor.
    virtual void presentStickerPicker(const std::shared_ptr<ui::ViewController>& screen) = 0;
};

// The editor behind one picture of a multi-picture post: its canvas (stickers and speech
// bubbles over the displayed picture), the sticker picker for it and the merge at the
// picture's own pixel size. Only its view goes into the multi-picture editor's view tree; it
// is never a child screen there.
class EditPictureSubViewController : public ui::ViewController, public ExpressionVCProtocol {
public:
    static constexpr const char* kStickerNotification = "NOTICE_TIE_TIE_ZHAO_PIAN";
    static constexpr double kJpegQuality = 0.7;

    EditPictureSubViewController();
    ~EditPictureSubViewController() override;
    static std::shared_ptr<EditPictureSubViewController> creatEditPictureSubViewController();

    void loadView() override;
    void viewDidLoad() override;

    // Places the canvas at `rect` (creating it the first time); layers keep their places
    // inside the layer view.
    void setBackView(const gfx::Rect& rect);
    // `picture` with this editor's layers drawn over it at the picture's size, as a decoded
    // JPEG 0.7; the very picture when there is no canvas.
    gfx::Image combineVidOra(const gfx::Image& picture);
    // The same merge in two steps, so that only the drawing needs the main thread: the picture
    // with the layers drawn over it at its size (no picture when there is no canvas or it
    // cannot be drawn), then, on any thread, its JPEG 0.7 (the bytes combineVidOra decodes).
    gfx::Image drawMerge(const gfx::Image& picture);
    static std::vector<std::uint8_t> mergedJpeg(const gfx::Image& drawn);
    bool hasCanvas() const { return backEditView_ != nullptr; }
    // Opens the sticker picker for this picture: the theme's package when it has one, else
    // the shared picker through the multi-picture editor.
    void openTieZhiVC();
    void shouldGetExpression(const gfx::Image& image) override;
    void LoadImageNoticefacation(const base::Notification& notification);
    void addExpressionToVidOra(const gfx::Image& image);
    std::shared_ptr<ExpressionDataBaseHelper> expDBHelper();

    std::weak_ptr<EditPicPresenter> parentVC;
    const std::shared_ptr<ExpressionVC>& expVC() const { return expVC_; }
    const std::shared_ptr<VidOraEditView>& backEditView() const { return backEditView_; }
    // The sticker picker's stack while it is up (or was last opened).
    const std::shared_ptr<ui::NavigationController>& stickerStack() const { return expNav_; }
    bool stickerPickerOpen() const;

    const char* typeName() const override { return "EditPictureSubViewController"; }

private:
    std::shared_ptr<EditPictureSubViewController> self();

    std::shared_ptr<ExpressionVC> expVC_;
    std::shared_ptr<ui::NavigationController> expNav_;
    std::shared_ptr<ExpressionDataBaseHelper> expDBHelper_;
    std::shared_ptr<VidOraEditView> backEditView_;
    base::ObserverToken stickerObserver_;
};
