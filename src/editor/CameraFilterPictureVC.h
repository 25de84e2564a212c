#pragma once
#include <cstdint>
#include <memory>

#include "editor/FilterUtil.h"
#include "platform/gfx/Image.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ViewController.h"

// What the editor hears from its filter strip.
class CameraFilterDelegate {
public:
    virtual ~CameraFilterDelegate() = default;
    // Another row was chosen.
    virtual void CameraDidSelectedFilter(int64_t row) = 0;
    // The strip has slid out and left its parent.
    virtual void CameraFilterVCFinish() = 0;
};

// The filter strip under the editor's canvas: nine cells, each the thumbnail under one filter
// with its name. A tap on another cell selects it and tells the delegate; the editor then asks
// `imageFilter` for the full picture.
class CameraFilterPictureVC : public ui::ViewController,
                              public ui::CollectionViewDataSource,
                              public ui::CollectionViewDelegateFlowLayout {
public:
    CameraFilterPictureVC();
    ~CameraFilterPictureVC() override;

    // A strip for the panel `frame`, `thumb` the small picture the cells filter, `selectedIndex`
    // the selected row.
    static std::shared_ptr<CameraFilterPictureVC> initWithFilter(const gfx::Rect& frame, const gfx::Image& thumb,
                                                                 int64_t selectedIndex);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // Slides out, then CameraFilterVCFinish, then leaves the parent.
    void finish();
    // `image` under the selected row's filter.
    gfx::Image imageFilter(const gfx::Image& image) const;

    long numberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    gfx::Size sizeForItemAtIndexPath(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                                     const ui::IndexPath& indexPath) override;
    gfx::Insets insetForSectionAtIndex(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                                       long section) override;
    void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;

    void setDelegate(std::weak_ptr<CameraFilterDelegate> delegate) { delegate_ = std::move(delegate); }
    const gfx::Rect& viewFrame() const { return viewFrame_; }
    const gfx::Size& filterCellSize() const { return filterCellSize_; }
    double collectionTopBottomInset() const { return collectionTopBottomInset_; }
    const ui::IndexPath& selectedFilterIndex() const { return selectedFilterIndex_; }
    const ui::IndexPath& prevIndexPath() const { return prevIndexPath_; }
    const std::shared_ptr<FilterUtil>& filterUtil() const { return filterUtil_; }
    const std::shared_ptr<ui::CollectionView>& filterCollectionView() const { return filterCollectionView_; }
    const gfx::Image& thumb() const { return thumb_; }
    bool firstFlag() const { return firstFlag_; }

    const char* typeName() const override { return "CameraFilterPictureVC"; }

private:
    gfx::Rect viewFrame_;
    gfx::Size filterCellSize_;
    double collectionTopBottomInset_ = 0;
    ui::IndexPath prevIndexPath_;
    std::shared_ptr<FilterUtil> filterUtil_;
    bool firstFlag_ = false;
    std::weak_ptr<CameraFilterDelegate> delegate_;
    ui::IndexPath selectedFilterIndex_;
    std::shared_ptr<ui::CollectionView> filterCollectionView_;
    gfx::Image thumb_;
};
