#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/ExpDetailList.h"
#include "model/ExpressionNameList.h"
#include "platform/gfx/Image.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ViewController.h"
#include "stickers/store/ExpItemsInfo.h"

class ExpressionDataBaseHelper;
namespace ui {
class ProgressHUD;
}

// What a kind page tells the picker (all optional).
class ExpDetailVCDelegate {
public:
    virtual ~ExpDetailVCDelegate() = default;
    // The section at the top of the grid changed while the user scrolled.
    virtual void didChangeLeftSelect(long section) {}
};
class ExpDetailVCProtocol {
public:
    virtual ~ExpDetailVCProtocol() = default;
    // A sticker was picked (no picture when its file cannot be read).
    virtual void shouldPassExpression(const gfx::Image& image) {}
};
class ExpDetailVCListDelegate {
public:
    virtual ~ExpDetailVCListDelegate() = default;
    // The page's sections, for the left list.
    virtual void passExpNameList(const std::vector<std::shared_ptr<ExpressionNameList>>& names) {}
};

// One page of the sticker picker: one kind's stickers as a grid of round thumbnails, a section
// per package under its name. The history kind (-999) has one section "最近使用" read from the
// shop database. A tap uses the stored copy of a sticker or downloads it into the shop store
// first, records the use and hands the picture up.
class ExpDetailVC : public ui::ViewController,
                    public ui::CollectionViewDataSource,
                    public ui::CollectionViewDelegateFlowLayout {
public:
    static constexpr const char* kCellIdentifier = "collectionCellId";
    static constexpr const char* kHeaderIdentifier = "HeaderView";

    static std::shared_ptr<ExpDetailVC> initWithFrame(const gfx::Rect& frame);
    explicit ExpDetailVC(const gfx::Rect& frame) : viewFrame(frame) {}

    gfx::Rect viewFrame;
    int64_t kind_id = 0;
    std::vector<std::shared_ptr<ExpressionNameList>> sectionNameList;
    // Stickers by package id as decimal text ("-998" for the history).
    std::map<std::string, std::vector<std::shared_ptr<ExpDetailList>>> expImageDic;
    std::vector<long> sectionHeightList;
    bool firstFlag = false;
    bool shouldChangeContentOffSet = false;

    void setKind_id(int64_t kindId) { kind_id = kindId; }
    void setDetailDelegate(std::weak_ptr<ExpDetailVCDelegate> delegate) { detailDelegate_ = std::move(delegate); }
    void setPassDelegate(std::weak_ptr<ExpDetailVCProtocol> delegate) { passDelegate_ = std::move(delegate); }
    void setListDelegate(std::weak_ptr<ExpDetailVCListDelegate> delegate) { listDelegate_ = std::move(delegate); }
    // The grid (nullptr before the view has loaded).
    const std::shared_ptr<ui::CollectionView>& mainCollectionView() const { return mainCollectionView_; }
    // The spinner of a running download, or nullptr.
    std::shared_ptr<ui::ProgressHUD> downloadHUD() const { return hud_.lock(); }

    void getExpressionCat(int64_t kindId);
    void getExpDetailData(int64_t packageId);
    const std::vector<std::shared_ptr<ExpressionNameList>>& passLeftName() const { return sectionNameList; }
    void didChangeContentOffSet(long section);
    void leftIndexPoint(double offsetY);
    // Recomputes sectionHeightList from the stickers stored now.
    void sectionHeight();
    // The stickers of section `section` (empty while none arrived).
    const std::vector<std::shared_ptr<ExpDetailList>>& stickersInSection(long section) const;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    long numberOfSectionsInCollectionView(ui::CollectionView& collectionView) override;
    long numberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElementOfKind(ui::CollectionView& collectionView,
                                                                                 const std::string& kind,
                                                                                 const ui::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    const char* typeName() const override { return "ExpDetailVC"; }

private:
    std::shared_ptr<ExpressionDataBaseHelper> expDBHelper();
    void passNames();
    // The first section whose running height sum exceeds `y`, or -1.
    long sectionAtOffset(double y);
    void useStored(const std::shared_ptr<ExpItemsInfo>& stored);
    void downloadAndUse(const std::shared_ptr<ExpDetailList>& sticker);
    void handUp(const gfx::Image& image);

    std::shared_ptr<ui::CollectionView> mainCollectionView_;
    std::shared_ptr<ExpressionDataBaseHelper> expDBHelper_;
    std::weak_ptr<ExpDetailVCDelegate> detailDelegate_;
    std::weak_ptr<ExpDetailVCProtocol> passDelegate_;
    std::weak_ptr<ExpDetailVCListDelegate> listDelegate_;
    std::weak_ptr<ui::ProgressHUD> hud_;
};
