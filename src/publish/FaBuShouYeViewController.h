#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/SmallPageControl.h"
#include "platform/ext/PhotoEditor.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

// A tip card of the publish landing page.
class FaBuShouYeCollectionViewCell : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseId = "FaBuShouYeCollectionViewCell";
    explicit FaBuShouYeCollectionViewCell(const gfx::Rect& frame);
    void layoutSubviews() override;
    std::shared_ptr<ui::ImageView> imgView;
    std::shared_ptr<ui::Button> btnOk;
    const char* typeName() const override { return "FaBuShouYeCollectionViewCell"; }
};

// The publish landing page: four tip cards (paged) with a close button and a page indicator,
// a publish button (left) and a create button (right) that answer only once the tips were left
// ("FA_BU_YIN_DAO_ONCE_NOTICE_1.0"), a bottom button, and entries into the photo-editing
// component's camera, album and avatar flows. The presenter supplies what the buttons do.
// Nothing in the app opens it; "Main" / "FaBuShouYeViewController".
class FaBuShouYeViewController : public ui::ViewController,
                                 public ui::CollectionViewDataSource,
                                 public ui::CollectionViewDelegateFlowLayout,
                                 public ext::PhotoCameraDelegate {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "FaBuShouYeViewController";
    static constexpr const char* kHintKey = "FA_BU_YIN_DAO_ONCE_NOTICE_1.0";
    static constexpr double kButtonSide = 80;

    // The card's height and the upward offset of its centre for a phone's longer side.
    struct CardMetrics {
        float height = 325;
        float offset = 0;
        float width() const { return height / 1.1607143f; }
    };
    static CardMetrics cardMetrics(double longSide, bool phone = true);
    // The page of a card offset: x / w rounded, halves away from zero.
    static int pageForOffset(double x, double w);

    FaBuShouYeViewController();
    ~FaBuShouYeViewController() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    const char* typeName() const override { return "FaBuShouYeViewController"; }

    std::vector<std::string> arrayList;
    float fHeightCollectionView = 325;
    float fWidthCollectionView = 280;
    float cardOffset = 0;
    std::shared_ptr<ui::CollectionView> collectionView;
    std::shared_ptr<ui::Button> btnTopButton;
    std::shared_ptr<SmallPageControl> pageControl;
    std::shared_ptr<ui::Button> btnBottom, btnLeft, btnRight;
    double conLeadingLeftBotton = 0, conBottomLeftButton = 0, conTraillingRightButton = 0, conBotttomRightButton = 0;
    double bottomTurn = 0;
    std::function<void()> blkClose, blkLeftButtonEvent, blkRightButtonEvent;

    void startAnimation();
    void btnEventTop();
    void btnEventBottom();
    void gesEventView();
    void btnEventLeft();
    void btnEventRight();
    void showYinDaoYin(bool show);
    void setLeftRightState();
    void initControls();
    // The component's entries.
    void openCamera();
    void openAlbum();
    void openAvatar();
    void cameraDidCapture(ext::PhotoCamera& camera, const gfx::Image& picture) override;

    long numberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    gfx::Size sizeForItemAtIndexPath(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                                     const ui::IndexPath& indexPath) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

    std::shared_ptr<ext::PhotoCamera> camera;

private:
    void layoutButtons();
};
