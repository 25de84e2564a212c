#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/QVTImageCropViewController.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ext/AssetPictureSlot.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

namespace ui {
class PanGestureRecognizer;
}

// What the library page tells the flow's container; both optional.
class CameraLibraryGroupDelegate {
public:
    virtual ~CameraLibraryGroupDelegate() = default;
    // The album shown (chosen at load, or used for a crop).
    virtual void cameraLibrarySelectGroup(const media::AssetsGroupPtr& group) {}
    // The square picture of a crop.
    virtual void cameracompleteCropPhoto(const gfx::Image& picture) {}
};

// A square grid thumbnail; the selected one has an accent border and a grey veil. The
// photo's thumbnail is decoded on a worker; the cell is grey until it comes.
class LibraryThumbCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "libraryCellId";
    explicit LibraryThumbCell(const gfx::Rect& frame);
    void setCellSelected(bool selected);
    void showAsset(const media::AssetPtr& asset);
    const ext::AssetPictureSlot& thumbSlot() const { return slot_; }
    const std::shared_ptr<ui::ImageView>& thumbImage() const { return thumbImage_; }
    const std::shared_ptr<ui::Layer>& grayLayer() const { return grayLayer_; }
    void layoutSubviews() override;
    const char* typeName() const override { return "LibraryThumbCell"; }

private:
    std::shared_ptr<ui::ImageView> thumbImage_;
    std::shared_ptr<ui::Layer> grayLayer_;
    ext::AssetPictureSlot slot_;
};

class TouchMoveView;
class TouchMoveDelegate {
public:
    virtual ~TouchMoveDelegate() = default;
    virtual void TouchMoveDeltaY(TouchMoveView& view, double deltaY) = 0;
    virtual void TouchMoveEnd() = 0;
};

// The crop drawer: touches that start in its bottom strip (48 points of the first frame)
// are followed and their height changes reported.
class TouchMoveView : public ui::View {
public:
    static constexpr double kStripHeight = 48;
    explicit TouchMoveView(const gfx::Rect& frame);
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    void setDelegate(std::weak_ptr<TouchMoveDelegate> d) { delegate_ = std::move(d); }
    const gfx::Rect& touchEnableRect() const { return touchEnableRect_; }
    bool isTouchEnable() const { return isTouchEnable_; }
    double prevY() const { return prevY_; }
    const char* typeName() const override { return "TouchMoveView"; }

private:
    gfx::Rect touchEnableRect_;
    bool isTouchEnable_ = false;
    double prevY_ = 0;
    std::weak_ptr<TouchMoveDelegate> delegate_;
};

class TouchImageViewDelegate {
public:
    virtual ~TouchImageViewDelegate() = default;
    virtual void viewTouchBegin() = 0;
    virtual void viewTouchEnd() = 0;
};

// A picture that reports when a touch starts and ends on it.
class TouchImageView : public ui::ImageView {
public:
    using ui::ImageView::ImageView;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;
    void setDelegate(std::weak_ptr<TouchImageViewDelegate> d) { delegate_ = std::move(d); }
    const char* typeName() const override { return "TouchImageView"; }

private:
    std::weak_ptr<TouchImageViewDelegate> delegate_;
};

// A library photo's picture, decoded to at most `maxPixelSize` pixels on its longer side,
// upright; no picture when the bytes cannot be read or decoded.
gfx::Image imageForAsset(const media::AssetPtr& asset, int maxPixelSize);

// The library page of the camera flow: the photos of one album as a grid of thumbnails
// under a pull-down crop drawer holding the square crop window. A thumbnail tap puts its
// photo into the window; the handle and the grid's drag move the drawer; the container's
// next step crops.
class CameraLibraryVC : public ui::ViewController,
                        public ui::CollectionViewDataSource,
                        public ui::CollectionViewDelegateFlowLayout,
                        public QVTImageCropViewControllerDelegate {
public:
    static constexpr double kDrawerShadow = 18;
    static constexpr double kSettleDuration = 0.25;
    static constexpr double kNoPhotoSeconds = 1.0;

    static std::shared_ptr<CameraLibraryVC> initWithFrame(const gfx::Rect& frame);
    ~CameraLibraryVC() override;

    void setDelegate(std::weak_ptr<CameraLibraryGroupDelegate> d) { delegate_ = std::move(d); }
    std::vector<media::AssetsGroupPtr> getAllGroup() const { return listGroup_; }
    void reloadCollectionDataFromOtherVC(const std::string& persistentID);
    void cropPictureEvent();

    // ---- drawer
    void startTransitionWithVelocity(gfx::Point velocity);
    void firedListOpen();
    void firedListClose();

    void viewDidLoad() override;

    long numberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    gfx::Size sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&, const ui::IndexPath&) override;
    gfx::Insets insetForSectionAtIndex(ui::CollectionView&, ui::CollectionViewLayout&, long) override { return {}; }
    void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewWillEndDragging(ui::ScrollView& scrollView, gfx::Point velocity, gfx::Point& target) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

    bool answersDidCancelCrop() const override { return true; }
    bool answersWillCropImage() const override { return true; }
    bool answersDidCropImageUsingCropRectRotationAngle() const override { return true; }
    void imageCropViewControllerDidCropImageUsingCropRectRotationAngle(QVTImageCropViewController&, const gfx::Image& image,
                                                                       const gfx::Rect&, double) override;

    // ---- state
    const gfx::Rect& viewFrame() const { return viewFrame_; }
    const std::vector<media::AssetsGroupPtr>& listGroup() const { return listGroup_; }
    const std::map<std::string, std::vector<media::AssetPtr>>& allGroupPictures() const { return allGroupPictures_; }
    const media::AssetsGroupPtr& currentLibraryGroup() const { return currentLibraryGroup_; }
    const std::vector<media::AssetPtr>& currentLibraryAssets() const { return currentLibraryAssets_; }
    long selectedPictureIndex() const { return selectedPictureIndex_; }
    bool currentHasPhotoFlag() const { return currentHasPhotoFlag_; }
    const std::shared_ptr<QVTImageCropViewController>& cropPictureVC() const { return cropPictureVC_; }
    const std::shared_ptr<TouchMoveView>& cropContainerView() const { return cropContainerView_; }
    const std::shared_ptr<ui::CollectionView>& libraryCollectionView() const { return libraryCollectionView_; }
    const std::shared_ptr<ui::View>& handleView() const { return handleView_; }
    double sliderMaxVertical() const { return sliderMaxVertical_; }
    double sliderMinVertical() const { return sliderMinVertical_; }
    const char* typeName() const override { return "CameraLibraryVC"; }

private:
    std::shared_ptr<CameraLibraryVC> self();
    void checkAuthorization();
    void loadGroups();
    void loadPictures();
    void setCropImage(long index);
    void handlePan(ui::PanGestureRecognizer& pan);
    void setGridTop(double top);
    void assetsLibraryDidChange(const base::Notification& notification);

    gfx::Rect viewFrame_;
    std::weak_ptr<CameraLibraryGroupDelegate> delegate_;
    std::shared_ptr<media::AssetsLibrary> alAssetsLibrary_;
    std::vector<media::AssetsGroupPtr> listGroup_;
    std::map<std::string, std::vector<media::AssetPtr>> allGroupPictures_;
    media::AssetsGroupPtr currentLibraryGroup_;
    std::vector<media::AssetPtr> currentLibraryAssets_;
    long selectedPictureIndex_ = 0;
    bool currentHasPhotoFlag_ = false;
    std::shared_ptr<QVTImageCropViewController> cropPictureVC_;
    std::shared_ptr<TouchMoveView> cropContainerView_;
    std::shared_ptr<ui::CollectionView> libraryCollectionView_;
    std::shared_ptr<ui::View> handleView_;
    std::shared_ptr<ui::PanGestureRecognizer> handlePan_;
    double sliderMaxVertical_ = 0;
    double sliderMinVertical_ = 0;
    std::optional<gfx::Point> contentOffset_;
    double prevLocationY_ = 0;
    bool dragDown_ = false;
    base::ObserverToken libraryObserver_;
};
