#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/CameraFilterPictureVC.h"
#include "editor/CameraRahmenVC.h"
#include "editor/CameraTextDialogVC.h"
#include "editor/EditPictureBottomBarBtn.h"
#include "platform/base/NotificationCenter.h"
#include "platform/gfx/Image.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ViewController.h"
#include "stickers/picker/ExpressionVC.h"

class VidOraEditView;
class ExpressionDataBaseHelper;
struct HuaTiShouYeCellData;

// The single-picture editor: the square picture, redrawn to 1200 × 1200, on the layered
// canvas, with five tools below (filters, stickers, frames, speech bubbles, more). "下一步"
// merges picture, frame and layers into a 1200 × 1200 JPEG and pushes the publish form
// ("Main" / "CameraUploadVC") with it. Also "Camera" / "CameraEditPictureVC" with the named
// inputs "pictureImage" (gfx::Image) and "huaTiData".
class CameraEditPictureVC : public ui::ViewController,
                            public CameraFilterDelegate,
                            public CameraRahmenDelegate,
                            public CameraTextDialogDelegate,
                            public ExpressionVCProtocol,
                            public ui::ActionSheetDelegate,
                            public ui::AlertViewDelegate,
                            public ui::KeyValueCoding {
public:
    static constexpr const char* kStoryboard = "Camera";
    static constexpr const char* kIdentifier = "CameraEditPictureVC";
    static constexpr int kPictureSide = 1200;
    static constexpr double kJpegQuality = 0.7;
    static constexpr double kMergeDelay = 0.2;
    static constexpr long kDiscardAlertTag = 101;

    enum BottomMode : int64_t { BottomModeNone = 0, BottomModeRahmen = 1, BottomModeFilter = 2, BottomModeTextDialog = 3 };

    CameraEditPictureVC();
    ~CameraEditPictureVC() override;

    // ---- what the container gives and reads
    void setPictureImage(const gfx::Image& image) { pictureImage_ = image; }
    const gfx::Image& pictureImage() const { return pictureImage_; }
    void setHuaTiData(std::shared_ptr<HuaTiShouYeCellData> topic) { huaTiData_ = std::move(topic); }
    const std::shared_ptr<HuaTiShouYeCellData>& huaTiData() const { return huaTiData_; }
    bool isChangeBackImage() const { return isChangeBackImage_; }
    // Another picture; frame, stickers and bubbles stay.
    void changeBackImage(const gfx::Image& image);
    bool setValueForKey(const std::string& key, const std::any& value) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }

    // ---- actions
    void finish();
    void editPictureNextStepEvent();
    void enterFilterVC();
    void showRahmenEvent();
    void showTextDialogEvent();
    void enterExpression();
    void showMoreEvent();
    void addExpressionToVidOra(const gfx::Image& image);
    // Merges the canvas at 1200 × 1200 and pushes the publish form.
    void combineVidOra();
    // The comic of a canvas: picture, frame and layers drawn into 1200 × 1200 at scale 1 and
    // encoded as JPEG 0.7, through the canvas's merge (the encode runs beside the drawing).
    static std::vector<std::uint8_t> comicJpeg(VidOraEditView& canvas);
    // The comic as the publish form gets it: the JPEG decoded again.
    static gfx::Image decodeComic(const std::vector<std::uint8_t>& jpeg);
    // `image` drawn stretched into a new picture of `finalSize` at scale 1.
    static gfx::Image scaleImage(const gfx::Image& image, gfx::Size finalSize);

    // ---- what the panels and the sticker picker send
    void CameraDidSelectedFilter(int64_t row) override;
    void CameraFilterVCFinish() override;
    void CameraDidSelectedRahmen(int64_t row, const std::string& rahmenName) override;
    void CameraRahmenVCFinish() override;
    void CameraDidSelectedTextDialog(int64_t style) override;
    void CameraTextDialogVCFinish() override;
    void shouldGetExpression(const gfx::Image& image) override;
    void shouldCloseExpression(const base::Notification& notification);
    void clickedButtonAtIndex(ui::ActionSheet& actionSheet, long buttonIndex) override;
    void clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) override;

    // ---- state
    double middleViewHeight() const { return middleViewHeight_; }
    bool screenTooSmall() const { return screenTooSmall_; }
    const gfx::Rect& belowVidOraViewFrame() const { return belowVidOraViewFrame_; }
    const std::shared_ptr<ui::View>& middleView() const { return middleView_; }
    const std::shared_ptr<VidOraEditView>& backEditView() const { return backEditView_; }
    const std::shared_ptr<CameraFilterPictureVC>& filterPictureVC() const { return filterPictureVC_; }
    const std::shared_ptr<CameraRahmenVC>& rahmenVC() const { return rahmenVC_; }
    const std::shared_ptr<CameraTextDialogVC>& textDialogVC() const { return textDialogVC_; }
    int64_t selectedBottomMode() const { return selectedBottomMode_; }
    int64_t filterSelectedIndex() const { return filterSelectedIndex_; }
    int64_t rahmenSelectedIndex() const { return rahmenSelectedIndex_; }
    const gfx::Image& filteredImage() const { return filteredImage_; }
    const std::shared_ptr<ExpressionVC>& expVC() const { return expVC_; }
    const std::shared_ptr<EditPictureBottomBarBtn>& enterFilterBtn() const { return enterFilterBtn_; }
    const std::shared_ptr<EditPictureBottomBarBtn>& enterExpBtn() const { return enterExpBtn_; }
    const std::shared_ptr<EditPictureBottomBarBtn>& enterRahmenBtn() const { return enterRahmenBtn_; }
    const std::shared_ptr<EditPictureBottomBarBtn>& enterDialogBtn() const { return enterDialogBtn_; }
    const std::shared_ptr<EditPictureBottomBarBtn>& enterMoreBtn() const { return enterMoreBtn_; }

    const char* typeName() const override { return "CameraEditPictureVC"; }

private:
    std::shared_ptr<CameraEditPictureVC> self();
    std::shared_ptr<EditPictureBottomBarBtn> makeToolButton(int k, const char* title, const char* picture,
                                                            void (CameraEditPictureVC::*action)());
    // Redraws the picture at 1200 × 1200 off the main thread, then shows it.
    void preparePicture();
    void pictureRedrawn(const gfx::Image& redrawn);
    // Adds a panel as a child at the bottom of the middle area.
    void placePanel(const std::shared_ptr<ui::ViewController>& panel);
    // Closes whichever panel is open.
    void closeOpenPanel();
    void presentStickerPicker(const std::shared_ptr<ui::ViewController>& root,
                              const std::shared_ptr<ui::ViewController>& detail, bool forgetTheme);
    void stickerFromDetail(const base::Notification& notification);

    gfx::Image pictureImage_;
    bool isChangeBackImage_ = false;
    std::shared_ptr<HuaTiShouYeCellData> huaTiData_;
    double middleViewHeight_ = 0;
    bool screenTooSmall_ = false;
    gfx::Rect belowVidOraViewFrame_;
    std::shared_ptr<ui::View> middleView_;
    std::shared_ptr<ui::View> editContainerView_;
    std::shared_ptr<VidOraEditView> backEditView_;
    std::shared_ptr<CameraFilterPictureVC> filterPictureVC_;
    std::shared_ptr<CameraRahmenVC> rahmenVC_;
    std::shared_ptr<CameraTextDialogVC> textDialogVC_;
    int64_t selectedBottomMode_ = BottomModeNone;
    int64_t filterSelectedIndex_ = 0;
    int64_t rahmenSelectedIndex_ = 0;
    gfx::Image filteredImage_;
    std::shared_ptr<ExpressionVC> expVC_;
    std::shared_ptr<ui::NavigationController> expNav_;
    std::shared_ptr<EditPictureBottomBarBtn> enterFilterBtn_;
    std::shared_ptr<EditPictureBottomBarBtn> enterExpBtn_;
    std::shared_ptr<EditPictureBottomBarBtn> enterRahmenBtn_;
    std::shared_ptr<EditPictureBottomBarBtn> enterDialogBtn_;
    std::shared_ptr<EditPictureBottomBarBtn> enterMoreBtn_;
    std::shared_ptr<ExpressionDataBaseHelper> expDBHelper_;
    base::ObserverToken closeExpressionObserver_;
    base::ObserverToken stickerObserver_;
    // Each redraw has a number; only the latest one's result is shown.
    uint64_t redrawGeneration_ = 0;
};
