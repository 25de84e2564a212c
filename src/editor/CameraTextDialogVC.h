#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/CollectionView.h"
#include "platform/ui/ViewController.h"

// What the editor hears from its speech-bubble picker.
class CameraTextDialogDelegate {
public:
    virtual ~CameraTextDialogDelegate() = default;
    // An icon was tapped: the style number (1 to 8) of a new text frame.
    virtual void CameraDidSelectedTextDialog(int64_t style) = 0;
    // The picker has slid out and left its parent.
    virtual void CameraTextDialogVCFinish() = 0;
};

// The speech-bubble strip under the editor's canvas: the eight style icons of the
// multi-picture editor's picker, in the same order and with the same styles. Every tap sends
// a style; nothing is marked and the strip stays open.
class CameraTextDialogVC : public ui::ViewController,
                           public ui::CollectionViewDataSource,
                           public ui::CollectionViewDelegateFlowLayout {
public:
    CameraTextDialogVC();
    ~CameraTextDialogVC() override;

    static std::shared_ptr<CameraTextDialogVC> initWithFrame(const gfx::Rect& frame);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // Slides out, then CameraTextDialogVCFinish, then leaves the parent.
    void finish();

    long numberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    gfx::Size sizeForItemAtIndexPath(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                                     const ui::IndexPath& indexPath) override;
    gfx::Insets insetForSectionAtIndex(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                                       long section) override;
    void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;

    void setDelegate(std::weak_ptr<CameraTextDialogDelegate> delegate) { delegate_ = std::move(delegate); }
    const gfx::Rect& viewFrame() const { return viewFrame_; }
    const gfx::Size& textDialogCellSize() const { return textDialogCellSize_; }
    double collectionTopBottomInset() const { return collectionTopBottomInset_; }
    const std::vector<std::string>& listTextDialog() const { return listTextDialog_; }
    const std::shared_ptr<ui::CollectionView>& textDialogCollectionView() const { return textDialogCollectionView_; }
    bool firstFlag() const { return firstFlag_; }

    const char* typeName() const override { return "CameraTextDialogVC"; }

private:
    gfx::Rect viewFrame_;
    gfx::Size textDialogCellSize_;
    double collectionTopBottomInset_ = 0;
    bool firstFlag_ = false;
    std::weak_ptr<CameraTextDialogDelegate> delegate_;
    std::shared_ptr<ui::CollectionView> textDialogCollectionView_;
    std::vector<std::string> listTextDialog_;
};
