#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "model/ExpressionDetailListItem.h"
#include "model/ExpressionDetails.h"
#include "model/GRDataParser.h"
#include "platform/ui/CollectionViewController.h"
#include "platform/ui/KeyValueCoding.h"
#include "stickers/store/ExpCatInfo.h"
#include "stickers/store/ExpItemsInfo.h"

class ExpressionDataBaseHelper;
class GRExpDetailCollectionReusableView;
namespace ext {
class GradientProgressView;
}
namespace ui {
class Button;
class Label;
class ProgressHUD;
}  // namespace ui

// One package of the sticker shop: header (banner, name, status, description, check-in or
// download progress, the state button) over the grid of its stickers. "全部下载" stores the
// whole package in the shop database and its files; "这就去打卡" goes to the theme that runs
// the package's check-in; a tapped sticker is posted as "NOTICE_TIE_TIE_ZHAO_PIAN" for the
// editor below and the presented stack closes.
//
// Made by name ("GRStoryboard" / "grExpressionDetailCollectionViewController"); openers hand
// over "expPackID" (and "fromFlag") through ui::setValueForKey before the view loads.
class GRExpressionDetailCollectionViewController : public ui::CollectionViewController, public ui::KeyValueCoding {
public:
    static constexpr const char* kStoryboard = "GRStoryboard";
    static constexpr const char* kIdentifier = "grExpressionDetailCollectionViewController";
    static constexpr const char* kCellIdentifier = "grExpDetailCollectionViewCell";
    static constexpr const char* kHeaderIdentifier = "grExpDetailCollectionReusableView";
    static constexpr const char* kStickerNotification = "NOTICE_TIE_TIE_ZHAO_PIAN";
    static constexpr const char* kTipEntry = "expDetailMaskShow";
    static constexpr const char* kNetworkFailure = "加载失败，请检查网络！";
    static constexpr long kThumbnailTag = 1;

    GRExpressionDetailCollectionViewController();

    int64_t expPackID = 0;
    int64_t fromFlag = 0;
    std::shared_ptr<ExpressionDetails> expDetails;
    std::vector<std::shared_ptr<ExpressionDetailListItem>> expListArray;
    bool isExpPackDownloaded = false;
    bool shouldLoadPunchProgress = false;
    bool shouldLoadDownloadProgress = false;
    bool isFirst = false;

    void setExpPackID(int64_t id) { expPackID = id; }
    void setFromFlag(int64_t flag) { fromFlag = flag; }
    // "expPackID" and "fromFlag" (numbers or numeric texts).
    bool setValueForKey(const std::string& key, const std::any& value) override;

    const std::shared_ptr<ui::Button>& bigButton() const { return bigButton_; }
    const std::shared_ptr<ui::Label>& descLabel() const { return descLabel_; }
    const std::shared_ptr<ui::Label>& progressLabel() const { return progressLabel_; }
    const std::shared_ptr<ext::GradientProgressView>& progressView() const { return progressView_; }
    // The guide overlay while it is shown.
    std::shared_ptr<ui::View> guideMask() const { return mask_.lock(); }
    // The header's height now: with the strip for check-in kinds 1 and 2, or kind 0 while a
    // download is starting.
    gfx::Size getHeadViewSize() const;

    void downExpressions();
    void downloadImageArray();
    void goPunch();
    void showCamera();
    void showDownloadingHint();
    void showAlreadyDownloadedHint();
    void showMaskAfterDelay();
    void showMask();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    long numberOfItemsInSection(ui::CollectionView& collectionView, long section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                   const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElementOfKind(ui::CollectionView& collectionView,
                                                                                 const std::string& kind,
                                                                                 const ui::IndexPath& indexPath) override;
    gfx::Size sizeForItemAtIndexPath(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                                     const ui::IndexPath& indexPath) override;
    gfx::Size referenceSizeForHeaderInSection(ui::CollectionView& collectionView, ui::CollectionViewLayout& layout,
                                              long section) override;
    void didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) override;
    const char* typeName() const override { return "GRExpressionDetailCollectionViewController"; }

private:
    std::shared_ptr<GRExpressionDetailCollectionViewController> self();
    std::shared_ptr<ExpressionDataBaseHelper> expDBHelper();
    double screenWidth() const;
    double itemSide() const { return (screenWidth() - 32) / 4; }
    void takeDetailReply(GRDataParser::DetailPage page);
    void fillHeader(GRExpDetailCollectionReusableView& header);
    void setButton(const char* title, void (GRExpressionDetailCollectionViewController::*action)());
    void showHint(const std::string& text, double seconds);
    void useSticker(const std::shared_ptr<ExpItemsInfo>& stored);
    void pushLogin();

    std::shared_ptr<ui::Button> bigButton_;
    std::shared_ptr<ui::Label> descLabel_;
    std::shared_ptr<ui::Label> progressLabel_;
    std::shared_ptr<ext::GradientProgressView> progressView_;
    std::shared_ptr<ui::Label> joinLabel_;
    std::optional<ExpCatInfo> expCatInfo_;
    std::shared_ptr<ExpressionDataBaseHelper> expDBHelper_;
    std::weak_ptr<ui::ProgressHUD> hud_;
    std::weak_ptr<ui::View> mask_;
};
