/*
 * Runs the sticker panel. It reads the installed packages and their stickers from the local store
 * into two parallel arrays, expressionList_ and dataArray_, where index i is both bar item i and
 * grid section i. It feeds both collection views: the paged grid with one section per package, and
 * the horizontal bar with one item per package. It keeps the bar selection, title, page control
 * and grid offset in step. The panel has a half state on flowLayout_ and a full state on
 * flowLayoutFull_, which is created on the first switch to full. Every page lookup picks its
 * layout through isViewHalfShown_.
 */
#include "stickers/shop/JCollectionVC.h"

#include <nlohmann/json.hpp>

#include "kit/JCollectionViewFlowLayoutFull.h"
#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/Weak.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/FileImage.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "service/JNetworkManager.h"
#include "stickers/shop/JCollectionBottomCell.h"
#include "stickers/shop/JCollectionCell.h"
#include "stickers/shop/JCollectionViewFlowLayout.h"
#include "stickers/store/JCoreDataManager.h"
#include "stickers/store/JExpressionFetcher.h"
#include "stickers/store/JExpressionPackageFetcher.h"
#include "stickers/store/StickerPaths.h"

namespace {

constexpr const char* kPanelCellId = "JCollectionCell";
constexpr const char* kPanelBottomCellId = "JCollectionBottomCell";
constexpr const char* kPanelRefreshName = "shouldRefreshExpressionPackage";
// The title row is exactly the grid layout's title row height, so the grid starts where the layout
// expects it to.
constexpr double kPanelTitleRow = JCollectionViewFlowLayout::kTitleRowHeight;

}  // namespace

JCollectionVC::JCollectionVC() = default;

JCollectionVC::~JCollectionVC() = default;

double JCollectionVC::halfHeight() {
    // A new default layout supplies the height, so the value does not depend on flowLayout_ or on
    // any view having been built.
    return JCollectionViewFlowLayout().derivedViewHeight();
}

void JCollectionVC::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(gfx::Color::white());

    titleLabel_ = std::make_shared<ui::Label>(gfx::Rect(12, 0, 200, kPanelTitleRow));
    titleLabel_->setFont(gfx::Font::system(14));
    titleLabel_->setTextColor(gfx::Color::darkGray());
    root->addSubview(titleLabel_);

    arrayBtn_ = std::make_shared<ui::Button>(gfx::Rect(0, 0, 44, kPanelTitleRow));
    // The button target holds the controller through base::weakly rather than capturing it
    // outright.
    arrayBtn_->addTarget(ui::ControlEventTouchUpInside,
                         base::weakly(std::static_pointer_cast<JCollectionVC>(shared_from_this()),
                                      [](JCollectionVC& self, ui::Control&) { self.arrayBtnPressed(); }),
                         "arrayBtnPressed:");
    root->addSubview(arrayBtn_);
    // This runs after arrayBtn_ exists, because setIsViewHalfShown sets the arrow image only when
    // the button is there.
    setIsViewHalfShown(true);

    // Both collection views must exist before fetchExpressionListFromLocal at the end, because it
    // resets their offsets and reloads them.
    configureCollectionView();

    pageControl_ = std::make_shared<ui::PageControl>();
    pageControl_->setPageIndicatorTintColor(gfx::Color::fromRGB255(210, 210, 210));
    pageControl_->setCurrentPageIndicatorTintColor(gfx::Color::fromRGB255(152, 152, 152));
    // The page control only displays; paging is done by swiping the grid.
    pageControl_->setUserInteractionEnabled(false);
    root->addSubview(pageControl_);

    bottomBar_ = std::make_shared<ui::View>();
    bottomBar_->setBackgroundColor(gfx::Color::fromRGB255(245, 245, 245));
    root->addSubview(bottomBar_);
    auto barLayout = std::make_shared<ui::CollectionViewFlowLayout>();
    barLayout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    // Each icon is kIconWidth by the bar's height with no spacing or inset, so item i starts at i
    // × kIconWidth.
    barLayout->setItemSize({kIconWidth, kBarHeight});
    barLayout->setMinimumLineSpacing(0);
    barLayout->setMinimumInteritemSpacing(0);
    barLayout->setSectionInset({});
    bottomCollectionView_ = std::make_shared<ui::CollectionView>(gfx::Rect(), barLayout);
    bottomCollectionView_->setBackgroundColor(gfx::Color::clear());
    bottomCollectionView_->setShowsHorizontalScrollIndicator(false);
    bottomCollectionView_->registerClass<JCollectionBottomCell>(kPanelBottomCellId);
    auto self = std::dynamic_pointer_cast<JCollectionVC>(shared_from_this());
    bottomCollectionView_->setDataSource(self);
    bottomCollectionView_->setDelegate(self);
    bottomBar_->addSubview(bottomCollectionView_);
    bottomMoreBtn_ = std::make_shared<ui::Button>();
    bottomMoreBtn_->setTitle("+", ui::ControlStateNormal);
    bottomMoreBtn_->setTitleColor(gfx::Color::darkGray(), ui::ControlStateNormal);
    bottomMoreBtn_->titleLabel()->setFont(gfx::Font::system(26));
    bottomMoreBtn_->addTarget(ui::ControlEventTouchUpInside,
                              base::weakly(self, [](JCollectionVC& panel, ui::Control&) { panel.bottomMoreBtnPressed(); }),
                              "bottomMoreBtnPressed:");
    bottomBar_->addSubview(bottomMoreBtn_);
    hasNewImageView_ = std::make_shared<ui::ImageView>(gfx::Rect(0, 0, 10, 10));
    hasNewImageView_->setBackgroundColor(gfx::Color::fromRGB255(247, 114, 110));
    hasNewImageView_->layer()->setCornerRadius(5);
    hasNewImageView_->setHidden(true);
    bottomBar_->addSubview(hasNewImageView_);

    // The bar starts in the half state: it is measured from the top, so its bottom edge lands at
    // halfHeight.
    bottomBarConstraints_ = {BarConstraint{true, halfHeight() - kBarHeight, kBarHeight}};

    // Each post of the refresh notification rereads the local store through refresh.
    refreshObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        kPanelRefreshName, base::weakly(self, [](JCollectionVC& panel, const base::Notification&) { panel.refresh(); }));

    // The local read fills the panel at once. The server call below only compares version numbers
    // and may show the new-packages dot.
    fetchExpressionListFromLocal();
    fetchExpressionListFromServer();
}

void JCollectionVC::configureCollectionView() {
    flowLayout_ = std::make_shared<JCollectionViewFlowLayout>();
    mCollectionView_ = std::make_shared<ui::CollectionView>(gfx::Rect(), flowLayout_);
    mCollectionView_->setBackgroundColor(gfx::Color::clear());
    mCollectionView_->setPagingEnabled(true);
    mCollectionView_->setShowsHorizontalScrollIndicator(false);
    mCollectionView_->setShowsVerticalScrollIndicator(false);
    mCollectionView_->registerClass<JCollectionCell>(kPanelCellId);
    auto self = std::dynamic_pointer_cast<JCollectionVC>(shared_from_this());
    mCollectionView_->setDataSource(self);
    mCollectionView_->setDelegate(self);
    view()->addSubview(mCollectionView_);
}

void JCollectionVC::viewWillAppear(bool) {
    // Every appearance rereads the store. This resets the offsets and the selection to 0, then
    // restores the saved index after a delay.
    fetchExpressionListFromLocal();
}

void JCollectionVC::viewDidLayoutSubviews() {
    layoutPanel();
}

// The frames the storyboard's constraints gave: a row for the title and the toggle, the grid
// down to the package bar, the page control in the page's bottom inset, the bar where its
// vertical constraint puts it.
void JCollectionVC::layoutPanel() {
    // layoutPanel can be reached before the view exists; the frames need the subviews built in
    // viewDidLoad.
    if (!isViewLoaded()) return;
    const gfx::Rect b = view()->bounds();
    const double W = b.width();
    // Used only when no constraint is set: the bar sits kFullBottomGap above the bottom.
    double barY = b.height() - kFullBottomGap - kBarHeight;
    double barH = kBarHeight;
    if (!bottomBarConstraints_.empty()) {
        const BarConstraint& c = bottomBarConstraints_.front();
        barH = c.height;
        // fromTop measures distance to the bar's top edge. Otherwise it is the gap below the bar:
        // with a height of 600 and distance g, barY is 600 − g − kBarHeight.
        barY = c.fromTop ? c.distance : b.height() - c.distance - c.height;
    }
    titleLabel_->setFrame({12, 0, std::max(0.0, W - 12 - 60), kPanelTitleRow});
    arrayBtn_->setFrame({W - 52, 0, 44, kPanelTitleRow});
    // The grid fills everything from the title row down to the bar's top.
    mCollectionView_->setFrame({0, kPanelTitleRow, W, std::max(0.0, barY - kPanelTitleRow)});
    // The page control sits 26 points above the bar, so it overlaps the bottom of the grid.
    pageControl_->setFrame({0, barY - 26, W, 20});
    bottomBar_->setFrame({0, barY, W, barH});
    // The icon list leaves the bar's last kIconWidth for the "+" button.
    bottomCollectionView_->setFrame({0, 0, std::max(0.0, W - kIconWidth), barH});
    bottomMoreBtn_->setFrame({W - kIconWidth, 0, kIconWidth, barH});
    // The dot sits at the bar's top-right corner, over the "+" button.
    hasNewImageView_->setFrame({W - 18, 6, 10, 10});
}

void JCollectionVC::setIsViewHalfShown(bool half) {
    isViewHalfShown_ = half;
    if (arrayBtn_) {
        arrayBtn_->setImage(gfx::Image::named(half ? "JupArrayBtn" : "JdownArrayBtn"), ui::ControlStateNormal);
    }
}

// ---- loading

void JCollectionVC::fetchExpressionListFromLocal() {
    // Both arrays are cleared and the selection is set back to 0, so the bar highlights the first
    // package until retrieveLastIndex runs.
    expressionList_.clear();
    dataArray_.clear();
    currentSelectedIndex_ = 0;
    auto context = JCoreDataManager::sharedManager()->defaultManagedObjectContext();
    expressionList_ = JExpressionPackageFetcher::expressionPackagesInContext(context);
    for (const auto& package : expressionList_) {
        // One sticker list per package, in the same order, which keeps dataArray_[i] matched to
        // expressionList_[i].
        dataArray_.push_back(JExpressionFetcher::expressionsInExpressionPackage(package, context));
    }
    mCollectionView_->setContentOffset({0, 0}, false);
    bottomCollectionView_->setContentOffset({0, 0}, false);
    mCollectionView_->reloadData();
    bottomCollectionView_->reloadData();
    // The saved index is restored after kRestoreDelay on the main run loop, once both reloads
    // above have been issued. Until then the page control shows package 0's page count.
    base::RunLoop::main().after(kRestoreDelay,
                                base::weakly(std::static_pointer_cast<JCollectionVC>(shared_from_this()),
                                             [](JCollectionVC& panel) { panel.retrieveLastIndex(); }));
    // The page control shows package 0's page count with page 0 as the current page.
    showPageCount(currentPageOfIndex(0), 0);
}

void JCollectionVC::retrieveLastIndex() {
    auto& defaults = base::UserDefaults::standard();
    int64_t position = 0;
    // A one-shot "package" entry holds a package ID. It takes priority over the saved index and is
    // removed once read. If several packages share the ID the last one wins; if none matches, the
    // position stays 0.
    if (auto wanted = defaults.objectForKey("package")) {
        const int64_t id = base::integerValue(*wanted);
        for (size_t i = 0; i < expressionList_.size(); ++i) {
            if (expressionList_[i]->packageID == id) position = static_cast<int64_t>(i);
        }
        defaults.removeObjectForKey("package");
        defaults.synchronize();
    } else {
        // This is the index packageIconTapped last saved.
        position = defaults.integerForKey("udLastIndex");
    }
    lastIndex_ = position;
    // The unsigned casts turn a negative value into a huge one, so one test rejects both negatives
    // and indexes past the end. An empty list selects nothing.
    if (static_cast<uint64_t>(position) < static_cast<uint64_t>(expressionList_.size())) {
        bottomCollectionView_->selectItemAtIndexPath(ui::IndexPath::forItem(position, 0), false,
                                                     ui::CollectionViewScrollPositionLeft);
        // packageIconTapped also saves the position as udLastIndex, so a one-shot package choice
        // becomes the remembered index.
        packageIconTapped(position);
    }
}

void JCollectionVC::fetchExpressionListFromServer() {
    JNetworkManager::sharedManager()->fetchExpressionListFromServer(
        base::weakly(std::static_pointer_cast<JCollectionVC>(shared_from_this()),
                     [](JCollectionVC& panel, std::optional<JNetworkManager::PackageList> list) {
                         // No list means only a log line; the dot and the stored version stay as
                         // they were.
                         if (!list) {
                             base::Log::line("fetchExpressionListFromServer error dic");
                             return;
                         }
                         const int64_t version = list->version;
                         auto& defaults = base::UserDefaults::standard();
                         // Any version different from the stored one shows the dot and stores the
                         // new version at once, so the same version does not show the dot again
                         // later.
                         if (version != defaults.integerForKey("udLastVersion")) {
                             panel.hasNewImageView_->setHidden(false);
                             defaults.setInteger("udLastVersion", version);
                             defaults.synchronize();
                         }
                     }));
}

void JCollectionVC::refresh() {
    base::Log::line("refresh");
    fetchExpressionListFromLocal();
}

// ---- the package bar

void JCollectionVC::selectBottomCellAtIndex(int64_t index) {
    // The old cell is unselected only if the bar returns a cell for that index. A cell created
    // later gets its state in cellForItemAtIndexPath from currentSelectedIndex_.
    if (auto old = std::dynamic_pointer_cast<JCollectionBottomCell>(
            bottomCollectionView_->cellForItemAtIndexPath(ui::IndexPath::forItem(currentSelectedIndex_, 0)))) {
        old->setSelected(false);
    }
    currentSelectedIndex_ = index;
    const ui::IndexPath ip = ui::IndexPath::forItem(index, 0);
    if (auto now = std::dynamic_pointer_cast<JCollectionBottomCell>(bottomCollectionView_->cellForItemAtIndexPath(ip))) {
        now->setSelected(true);
    }
    // The index is stored even when out of range, but scrolling and the title change only for a
    // valid package.
    if (index >= 0 && index < static_cast<int64_t>(expressionList_.size())) {
        bottomCollectionView_->scrollToItemAtIndexPath(ip, ui::CollectionViewScrollPositionRight, true);
        titleLabel_->setText(expressionList_[static_cast<size_t>(index)]->name);
    }
}

void JCollectionVC::packageIconTapped(int64_t index) {
    selectBottomCellAtIndex(index);
    auto& defaults = base::UserDefaults::standard();
    // Saved at once so retrieveLastIndex can bring back this package on the next reload.
    defaults.setInteger("udLastIndex", index);
    defaults.synchronize();
    // The half grid pages sideways: x = the pages before the package × the grid width. For
    // example, 3 pages at width 320 give x 960.
    if (isViewHalfShown_) {
        mCollectionView_->setContentOffset(
            {static_cast<double>(flowLayout_->pagesToIndex(index)) * mCollectionView_->frame().width(), 0}, false);
    } else if (flowLayoutFull_) {
        // The full grid pages down, using the full layout's page count times the grid height.
        mCollectionView_->setContentOffset(
            {0, static_cast<double>(flowLayoutFull_->pagesToIndex(index)) * mCollectionView_->frame().height()}, false);
    }
    // The offset lands on the package's first page, so the current page is 0.
    showPageCount(currentPageOfIndex(index), 0);
}

int64_t JCollectionVC::currentPageOfIndex(int64_t section) const {
    // The full layout counts only when the panel is not half-shown and that layout has been made;
    // every other case uses the half layout.
    if (!isViewHalfShown_ && flowLayoutFull_) return flowLayoutFull_->pageOfIndex(section);
    return flowLayout_->pageOfIndex(section);
}

int64_t JCollectionVC::currentPagesToIndex(int64_t section) const {
    if (!isViewHalfShown_ && flowLayoutFull_) return flowLayoutFull_->pagesToIndex(section);
    return flowLayout_->pagesToIndex(section);
}

void JCollectionVC::showPageCount(int64_t pages, int64_t current) {
    // The counts are narrowed to int, which is what the page control takes.
    pageControl_->setNumberOfPages(static_cast<int>(pages));
    pageControl_->setCurrentPage(static_cast<int>(current));
}

// ---- states

void JCollectionVC::showCollectionViewHalfInView(const std::shared_ptr<ui::View>& host) {
    // A null host leaves the panel as it is.
    if (!host) return;
    auto root = view();
    // The mask is made once with the host's bounds at that moment. Later calls reuse it and move
    // it back into this host if it was elsewhere.
    if (!maskView_) {
        maskView_ = std::make_shared<ui::Control>(host->bounds());
        maskView_->setBackgroundColor(gfx::Color::clear());
        maskView_->addTarget(ui::ControlEventTouchUpInside,
                             base::weakly(std::static_pointer_cast<JCollectionVC>(shared_from_this()),
                                          [](JCollectionVC& panel, ui::Control&) { panel.maskViewTouched(); }),
                             "maskViewTouched");
        host->addSubview(maskView_);
    }
    maskView_->setHidden(false);
    if (maskView_->superview().get() != host.get()) host->addSubview(maskView_);
    // The mask is brought to the front before the panel is added, so the panel ends up above the
    // mask and the mask covers everything else.
    host->bringSubviewToFront(maskView_.get());
    // The panel starts just below the host, at the host's full size, and
    // showCollectionViewHalfFromFull(false) then slides it up.
    root->setFrame({0, host->bounds().height(), host->bounds().width(), host->bounds().height()});
    host->addSubview(root);
    showCollectionViewHalfFromFull(false);
}

void JCollectionVC::hideCollectionView() {
    if (maskView_) maskView_->setHidden(true);
    // The panel leaves its superview, while the hidden mask stays in the host for the next show.
    if (isViewLoaded()) view()->removeFromSuperview();
}

void JCollectionVC::maskViewTouched() {
    hideCollectionView();
}

void JCollectionVC::bottomMoreBtnPressed() {
    // The "+" button does nothing when the delegate is gone.
    if (auto delegate = delegate_.lock()) delegate->didPressDownloadBtn();
}

void JCollectionVC::arrayBtnPressed() {
    // The flag flips first, and the chosen show method sets it again.
    setIsViewHalfShown(!isViewHalfShown_);
    if (isViewHalfShown_) {
        showCollectionViewHalfFromFull(true);
    } else {
        showCollectionViewFull();
    }
}

void JCollectionVC::showCollectionViewHalfFromFull(bool fromFull) {
    auto root = view();
    const double d = halfHeight();
    setIsViewHalfShown(true);
    if (auto delegate = delegate_.lock()) delegate->didShowFull(false);
    // The bar is measured from the top at d − kBarHeight. The layout is redone right away so the
    // grid width used for the offset is current.
    bottomBarConstraints_ = {BarConstraint{true, d - kBarHeight, kBarHeight}};
    layoutPanel();
    // The grid goes back to the half layout without animation and lands on the selected package's
    // first page.
    mCollectionView_->setCollectionViewLayout(flowLayout_, false);
    mCollectionView_->setContentOffset(
        {static_cast<double>(flowLayout_->pagesToIndex(currentSelectedIndex_)) * mCollectionView_->frame().width(), 0},
        false);
    showPageCount(flowLayout_->pageOfIndex(currentSelectedIndex_), 0);
    // Touches are off on the panel and the mask while it slides. They come back in the completion
    // only if the controller still exists.
    root->setUserInteractionEnabled(false);
    if (maskView_) maskView_->setUserInteractionEnabled(false);
    const double W = root->bounds().width();
    const double H = root->bounds().height();
    // Coming from hidden, the panel starts just below the bottom; coming from full, it slides from
    // where it already is.
    if (!fromFull) root->setFrame({0, H, W, H});
    auto weak = std::weak_ptr<JCollectionVC>(std::static_pointer_cast<JCollectionVC>(shared_from_this()));
    // The end position shows the top d points: with H 600 and d 260, the panel sits at y 340.
    ui::View::animate(
        kShowDuration, [root, W, H, d] { root->setFrame({0, H - d, W, H}); },
        [weak](bool) {
            auto panel = weak.lock();
            if (!panel) return;
            panel->view()->setUserInteractionEnabled(true);
            if (panel->maskView_) panel->maskView_->setUserInteractionEnabled(true);
        });
}

void JCollectionVC::showCollectionViewFull() {
    auto root = view();
    setIsViewHalfShown(false);
    if (auto delegate = delegate_.lock()) delegate->didShowFull(true);
    // In the full state the bar is placed kFullBottomGap above the bottom.
    bottomBarConstraints_ = {BarConstraint{false, kFullBottomGap, kBarHeight}};
    layoutPanel();
    // The package is read from the half layout before the switch, because it comes from the
    // current half-state offset.
    const int64_t s = flowLayout_->currentIndexOfScrollView(*mCollectionView_);
    if (!flowLayoutFull_) flowLayoutFull_ = std::make_shared<JCollectionViewFlowLayoutFull>();
    mCollectionView_->setCollectionViewLayout(flowLayoutFull_, true);
    // The row count is worked out after the new layout is set, and before that layout is asked for
    // page numbers.
    flowLayoutFull_->calculateMaxRows();
    mCollectionView_->setContentOffset(
        {0, static_cast<double>(flowLayoutFull_->pagesToIndex(s)) * mCollectionView_->frame().height()}, false);
    showPageCount(flowLayoutFull_->pageOfIndex(s), 0);
    root->setUserInteractionEnabled(false);
    const double W = root->bounds().width();
    const double H = root->bounds().height();
    auto weak = std::weak_ptr<JCollectionVC>(std::static_pointer_cast<JCollectionVC>(shared_from_this()));
    // The panel slides to kFullBottomGap from the top. Only the panel's touches are turned back
    // on; the mask is left as it is.
    ui::View::animate(
        kShowDuration, [root, W, H] { root->setFrame({0, kFullBottomGap, W, H}); },
        [weak](bool) {
            if (auto panel = weak.lock()) panel->view()->setUserInteractionEnabled(true);
        });
}

// ---- collection views

long JCollectionVC::numberOfSectionsInCollectionView(ui::CollectionView& collectionView) {
    // The bar has a single section. The grid has one section per package, taken from dataArray_.
    if (&collectionView == bottomCollectionView_.get()) return 1;
    return static_cast<long>(dataArray_.size());
}

long JCollectionVC::numberOfItemsInSection(ui::CollectionView& collectionView, long section) {
    if (&collectionView == bottomCollectionView_.get()) return static_cast<long>(expressionList_.size());
    // A section outside dataArray_ gets no items.
    if (section < 0 || static_cast<size_t>(section) >= dataArray_.size()) return 0;
    return static_cast<long>(dataArray_[static_cast<size_t>(section)].size());
}

std::shared_ptr<ui::CollectionViewCell> JCollectionVC::cellForItemAtIndexPath(ui::CollectionView& collectionView,
                                                                              const ui::IndexPath& indexPath) {
    if (&collectionView == bottomCollectionView_.get()) {
        auto cell = std::dynamic_pointer_cast<JCollectionBottomCell>(
            collectionView.dequeueReusableCellWithReuseIdentifier(kPanelBottomCellId, indexPath));
        if (!cell) return nullptr;
        const auto item = static_cast<size_t>(indexPath.item());
        if (item < expressionList_.size()) cell->setPackage(expressionList_[item]);
        // Selection comes from currentSelectedIndex_, so a reused cell never keeps an old
        // highlight. The title is set again when the selected cell is made.
        const bool selected = indexPath.item() == currentSelectedIndex_;
        cell->setSelected(selected);
        if (selected && item < expressionList_.size()) titleLabel_->setText(expressionList_[item]->name);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<JCollectionCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(kPanelCellId, indexPath));
    if (!cell) return nullptr;
    const auto s = static_cast<size_t>(indexPath.section);
    const auto j = static_cast<size_t>(indexPath.item());
    // The indices are checked against both levels of dataArray_ before the sticker is read.
    if (s < dataArray_.size() && j < dataArray_[s].size()) cell->setExpression(dataArray_[s][j]);
    return cell;
}

void JCollectionVC::didSelectItemAtIndexPath(ui::CollectionView& collectionView, const ui::IndexPath& indexPath) {
    if (&collectionView == bottomCollectionView_.get()) {
        packageIconTapped(indexPath.item());
        return;
    }
    const auto s = static_cast<size_t>(indexPath.section);
    const auto j = static_cast<size_t>(indexPath.item());
    if (s >= dataArray_.size() || j >= dataArray_[s].size()) return;
    const auto& expression = dataArray_[s][j];
    std::optional<std::filesystem::path> file;
    // A server sticker has no local file here, so it falls through to the empty-image case below.
    if (expression->fromServer) {
        base::Log::line("fromServer");
    } else {
        file = StickerPaths::resolvePackageFile(expression->localPath, expression->path);
    }
    if (!file) {
        // The delegate gets an empty image for a server sticker or for a path that leaves the
        // package folder.
        if (auto delegate = delegate_.lock()) delegate->shouldAddExpression({});
        return;
    }
    // The sticker at its own size for the canvas, decoded on a worker: a package's file is
    // outside input and may be a picture of 16 MP.
    ui::loadFilePicture(*file, base::weakly(std::static_pointer_cast<JCollectionVC>(shared_from_this()),
                                            [](JCollectionVC& panel, const gfx::Image& picture) {
                                                if (auto delegate = panel.delegate_.lock()) delegate->shouldAddExpression(picture);
                                            }));
}

void JCollectionVC::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // Only the grid updates the page, and not while the page control is hidden.
    if (&scrollView != mCollectionView_.get() || pageControl_->isHidden()) return;
    const int64_t page = (!isViewHalfShown_ && flowLayoutFull_) ? flowLayoutFull_->currentPageOfScrollView(scrollView)
                                                                : flowLayout_->currentPageOfScrollView(scrollView);
    pageControl_->setCurrentPage(static_cast<int>(page));
}

void JCollectionVC::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    if (&scrollView != mCollectionView_.get()) return;
    // The layout is chosen by the same rule as currentPageOfIndex.
    const bool full = !isViewHalfShown_ && flowLayoutFull_;
    const int64_t s = full ? flowLayoutFull_->currentIndexOfScrollView(scrollView)
                           : flowLayout_->currentIndexOfScrollView(scrollView);
    const int64_t page = full ? flowLayoutFull_->currentPageOfScrollView(scrollView)
                              : flowLayout_->currentPageOfScrollView(scrollView);
    // Once scrolling stops, the page count comes from the package it landed in, and the bar
    // selection and title follow that package.
    showPageCount(currentPageOfIndex(s), page);
    selectBottomCellAtIndex(s);
}
