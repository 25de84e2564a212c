#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Image.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

// What the editor hears from its frame picker.
class CameraRahmenDelegate {
public:
    virtual ~CameraRahmenDelegate() = default;
    // Another entry was chosen: its row and its frame's name ("origin" for no frame).
    virtual void CameraDidSelectedRahmen(int64_t row, const std::string& rahmenName) = 0;
    // The picker has slid out and left its parent.
    virtual void CameraRahmenVCFinish() = 0;
};

// An entry of the frame picker (reuse id "cameraCellId"): the thumbnail filling the square,
// cropped; rounded corners and a white border while marked.
class CameraRahmenCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "cameraCellId";

    explicit CameraRahmenCell(const gfx::Rect& frame = {});
    ~CameraRahmenCell() override;

    // Border 3 points when marked, none otherwise.
    void setCellSelected(bool selected);

    const std::shared_ptr<ui::ImageView>& rahmenThumbImage() const { return rahmenThumbImage_; }
    void layoutSubviews() override;
    const char* typeName() const override { return "CameraRahmenCell"; }

private:
    std::shared_ptr<ui::ImageView> rahmenThumbImage_;
};

// The frame strip under the editor's canvas: "no frame" (the user's own picture) and twelve
// frame thumbnails. A tap on another entry marks it and tells the delegate.
class CameraRahmenVC : public ui::ViewController,
                       public ui::CollectionViewDataSource,
                       public ui::CollectionViewDelegateFlowLayout {
public:
    CameraRahmenVC();
    ~CameraRahmenVC() override;

    static std::shared_ptr<CameraRahmenVC> initWithFrame(const gfx::Rect& frame, const gfx::Image& thumb,
                                                         int64_t selectedIndex);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // Slides out, then CameraRahmenVCFinish, then leaves the parent.
    void finish();

    long numberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    gfx::Size sizeForItemAtIndexPath(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                                     const ui::IndexPath& indexPath) override;
    gfx::Insets insetForSectionAtIndex(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                                       long section) override;
    void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;

    void setDelegate(std::weak_ptr<CameraRahmenDelegate> delegate) { delegate_ = std::move(delegate); }
    const gfx::Rect& viewFrame() const { return viewFrame_; }
    const gfx::Size& rahmenCellSize() const { return rahmenCellSize_; }
    double collectionTopBottomInset() const { return collectionTopBottomInset_; }
    const ui::IndexPath& prevIndexPath() const { return prevIndexPath_; }
    const ui::IndexPath& selectedRahmenIndex() const { return selectedRahmenIndex_; }
    const std::vector<std::string>& listRahmen() const { return listRahmen_; }
    const std::vector<std::string>& listRahmenThumb() const { return listRahmenThumb_; }
    const std::shared_ptr<ui::CollectionView>& rahmenCollectionView() const { return rahmenCollectionView_; }
    const gfx::Image& thumb() const { return thumb_; }
    bool firstFlag() const { return firstFlag_; }

    const char* typeName() const override { return "CameraRahmenVC"; }

private:
    gfx::Rect viewFrame_;
    gfx::Size rahmenCellSize_;
    double collectionTopBottomInset_ = 0;
    ui::IndexPath prevIndexPath_;
    bool firstFlag_ = false;
    std::weak_ptr<CameraRahmenDelegate> delegate_;
    std::shared_ptr<ui::CollectionView> rahmenCollectionView_;
    std::vector<std::string> listRahmen_;
    std::vector<std::string> listRahmenThumb_;
    gfx::Image thumb_;
    ui::IndexPath selectedRahmenIndex_;
};
