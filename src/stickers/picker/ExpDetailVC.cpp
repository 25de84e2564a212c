/*
 * Shows one kind of the picker as a vertical collection with one section per package, or a single
 * history section, each with a name header and stickers four to a row. Data arrives in two steps:
 * the kind's name list, then each package's stickers, stored in expImageDic under the package id
 * as text; replies reload the collection. sectionHeight recomputes heights from those counts so
 * that scroll offsets and section indices can be converted both ways, which links this page to the
 * side list through detailDelegate_ and didChangeContentOffSet. A tap uses a stored copy that
 * matches the sticker; otherwise it downloads and stores the sticker, then hands the picture to
 * passDelegate_.
 */
#include "stickers/picker/ExpDetailVC.h"

#include <cmath>

#include "kit/Helper.h"
#include "platform/base/Log.h"
#include "platform/base/Weak.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressHUD.h"
#include "service/ZPApiForDownloadExpUtil.h"
#include "service/ZpApiUtil.h"
#include "stickers/picker/ExpDetailCell.h"
#include "stickers/picker/HeaderView.h"
#include "stickers/picker/LeftTableView.h"
#include "stickers/picker/StickerThumbnails.h"
#include "stickers/picker/StickerTip.h"
#include "stickers/store/ExpressionDataBaseHelper.h"

namespace {
// Returned for sections without stickers, so that callers always get a reference.
const std::vector<std::shared_ptr<ExpDetailList>> kNoStickers;
}

std::shared_ptr<ExpDetailVC> ExpDetailVC::initWithFrame(const gfx::Rect& frame) {
    return std::make_shared<ExpDetailVC>(frame);
}

std::shared_ptr<ExpressionDataBaseHelper> ExpDetailVC::expDBHelper() {
    // The database helper is created on first use and reused afterwards.
    if (!expDBHelper_) expDBHelper_ = ExpressionDataBaseHelper::initWithCreateTable();
    return expDBHelper_;
}

void ExpDetailVC::viewDidLoad() {
    const double w = viewFrame.size.width;
    const double h = viewFrame.size.height;
    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    // With w = 375: 75-pt items, 15-pt line spacing, 7.5-pt item spacing and 15-pt side insets;
    // four items take 352.5 pt of the width.
    layout->setItemSize({w / 5, w / 5});
    layout->setMinimumLineSpacing(w / 25);
    layout->setMinimumInteritemSpacing(w / 50);
    layout->setSectionInset({w / 25, w / 25, 49, w / 25});
    layout->setHeaderReferenceSize({w, HeaderView::kHeight});
    mainCollectionView_ = std::make_shared<ui::CollectionView>(gfx::Rect{0, 0, w, h}, layout);
    mainCollectionView_->setShowsVerticalScrollIndicator(false);
    mainCollectionView_->setAlwaysBounceVertical(true);
    // The page runs to the screen's foot under the 49-pt kind bar, and the sections' 49-pt
    // bottom inset only brings the last row level with the bar's edge: one line spacing more
    // shows the last sticker whole above the bar, as the rows stand above each other.
    mainCollectionView_->setContentInset({0, 0, w / 25, 0});
    mainCollectionView_->setBackgroundColor(gfx::Color::clear());
    mainCollectionView_->registerClass<ExpDetailCell>(kCellIdentifier);
    mainCollectionView_->registerClassForSupplementaryView<HeaderView>(ui::CollectionElementKindSectionHeader,
                                                                       kHeaderIdentifier);
    auto self = std::static_pointer_cast<ExpDetailVC>(shared_from_this());
    mainCollectionView_->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(self));
    mainCollectionView_->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(self));
    view()->setBackgroundColor(gfx::Color::clear());
    view()->addSubview(mainCollectionView_);

    sectionNameList.clear();
    expImageDic.clear();
    sectionHeightList.clear();
    sectionHeight();
    view()->setFrame(viewFrame);
    // This flag stops the first viewDidAppear from loading the history a second time right after
    // this load.
    firstFlag = true;
    getExpressionCat(kind_id);
    passNames();
}

void ExpDetailVC::viewDidAppear(bool) {
    // The history section is reloaded on each later appearance, because stickers used elsewhere
    // change it.
    if (!firstFlag && kind_id == LeftTableView::kHistoryKindId) getExpressionCat(LeftTableView::kHistoryKindId);
    firstFlag = false;
    passNames();
}

void ExpDetailVC::passNames() {
    if (auto delegate = listDelegate_.lock()) delegate->passExpNameList(sectionNameList);
}

void ExpDetailVC::getExpressionCat(int64_t kindId) {
    if (kindId == LeftTableView::kHistoryKindId) {
        // The fixed history entry is created only once; later calls only refresh its stickers.
        if (sectionNameList.empty()) {
            auto history = std::make_shared<ExpressionNameList>();
            history->exp_cat_id = LeftTableView::kHistorySectionId;
            history->name = LeftTableView::kHistorySectionName;
            history->selected = true;
            sectionNameList.push_back(history);
            passNames();
        }
        getExpDetailData(LeftTableView::kHistorySectionId);
        return;
    }
    auto self = std::static_pointer_cast<ExpDetailVC>(shared_from_this());
    // The reply replaces the name list and asks for each package's stickers; an empty list does
    // not reload. A failure is only logged. A reply that arrives after the page is gone is
    // dropped.
    ZpApiUtil::getMyExpressionNameList(
        kindId,
        base::weakly(self,
                     [](ExpDetailVC& page, std::vector<std::shared_ptr<ExpressionNameList>> names) {
                         page.sectionNameList = std::move(names);
                         for (const auto& entry : page.sectionNameList) {
                             if (entry) page.getExpDetailData(entry->exp_cat_id);
                         }
                         if (!page.sectionNameList.empty() && page.mainCollectionView_) page.mainCollectionView_->reloadData();
                     }),
        [](const std::optional<base::Error>&) { base::Log::line("表情包名字解析失败"); });
}

void ExpDetailVC::getExpDetailData(int64_t packageId) {
    if (packageId == LeftTableView::kHistorySectionId) {
        std::vector<std::shared_ptr<ExpDetailList>> stickers;
        // The history is rebuilt from the used-sticker rows, with the stored file paths put into
        // path and path_t.
        for (const auto& used : expDBHelper()->queryExpUsed()) {
            auto sticker = std::make_shared<ExpDetailList>();
            sticker->exp_id = used->exp_id;
            sticker->exp_cat_id = used->exp_cat_id;
            sticker->path = used->exp_local_path;
            sticker->path_t = used->exp_local_path_t;
            stickers.push_back(std::move(sticker));
        }
        const bool any = !stickers.empty();
        expImageDic[std::to_string(packageId)] = std::move(stickers);
        // An empty result is stored but does not reload the collection.
        if (any && mainCollectionView_) mainCollectionView_->reloadData();
        return;
    }
    auto self = std::static_pointer_cast<ExpDetailVC>(shared_from_this());
    ZpApiUtil::getExpressionDetail(
        packageId,
        base::weakly(self,
                     [packageId](ExpDetailVC& page, std::vector<std::shared_ptr<ExpDetailList>> stickers) {
                         const bool any = !stickers.empty();
                         page.expImageDic[std::to_string(packageId)] = std::move(stickers);
                         if (any && page.mainCollectionView_) page.mainCollectionView_->reloadData();
                     }),
        [](const std::optional<base::Error>&) { base::Log::line("表情包缩略图解析失败"); });
}

// Yields the empty list for an out-of-range section, a null entry, or a package whose stickers
// have not arrived yet.
const std::vector<std::shared_ptr<ExpDetailList>>& ExpDetailVC::stickersInSection(long section) const {
    if (section < 0 || section >= static_cast<long>(sectionNameList.size())) return kNoStickers;
    const auto& entry = sectionNameList[static_cast<size_t>(section)];
    if (!entry) return kNoStickers;
    auto it = expImageDic.find(std::to_string(entry->exp_cat_id));
    return it == expImageDic.end() ? kNoStickers : it->second;
}

void ExpDetailVC::sectionHeight() {
    const double w = viewFrame.size.width;
    sectionHeightList.clear();
    for (size_t s = 0; s < sectionNameList.size(); ++s) {
        const auto n = static_cast<double>(stickersInSection(static_cast<long>(s)).size());
        const double rows = std::ceil(n / 4);
        // With w = 375 and 6 stickers (2 rows): section 0 gets 30 + 30 + 75 = 135, other sections
        // 30 + 30 + 49 + 150 = 259. Values are truncated to whole points.
        const double height = s == 0 ? 30 + rows * w / 25 + (rows - 1) * w / 5 : 30 + rows * w / 25 + 49 + rows * w / 5;
        sectionHeightList.push_back(static_cast<long>(height));
    }
}

// Returns the first section whose running total exceeds y; with heights 135 and 259, y 200 gives
// 1. Past the end it returns −1.
long ExpDetailVC::sectionAtOffset(double y) {
    sectionHeight();
    double sum = 0;
    for (size_t s = 0; s < sectionHeightList.size(); ++s) {
        sum += static_cast<double>(sectionHeightList[s]);
        if (sum > y) return static_cast<long>(s);
    }
    return -1;
}

// Only a user drag turns reporting on; didChangeContentOffSet turns it off, so its own jumps are
// not echoed back to the list.
void ExpDetailVC::scrollViewWillBeginDragging(ui::ScrollView&) { shouldChangeContentOffSet = true; }

void ExpDetailVC::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (!shouldChangeContentOffSet) return;
    leftIndexPoint(scrollView.contentOffset().y);
}

void ExpDetailVC::leftIndexPoint(double offsetY) {
    const long section = sectionAtOffset(offsetY);
    if (section < 0) return;
    if (auto delegate = detailDelegate_.lock()) delegate->didChangeLeftSelect(section);
}

void ExpDetailVC::didChangeContentOffSet(long section) {
    if (!mainCollectionView_ || section < 0 || section >= static_cast<long>(sectionNameList.size())) return;
    shouldChangeContentOffSet = false;
    if (section == 0) {
        mainCollectionView_->setContentOffset({0, 0}, false);
        return;
    }
    sectionHeight();
    const double w = viewFrame.size.width;
    const double h = viewFrame.size.height;
    double before = 0, total = 0;
    for (size_t s = 0; s < sectionHeightList.size(); ++s) {
        total += static_cast<double>(sectionHeightList[s]);
        if (static_cast<long>(s) < section) before += static_cast<double>(sectionHeightList[s]);
    }
    // The last section, when shorter than 4/5 of the height minus 49, is not scrolled to its top.
    // With h 500 and w 375 the limit is 351; heights 135 and 259 make the total 394, so y = 394 −
    // 500 + 52 + 75 = 21. A total below the limit gives 0, and an equal total keeps the sum
    // before.
    const double limit = h * 4 / 5 - 49;
    double y = before;
    const bool last = section == static_cast<long>(sectionHeightList.size()) - 1;
    if (last && static_cast<double>(sectionHeightList.back()) < limit) {
        if (total > limit) {
            y = total - h + 52 + w / 5;
        } else if (total < limit) {
            y = 0;
        }
    }
    mainCollectionView_->setContentOffset({0, y}, false);
}

long ExpDetailVC::numberOfSectionsInCollectionView(ui::CollectionView&) { return static_cast<long>(sectionNameList.size()); }

long ExpDetailVC::numberOfItemsInSection(ui::CollectionView&, long section) {
    return static_cast<long>(stickersInSection(section).size());
}

std::shared_ptr<ui::CollectionViewCell> ExpDetailVC::cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                            const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<ExpDetailCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath));
    if (!cell) cell = std::make_shared<ExpDetailCell>();
    const double c = viewFrame.size.width / 5;
    cell->setBackgroundColor(gfx::Color(0.78f, 0.78f, 0.78f, 0.8f));
    // The radius is half the item side (w/5), which makes the grey background a disc.
    Helper::setLayerCornerRadius(cell.get(), c / 2);
    cell->setClipsToBounds(false);
    const auto& stickers = stickersInSection(indexPath.section);
    const auto i = static_cast<size_t>(indexPath.item());
    const auto sticker = i < stickers.size() ? stickers[i] : nullptr;
    // The history shows the stored copies, the other kinds the service's thumbnails, at the
    // size the cell shows them (laid out now, so a new cell's picture view has it).
    cell->layoutIfNeeded();
    StickerThumbnails::shared().show(*cell->expDetailImageView(), sticker ? sticker->path_t : std::nullopt,
                                     kind_id == LeftTableView::kHistoryKindId);
    return cell;
}

std::shared_ptr<ui::CollectionReusableView> ExpDetailVC::viewForSupplementaryElementOfKind(
    ui::CollectionView& collectionView, const std::string& kind, const ui::IndexPath& indexPath) {
    auto header = std::dynamic_pointer_cast<HeaderView>(
        collectionView.dequeueReusableSupplementaryViewOfKind(kind, kHeaderIdentifier, indexPath));
    // Without a HeaderView from the dequeue, no header is returned.
    if (!header) return nullptr;
    const auto s = static_cast<size_t>(indexPath.section);
    const auto& entry = s < sectionNameList.size() ? sectionNameList[s] : nullptr;
    header->showName(entry && entry->name ? *entry->name : "", viewFrame.size.width);
    return header;
}

void ExpDetailVC::didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
    const auto& stickers = stickersInSection(indexPath.section);
    const auto i = static_cast<size_t>(indexPath.item());
    if (i >= stickers.size() || !stickers[i]) return;
    const auto sticker = stickers[i];
    const auto stored = expDBHelper()->queryExpItemByCatId(sticker->exp_cat_id, sticker->exp_id);
    const bool hasPath = sticker->path && !sticker->path->empty();
    // The stored copy is used only if its row exists, the sticker has an address, the stored file
    // is saved, and either stored path equals the sticker's path; history entries carry the local
    // path there.
    if (stored && hasPath && StickerTip::isSavedPath(stored->exp_local_path) &&
        (stored->exp_path == sticker->path || stored->exp_local_path == sticker->path)) {
        useStored(stored);
        return;
    }
    if (!hasPath) {
        // A history entry whose sticker row is gone has no address to fetch: nothing to use.
        handUp({});
        return;
    }
    downloadAndUse(sticker);
}

void ExpDetailVC::useStored(const std::shared_ptr<ExpItemsInfo>& stored) {
    ExpHistoryInfo use;
    use.exp_cat_id = stored->exp_cat_id;
    use.exp_id = stored->exp_id;
    // The use is recorded in the history before the file is decoded; the picture is handed up only
    // if the page still exists.
    expDBHelper()->addExpUsedHistory(use);
    StickerTip::loadStoredPicture(stored->exp_local_path,
                                  base::weakly(std::static_pointer_cast<ExpDetailVC>(shared_from_this()),
                                               [](ExpDetailVC& page, const gfx::Image& picture) { page.handUp(picture); }));
}

void ExpDetailVC::handUp(const gfx::Image& image) {
    // Without a pass delegate, the picture is dropped.
    if (auto delegate = passDelegate_.lock()) delegate->shouldPassExpression(image);
}

void ExpDetailVC::downloadAndUse(const std::shared_ptr<ExpDetailList>& sticker) {
    auto hud = ui::ProgressHUD::showHUDAddedTo(view().get(), true);
    hud->setMode(ui::ProgressHUDMode::Indeterminate);
    hud->setRemoveFromSuperViewOnHide(true);
    hud_ = hud;
    auto item = std::make_shared<ExpItemsInfo>();
    item->exp_id = sticker->exp_id;
    item->exp_cat_id = sticker->exp_cat_id;
    item->exp_path = sticker->path;
    item->exp_path_t = sticker->path_t;
    // The page stays alive until the download has been stored, as it would on the phone.
    auto self = std::static_pointer_cast<ExpDetailVC>(shared_from_this());
    ZPApiForDownloadExpUtil::downloadExpImage(
        {item}, [](size_t, size_t) {},
        [self, hud](const ZPApiForDownloadExpUtil::Stickers& items) {
            std::optional<std::string> saved;
            if (!items.empty() && items.front()) {
                const auto& done = items.front();
                // A picture that could not be saved is never stored: later picks then fetch it
                // again instead of finding a copy without a file.
                if (StickerTip::isSavedPath(done->exp_local_path) && StickerTip::isSavedPath(done->exp_local_path_t)) {
                    self->expDBHelper()->addEntireExpCatAndItems(std::nullopt, {done});
                    ExpHistoryInfo use;
                    use.exp_cat_id = done->exp_cat_id;
                    use.exp_id = done->exp_id;
                    self->expDBHelper()->addExpUsedHistory(use);
                }
                saved = done->exp_local_path;
            }
            // The saved file is decoded on a worker; the page stays until the picture is handed up.
            StickerTip::loadStoredPicture(saved, [self, hud](const gfx::Image& picture) {
                // The picture is handed up and the HUD hidden only while a pass delegate exists.
                if (self->passDelegate_.lock()) {
                    self->handUp(picture);
                    hud->hide(true);
                }
            });
        });
}
