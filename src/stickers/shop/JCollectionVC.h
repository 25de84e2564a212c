#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ViewController.h"
#include "stickers/shop/JCollectionVCProtocol.h"
#include "stickers/store/JExpressionPackage.h"

namespace ui {
class Button;
class Control;
class ImageView;
class Label;
class PageControl;
}  // namespace ui

class JCollectionViewFlowLayout;
class JCollectionViewFlowLayoutFull;

// The earlier editor's sticker panel: every installed zip package in a paged grid (half
// height: one page of 3 × 5 side by side; full height: pages down the view), the selected
// package's name, a half/full toggle, a page control, the package bar with a "more" button,
// and a "new" badge when the service's package list changed. A sticker tap hands its picture
// to the delegate. Made by the editor from "cameraTool"/"JCollectionVC".
class JCollectionVC : public ui::ViewController, public ui::CollectionViewDataSource, public ui::CollectionViewDelegate {
public:
    static constexpr const char* kStoryboard = "cameraTool";
    static constexpr const char* kIdentifier = "JCollectionVC";
    static constexpr double kShowDuration = 0.2;
    static constexpr double kRestoreDelay = 0.2;
    static constexpr double kBarHeight = 50;
    static constexpr double kFullBottomGap = 20;
    static constexpr double kIconWidth = 68;

    JCollectionVC();
    ~JCollectionVC() override;

    void setDelegate(std::weak_ptr<JCollectionVCProtocol> delegate) { delegate_ = std::move(delegate); }

    // ---- what the owner calls
    void showCollectionViewHalfInView(const std::shared_ptr<ui::View>& host);
    void hideCollectionView();

    // ---- the panel's own controls
    void arrayBtnPressed();
    void bottomMoreBtnPressed();
    void maskViewTouched();

    // ---- states
    void showCollectionViewHalfFromFull(bool fromFull);
    void showCollectionViewFull();
    bool isViewHalfShown() const { return isViewHalfShown_; }
    void setIsViewHalfShown(bool half);

    // ---- loading
    void fetchExpressionListFromLocal();
    void retrieveLastIndex();
    void fetchExpressionListFromServer();
    void refresh();
    void selectBottomCellAtIndex(int64_t index);

    // ---- state for the owner and tests
    const std::vector<std::shared_ptr<JExpressionPackage>>& expressionList() const { return expressionList_; }
    const std::vector<std::vector<std::shared_ptr<JExpression>>>& dataArray() const { return dataArray_; }
    int64_t currentSelectedIndex() const { return currentSelectedIndex_; }
    int64_t lastIndex() const { return lastIndex_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Button>& arrayBtn() const { return arrayBtn_; }
    const std::shared_ptr<ui::CollectionView>& mCollectionView() const { return mCollectionView_; }
    const std::shared_ptr<ui::CollectionView>& bottomCollectionView() const { return bottomCollectionView_; }
    const std::shared_ptr<ui::View>& bottomBar() const { return bottomBar_; }
    const std::shared_ptr<ui::Button>& bottomMoreBtn() const { return bottomMoreBtn_; }
    const std::shared_ptr<ui::PageControl>& pageControl() const { return pageControl_; }
    const std::shared_ptr<ui::ImageView>& hasNewImageView() const { return hasNewImageView_; }
    const std::shared_ptr<ui::Control>& maskView() const { return maskView_; }
    const std::shared_ptr<JCollectionViewFlowLayout>& flowLayout() const { return flowLayout_; }
    const std::shared_ptr<JCollectionViewFlowLayoutFull>& flowLayoutFull() const { return flowLayoutFull_; }
    // The height of the panel's part on screen in the half state.
    static double halfHeight();

    // The package bar's vertical placement, as the kept constraints say it: "V:|-dy-[bottomBar(bh)]"
    // (from the top) or "V:[bottomBar(bh)]-20-|" (from the bottom).
    struct BarConstraint {
        bool fromTop = true;
        double distance = 0;
        double height = kBarHeight;
    };
    const std::vector<BarConstraint>& bottomBarConstraints() const { return bottomBarConstraints_; }

    // ---- view controller
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // ---- collection views
    long numberOfSectionsInCollectionView(ui::CollectionView& collectionView) override;
    long numberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

    const char* typeName() const override { return "JCollectionVC"; }

private:
    void configureCollectionView();
    void layoutPanel();
    void packageIconTapped(int64_t index);
    void showPageCount(int64_t pages, int64_t current);
    int64_t currentPageOfIndex(int64_t section) const;
    int64_t currentPagesToIndex(int64_t section) const;

    std::weak_ptr<JCollectionVCProtocol> delegate_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Button> arrayBtn_;
    bool isViewHalfShown_ = true;
    std::shared_ptr<ui::CollectionView> mCollectionView_;
    std::shared_ptr<JCollectionViewFlowLayout> flowLayout_;
    std::shared_ptr<JCollectionViewFlowLayoutFull> flowLayoutFull_;
    std::vector<std::shared_ptr<JExpressionPackage>> expressionList_;
    std::vector<std::vector<std::shared_ptr<JExpression>>> dataArray_;
    std::shared_ptr<ui::Control> maskView_;
    std::shared_ptr<ui::View> bottomBar_;
    std::shared_ptr<ui::CollectionView> bottomCollectionView_;
    std::shared_ptr<ui::Button> bottomMoreBtn_;
    std::vector<BarConstraint> bottomBarConstraints_;
    int64_t currentSelectedIndex_ = 0;
    std::shared_ptr<ui::PageControl> pageControl_;
    std::shared_ptr<ui::ImageView> hasNewImageView_;
    int64_t lastIndex_ = 0;
    base::ObserverToken refreshObserver_;
};
