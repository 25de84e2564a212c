#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "canvas/EditDialogViewController.h"
#include "editor/EditPictureSubViewController.h"
#include "model/HuaTiShouYeCellData.h"
#include "platform/ext/PhotoEditor.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "publish/ShareUtil.h"
#include "publish/SharePicLibraryVC.h"

// A thumbnail of the multi-picture editor's strip; a long press (0.5 s) toggles its wiggle
// (delete mode) and the delete mark.
class SelectImageCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseId = "selectImageId";
    explicit SelectImageCell(const gfx::Rect& frame);
    void layoutSubviews() override;

    void setItem(const std::shared_ptr<PictureItem>& item);
    void longPressToDo(ui::GestureRecognizer& recognizer);
    void startAnimation();
    void stopAnimation();
    bool wiggling() const;

    std::shared_ptr<ui::ImageView> picImageView;
    std::shared_ptr<ui::View> viewCover;
    std::shared_ptr<ui::ImageView> imageDelete;
    std::shared_ptr<PictureItem> item;
    const char* typeName() const override { return "SelectImageCell"; }
};

// A square picture cell of (screen width − 85) / 4; no screen uses it.
class PicMoreCollectionViewCell : public ui::CollectionViewCell {
public:
    explicit PicMoreCollectionViewCell(const gfx::Rect& frame);
    std::shared_ptr<ui::ImageView> picImageView;
    std::shared_ptr<ui::Button> closePicBtn;
    const char* typeName() const override { return "PicMoreCollectionViewCell"; }
};

// The multi-picture editor: the chosen pictures as a strip, the selected one large with its
// own canvas (a per-picture editor each), stickers, speech bubbles, crop and filters through
// the photo-editing component, delete (long press, then tap), add (the container's overlay)
// and confirm: every picture merged at its own size, in strip order, into the publish form.
class EditPicVC : public ui::ViewController,
                  public ui::CollectionViewDataSource,
                  public ui::CollectionViewDelegateFlowLayout,
                  public EditDialogViewControllerDelegate,
                  public EditPicPresenter {
public:
    static constexpr double kTopBarHeight = 45;
    static constexpr double kBottomBarHeight = 60;
    static constexpr double kPanelHeight = 120;
    static constexpr double kSlideDuration = 0.3;
    static constexpr const char* kCropWarning = "*图片超出尺寸，需要裁剪才能使用贴纸，滤镜等功能哦！";

    EditPicVC();
    ~EditPicVC() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool prefersStatusBarHidden() const override { return true; }
    const char* typeName() const override { return "EditPicVC"; }

    // ---- set from outside
    std::shared_ptr<PictureItemList> choseArray;
    std::shared_ptr<HuaTiShouYeCellData> huaTiData;
    std::optional<std::string> ActivityName;
    std::function<void()> blkAdd;

    // ---- actions
    void backLastAction();
    void confirmAction();
    void vidoraAction();
    void filterAction();
    void dialogAction();
    void openEditController(bool cropOnly);
    // The component's settings for one mode.
    static ext::PhotoEditOptions editOptions(bool cropOnly);

    // ---- the strip
    long numberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::CollectionViewCell> collectionView2(ui::CollectionView& collectionView,
                                                            const ui::IndexPath& indexPath);
    gfx::Size sizeForItemAtIndexPath(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                                     const ui::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    void reloadStrip();

    // ---- the style picker and the sticker picker
    void CameraDidSelectedTextDialog(int64_t style) override;
    void CameraTextDialogVCFinish() override {}
    void presentStickerPicker(const std::shared_ptr<ui::ViewController>& screen) override;

    // ---- state
    std::shared_ptr<EditDialogViewController> textDialogVC;
    std::shared_ptr<ui::Label> labShowAlart;
    bool bDialogStatus = false;
    std::shared_ptr<ext::PhotoEditSession> photoEditMultipleComponent;
    std::shared_ptr<ui::Button> backLastBtn, confirmBtn, filterBtn, vidoraBtn, dialogBtn;
    std::shared_ptr<ui::CollectionView> libraryCollectionView;
    std::shared_ptr<ui::ImageView> selectImageVIew;
    std::shared_ptr<ui::View> viewBottom;
    std::shared_ptr<ui::View> viewTop;
    // The panel's frame while shown / hidden.
    gfx::Rect dialogPanelFrame(bool shown) const;

private:
    std::shared_ptr<EditPicVC> self();
    std::shared_ptr<EditPictureSubViewController> subEditor(const std::shared_ptr<PictureItem>& item);
    void selectItem(const std::shared_ptr<PictureItem>& item);
    void showSubEditor(const std::shared_ptr<PictureItem>& item);
    void placeCanvas(const std::shared_ptr<PictureItem>& item);
    void hideDialogPanel();
    void mergeNext(std::size_t index);
    void mergeAndPublish();

    // The confirm's merges so far, in strip order.
    std::vector<ShareUtil::PostPicture> merged_;
    bool merging_ = false;
};
