/*
 * Computes flow layouts. prepareLayout walks every section once, placing the header, inset, lines
 * of items and footer along the scroll axis. It stores all frames in one flat list, together with
 * bands (stretches of that axis) and per-section lookup tables into the list. Rect queries
 * binary-search the bands and index-path queries read the tables, so both depend on prepareLayout
 * having run after the last invalidateLayout. Per-section values come from the delegate when it is
 * a flow-layout delegate, whose default answers read back the layout's own properties.
 */
#include "platform/ui/CollectionViewLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/CollectionView.h"

namespace ui {
namespace {

const CollectionViewFlowLayout* flowOf(const CollectionViewLayout& layout) {
    // Null when the layout is not a flow layout, so the delegate defaults below fall back to zero
    // sizes and spacings.
    return dynamic_cast<const CollectionViewFlowLayout*>(&layout);
}

// NaN, infinite, negative and zero values all become 0, so a bad size or spacing collapses instead
// of moving the layout position backwards.
double flowSane(double v) { return std::isfinite(v) && v > 0 ? v : 0; }

// A geometry written along the scroll axis ("main") and across it ("cross"), so one routine
// lays out both directions.
struct FlowAxes {
    // True for vertical scrolling: main is y and cross is x. False swaps them.
    bool vertical;
    gfx::Rect rect(double main, double cross, double mainLength, double crossLength) const {
        return vertical ? gfx::Rect(cross, main, crossLength, mainLength) : gfx::Rect(main, cross, mainLength, crossLength);
    }
    double mainOf(const gfx::Size& s) const { return vertical ? s.height : s.width; }
    double crossOf(const gfx::Size& s) const { return vertical ? s.width : s.height; }
    double mainStart(const gfx::Rect& r) const { return vertical ? r.minY() : r.minX(); }
    double mainEnd(const gfx::Rect& r) const { return vertical ? r.maxY() : r.maxX(); }
};

}  // namespace

// ---- attributes

CollectionViewLayoutAttributes CollectionViewLayoutAttributes::forCell(const IndexPath& indexPath, const gfx::Rect& frame) {
    CollectionViewLayoutAttributes a;
    a.indexPath = indexPath;
    a.frame = frame;
    return a;
}

CollectionViewLayoutAttributes CollectionViewLayoutAttributes::forSupplementaryView(const std::string& kind,
                                                                                   const IndexPath& indexPath,
                                                                                   const gfx::Rect& frame) {
    CollectionViewLayoutAttributes a;
    a.representedElementCategory = CollectionElementCategory::SupplementaryView;
    a.representedElementKind = kind;
    a.indexPath = indexPath;
    a.frame = frame;
    return a;
}

// ---- base layout

CollectionViewLayout::CollectionViewLayout() = default;
CollectionViewLayout::~CollectionViewLayout() = default;

void CollectionViewLayout::invalidateLayout() {
    // This only marks the geometry stale; prepareLayout runs again before the collection view next
    // lays out.
    needsPrepare_ = true;
    if (collectionView_) collectionView_->setNeedsLayout();
}

// ---- flow layout delegate defaults: the layout's own values

gfx::Size CollectionViewDelegateFlowLayout::sizeForItemAtIndexPath(CollectionView&, CollectionViewLayout& layout,
                                                                   const IndexPath&) {
    const auto* flow = flowOf(layout);
    return flow ? flow->itemSize() : gfx::Size{};
}

gfx::Insets CollectionViewDelegateFlowLayout::insetForSectionAtIndex(CollectionView&, CollectionViewLayout& layout, long) {
    const auto* flow = flowOf(layout);
    return flow ? flow->sectionInset() : gfx::Insets{};
}

double CollectionViewDelegateFlowLayout::minimumLineSpacingForSectionAtIndex(CollectionView&,
                                                                            CollectionViewLayout& layout, long) {
    const auto* flow = flowOf(layout);
    return flow ? flow->minimumLineSpacing() : 0;
}

double CollectionViewDelegateFlowLayout::minimumInteritemSpacingForSectionAtIndex(CollectionView&,
                                                                                 CollectionViewLayout& layout, long) {
    const auto* flow = flowOf(layout);
    return flow ? flow->minimumInteritemSpacing() : 0;
}

gfx::Size CollectionViewDelegateFlowLayout::referenceSizeForHeaderInSection(CollectionView&,
                                                                            CollectionViewLayout& layout, long) {
    const auto* flow = flowOf(layout);
    return flow ? flow->headerReferenceSize() : gfx::Size{};
}

gfx::Size CollectionViewDelegateFlowLayout::referenceSizeForFooterInSection(CollectionView&,
                                                                            CollectionViewLayout& layout, long) {
    const auto* flow = flowOf(layout);
    return flow ? flow->footerReferenceSize() : gfx::Size{};
}

// ---- flow layout

CollectionViewFlowLayout::CollectionViewFlowLayout() = default;
CollectionViewFlowLayout::~CollectionViewFlowLayout() = default;

void CollectionViewFlowLayout::setItemSize(const gfx::Size& size) {
    itemSize_ = size;
    // Each setter invalidates, so the change shows on the next layout pass.
    invalidateLayout();
}
void CollectionViewFlowLayout::setMinimumLineSpacing(double spacing) {
    lineSpacing_ = spacing;
    invalidateLayout();
}
void CollectionViewFlowLayout::setMinimumInteritemSpacing(double spacing) {
    interitemSpacing_ = spacing;
    invalidateLayout();
}
void CollectionViewFlowLayout::setSectionInset(const gfx::Insets& inset) {
    sectionInset_ = inset;
    invalidateLayout();
}
void CollectionViewFlowLayout::setHeaderReferenceSize(const gfx::Size& size) {
    headerSize_ = size;
    invalidateLayout();
}
void CollectionViewFlowLayout::setFooterReferenceSize(const gfx::Size& size) {
    footerSize_ = size;
    invalidateLayout();
}
void CollectionViewFlowLayout::setScrollDirection(CollectionViewScrollDirection direction) {
    direction_ = direction;
    invalidateLayout();
}

void CollectionViewFlowLayout::addBand(double start, double end, size_t first) {
    // An empty run (nothing pushed since first) adds no band, so every band covers at least one
    // element.
    if (first >= all_.size()) return;
    bands_.push_back({start, end, first, all_.size()});
}

void CollectionViewFlowLayout::prepareLayout() {
    // Everything is rebuilt from scratch. With no collection view the layout stays empty with a
    // zero content size.
    all_.clear();
    bands_.clear();
    items_.clear();
    headers_.clear();
    footers_.clear();
    contentSize_ = {};
    CollectionView* cv = collectionView();
    if (!cv) return;
    const FlowAxes ax{direction_ == CollectionViewScrollDirection::Vertical};
    const gfx::Size viewSize = cv->bounds().size;
    // Remembered so shouldInvalidateLayoutForBoundsChange can tell a resize from a scroll.
    preparedSize_ = viewSize;
    const double crossLength = ax.crossOf(viewSize);
    auto delegate = std::dynamic_pointer_cast<CollectionViewDelegateFlowLayout>(cv->delegate());

    const long sections = cv->numberOfSections();
    items_.resize(static_cast<size_t>(sections));
    // -1 marks a section without a header or footer.
    headers_.assign(static_cast<size_t>(sections), -1);
    footers_.assign(static_cast<size_t>(sections), -1);
    double main = 0;
    for (long s = 0; s < sections; ++s) {
        const gfx::Insets inset = delegate ? delegate->insetForSectionAtIndex(*cv, *this, s) : sectionInset_;
        const double lineSpacing =
            flowSane(delegate ? delegate->minimumLineSpacingForSectionAtIndex(*cv, *this, s) : lineSpacing_);
        const double interSpacing =
            flowSane(delegate ? delegate->minimumInteritemSpacingForSectionAtIndex(*cv, *this, s) : interitemSpacing_);
        // Insets written along the axes.
        const double mainBefore = ax.vertical ? inset.top : inset.left;
        const double mainAfter = ax.vertical ? inset.bottom : inset.right;
        const double crossBefore = ax.vertical ? inset.left : inset.top;
        const double crossAfter = ax.vertical ? inset.right : inset.bottom;

        const gfx::Size headerRef = delegate ? delegate->referenceSizeForHeaderInSection(*cv, *this, s) : headerSize_;
        // A header is placed only when its length along the scroll axis is positive. It spans the
        // whole cross length, ignoring the section's cross insets.
        if (const double h = flowSane(ax.mainOf(headerRef)); h > 0) {
            headers_[s] = static_cast<long>(all_.size());
            all_.push_back(CollectionViewLayoutAttributes::forSupplementaryView(
                CollectionElementKindSectionHeader, {s, 0}, ax.rect(main, 0, h, crossLength)));
            addBand(main, main + h, all_.size() - 1);
            main += h;
        }

        main += mainBefore;
        // This is the cross space items can use; insets wider than the view leave 0.
        const double available = std::max(0.0, crossLength - crossBefore - crossAfter);
        const long count = cv->numberOfItemsInSection(s);
        auto& index = items_[s];
        index.assign(static_cast<size_t>(count), 0);
        std::vector<gfx::Size> sizes(static_cast<size_t>(count));
        for (long i = 0; i < count; ++i) {
            gfx::Size sz = delegate ? delegate->sizeForItemAtIndexPath(*cv, *this, {s, i}) : itemSize_;
            // Each item's size is sanitized per dimension before any line is filled.
            sizes[i] = {flowSane(sz.width), flowSane(sz.height)};
        }
        long i = 0;
        bool firstLine = true;
        while (i < count) {
            // Fill one line.
            long end = i;
            double used = 0;
            while (end < count) {
                const double w = ax.crossOf(sizes[end]);
                const double next = used + (end > i ? interSpacing : 0) + w;
                // The first item of a line is always taken, even when it is wider than the line,
                // so every line holds at least one item and the loop always advances. The 1e-9
                // tolerance keeps an exact fit from being pushed out by rounding. Example: with
                // 320 available, items 50 wide and spacing 10, the running totals are 50, 110,
                // 170, 230 and 290; a sixth item would make 350, so the line holds five.
                if (end > i && next > available + 1e-9) break;
                used = next;
                ++end;
            }
            // Line spacing goes only between lines, never before the first line of a section.
            if (!firstLine) main += lineSpacing;
            firstLine = false;
            // lineLength is the longest item along the scroll axis; widths sums the item lengths
            // across it.
            double lineLength = 0, widths = 0;
            for (long k = i; k < end; ++k) {
                lineLength = std::max(lineLength, ax.mainOf(sizes[k]));
                widths += ax.crossOf(sizes[k]);
            }
            const long n = end - i;
            const bool last = end == count;
            double cross = crossBefore, gap = interSpacing;
            // A lone item is centred, including on the last line. An item wider than the line gets
            // a negative offset and starts before the cross inset.
            if (n == 1) {
                cross = crossBefore + (available - widths) / 2;
            } else if (!last) {
                // Full lines spread the leftover space evenly between items: with the five items
                // above, each gap is (320 - 250) / 4 = 17.5. The last line keeps interSpacing from
                // the line start.
                gap = (available - widths) / static_cast<double>(n - 1);
            }
            const size_t first = all_.size();
            for (long k = i; k < end; ++k) {
                const double m = ax.mainOf(sizes[k]), c = ax.crossOf(sizes[k]);
                index[k] = all_.size();
                // Items shorter than their line sit in its middle.
                all_.push_back(CollectionViewLayoutAttributes::forCell({s, k}, ax.rect(main + (lineLength - m) / 2, cross, m, c)));
                cross += c + gap;
            }
            addBand(main, main + lineLength, first);
            main += lineLength;
            i = end;
        }
        main += mainAfter;

        const gfx::Size footerRef = delegate ? delegate->referenceSizeForFooterInSection(*cv, *this, s) : footerSize_;
        if (const double h = flowSane(ax.mainOf(footerRef)); h > 0) {
            footers_[s] = static_cast<long>(all_.size());
            all_.push_back(CollectionViewLayoutAttributes::forSupplementaryView(
                CollectionElementKindSectionFooter, {s, 0}, ax.rect(main, 0, h, crossLength)));
            addBand(main, main + h, all_.size() - 1);
            main += h;
        }
    }
    // The content spans the view's cross length and the total run along the scroll axis.
    contentSize_ = ax.vertical ? gfx::Size{crossLength, main} : gfx::Size{main, crossLength};
}

std::vector<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForElementsInRect(
    const gfx::Rect& rect) const {
    std::vector<CollectionViewLayoutAttributes> out;
    const FlowAxes ax{direction_ == CollectionViewScrollDirection::Vertical};
    const double lo = ax.mainStart(rect), hi = ax.mainEnd(rect);
    // Bands were added in increasing order along the scroll axis, so their ends are sorted.
    // lower_bound finds the first band ending at or after the rect's start, and the loop stops at
    // the first band starting past the rect's end.
    auto it = std::lower_bound(bands_.begin(), bands_.end(), lo, [](const Band& b, double v) { return b.end < v; });
    for (; it != bands_.end() && it->start <= hi; ++it) {
        for (size_t k = it->first; k < it->last; ++k) {
            const gfx::Rect& f = all_[k].frame;
            // Zero-sized frames never intersect anything, so they are kept when the rect contains
            // their origin.
            if (f.intersects(rect) || (f.isEmpty() && rect.contains(f.origin))) out.push_back(all_[k]);
        }
    }
    return out;
}

std::optional<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(
    const IndexPath& ip) const {
    if (ip.section < 0 || ip.section >= static_cast<long>(items_.size())) return std::nullopt;
    const auto& index = items_[ip.section];
    if (ip.row < 0 || ip.row >= static_cast<long>(index.size())) return std::nullopt;
    return all_[index[ip.row]];
}

std::optional<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKind(
    const std::string& kind, const IndexPath& ip) const {
    const std::vector<long>* table = kind == CollectionElementKindSectionHeader   ? &headers_
                                     : kind == CollectionElementKindSectionFooter ? &footers_
                                                                                  : nullptr;
    if (!table || ip.section < 0 || ip.section >= static_cast<long>(table->size())) return std::nullopt;
    // Any kind other than header or footer, or a section without one, yields nullopt.
    const long k = (*table)[ip.section];
    if (k < 0) return std::nullopt;
    return all_[static_cast<size_t>(k)];
}

bool CollectionViewFlowLayout::shouldInvalidateLayoutForBoundsChange(const gfx::Rect& newBounds) const {
    // preparedSize_ starts at -1 by -1, which no real bounds size equals, so the first check asks
    // for a prepare. After that only a size change does, not a scroll.
    return !(newBounds.size == preparedSize_);
}

}  // namespace ui
