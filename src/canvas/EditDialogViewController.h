#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/CollectionView.h"
#include "platform/ui/ViewController.h"

// What the multi-picture editor hears from its style picker.
class EditDialogViewControllerDelegate {
public:
    virtual ~EditDialogViewControllerDelegate() = default;
    // An icon was tapped: the style number (1 to 8) of a new text frame.
    virtual void CameraDidSelectedTextDialog(int64_t style) = 0;
    // Sent by the single-picture editor's picker once it has closed; not by this one.
    virtual void CameraTextDialogVCFinish() = 0;
};

// The speech-bubble style picker of the multi-picture editor: a horizontal strip of the eight
// style icons. It reports the tapped style to its delegate and touches no canvas itself.
class EditDialogViewController : public ui::ViewController,
                                 public ui::CollectionViewDataSource,
                                 public ui::CollectionViewDelegateFlowLayout {
public:
    // The icons in strip order, and the style number each one chooses.
    static const std::vector<std::string>& textDialogIcons();
    // The style of strip item `item`; 0 (no style) outside 0 to 7.
    static int64_t styleForItem(long item);
    // A strip's icon cell ("cameraCellId") showing the icon of `indexPath`'s item; both style
    // strips fill their cells with it.
    static std::shared_ptr<ui::CollectionViewCell> textDialogCell(ui::CollectionView& collectionView,
                                                                  const ui::IndexPath& indexPath);

    EditDialogViewController();
    ~EditDialogViewController() override;

    // A picker for a strip of `frame`; the icon size and insets follow from its height.
    static std::shared_ptr<EditDialogViewController> initWithFrame(const gfx::Rect& frame);

    void viewDidLoad() override;
    // Builds the strip and adds it to the picker's view.
    void initCollectionView();

    long numberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    gfx::Size sizeForItemAtIndexPath(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                                     const ui::IndexPath& indexPath) override;
    gfx::Insets insetForSectionAtIndex(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                                       long section) override;
    void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;

    const gfx::Rect& viewFrame() const { return viewFrame_; }
    const gfx::Size& textDialogCellSize() const { return textDialogCellSize_; }
    double collectionTopBottomInset() const { return collectionTopBottomInset_; }
    std::shared_ptr<EditDialogViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<EditDialogViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<ui::CollectionView>& textDialogCollectionView() const { return textDialogCollectionView_; }
    const std::vector<std::string>& listTextDialog() const { return listTextDialog_; }

    const char* typeName() const override { return "EditDialogViewController"; }

private:
    gfx::Rect viewFrame_;
    gfx::Size textDialogCellSize_;
    double collectionTopBottomInset_ = 0;
    std::weak_ptr<EditDialogViewControllerDelegate> delegate_;
    std::shared_ptr<ui::CollectionView> textDialogCollectionView_;
    std::vector<std::string> listTextDialog_;
};
