/*
 * Implements a scrolling grid that asks its data source for section and item counts, caches them
 * in counts_ and lets its layout compute attributes. It keeps on screen only the cells and
 * supplementary views whose attributes fall in the bounds, taking them from per-identifier reuse
 * queues. Work is lazy and ordered by flags: loaded_ gates the counts, the layout's needsPrepare_
 * gates prepareLayout and the content size, and viewsDirty_ with changedDuringUpdate_ makes
 * updateVisibleViews repeat its pass. Changes arrive as full reloads or as batches that are
 * checked against the counts and then mapped onto visible cells, the selection and the reader's
 * place. At most one item is selected, and touches drive selection.
 */
#include "platform/ui/CollectionView.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/RefreshControl.h"

namespace ui {
namespace {

// Example: kind "header" with identifier "top" gives "header\ntop", so one identifier under two
// kinds uses two queues.
std::string collectionQueueKey(const std::string& kind, const std::string& id) { return kind + '\n' + id; }

}  // namespace

// A null layout is replaced by a flow layout, so layout_ is non-null from here on and the rest of
// the code dereferences it freely.
CollectionView::CollectionView(const gfx::Rect& frame, std::shared_ptr<CollectionViewLayout> layout)
    : ScrollView(frame), layout_(layout ? std::move(layout) : std::make_shared<CollectionViewFlowLayout>()) {
    setBackgroundColor(gfx::Color::black());
    setLayoutOwner(layout_.get(), this);
}

CollectionView::~CollectionView() {
    // Detaching stops the layout from pointing at this view once the view is gone.
    if (layout_) setLayoutOwner(layout_.get(), nullptr);
}

void CollectionView::setLayoutOwner(CollectionViewLayout* layout, CollectionView* owner) {
    // The previous owner is handed a fresh flow layout first, so it keeps a usable layout_.
    if (owner && layout->collectionView_ && layout->collectionView_ != owner) {
        // A layout serves one collection view at a time.
        layout->collectionView_->layout_ = std::make_shared<CollectionViewFlowLayout>();
        layout->collectionView_->setLayoutOwner(layout->collectionView_->layout_.get(), layout->collectionView_);
    }
    layout->collectionView_ = owner;
    // A change of owner forces a prepare on next use.
    layout->needsPrepare_ = true;
}

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout, bool animated,
                                             std::function<void(bool)> completion) {
    if (!layout) return;
    // Keeps this view alive through updateVisibleViews, which calls data source and delegate code.
    auto keep = weak_from_this().lock();
    if (layout != layout_) {
        setLayoutOwner(layout_.get(), nullptr);
        layout_ = std::move(layout);
        setLayoutOwner(layout_.get(), this);
    } else {
        // Passing the current layout again only invalidates it.
        layout_->invalidateLayout();
    }
    viewsDirty_ = true;
    updateVisibleViews();
    if (!completion) return;
    if (!animated) {
        completion(true);
        return;
    }
    // Views switch to the new layout at once; only the completion waits kAnimationDuration on the
    // main run loop.
    base::RunLoop::main().after(kAnimationDuration, [completion = std::move(completion)] { completion(true); });
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    // Cells of the old source go to the reuse queues. With loaded_ false, the next query asks the
    // new source for counts.
    recycleAll();
    loaded_ = false;
    layout_->invalidateLayout();
    viewsDirty_ = true;
    setNeedsLayout();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate) {
    collectionDelegate_ = delegate;
    // The same object serves as scroll delegate; if it is already gone, the scroll delegate is
    // cleared.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
    // A flow layout reads its sizes from the delegate.
    layout_->invalidateLayout();
    viewsDirty_ = true;
}

void CollectionView::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_ == view) return;
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        // Index 0 puts it under every other subview; the insertion code in updateVisibleViews
        // starts counting after it.
        insertSubview(backgroundView_, 0);
        backgroundView_->setFrame(bounds());
    }
}

// ---- loading

std::vector<long> CollectionView::askCounts() {
    std::vector<long> counts;
    if (auto ds = dataSource_.lock()) {
        // Negative answers count as zero, and no data source means no sections.
        const long n = std::max(0L, ds->numberOfSectionsInCollectionView(*this));
        for (long s = 0; s < n; ++s) counts.push_back(std::max(0L, ds->numberOfItemsInSection(*this, s)));
    }
    return counts;
}

void CollectionView::ensureLoaded() {
    // Counts are asked once. After that they change only through reloadData, a batch or a new data
    // source.
    if (loaded_) return;
    loaded_ = true;
    counts_ = askCounts();
    layout_->needsPrepare_ = true;
    viewsDirty_ = true;
}

void CollectionView::prepareLayoutIfNeeded() {
    // Counts are loaded first. Then prepareLayout runs once per invalidation, and the content size
    // is taken from the prepared layout.
    ensureLoaded();
    if (!layout_->needsPrepare_) return;
    layout_->needsPrepare_ = false;
    layout_->prepareLayout();
    viewsDirty_ = true;
    // Goes through this class's setContentSize override, which may notify the refresh control.
    setContentSize(layout_->collectionViewContentSize());
}

// ---- reuse

void CollectionView::registerCellFactory(const std::string& reuseIdentifier, CellFactory factory) {
    // An empty factory unregisters the identifier.
    if (factory) {
        cellFactories_[reuseIdentifier] = std::move(factory);
    } else {
        cellFactories_.erase(reuseIdentifier);
    }
}

void CollectionView::registerSupplementaryFactory(const std::string& kind, const std::string& reuseIdentifier,
                                                  SupplementaryFactory factory) {
    const std::string key = collectionQueueKey(kind, reuseIdentifier);
    if (factory) {
        supplementaryFactories_[key] = std::move(factory);
    } else {
        supplementaryFactories_.erase(key);
    }
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCellWithReuseIdentifier(
    const std::string& reuseIdentifier, const IndexPath& indexPath) {
    std::shared_ptr<CollectionViewCell> cell;
    // A queued view wins over the factory and is reset by prepareForReuse. The queue is used last
    // in, first out.
    if (auto q = cellQueue_.find(reuseIdentifier); q != cellQueue_.end() && !q->second.empty()) {
        cell = q->second.back();
        q->second.pop_back();
        cell->prepareForReuse();
    } else if (auto f = cellFactories_.find(reuseIdentifier); f != cellFactories_.end()) {
        cell = f->second();
        // An identifier the factory already set is kept.
        if (cell && cell->reuseIdentifier().empty()) cell->setReuseIdentifier(reuseIdentifier);
    }
    if (cell) {
        // Sized from the layout before the data source fills it in, so its content can be laid out
        // at that size. The result is nullptr when there is neither a queued view nor a factory.
        if (auto a = layout_->layoutAttributesForItemAtIndexPath(indexPath)) cell->setBounds(gfx::Rect({}, a->size()));
    }
    return cell;
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryViewOfKind(
    const std::string& kind, const std::string& reuseIdentifier, const IndexPath& indexPath) {
    const std::string key = collectionQueueKey(kind, reuseIdentifier);
    std::shared_ptr<CollectionReusableView> view;
    if (auto q = supplementaryQueue_.find(key); q != supplementaryQueue_.end() && !q->second.empty()) {
        view = q->second.back();
        q->second.pop_back();
        view->prepareForReuse();
    } else if (auto f = supplementaryFactories_.find(key); f != supplementaryFactories_.end()) {
        view = f->second();
        if (view && view->reuseIdentifier().empty()) view->setReuseIdentifier(reuseIdentifier);
    }
    if (view) {
        if (auto a = layout_->layoutAttributesForSupplementaryViewOfKind(kind, indexPath)) {
            view->setBounds(gfx::Rect({}, a->size()));
        }
    }
    return view;
}

void CollectionView::recycle(const std::shared_ptr<CollectionViewCell>& cell) {
    // Clears a pressed look left by a touch, so a reused cell starts plain.
    if (cell->isHighlighted()) cell->setHighlighted(false);
    cell->removeFromSuperview();
    // A cell without an identifier is not queued; it is only removed.
    if (!cell->reuseIdentifier().empty()) cellQueue_[cell->reuseIdentifier()].push_back(cell);
}

void CollectionView::recycleSupplementary(const std::string& kind, const std::shared_ptr<CollectionReusableView>& view) {
    view->removeFromSuperview();
    if (!view->reuseIdentifier().empty()) {
        supplementaryQueue_[collectionQueueKey(kind, view->reuseIdentifier())].push_back(view);
    }
}

void CollectionView::recycleAll() {
    std::vector<std::shared_ptr<CollectionViewCell>> cells;
    // Example: visible items 0, 1, 2 are pushed as 2, 1, 0, so item 0, asked for first, pops its
    // old cell.
    for (auto& [ip, cell] : visible_) cells.push_back(cell);
    visible_.clear();
    shownIdentities_.clear();
    // Backwards, so the items asked for again in order get their own cells back.
    for (auto it = cells.rbegin(); it != cells.rend(); ++it) recycle(*it);
    // Moved out first, so recycling walks a local copy while the member is already empty.
    auto supplementaries = std::move(supplementaries_);
    supplementaries_.clear();
    for (auto it = supplementaries.rbegin(); it != supplementaries.rend(); ++it) {
        recycleSupplementary(it->first.first, it->second);
    }
}

// ---- the views on screen

void CollectionView::applyAttributes(CollectionReusableView& view, const CollectionViewLayoutAttributes& a) {
    // The identity transform comes first so bounds and center are set on the untransformed view;
    // the attributes' transform follows. The subclass hook runs last and sees the final geometry.
    view.setTransform(gfx::AffineTransform());
    view.setBounds(gfx::Rect({}, a.size()));
    view.setCenter(a.center());
    view.setTransform(a.transform);
    view.setAlpha(a.alpha);
    view.setHidden(a.hidden);
    view.applyLayoutAttributes(a);
}

void CollectionView::ensureVisibleViews() {
    // Query methods call this, so their answers match the current data and bounds without waiting
    // for layoutSubviews.
    if (!loaded_ || viewsDirty_ || layout_->needsPrepare_ || !(bounds() == viewsBounds_)) updateVisibleViews();
}

void CollectionView::updateVisibleViews() {
    // A nested call, made from data source or delegate code, only marks the views dirty; the
    // running loop sees the flag and repeats.
    if (updatingViews_ > 0) {
        viewsDirty_ = true;
        return;
    }
    auto keep = weak_from_this().lock();
    ++updatingViews_;
    // At most four passes. A pass repeats when data source or delegate code reloaded or changed
    // the views during it.
    for (int pass = 0; pass < 4; ++pass) {
        changedDuringUpdate_ = false;
        // Only a size change, and only when the layout agrees, forces a prepare; a scroll goes
        // through didScroll.
        if (!(bounds().size == viewsBounds_.size) && layout_->shouldInvalidateLayoutForBoundsChange(bounds())) {
            layout_->needsPrepare_ = true;
        }
        // Once the weakly held data source is gone, visible views and counts are dropped.
        if (!counts_.empty() && dataSource_.expired()) {
            // The data source is gone: nothing left to show.
            recycleAll();
            counts_.clear();
            layout_->needsPrepare_ = true;
        }
        prepareLayoutIfNeeded();
        viewsDirty_ = false;
        viewsBounds_ = bounds();
        if (backgroundView_) backgroundView_->setFrame(bounds());

        std::map<IndexPath, CollectionViewLayoutAttributes> cells;
        std::map<SupplementaryKey, CollectionViewLayoutAttributes> supplementaries;
        for (auto& a : layout_->layoutAttributesForElementsInRect(bounds())) {
            if (a.isCell()) {
                // Attributes for items or sections outside the counts are skipped, so a layout
                // ahead of the data never sends them to the data source.
                if (validIndexPath(a.indexPath)) cells.emplace(a.indexPath, a);
            } else if (a.indexPath.section >= 0 && a.indexPath.section < static_cast<long>(counts_.size())) {
                supplementaries.emplace(SupplementaryKey{a.representedElementKind, a.indexPath}, a);
            }
        }

        auto d = collectionDelegate_.lock();
        // Views that left the rect go first. The delegate hears of each cell after it is already
        // off screen and queued.
        for (auto it = visible_.begin(); it != visible_.end();) {
            if (cells.count(it->first)) {
                ++it;
                continue;
            }
            auto cell = it->second;
            const IndexPath ip = it->first;
            it = visible_.erase(it);
            recycle(cell);
            if (d) d->didEndDisplayingCell(*this, *cell, ip);
        }
        for (auto it = supplementaries_.begin(); it != supplementaries_.end();) {
            if (supplementaries.count(it->first)) {
                ++it;
                continue;
            }
            recycleSupplementary(it->first.first, it->second);
            it = supplementaries_.erase(it);
        }

        auto ds = dataSource_.lock();
        for (auto& [ip, a] : cells) {
            if (auto it = visible_.find(ip); it != visible_.end()) {
                // A cell already shown is only moved and given its selection state; the data
                // source is not asked again.
                applyAttributes(*it->second, a);
                it->second->setSelected(selected_ && *selected_ == ip);
                continue;
            }
            auto cell = ds ? ds->cellForItemAtIndexPath(*this, ip) : nullptr;
            // The data source may reload while making a cell. The stale cell is then not placed
            // and the pass restarts.
            if (viewsDirty_ || changedDuringUpdate_) break;
            if (!cell) {
                base::Log::line("Collection: no cell for item " + ip.description() + "; showing an empty one");
                // A missing cell is logged and replaced by an empty one, so the item still has a
                // view.
                cell = std::make_shared<CollectionViewCell>();
            }
            // A cell taken through dequeue is already off its queue; this covers one returned
            // while still queued. The loop below covers a cell still shown at another index path,
            // so one cell is never in two places.
            if (auto q = cellQueue_.find(cell->reuseIdentifier()); q != cellQueue_.end()) std::erase(q->second, cell);
            for (auto other = visible_.begin(); other != visible_.end(); ++other) {
                if (other->second == cell) {
                    visible_.erase(other);
                    break;
                }
            }
            applyAttributes(*cell, a);
            cell->setSelected(selected_ && *selected_ == ip);
            visible_[ip] = cell;
            // Identities of the items on screen are kept for readerPlace and readerIdentities; an
            // empty identity means none.
            if (std::string id = ds ? ds->identityForItemAtIndexPath(*this, ip) : std::string(); !id.empty()) {
                shownIdentities_[ip] = std::move(id);
            } else {
                shownIdentities_.erase(ip);
            }
            // Example: with subviews background, cell, cell, header, index ends at 3, so the new
            // cell lands above the cells and below the header.
            if (cell->superview().get() != this) {
                // Cells go below the supplementary views and the screen's own subviews.
                size_t index = backgroundView_ ? 1 : 0;
                const auto& subs = subviews();
                for (size_t k = 0; k < subs.size(); ++k) {
                    if (dynamic_cast<CollectionViewCell*>(subs[k].get())) index = k + 1;
                }
                insertSubview(cell, index);
            }
            if (d) d->willDisplayCell(*this, *cell, ip);
            if (viewsDirty_ || changedDuringUpdate_) break;
        }
        // Identities are kept only for items on screen.
        std::erase_if(shownIdentities_, [this](const auto& entry) { return !visible_.contains(entry.first); });
        // Supplementary views wait for a pass whose cells went through without a change.
        if (viewsDirty_ || changedDuringUpdate_) continue;

        for (auto& [key, a] : supplementaries) {
            if (auto it = supplementaries_.find(key); it != supplementaries_.end()) {
                applyAttributes(*it->second, a);
                continue;
            }
            auto view = ds ? ds->viewForSupplementaryElementOfKind(*this, key.first, key.second) : nullptr;
            if (viewsDirty_ || changedDuringUpdate_) break;
            // A missing supplementary view is simply not shown.
            if (!view) continue;
            const std::string queueKey = collectionQueueKey(key.first, view->reuseIdentifier());
            if (auto q = supplementaryQueue_.find(queueKey); q != supplementaryQueue_.end()) std::erase(q->second, view);
            applyAttributes(*view, a);
            supplementaries_[key] = view;
            if (view->superview().get() != this) {
                // Same ordering rule, counting any CollectionReusableView subview, so the view
                // goes just above the last of them.
                size_t index = backgroundView_ ? 1 : 0;
                const auto& subs = subviews();
                for (size_t k = 0; k < subs.size(); ++k) {
                    if (dynamic_cast<CollectionReusableView*>(subs[k].get())) index = k + 1;
                }
                insertSubview(view, index);
            }
        }
        // A quiet pass ends the loop; otherwise the next pass rebuilds from the fresh state.
        if (!viewsDirty_ && !changedDuringUpdate_) break;
    }
    --updatingViews_;
}

// ---- questions

bool CollectionView::validIndexPath(const IndexPath& ip) const {
    // False before loading, so callers that need a real answer load first.
    return loaded_ && ip.section >= 0 && ip.section < static_cast<long>(counts_.size()) && ip.row >= 0 &&
           ip.row < counts_[ip.section];
}

long CollectionView::numberOfSections() {
    ensureLoaded();
    return static_cast<long>(counts_.size());
}

long CollectionView::numberOfItemsInSection(long section) {
    ensureLoaded();
    // A section out of range has no items instead of failing.
    return section >= 0 && section < static_cast<long>(counts_.size()) ? counts_[section] : 0;
}

std::optional<CollectionViewLayoutAttributes> CollectionView::layoutAttributesForItemAtIndexPath(const IndexPath& ip) {
    prepareLayoutIfNeeded();
    return layout_->layoutAttributesForItemAtIndexPath(ip);
}

std::optional<CollectionViewLayoutAttributes> CollectionView::layoutAttributesForSupplementaryElementOfKind(
    const std::string& kind, const IndexPath& ip) {
    prepareLayoutIfNeeded();
    return layout_->layoutAttributesForSupplementaryViewOfKind(kind, ip);
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& indexPath) {
    // Only cells on screen are found; a valid item off screen gives nullptr.
    ensureVisibleViews();
    auto it = visible_.find(indexPath);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() {
    ensureVisibleViews();
    std::vector<std::shared_ptr<CollectionViewCell>> out;
    for (auto& [ip, cell] : visible_) out.push_back(cell);
    return out;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
    ensureVisibleViews();
    std::vector<IndexPath> out;
    for (auto& [ip, cell] : visible_) out.push_back(ip);
    return out;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) {
    ensureVisibleViews();
    for (auto& [ip, c] : visible_) {
        if (c.get() == &cell) return ip;
    }
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(const gfx::Point& point) {
    prepareLayoutIfNeeded();
    // A 1 x 1 rect around the point keeps the query small. Hidden items and invalid paths are not
    // hit, and the first match in the layout's order wins.
    for (auto& a : layout_->layoutAttributesForElementsInRect(gfx::Rect(point.x - 0.5, point.y - 0.5, 1, 1))) {
        if (a.isCell() && !a.hidden && a.frame.contains(point) && validIndexPath(a.indexPath)) return a.indexPath;
    }
    return std::nullopt;
}

std::shared_ptr<CollectionReusableView> CollectionView::supplementaryViewForElementKind(const std::string& kind,
                                                                                       const IndexPath& indexPath) {
    ensureVisibleViews();
    auto it = supplementaries_.find({kind, indexPath});
    return it == supplementaries_.end() ? nullptr : it->second;
}

// ---- changes

std::optional<CollectionView::ReaderPlace> CollectionView::readerPlace() const {
    // Without a prepared layout there is no geometry of what was shown to keep.
    if (!loaded_ || layout_->needsPrepare_) return std::nullopt;
    // At the minimum offset on both axes there is no place to keep.
    const gfx::Point offset = contentOffset(), min = minimumContentOffset();
    const bool alongX = offset.x > min.x + 1e-9, alongY = offset.y > min.y + 1e-9;
    if (!alongX && !alongY) return std::nullopt;
    const gfx::Insets in = contentInset();
    const gfx::Size b = bounds().size;
    // The seen rect leaves out the insets, so an item under a bar does not count as read.
    const gfx::Rect seen(offset.x + in.left, offset.y + in.top, std::max(0.0, b.width - in.left - in.right),
                         std::max(0.0, b.height - in.top - in.bottom));
    std::optional<CollectionViewLayoutAttributes> first;
    for (auto& a : layout_->layoutAttributesForElementsInRect(seen)) {
        if (!a.isCell() || a.hidden || !validIndexPath(a.indexPath)) continue;
        // Items ending at or before the seen top or left edge are skipped; of the rest, the lowest
        // index path wins.
        if (a.frame.maxY() <= seen.minY() || a.frame.maxX() <= seen.minX()) continue;
        if (!first || a.indexPath < first->indexPath) first = a;
    }
    if (!first) return std::nullopt;
    // Example: an item whose frame starts at y 500, with offset y 480, gives at.y 20, meaning the
    // item sits 20 points below the offset.
    return ReaderPlace{first->indexPath, {first->frame.minX() - offset.x, first->frame.minY() - offset.y}, alongX, alongY};
}

std::vector<std::string> CollectionView::readerIdentities(const ReaderPlace& place) const {
    std::vector<std::string> out;
    // Identities from the reader's item onward, in index path order. The result is empty when that
    // item has no identity, and then the item keeps its number.
    auto it = shownIdentities_.find(place.row);
    if (it == shownIdentities_.end()) return out;
    for (; it != shownIdentities_.end(); ++it) out.push_back(it->second);
    return out;
}

void CollectionView::prepareKeepingPlace(std::optional<ReaderPlace> place) {
    auto keep = weak_from_this().lock();
    // The new content may end short of the offset until the offset follows the reader's item.
    preparingForChange_ = true;
    // The offset is held while the layout prepares. preparingForChange_ keeps setContentSize from
    // notifying the refresh control with the old offset.
    holdOffset(true);
    prepareLayoutIfNeeded();
    holdOffset(false);
    preparingForChange_ = false;
    if (place && validIndexPath(place->row)) {
        if (auto a = layout_->layoutAttributesForItemAtIndexPath(place->row)) {
            const gfx::Point now = contentOffset(), min = minimumContentOffset();
            gfx::Point to = now;
            // Example: at.y 20 with the item now starting at y 620 gives to.y 600. The shift is
            // the difference from the current offset, and the result never goes below the minimum
            // offset.
            if (place->alongX) to.x = std::max(min.x, a->frame.minX() - place->at.x);
            if (place->alongY) to.y = std::max(min.y, a->frame.minY() - place->at.y);
            shiftContentOffset({to.x - now.x, to.y - now.y});
        }
    }
    // After the shift the offset is pulled back inside the content, and the refresh control is
    // told once, with the final offset.
    keepOffsetWithinContent();
    RefreshControl::scrollViewDidChange(*this);
}

void CollectionView::fullReload() {
    // The same place in the list: the item read stays where it was when the items reload.
    // Items that carry identities are found by them, wherever items put in or taken out
    // before moved them; others keep their numbers.
    auto place = readerPlace();
    // The place and identities are read before recycleAll clears shownIdentities_.
    const std::vector<std::string> identities = place ? readerIdentities(*place) : std::vector<std::string>{};
    recycleAll();
    loaded_ = true;
    counts_ = askCounts();
    // The selection is dropped, since after a reload an index path may name another item.
    selected_.reset();
    if (auto ds = dataSource_.lock(); ds && !identities.empty()) {
        // findRowByIdentity searches the new data for the saved identities. found->at is the new
        // index path, and found->rank selects which saved identity matched.
        const auto found = findRowByIdentity(identities, counts_, place->row, [this, &ds](const IndexPath& ip) {
            return ds->identityForItemAtIndexPath(*this, ip);
        });
        if (found) {
            place->row = found->at;
            // Known for a second reload before its cell is placed again.
            shownIdentities_[found->at] = identities[found->rank];
        }
    }
    layout_->needsPrepare_ = true;
    viewsDirty_ = true;
    // changedDuringUpdate_ makes any running updateVisibleViews restart its pass.
    changedDuringUpdate_ = true;
    setNeedsLayout();
    // The content size follows at once, as the table's does.
    prepareKeepingPlace(place);
}

void CollectionView::reloadData() {
    // The pending batch is discarded; the full reload covers it.
    batch_.clear();
    fullReload();
}

void CollectionView::performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion) {
    auto keep = weak_from_this().lock();
    // Nested calls collect into one batch that only the outermost call applies. The completion
    // runs with true after kAnimationDuration in every case.
    ++batchDepth_;
    if (updates) updates();
    if (--batchDepth_ == 0) applyBatch();
    if (completion) {
        base::RunLoop::main().after(kAnimationDuration, [completion = std::move(completion)] { completion(true); });
    }
}

void CollectionView::noteUpdate(const std::function<void(ListUpdateBatch&)>& change) {
    change(batch_);
    // Outside performBatchUpdates, each call is applied at once as a batch of one change.
    if (batchDepth_ == 0) applyBatch();
}

void CollectionView::insertItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths) {
    noteUpdate([&](ListUpdateBatch& b) { b.insertedRows.insert(indexPaths.begin(), indexPaths.end()); });
}
void CollectionView::deleteItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths) {
    noteUpdate([&](ListUpdateBatch& b) { b.deletedRows.insert(indexPaths.begin(), indexPaths.end()); });
}
void CollectionView::reloadItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths) {
    noteUpdate([&](ListUpdateBatch& b) { b.reloadedRows.insert(indexPaths.begin(), indexPaths.end()); });
}
void CollectionView::insertSections(const std::vector<long>& sections) {
    noteUpdate([&](ListUpdateBatch& b) { b.insertedSections.insert(sections.begin(), sections.end()); });
}
void CollectionView::deleteSections(const std::vector<long>& sections) {
    noteUpdate([&](ListUpdateBatch& b) { b.deletedSections.insert(sections.begin(), sections.end()); });
}
void CollectionView::reloadSections(const std::vector<long>& sections) {
    noteUpdate([&](ListUpdateBatch& b) { b.reloadedSections.insert(sections.begin(), sections.end()); });
}

void CollectionView::applyBatch() {
    auto keep = weak_from_this().lock();
    ListUpdateBatch batch = std::move(batch_);
    batch_.clear();
    // Before the first load there are no old counts to map from, so everything is loaded fresh.
    if (!loaded_) {
        fullReload();
        return;
    }
    std::optional<ReaderPlace> place = readerPlace();
    const std::vector<long> newCounts = askCounts();
    ListUpdateMap map;
    // Old counts, new counts and the batch are checked together; on success, map translates old
    // index paths to new ones.
    const std::string problem = checkListUpdate(counts_, newCounts, batch, &map, "item");
    if (!problem.empty()) {
        // An inconsistent batch reloads everything first and reports afterwards.
        fullReload();
        reportListInconsistency("collection: " + problem);
        return;
    }
    auto d = collectionDelegate_.lock();
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> moved;
    for (auto& [ip, cell] : visible_) {
        // Surviving cells move with their items; cells whose item has no new index path are
        // recycled, and the delegate is told.
        if (auto to = map.newIndexPath(ip)) {
            moved[*to] = cell;
        } else {
            recycle(cell);
            if (d) d->didEndDisplayingCell(*this, *cell, ip);
        }
    }
    visible_ = std::move(moved);
    std::map<IndexPath, std::string> identities;
    for (auto& [ip, id] : shownIdentities_) {
        // Identities are carried over only for cells still shown at their new path.
        if (auto to = map.newIndexPath(ip); to && visible_.contains(*to)) identities[*to] = std::move(id);
    }
    shownIdentities_ = std::move(identities);
    // Headers and footers are asked for again.
    auto supplementaries = std::move(supplementaries_);
    supplementaries_.clear();
    for (auto& [key, view] : supplementaries) recycleSupplementary(key.first, view);
    // The selection follows its item, or is cleared when the map gives it no new path.
    if (selected_) selected_ = map.newIndexPath(*selected_);
    // The item read follows its item; when it went, the next item that stayed takes its place.
    if (place) {
        // With the place reset, prepareKeepingPlace leaves the offset unshifted.
        if (auto item = map.keptPlace(place->row)) {
            place->row = *item;
        } else {
            place.reset();
        }
    }
    counts_ = newCounts;
    layout_->needsPrepare_ = true;
    viewsDirty_ = true;
    changedDuringUpdate_ = true;
    prepareKeepingPlace(place);
    // Views are updated at once, so new cells appear without waiting for layout.
    updateVisibleViews();
}

// ---- selection

void CollectionView::setAllowsSelection(bool allows) {
    allowsSelection_ = allows;
    // Turning selection off clears the current selection without calling the delegate.
    if (!allows && selected_) deselectItemAtIndexPath(*selected_, false);
}

std::vector<IndexPath> CollectionView::indexPathsForSelectedItems() const {
    return selected_ ? std::vector<IndexPath>{*selected_} : std::vector<IndexPath>{};
}

void CollectionView::selectItemAtIndexPath(std::optional<IndexPath> indexPath, bool animated, unsigned scrollPosition) {
    ensureLoaded();
    // The old selection is dropped even when the new path is invalid or selection is off.
    if (selected_ && (!indexPath || *selected_ != *indexPath)) deselectItemAtIndexPath(*selected_, animated);
    if (!indexPath || !validIndexPath(*indexPath) || !allowsSelection_) return;
    selected_ = indexPath;
    if (auto it = visible_.find(*indexPath); it != visible_.end()) it->second->setSelected(true);
    // Selection made in code calls no delegate methods.
    if (scrollPosition != CollectionViewScrollPositionNone) scrollToItemAtIndexPath(*indexPath, scrollPosition, animated);
}

void CollectionView::deselectItemAtIndexPath(const IndexPath& indexPath, bool animated) {
    if (!selected_ || *selected_ != indexPath) return;
    selected_.reset();
    if (auto it = visible_.find(indexPath); it != visible_.end()) it->second->setSelected(false);
}

void CollectionView::selectFromTouch(const IndexPath& ip) {
    auto keep = weak_from_this().lock();
    auto d = collectionDelegate_.lock();
    // Touch selection tells the delegate about the deselection before the new selection.
    if (selected_ && *selected_ != ip) {
        const IndexPath old = *selected_;
        deselectItemAtIndexPath(old, false);
        if (d) d->didDeselectItemAtIndexPath(*this, old);
    }
    selected_ = ip;
    if (auto it = visible_.find(ip); it != visible_.end()) it->second->setSelected(true);
    if (d) d->didSelectItemAtIndexPath(*this, ip);
}

void CollectionView::touchesBegan(const TouchSet& touches, const Event& event) {
    if (touches.empty()) return;
    // Only the first touch is followed, matched by its id in the later callbacks.
    touchId_ = touches.front()->id;
    touchItem_ = indexPathForItemAtPoint(touches.front()->locationInView(this));
    // The item is recorded even when selection is off, but it is not highlighted.
    if (!touchItem_ || !allowsSelection_) return;
    if (auto cell = cellForItemAtIndexPath(*touchItem_)) cell->setHighlighted(true);
}

void CollectionView::touchesMoved(const TouchSet& touches, const Event& event) {
    if (!touchItem_ || touches.empty() || touches.front()->id != touchId_) return;
    // Leaving the item ends the highlight and the tracking; coming back does not restart it.
    if (indexPathForItemAtPoint(touches.front()->locationInView(this)) != touchItem_) {
        if (auto cell = cellForItemAtIndexPath(*touchItem_)) cell->setHighlighted(false);
        touchItem_.reset();
    }
}

void CollectionView::touchesEnded(const TouchSet& touches, const Event& event) {
    if (!touchItem_ || touches.empty() || touches.front()->id != touchId_) return;
    const IndexPath ip = *touchItem_;
    touchItem_.reset();
    if (auto cell = cellForItemAtIndexPath(ip)) cell->setHighlighted(false);
    // The item is selected only when the finger lifts over the same item.
    if (allowsSelection_ && indexPathForItemAtPoint(touches.front()->locationInView(this)) == ip) selectFromTouch(ip);
}

void CollectionView::touchesCancelled(const TouchSet& touches, const Event& event) {
    // A cancel clears the highlight without selecting.
    if (!touchItem_) return;
    if (auto cell = cellForItemAtIndexPath(*touchItem_)) cell->setHighlighted(false);
    touchItem_.reset();
}

// ---- scrolling

void CollectionView::scrollToItemAtIndexPath(const IndexPath& indexPath, unsigned position, bool animated) {
    auto a = layoutAttributesForItemAtIndexPath(indexPath);
    if (!a) return;
    const gfx::Rect f = a->frame;
    const gfx::Insets in = contentInset();
    const gfx::Size b = bounds().size;
    const double visibleWidth = b.width - in.left - in.right;
    const double visibleHeight = b.height - in.top - in.bottom;
    gfx::Point p = contentOffset();
    // Top, centred and bottom are checked in that order and the first set bit wins, and likewise
    // horizontally; an axis with no bit keeps its offset. Example: item from y 300 to 400, top
    // inset 64, visible height 500: Top gives 236, centred 350 − 64 − 250 = 36, Bottom 400 − 64 −
    // 500 = −164, before clamping.
    if (position & CollectionViewScrollPositionTop) {
        p.y = f.minY() - in.top;
    } else if (position & CollectionViewScrollPositionCenteredVertically) {
        p.y = f.midY() - in.top - visibleHeight / 2;
    } else if (position & CollectionViewScrollPositionBottom) {
        p.y = f.maxY() - in.top - visibleHeight;
    }
    if (position & CollectionViewScrollPositionLeft) {
        p.x = f.minX() - in.left;
    } else if (position & CollectionViewScrollPositionCenteredHorizontally) {
        p.x = f.midX() - in.left - visibleWidth / 2;
    } else if (position & CollectionViewScrollPositionRight) {
        p.x = f.maxX() - in.left - visibleWidth;
    }
    const gfx::Point lo = minimumContentOffset(), hi = maximumContentOffset();
    // Clamped so the scroll never goes past the content.
    p = {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
    setContentOffset(p, animated);
}

// ---- view

void CollectionView::layoutSubviews() {
    // Views are brought up to date first, so the refresh control sees the final content.
    updateVisibleViews();
    RefreshControl::scrollViewDidChange(*this);
}

void CollectionView::didScroll() {
    // Scrolling moves the bounds origin; the layout decides whether that needs a new prepare.
    if (layout_->shouldInvalidateLayoutForBoundsChange(bounds())) layout_->needsPrepare_ = true;
    updateVisibleViews();
    RefreshControl::scrollViewDidChange(*this);
}

void CollectionView::setContentSize(const gfx::Size& size) {
    // Compared before the base call updates the size.
    const bool changed = !(size == contentSize());
    ScrollView::setContentSize(size);
    // A change being prepared tells the controls once, with the offset where it belongs.
    if (changed && !preparingForChange_) RefreshControl::scrollViewDidChange(*this);
}

}  // namespace ui
