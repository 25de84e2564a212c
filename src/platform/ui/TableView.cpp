/*
 * Shows a scrolling list of sections and rows whose counts, heights, cells and titles come from a
 * data source and a delegate held weakly. Each Section keeps running row tops (rowTops[r] is the
 * top of row r within the section's rows, rowTops[rows] their total). Rows are asked for their
 * heights from the top down and kept in `measured`; the rest sit at an estimate until a question,
 * a layout or the idle timer reaches them. updateVisibleViews, run from layout and scrolling,
 * hands cells out for the rows on screen and takes back those that left, for reuse. Reloads and
 * batched changes re-read the counts and keep the row being read where it stood. Questions call
 * ensureLoaded or ensureVisibleViews first, so counts load at the first question.
 */
#include "platform/ui/TableView.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Context.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"

namespace ui {
namespace {

// Stacking of the table's own subviews, bottom up; the screen's own subviews stay above.
constexpr int kTableRankBackground = 0;
constexpr int kTableRankCell = 1;
constexpr int kTableRankFooter = 2;
constexpr int kTableRankHeader = 3;
// insertManaged puts a view just above the last subview whose rank is at most its own, so cells
// stay under section footers, footers under headers, and the table header and footer views above
// those.
constexpr int kTableRankTableViews = 4;

// While the list is dragged or thrown, the rows below wait this long (seconds) and look again:
// the frames of a scroll ask only the rows they show.
constexpr double kTableIdleMeasureRetry = 0.1;

// Anything not finite or not above zero counts as 0: -5 and NaN give 0, 44 gives 44.
double tableSaneHeight(double h) { return std::isfinite(h) && h > 0 ? h : 0; }

// Both ends are half-open. A row from 100 to 144 in a view from 0 to 100 is not shown, because 100
// < 100 fails. A row of no height at 0 is shown; one at 100 is not.
bool tableRowIntersects(double top, double bottom, double minY, double maxY) {
    if (bottom > top) return top < maxY && bottom > minY;
    return top >= minY && top < maxY;  // a row of no height shows where it sits
}

}  // namespace

// ---- delegate defaults

double TableViewDelegate::heightForRowAtIndexPath(TableView& tableView, const IndexPath&) {
    // Without its own rule, a delegate gives every row the table's rowHeight, so each row measures
    // to the same value.
    return tableView.rowHeight();
}
// Header and footer defaults return the table's settings, which may be kAutomaticDimension;
// resolvedHeaderHeight and resolvedFooterHeight turn that into a real height.
double TableViewDelegate::heightForHeaderInSection(TableView& tableView, long) { return tableView.sectionHeaderHeight(); }
double TableViewDelegate::heightForFooterInSection(TableView& tableView, long) { return tableView.sectionFooterHeight(); }

// ---- set-up

TableView::TableView(const gfx::Rect& frame, TableViewStyle style)
    : ScrollView(frame), style_(style), separatorColor_(gfx::Color::fromRGB255(200, 199, 204)) {
    // Grouped tables get the grouped background and plain tables white; vertical bounce stays on
    // even when the content is shorter than the view.
    setBackgroundColor(style == TableViewStyle::Grouped ? gfx::Color::groupTableViewBackground() : gfx::Color::white());
    setAlwaysBounceVertical(true);
}

TableView::~TableView() {
    // The timer's callback only holds a weak pointer, and invalidating it keeps it from firing at
    // all.
    if (idleMeasureTimer_) idleMeasureTimer_->invalidate();
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    // The new source is asked at the next layout or question, as on the phone.
    recycleAll();
    loaded_ = false;
    viewsDirty_ = true;
    setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    tableDelegate_ = delegate;
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
    // Heights and header or footer views come from the delegate. A loaded table therefore measures
    // again, keeping the reader's row in place, and rebuilds its supplementary views. Before
    // loading, nothing needs to change.
    if (loaded_) {
        placeRowsKeepingPlace(readerPlace());
        for (auto& [s, v] : headers_) v->removeFromSuperview();
        for (auto& [s, v] : footers_) v->removeFromSuperview();
        headers_.clear();
        footers_.clear();
        viewsDirty_ = true;
        setNeedsLayout();
    }
}

void TableView::setRowHeight(double height) {
    rowHeight_ = height;
    // Before the first load the value is simply read when loading; afterwards every row is placed
    // again around the row being read.
    if (loaded_) {
        placeRowsKeepingPlace(readerPlace());
        viewsDirty_ = true;
        setNeedsLayout();
    }
}

void TableView::setEstimatedRowHeight(double height) {
    estimatedRowHeight_ = height;
    // Estimates take part in placement, so this reuses setRowHeight to place the rows again.
    setRowHeight(rowHeight_);
}

void TableView::setSectionHeaderHeight(double height) {
    sectionHeaderHeight_ = height;
    // A new header height changes every section's top, so placement runs again just as it does for
    // a row height.
    setRowHeight(rowHeight_);
}

void TableView::setSectionFooterHeight(double height) {
    sectionFooterHeight_ = height;
    // Footer heights feed into section heights, so they follow the same path.
    setRowHeight(rowHeight_);
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    // Setting the same view again still places the sections, which picks up a change to the view's
    // frame height.
    if (tableHeaderView_ == view) {
        placeSections();
        viewsDirty_ = true;
        setNeedsLayout();
        return;
    }
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(view);
    // The view is ranked with the table views, above cells, footers and headers.
    if (tableHeaderView_) insertManaged(tableHeaderView_, kTableRankTableViews);
    placeSections();
    viewsDirty_ = true;
    setNeedsLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    // Only a different view is swapped; the sections are placed every time, so a resized footer
    // view moves the content's end.
    if (tableFooterView_ != view) {
        if (tableFooterView_) tableFooterView_->removeFromSuperview();
        tableFooterView_ = std::move(view);
        if (tableFooterView_) insertManaged(tableFooterView_, kTableRankTableViews);
    }
    placeSections();
    // draw rules the empty space only when there is no footer view, so a change here needs a
    // redraw.
    setNeedsDisplay();
    setNeedsLayout();
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
    if (backgroundView_ == view) return;
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        // Index 0 keeps the background under every other subview; updateVisibleViews keeps its
        // frame matched to the bounds.
        insertSubview(backgroundView_, 0);
        backgroundView_->setFrame(bounds());
    }
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style) {
    separatorStyle_ = style;
    // Cells take the separator settings in placeCell, so the visible views must be refreshed as
    // well as redrawn.
    viewsDirty_ = true;
    setNeedsDisplay();
    setNeedsLayout();
}

void TableView::setSeparatorColor(const gfx::Color& color) {
    separatorColor_ = color;
    viewsDirty_ = true;
    setNeedsDisplay();
    setNeedsLayout();
}

void TableView::setSeparatorInset(const gfx::Insets& inset) {
    separatorInset_ = inset;
    viewsDirty_ = true;
    setNeedsDisplay();
    setNeedsLayout();
}

void TableView::setAllowsSelection(bool allows) {
    allowsSelection_ = allows;
    // Turning selection off drops the current selection without telling the delegate.
    if (!allows && selected_) deselectRowAtIndexPath(*selected_, false);
}

// ---- loading rows

void TableView::ensureLoaded() {
    if (loaded_) return;
    // The flag is set before the source is asked, so a question the source asks while loading
    // returns at once and sees what is loaded so far.
    loaded_ = true;
    loadCounts();
    loadHeights();
    placeSections();
    viewsDirty_ = true;
}

void TableView::loadCounts() {
    auto ds = dataSource_.lock();
    // Negative counts from the source become 0. With no source the table has no sections at all.
    const long n = ds ? std::max(0L, ds->numberOfSectionsInTableView(*this)) : 0;
    std::vector<Section> sections(static_cast<size_t>(n));
    for (long s = 0; s < n; ++s) {
        sections[s].rows = std::max(0L, ds->numberOfRowsInSection(*this, s));
        // Each section starts with rows + 1 zero tops; loadHeights fills them in.
        sections[s].rowTops.assign(static_cast<size_t>(sections[s].rows) + 1, 0);
    }
    // The new sections replace the old ones only once all counts are in, so a question asked
    // during the loop sees the previous sections.
    sections_ = std::move(sections);
}

double TableView::resolvedHeaderHeight(long section) {
    auto d = tableDelegate_.lock();
    // The delegate's value wins, else the table's setting. kAutomaticDimension falls through to
    // the title rule below; any other value passes through tableSaneHeight.
    double h = d ? d->heightForHeaderInSection(*this, section) : sectionHeaderHeight_;
    if (h != kAutomaticDimension) return tableSaneHeight(h);
    auto ds = dataSource_.lock();
    if (ds && !ds->titleForHeaderInSection(*this, section).empty()) {
        // A non-empty title gets the style's title height. Without one a plain table shows no
        // header, while a grouped one still leaves a gap.
        return style_ == TableViewStyle::Plain ? kPlainTitleHeight : kGroupedTitleHeight;
    }
    return style_ == TableViewStyle::Plain ? 0 : kGroupedGapHeight;
}

double TableView::resolvedFooterHeight(long section) {
    auto d = tableDelegate_.lock();
    double h = d ? d->heightForFooterInSection(*this, section) : sectionFooterHeight_;
    // The same rule as headers, asking the source for footer titles.
    if (h != kAutomaticDimension) return tableSaneHeight(h);
    auto ds = dataSource_.lock();
    if (ds && !ds->titleForFooterInSection(*this, section).empty()) {
        return style_ == TableViewStyle::Plain ? kPlainTitleHeight : kGroupedTitleHeight;
    }
    return style_ == TableViewStyle::Plain ? 0 : kGroupedGapHeight;
}

void TableView::loadHeights() {
    // The width is recorded so that updateVisibleViews notices a width change and places the rows
    // again for it.
    placedWidth_ = bounds().width();
    measuredSum_ = 0;
    measuredCount_ = 0;
    for (long s = 0; s < static_cast<long>(sections_.size()); ++s) {
        Section& sec = sections_[s];
        sec.headerHeight = resolvedHeaderHeight(s);
        sec.footerHeight = resolvedFooterHeight(s);
        sec.rowTops.assign(static_cast<size_t>(sec.rows) + 1, 0);
        // All measurements are dropped, and rows are asked again from row 0 of section 0.
        sec.measured = 0;
    }
    placeEstimatedRows();
    // With no estimate set, every row of every section is asked now, so nothing is ever placed at
    // a guess.
    if (estimatedRowHeight_ == 0 && !sections_.empty()) measureThroughRow(static_cast<long>(sections_.size()) - 1, -1);
}

double TableView::rowEstimate(const Section& sec) const {
    // A set estimate wins. Otherwise this section's average so far, then the average over all
    // sections, then rowHeight.
    if (estimatedRowHeight_ > 0) return tableSaneHeight(estimatedRowHeight_);
    // Sections often hold rows of one kind (chapters, then comments): a section's own rows
    // say more about the rest of it than the rows of the sections above.
    if (sec.measured > 0) return sec.rowTops[sec.measured] / static_cast<double>(sec.measured);
    if (measuredCount_ > 0) return measuredSum_ / static_cast<double>(measuredCount_);
    return tableSaneHeight(rowHeight_);
}

void TableView::placeEstimatedRows() {
    for (auto& sec : sections_) {
        const double e = rowEstimate(sec);
        // Only the rows not yet asked move. With rowTops [0,40,100,…], measured 2, rows 4 and an
        // estimate of 50, the tops become [0,40,100,150,200].
        for (long r = sec.measured; r < sec.rows; ++r) sec.rowTops[r + 1] = sec.rowTops[r] + e;
    }
}

void TableView::askNextRowHeight(long section, TableViewDelegate* d) {
    // Precondition: sec.measured < sec.rows. The row asked is always the next one down, so the
    // measured rows stay a prefix of each section.
    Section& sec = sections_[section];
    const long r = sec.measured;
    // Without a delegate, rows take rowHeight_. The result passes through tableSaneHeight, so a
    // bad value counts as 0 and the running tops never go down.
    const double h = tableSaneHeight(d ? d->heightForRowAtIndexPath(*this, {section, r}) : rowHeight_);
    sec.rowTops[r + 1] = sec.rowTops[r] + h;
    measuredSum_ += h;
    ++measuredCount_;
    ++sec.measured;
}

bool TableView::allRowsMeasured() const {
    // Rows are asked from the top down: the last section with rows is the last to finish.
    for (auto it = sections_.rbegin(); it != sections_.rend(); ++it) {
        // Sections with no rows are skipped, and the last section that has rows decides the
        // answer. A table with no rows at all counts as measured.
        if (it->rows > 0) return it->measured >= it->rows;
    }
    return true;
}

bool TableView::measureNextRows(long count) {
    // A delegate that asks the table about its rows while it measures must not start a second
    // measuring loop.
    if (loadingHeights_) return false;
    auto d = tableDelegate_.lock();
    long asked = 0;
    loadingHeights_ = true;
    // Up to `count` rows are asked, across sections in order, continuing from wherever each
    // section stopped.
    for (long s = 0; s < static_cast<long>(sections_.size()) && asked < count; ++s) {
        while (sections_[s].measured < sections_[s].rows && asked < count) {
            askNextRowHeight(s, d.get());
            ++asked;
        }
    }
    loadingHeights_ = false;
    if (asked == 0) return false;
    // The new heights change the averages, so the rows not yet asked are placed again at the new
    // estimate, then the sections.
    placeEstimatedRows();
    placeSections();
    return true;
}

void TableView::scheduleIdleMeasuring(double delay) {
    // Only one timer runs at a time; a finished one is dropped so a new one can be made.
    if (idleMeasureTimer_ && idleMeasureTimer_->isValid()) return;
    idleMeasureTimer_.reset();
    // Idle measuring runs only on screen, with an estimate in use, under kIdleMeasureLimit rows
    // and while rows are left. Without an estimate, loadHeights has already asked them all.
    if (!loaded_ || estimatedRowHeight_ == 0 || measuredCount_ >= kIdleMeasureLimit || !window() || allRowsMeasured()) return;
    std::weak_ptr<View> weak = weak_from_this();
    // The timer holds the table weakly, so a table that goes away is not kept alive and is not
    // called.
    idleMeasureTimer_ = base::RunLoop::main().after(delay, [weak] {
        if (auto self = std::static_pointer_cast<TableView>(weak.lock())) self->measureWhileIdle();
    });
}

void TableView::measureWhileIdle() {
    // A strong reference keeps the table alive while delegate calls run, even if one of them drops
    // the last other owner.
    auto keep = weak_from_this().lock();
    idleMeasureTimer_.reset();
    // Off screen nothing is asked; the next layout on screen starts again.
    if (!window()) return;
    if (isTracking() || isDragging() || isDecelerating() || isWheelScrolling()) {
        // Asking heights mid-scroll would move rows under the finger, so the timer tries again in
        // 0.1 s.
        scheduleIdleMeasuring(kTableIdleMeasureRetry);
        return;
    }
    // Rows below what is shown: the cells on screen keep their places.
    measureNextRows(kIdleMeasureRows);
    // With no delay, the next batch follows in a later turn of the run loop, until the rows or the
    // limit run out.
    scheduleIdleMeasuring(0);
}

void TableView::measureThrough(double y) {
    // A height rule that asks the table about its rows meanwhile gets what is known so far;
    // no cells are placed until the heights it needs are in.
    if (loadingHeights_) return;
    auto d = tableDelegate_.lock();
    bool asked = false;
    loadingHeights_ = true;
    // Measuring starts below the table header view; `y` is in content coordinates.
    double top = placedHeaderHeight_;
    for (long s = 0; s < static_cast<long>(sections_.size()); ++s) {
        Section& sec = sections_[s];
        const double rowsTop = top + sec.headerHeight;
        // Each new height moves the next row's top, so the test is repeated after every ask. With
        // a 20-point section header at 0, an estimate of 50 and y = 130, row 0 at 20 is asked (say
        // 60), then row 1 at 80, then row 2 at that row's new top if it still lies at or above
        // 130.
        while (sec.measured < sec.rows && rowsTop + sec.rowTops[sec.measured] <= y) {
            askNextRowHeight(s, d.get());
            asked = true;
        }
        // Rows are asked in order: none below a row not asked yet.
        if (sec.measured < sec.rows) break;
        // The next section starts after this one's rows and footer.
        top = rowsTop + sec.rowTops.back() + sec.footerHeight;
    }
    loadingHeights_ = false;
    if (!asked) return;
    placeEstimatedRows();
    placeSections();
}

void TableView::measureThroughRow(long section, long row) {
    if (loadingHeights_) return;
    auto d = tableDelegate_.lock();
    bool asked = false;
    loadingHeights_ = true;
    for (long s = 0; s <= section && s < static_cast<long>(sections_.size()); ++s) {
        Section& sec = sections_[s];
        // Sections before `section` are asked in full; in `section` rows go through `row`, or all
        // of them when `row` is negative. The count is capped at the section's rows.
        const long end = s < section || row < 0 ? sec.rows : std::min(row + 1, sec.rows);
        while (sec.measured < end) {
            askNextRowHeight(s, d.get());
            asked = true;
        }
    }
    loadingHeights_ = false;
    if (!asked) return;
    placeEstimatedRows();
    placeSections();
}

std::optional<TableView::ReaderPlace> TableView::readerPlace() const {
    // Before loading, or with the offset at its minimum (the top of the list), there is no place
    // to keep: the list stays at its top.
    if (!loaded_) return std::nullopt;
    const double offset = contentOffset().y;
    if (offset <= minimumContentOffset().y + 1e-9) return std::nullopt;
    // The line read is the top edge under the inset, in content coordinates.
    const double top = offset + contentInset().top;
    const auto from = std::upper_bound(sections_.begin(), sections_.end(), top,
                                       [](double y, const Section& s) { return y < s.top + s.height(); });
    for (long s = static_cast<long>(from - sections_.begin()); s < static_cast<long>(sections_.size()); ++s) {
        const Section& sec = sections_[s];
        const double base = sec.rowsTop();
        // The search gives the last row whose top is at or above the line. The loop then skips
        // rows that end at or above it, such as rows of no height.
        long r = static_cast<long>(std::upper_bound(sec.rowTops.begin(), sec.rowTops.end() - 1, top - base) -
                                   sec.rowTops.begin()) -
                 1;
        r = std::max(0L, r);
        while (r < sec.rows && base + sec.rowTops[r + 1] <= top) ++r;
        // y is the row's top relative to the offset. A row from 90 to 140 with offset 100 and no
        // inset gives y = -10. A section with no row at the line gives way to the first row of a
        // later section.
        if (r < sec.rows) return ReaderPlace{{s, r}, base + sec.rowTops[r] - offset};
    }
    return std::nullopt;
}

std::vector<std::string> TableView::readerIdentities(const ReaderPlace& place) const {
    std::vector<std::string> out;
    // With no identity recorded for the row read, nothing is returned, and fullReload keeps the
    // row by its number.
    auto it = shownIdentities_.find(place.row);
    if (it == shownIdentities_.end()) return out;
    // The identities of the row read and of every shown row after it, in the map's order, so that
    // the search can fall back to a later row.
    for (; it != shownIdentities_.end(); ++it) out.push_back(it->second);
    return out;
}

void TableView::placeRowsKeepingPlace(std::optional<ReaderPlace> place) {
    // A strong reference keeps the table alive while delegate calls run.
    auto keep = weak_from_this().lock();
    // Until the rows are placed, the content may be short of the offset (rows counted at the
    // estimate): it must not take the offset back to its end meanwhile.
    placingRows_ = true;
    // holdOffset and placingRows_ keep the offset and the refresh controls still while the content
    // size passes through intermediate values.
    holdOffset(true);
    loadHeights();
    placeSections();
    std::optional<double> to;
    if (place && validIndexPath(place->row)) {
        // Every row above it has its own height, so it lands where it stood; the rows on
        // screen and a screen below have theirs, so the content under the view is real. (At
        // the top nothing is asked before the next layout.)
        measureThroughRow(place->row.section, place->row.row);
        const Section& sec = sections_[place->row.section];
        // The target offset puts the row's top back at y below it. A row now at 520 with y = -10
        // gives 530.
        to = sec.rowsTop() + sec.rowTops[place->row.row] - place->y;
        // Two more screens below the target are asked, so the content under the view and just past
        // it is measured.
        measureThrough(*to + 2 * bounds().height());
        placeSections();
    } else if (place) {
        // The list came back shorter than the place read: it ends above the offset. With the
        // rows down to the offset and a screen below asked, that end is the real one (counted
        // at the estimate it would lie rows × estimate down, nowhere near).
        measureThrough(contentOffset().y + 2 * bounds().height());
        placeSections();
    }
    holdOffset(false);
    placingRows_ = false;
    // The offset moves by the difference and is never set above the minimum.
    if (to) shiftContentOffset({0, std::max(*to, minimumContentOffset().y) - contentOffset().y});
    keepOffsetWithinContent();
    // setContentSize stays quiet while placingRows_ is set, so the controls hear of the change
    // once, here.
    RefreshControl::scrollViewDidChange(*this);
}

void TableView::placeSections() {
    const double w = bounds().width();
    // The table header view keeps its own height and takes the table's width; the sections start
    // below it.
    placedHeaderHeight_ = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
    if (tableHeaderView_) tableHeaderView_->setFrame(gfx::Rect(0, 0, w, placedHeaderHeight_));
    double y = placedHeaderHeight_;
    for (auto& sec : sections_) {
        // A section with no tops gets zeros, so height() and rowsTop() have something to read.
        if (sec.rowTops.empty()) sec.rowTops.assign(static_cast<size_t>(sec.rows) + 1, 0);
        sec.top = y;
        y += sec.height();
    }
    if (tableFooterView_) {
        const double h = tableFooterView_->frame().height();
        tableFooterView_->setFrame(gfx::Rect(0, y, w, h));
        y += h;
    }
    // The content's height is the header view, the sections and the footer view, stacked.
    setContentSize({w, y});
}

// ---- the views on screen

void TableView::insertManaged(const std::shared_ptr<View>& view, int rank) {
    // Subviews the table does not manage get -1 and never move the insertion point, so a screen's
    // own subviews stay where they were.
    auto rankOf = [this](const View* v) -> int {
        if (v == backgroundView_.get()) return kTableRankBackground;
        if (v == tableHeaderView_.get() || v == tableFooterView_.get()) return kTableRankTableViews;
        for (auto& [s, h] : headers_) {
            if (h.get() == v) return kTableRankHeader;
        }
        for (auto& [s, f] : footers_) {
            if (f.get() == v) return kTableRankFooter;
        }
        if (dynamic_cast<const TableViewCell*>(v)) return kTableRankCell;
        return -1;
    };
    size_t index = 0;
    const auto& subs = subviews();
    for (size_t i = 0; i < subs.size(); ++i) {
        if (subs[i] == view) continue;
        const int r = rankOf(subs[i].get());
        // The index lands just above the last subview with a rank at most `rank`. With
        // [background, cell, cell, header], a footer (rank 2) goes in at 3, under the header.
        if (r >= 0 && r <= rank) index = i + 1;
    }
    if (view->superview().get() == this) {
        auto it = std::find(subs.begin(), subs.end(), view);
        // When the view is already a subview below that point, taking it out shifts the later
        // subviews down by one, so the index moves down with them.
        if (it != subs.end() && static_cast<size_t>(it - subs.begin()) < index) --index;
    }
    insertSubview(view, index);
}

std::shared_ptr<TableViewCell> TableView::placeholderCell() { return std::make_shared<TableViewCell>(); }

void TableView::placeCell(TableViewCell& cell, const IndexPath& ip) {
    const Section& sec = sections_[ip.section];
    const double top = sec.rowsTop() + sec.rowTops[ip.row];
    const double h = sec.rowTops[ip.row + 1] - sec.rowTops[ip.row];
    // Frames come straight from the running tops: the top is the section's rows top plus
    // rowTops[row], and the height is the gap to the next top.
    cell.setFrame(gfx::Rect(0, top, bounds().width(), h));
    cell.setSeparator(separatorStyle_ != TableViewCellSeparatorStyle::None, separatorColor_, separatorInset_);
    const bool selected = selected_ && *selected_ == ip;
    // Selection is matched to selected_ without animation, so a reused cell never carries another
    // row's selection.
    if (cell.isSelected() != selected) cell.setSelected(selected, false);
}

void TableView::recycle(const std::shared_ptr<TableViewCell>& cell) {
    if (!cell) return;
    // Highlights are cleared before the cell leaves. Cells without a reuse identifier are not
    // queued and are dropped.
    if (cell->isHighlighted()) cell->setHighlighted(false);
    cell->removeFromSuperview();
    if (!cell->reuseIdentifier().empty()) reuseQueue_[cell->reuseIdentifier()].push_back(cell);
}

void TableView::recycleAll() {
    // Backwards, so the rows asked for again in order get their own cells back.
    std::vector<std::shared_ptr<TableViewCell>> cells;
    for (auto& [ip, cell] : visible_) cells.push_back(cell);
    visible_.clear();
    shownIdentities_.clear();
    // Cells are queued at the back and dequeued from the back. For rows 0, 1 and 2 with cells A, B
    // and C, the queue holds C, B, A, so rows asked again give A, B, C.
    for (auto it = cells.rbegin(); it != cells.rend(); ++it) recycle(*it);
    for (auto& [s, v] : headers_) v->removeFromSuperview();
    for (auto& [s, v] : footers_) v->removeFromSuperview();
    headers_.clear();
    footers_.clear();
}

std::shared_ptr<View> TableView::makeSupplement(Supplement kind, long section) {
    auto d = tableDelegate_.lock();
    std::shared_ptr<View> view;
    // A view from the delegate wins. Without one, a title from the source builds the standard
    // view, and with neither the section has no view.
    if (d) view = kind == Supplement::Header ? d->viewForHeaderInSection(*this, section) : d->viewForFooterInSection(*this, section);
    if (view) return view;
    auto ds = dataSource_.lock();
    if (!ds) return nullptr;
    const std::string title = kind == Supplement::Header ? ds->titleForHeaderInSection(*this, section)
                                                         : ds->titleForFooterInSection(*this, section);
    if (title.empty()) return nullptr;
    // The standard look: a grey strip (plain) or small grey text (grouped).
    auto strip = std::make_shared<View>();
    auto label = std::make_shared<Label>();
    label->setText(title);
    label->setBackgroundColor(gfx::Color::clear());
    label->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    if (style_ == TableViewStyle::Plain) {
        strip->setBackgroundColor(gfx::Color::fromRGB255(247, 247, 247));
        label->setFont(gfx::Font::boldSystem(17));
    } else {
        strip->setBackgroundColor(gfx::Color::clear());
        label->setFont(gfx::Font::system(13));
        label->setTextColor(gfx::Color::fromRGB255(109, 109, 114));
    }
    // This frame is only a starting size. updateVisibleViews sets the real frame, and the label's
    // flexible mask lets it follow the strip.
    strip->setFrame(gfx::Rect(0, 0, 320, 22));
    label->setFrame(gfx::Rect(15, 0, 290, 22));
    strip->addSubview(label);
    return strip;
}

void TableView::ensureVisibleViews() {
    // A full update runs only when something changed since the last one: not loaded, marked dirty,
    // a new width or bounds, or a resized table header view.
    if (!loaded_ || viewsDirty_ || placedWidth_ != bounds().width() || !(bounds() == viewsBounds_) ||
        (tableHeaderView_ ? tableHeaderView_->frame().height() : 0) != placedHeaderHeight_) {
        updateVisibleViews();
    }
}

void TableView::updateVisibleViews() {
    // A nested call, or one made while heights are being asked, only marks the views dirty; the
    // pass running outside sees the flag and runs again.
    if (updatingViews_ > 0 || loadingHeights_) {
        viewsDirty_ = true;
        return;
    }
    auto keep = weak_from_this().lock();
    ++updatingViews_;
    // Up to four passes, for a source or delegate that reloads or changes the table while cells
    // are handed out.
    for (int pass = 0; pass < 4; ++pass) {
        ensureLoaded();
        // Only a source that existed and went away clears the rows. An empty table with no source
        // stays empty.
        if (!sections_.empty() && dataSource_.expired()) {
            // The data source is gone: nothing left to show.
            recycleAll();
            sections_.clear();
            placeSections();
        }
        // A new width changes the rows' heights, so everything is measured again around the row
        // being read.
        if (placedWidth_ != bounds().width()) {
            placeRowsKeepingPlace(readerPlace());
        } else if ((tableHeaderView_ ? tableHeaderView_->frame().height() : 0) != placedHeaderHeight_) {
            placeSections();
        }
        // Rows coming near: the screen and one more below it.
        measureThrough(bounds().maxY() + bounds().height());
        // These flags are cleared before cells are asked, so a reload made by a callback during
        // this pass is noticed below.
        viewsDirty_ = false;
        reloadDuringUpdate_ = false;
        viewsBounds_ = bounds();
        if (backgroundView_) backgroundView_->setFrame(bounds());

        const gfx::Rect b = bounds();
        const double minY = b.minY(), maxY = b.maxY();
        const long nSections = static_cast<long>(sections_.size());
        // First section that reaches into view.
        long first = static_cast<long>(
            std::upper_bound(sections_.begin(), sections_.end(), minY,
                             [](double y, const Section& s) { return y < s.top + s.height(); }) -
            sections_.begin());
        // A section of no height lying exactly at the top edge is skipped by the search, since its
        // bottom equals minY; stepping back counts it.
        if (first > 0 && sections_[first - 1].height() == 0 && sections_[first - 1].top >= minY) --first;

        std::vector<IndexPath> want;
        std::vector<long> shownSections;
        for (long s = first; s < nSections && sections_[s].top < maxY; ++s) {
            const Section& sec = sections_[s];
            shownSections.push_back(s);
            const double base = sec.rowsTop();
            // The search gives the last row starting at or above minY; the loop then runs until a
            // row starts at or below maxY, keeping the rows that intersect.
            long r = static_cast<long>(std::upper_bound(sec.rowTops.begin(), sec.rowTops.end() - 1, minY - base) -
                                       sec.rowTops.begin()) -
                     1;
            r = std::max(0L, r);
            for (; r < sec.rows && base + sec.rowTops[r] < maxY; ++r) {
                if (tableRowIntersects(base + sec.rowTops[r], base + sec.rowTops[r + 1], minY, maxY)) {
                    want.push_back({s, r});
                }
            }
        }

        auto d = tableDelegate_.lock();
        // Rows that left the screen give their cells back.
        for (auto it = visible_.begin(); it != visible_.end();) {
            // `want` is built in section then row order.
            if (std::binary_search(want.begin(), want.end(), it->first)) {
                ++it;
                continue;
            }
            auto cell = it->second;
            const IndexPath ip = it->first;
            it = visible_.erase(it);
            // The cell goes back to the queue before the delegate is told, so the delegate may
            // still read it.
            recycle(cell);
            if (d) d->didEndDisplayingCell(*this, *cell, ip);
        }
        // Rows that came on screen get theirs.
        auto ds = dataSource_.lock();
        for (const IndexPath& ip : want) {
            if (auto it = visible_.find(ip); it != visible_.end()) {
                placeCell(*it->second, ip);
                continue;
            }
            // With no source, every row on screen gets a placeholder.
            std::shared_ptr<TableViewCell> cell = ds ? ds->cellForRowAtIndexPath(*this, ip) : nullptr;
            // A reload or change made inside cellForRowAtIndexPath ends this pass, and the outer
            // loop starts again; the cell just returned is not placed.
            if (viewsDirty_ || reloadDuringUpdate_) break;  // the source changed the table meanwhile
            if (!cell) {
                base::Log::line("Table: no cell for row " + ip.description() + "; showing an empty one");
                cell = placeholderCell();
            }
            // A cell handed out again directly must not stay queued or shown elsewhere.
            if (auto q = reuseQueue_.find(cell->reuseIdentifier()); q != reuseQueue_.end()) std::erase(q->second, cell);
            // A cell the source returned for this row may still sit in visible_ under another row;
            // that entry goes.
            for (auto other = visible_.begin(); other != visible_.end(); ++other) {
                if (other->second == cell) {
                    visible_.erase(other);
                    break;
                }
            }
            placeCell(*cell, ip);
            visible_[ip] = cell;
            // Identities are remembered only for rows shown with a non-empty one; fullReload uses
            // them to find the row read again.
            if (std::string id = ds ? ds->identityForRowAtIndexPath(*this, ip) : std::string(); !id.empty()) {
                shownIdentities_[ip] = std::move(id);
            } else {
                shownIdentities_.erase(ip);
            }
            if (cell->superview().get() != this) insertManaged(cell, kTableRankCell);
            if (d) d->willDisplayCell(*this, *cell, ip);
            if (viewsDirty_ || reloadDuringUpdate_) break;
        }
        // Identities of rows no longer shown are dropped, with the exception of the entry
        // fullReload put in until its cell is placed again.
        std::erase_if(shownIdentities_, [this](const auto& entry) { return !visible_.contains(entry.first); });
        if (viewsDirty_ || reloadDuringUpdate_) continue;

        // Section headers and footers. In the plain style the header of the section at the top
        // stays pinned below the top inset until the section's end pushes it away.
        const double pinTop = minY + contentInset().top;
        // Views for sections still shown move from headers_ and footers_ into these new maps;
        // whatever is left behind in the old maps has left the screen.
        std::map<long, std::shared_ptr<View>> headers, footers;
        for (long s : shownSections) {
            const Section& sec = sections_[s];
            if (sec.headerHeight > 0) {
                double y = sec.top;
                if (style_ == TableViewStyle::Plain && pinTop > y) {
                    // With a plain section at 100, height 300, header 22 and pinTop 150, the
                    // header sits at min(150, 378) = 150. At pinTop 390 it sits at 378, pushed up
                    // by the section's end.
                    y = std::min(pinTop, sec.top + sec.height() - sec.headerHeight);
                }
                if (tableRowIntersects(y, y + sec.headerHeight, minY, maxY)) {
                    std::shared_ptr<View> v;
                    if (auto it = headers_.find(s); it != headers_.end()) {
                        v = it->second;
                        headers_.erase(it);
                    } else {
                        v = makeSupplement(Supplement::Header, s);
                    }
                    if (v) {
                        v->setFrame(gfx::Rect(0, y, b.width(), sec.headerHeight));
                        headers[s] = v;
                    }
                }
            }
            if (sec.footerHeight > 0) {
                // Footers sit at the bottom of their section and are never pinned.
                const double y = sec.top + sec.height() - sec.footerHeight;
                if (tableRowIntersects(y, y + sec.footerHeight, minY, maxY)) {
                    std::shared_ptr<View> v;
                    if (auto it = footers_.find(s); it != footers_.end()) {
                        v = it->second;
                        footers_.erase(it);
                    } else {
                        v = makeSupplement(Supplement::Footer, s);
                    }
                    if (v) {
                        v->setFrame(gfx::Rect(0, y, b.width(), sec.footerHeight));
                        footers[s] = v;
                    }
                }
            }
        }
        // Views that left the screen are taken out before the new maps replace the old ones.
        for (auto& [s, v] : headers_) v->removeFromSuperview();
        for (auto& [s, v] : footers_) v->removeFromSuperview();
        headers_ = std::move(headers);
        footers_ = std::move(footers);
        for (auto& [s, v] : footers_) {
            // Only views not yet in the table are inserted; insertManaged sets their stacking by
            // rank.
            if (v->superview().get() != this) insertManaged(v, kTableRankFooter);
        }
        for (auto& [s, v] : headers_) {
            if (v->superview().get() != this) insertManaged(v, kTableRankHeader);
        }
        // The loop ends unless a callback dirtied the table during this pass.
        if (!viewsDirty_ && !reloadDuringUpdate_) break;
    }
    --updatingViews_;
    // Every update may start the idle timer, which checks for itself whether anything is left to
    // measure.
    scheduleIdleMeasuring(0);
}

// ---- reuse

void TableView::registerNib(std::function<std::shared_ptr<TableViewCell>()> loader, const std::string& reuseIdentifier) {
    // A null loader unregisters the identifier.
    if (!loader) {
        factories_.erase(reuseIdentifier);
        return;
    }
    // The loader ignores the identifier it is given and is stored as a factory for this
    // identifier.
    registerCellFactory(reuseIdentifier, [loader](const std::string&) { return loader(); });
}

void TableView::registerCellFactory(const std::string& reuseIdentifier, CellFactory factory) {
    if (factory) {
        factories_[reuseIdentifier] = std::move(factory);
    } else {
        factories_.erase(reuseIdentifier);
    }
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& reuseIdentifier) {
    // A queued cell comes first: the last one queued is taken, and prepareForReuse is called on
    // it.
    if (auto q = reuseQueue_.find(reuseIdentifier); q != reuseQueue_.end() && !q->second.empty()) {
        auto cell = q->second.back();
        q->second.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    auto f = factories_.find(reuseIdentifier);
    // With no queued cell and no factory, the caller gets nullptr.
    if (f == factories_.end()) return nullptr;
    auto cell = f->second(reuseIdentifier);
    if (!cell) return nullptr;
    // A new cell without its own identifier takes the one it was made for, so recycle can queue it
    // later. It starts out as wide as the table and rowHeight_ tall.
    if (cell->reuseIdentifier().empty()) cell->setReuseIdentifier(reuseIdentifier);
    cell->setFrame(gfx::Rect(0, 0, bounds().width(), rowHeight_));
    return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& reuseIdentifier,
                                                                           const IndexPath& indexPath) {
    auto cell = dequeueReusableCellWithIdentifier(reuseIdentifier);
    if (cell && validIndexPath(indexPath)) {
        // All rows through this one are asked first, so the cell gets its real height and not an
        // estimate. An invalid path keeps the plain dequeue's frame.
        measureThroughRow(indexPath.section, indexPath.row);
        const Section& sec = sections_[indexPath.section];
        const double h = sec.rowTops.size() > static_cast<size_t>(indexPath.row + 1)
                             ? sec.rowTops[indexPath.row + 1] - sec.rowTops[indexPath.row]
                             : rowHeight_;
        cell->setFrame(gfx::Rect(0, 0, bounds().width(), h));
    }
    return cell;
}

// ---- questions

bool TableView::validIndexPath(const IndexPath& ip) const {
    // Every path is invalid before loading, including one in a table that later turns out to hold
    // that row.
    return loaded_ && ip.section >= 0 && ip.section < static_cast<long>(sections_.size()) && ip.row >= 0 &&
           ip.row < sections_[ip.section].rows;
}

long TableView::numberOfSections() {
    // Asking a count loads the counts and heights on the first question.
    ensureLoaded();
    return static_cast<long>(sections_.size());
}

long TableView::numberOfRowsInSection(long section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<long>(sections_.size())) return 0;
    return sections_[section].rows;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& indexPath) {
    // Only rows on screen have cells; any other row gives nullptr.
    ensureVisibleViews();
    auto it = visible_.find(indexPath);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
    ensureVisibleViews();
    std::vector<std::shared_ptr<TableViewCell>> out;
    out.reserve(visible_.size());
    for (auto& [ip, cell] : visible_) out.push_back(cell);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    ensureVisibleViews();
    std::vector<IndexPath> out;
    out.reserve(visible_.size());
    for (auto& [ip, cell] : visible_) out.push_back(ip);
    return out;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) {
    // The search is linear over the shown cells, matching the cell by address.
    ensureVisibleViews();
    for (auto& [ip, c] : visible_) {
        if (c.get() == &cell) return ip;
    }
    return std::nullopt;
}

std::optional<IndexPath> TableView::rowAtContentY(double y) const {
    // The section whose bottom is below y. Points over a section header or footer, or past the
    // last section, give no row.
    auto it = std::upper_bound(sections_.begin(), sections_.end(), y,
                               [](double v, const Section& s) { return v < s.top + s.height(); });
    if (it == sections_.end()) return std::nullopt;
    const long s = static_cast<long>(it - sections_.begin());
    const double rel = y - it->rowsTop();
    if (rel < 0 || rel >= it->rowTops.back()) return std::nullopt;
    // The row whose top is the last one at or above rel. With tops [0,44,88] and rel 50, r is 1.
    const long r = static_cast<long>(std::upper_bound(it->rowTops.begin(), it->rowTops.end(), rel) - it->rowTops.begin()) - 1;
    if (r < 0 || r >= it->rows) return std::nullopt;
    return IndexPath{s, r};
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(const gfx::Point& point) {
    ensureLoaded();
    // Points left or right of the table give no row.
    if (point.x < 0 || point.x >= bounds().width()) return std::nullopt;
    // Rows down to the point are asked first, so the row found is the one at its real place.
    measureThrough(point.y);
    return rowAtContentY(point.y);
}

gfx::Rect TableView::rectForRowAtIndexPath(const IndexPath& indexPath) {
    ensureLoaded();
    if (!validIndexPath(indexPath)) return {};
    // Measured through the row itself, so both its top and its height are real.
    measureThroughRow(indexPath.section, indexPath.row);
    const Section& sec = sections_[indexPath.section];
    return gfx::Rect(0, sec.rowsTop() + sec.rowTops[indexPath.row], bounds().width(),
                     sec.rowTops[indexPath.row + 1] - sec.rowTops[indexPath.row]);
}

gfx::Rect TableView::rectForSection(long section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<long>(sections_.size())) return {};
    // The whole section is measured, so its height is real.
    measureThroughRow(section, -1);
    return gfx::Rect(0, sections_[section].top, bounds().width(), sections_[section].height());
}

gfx::Rect TableView::rectForHeaderInSection(long section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<long>(sections_.size())) return {};
    // Only the sections above need measuring to fix this section's top; the header's height is
    // already known.
    if (section > 0) measureThroughRow(section - 1, -1);
    return gfx::Rect(0, sections_[section].top, bounds().width(), sections_[section].headerHeight);
}

gfx::Rect TableView::rectForFooterInSection(long section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<long>(sections_.size())) return {};
    // The footer sits at the section's end, so all of its rows are measured.
    measureThroughRow(section, -1);
    const Section& sec = sections_[section];
    return gfx::Rect(0, sec.top + sec.height() - sec.footerHeight, bounds().width(), sec.footerHeight);
}

std::shared_ptr<View> TableView::headerViewForSection(long section) {
    // Only sections on screen have header views; otherwise the result is nullptr.
    ensureVisibleViews();
    auto it = headers_.find(section);
    return it == headers_.end() ? nullptr : it->second;
}

std::shared_ptr<View> TableView::footerViewForSection(long section) {
    ensureVisibleViews();
    auto it = footers_.find(section);
    return it == footers_.end() ? nullptr : it->second;
}

// ---- changes

void TableView::fullReload() {
    // The same place in the list: the row read stays where it was when the rows reload (a
    // page added below, the same rows again). Rows that carry identities are found by them,
    // wherever rows put in or taken out above moved them; others keep their numbers.
    auto place = readerPlace();
    // The identities are read before recycleAll clears them.
    const std::vector<std::string> identities = place ? readerIdentities(*place) : std::vector<std::string>{};
    recycleAll();
    loaded_ = true;
    loadCounts();
    // A full reload drops the selection without telling the delegate.
    selected_.reset();
    if (auto ds = dataSource_.lock(); ds && !identities.empty()) {
        std::vector<long> counts;
        counts.reserve(sections_.size());
        for (const auto& sec : sections_) counts.push_back(sec.rows);
        // findRowByIdentity looks for the identities in the new rows, starting from the old
        // position; the result's `at` is the row found and `rank` the identity matched.
        const auto found = findRowByIdentity(identities, counts, place->row, [this, &ds](const IndexPath& ip) {
            return ds->identityForRowAtIndexPath(*this, ip);
        });
        if (found) {
            place->row = found->at;
            // Known for a second reload before its cell is placed again.
            shownIdentities_[found->at] = identities[found->rank];
        }
    }
    // Heights are asked again and the offset is moved so the row read stands where it was.
    placeRowsKeepingPlace(place);
    viewsDirty_ = true;
    // A reload made from inside a cell callback makes the running updateVisibleViews pass start
    // over.
    reloadDuringUpdate_ = true;
    setNeedsLayout();
}

void TableView::reloadData() {
    // Changes waiting in a batch are dropped, since a full reload makes them moot.
    batch_.clear();
    fullReload();
}

void TableView::beginUpdates() { ++batchDepth_; }

void TableView::endUpdates() {
    // An endUpdates without a matching beginUpdates does nothing. Only the outermost call applies
    // the batch.
    if (batchDepth_ == 0) return;
    if (--batchDepth_ > 0) return;
    applyBatch();
}

void TableView::noteUpdate(const std::function<void(ListUpdateBatch&)>& change, TableViewRowAnimation animation) {
    change(batch_);
    // The last animation that is not None wins for the whole batch.
    if (animation != TableViewRowAnimation::None) batchAnimation_ = animation;
    // Outside beginUpdates and endUpdates each change is applied at once.
    if (batchDepth_ == 0) applyBatch();
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation) {
    noteUpdate([&](ListUpdateBatch& b) { b.insertedRows.insert(indexPaths.begin(), indexPaths.end()); }, animation);
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation) {
    noteUpdate([&](ListUpdateBatch& b) { b.deletedRows.insert(indexPaths.begin(), indexPaths.end()); }, animation);
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation) {
    noteUpdate([&](ListUpdateBatch& b) { b.reloadedRows.insert(indexPaths.begin(), indexPaths.end()); }, animation);
}

void TableView::insertSections(const std::vector<long>& sections, TableViewRowAnimation animation) {
    noteUpdate([&](ListUpdateBatch& b) { b.insertedSections.insert(sections.begin(), sections.end()); }, animation);
}

void TableView::deleteSections(const std::vector<long>& sections, TableViewRowAnimation animation) {
    noteUpdate([&](ListUpdateBatch& b) { b.deletedSections.insert(sections.begin(), sections.end()); }, animation);
}

void TableView::reloadSections(const std::vector<long>& sections, TableViewRowAnimation animation) {
    noteUpdate([&](ListUpdateBatch& b) { b.reloadedSections.insert(sections.begin(), sections.end()); }, animation);
}

void TableView::applyBatch() {
    auto keep = weak_from_this().lock();
    // Batch and animation are taken out first, so a change made by a callback while applying
    // starts a new batch.
    ListUpdateBatch batch = std::move(batch_);
    batch_.clear();
    const TableViewRowAnimation animation = batchAnimation_;
    batchAnimation_ = TableViewRowAnimation::None;
    if (!loaded_) {
        // Nothing was shown yet: there is nothing to check against.
        fullReload();
        return;
    }
    std::optional<ReaderPlace> place = readerPlace();
    std::vector<long> oldCounts;
    for (auto& sec : sections_) oldCounts.push_back(sec.rows);
    std::vector<long> newCounts;
    if (auto ds = dataSource_.lock()) {
        const long n = std::max(0L, ds->numberOfSectionsInTableView(*this));
        // The new counts are clamped at 0, as in loadCounts.
        for (long s = 0; s < n; ++s) newCounts.push_back(std::max(0L, ds->numberOfRowsInSection(*this, s)));
    }
    ListUpdateMap map;
    // checkListUpdate compares old counts, new counts and the batch, and fills `map`. Any problem
    // it reports falls back to a full reload and is reported afterwards.
    const std::string problem = checkListUpdate(oldCounts, newCounts, batch, &map, "row");
    if (!problem.empty()) {
        fullReload();
        reportListInconsistency("table: " + problem);
        return;
    }

    // Cells of rows that stay move with them; the rest go back to the queue.
    auto d = tableDelegate_.lock();
    std::map<IndexPath, std::shared_ptr<TableViewCell>> moved;
    for (auto& [ip, cell] : visible_) {
        if (auto to = map.newIndexPath(ip)) {
            // The cells of rows that survive are filed under their new index paths, without asking
            // the source again.
            moved[*to] = cell;
        } else {
            recycle(cell);
            if (d) d->didEndDisplayingCell(*this, *cell, ip);
        }
    }
    visible_ = std::move(moved);
    std::map<IndexPath, std::string> identities;
    for (auto& [ip, id] : shownIdentities_) {
        // Identities follow their rows, and only for rows that still have a cell.
        if (auto to = map.newIndexPath(ip); to && visible_.contains(*to)) identities[*to] = std::move(id);
    }
    shownIdentities_ = std::move(identities);
    for (auto& [s, v] : headers_) v->removeFromSuperview();
    for (auto& [s, v] : footers_) v->removeFromSuperview();
    headers_.clear();
    footers_.clear();
    // The selection moves with its row, and is cleared when its row was deleted.
    if (selected_) selected_ = map.newIndexPath(*selected_);

    // The row read follows its row; when it went, the next row that stayed takes its place;
    // when none after it stayed, the list now ends above it (a place past the last row).
    if (place) {
        if (auto row = map.keptPlace(place->row)) {
            place->row = *row;
        } else {
            // {number of sections, 0} is past every row, so placeRowsKeepingPlace takes its branch
            // for a list that now ends above the place.
            place->row = {static_cast<long>(newCounts.size()), 0};
        }
    }

    // Sections are rebuilt with zero tops; placeRowsKeepingPlace asks the heights again.
    std::vector<Section> sections(newCounts.size());
    for (size_t s = 0; s < newCounts.size(); ++s) {
        sections[s].rows = newCounts[s];
        sections[s].rowTops.assign(static_cast<size_t>(newCounts[s]) + 1, 0);
    }
    sections_ = std::move(sections);
    std::vector<IndexPath> kept;
    // The rows that kept a cell, read from visible_ in the map's own order, so the rows new to the
    // screen can be told apart below.
    for (auto& [ip, cell] : visible_) kept.push_back(ip);
    placeRowsKeepingPlace(place);

    viewsDirty_ = true;
    reloadDuringUpdate_ = true;
    // The update runs now and not at the next layout, so the new rows' cells exist before they are
    // faded in.
    updateVisibleViews();
    if (animation == TableViewRowAnimation::None) return;
    // New rows fade in on the clock; their end state shows at once.
    for (auto& [ip, cell] : visible_) {
        if (std::binary_search(kept.begin(), kept.end(), ip)) continue;
        auto c = cell;
        // Each new row starts out fully transparent and is animated to opaque over
        // kRowAnimationDuration.
        c->setAlpha(0);
        View::animate(kRowAnimationDuration, [c] { c->setAlpha(1); });
    }
}

// ---- selection

void TableView::selectRowAtIndexPath(std::optional<IndexPath> indexPath, bool animated, TableViewScrollPosition position) {
    ensureLoaded();
    // A different previous selection is cleared first, without telling the delegate. A nullopt
    // clears it and stops.
    if (selected_ && (!indexPath || *selected_ != *indexPath)) deselectRowAtIndexPath(*selected_, animated);
    // An invalid path leaves nothing selected.
    if (!indexPath || !validIndexPath(*indexPath)) return;
    selected_ = indexPath;
    if (auto it = visible_.find(*indexPath); it != visible_.end()) it->second->setSelected(true, animated);
    // With a position other than None, the table also scrolls to the row.
    if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(*indexPath, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated) {
    // Only the selected row can be deselected; any other path does nothing.
    if (!selected_ || *selected_ != indexPath) return;
    selected_.reset();
    if (auto it = visible_.find(indexPath); it != visible_.end()) it->second->setSelected(false, animated);
}

void TableView::selectFromTouch(const IndexPath& ip) {
    auto keep = weak_from_this().lock();
    auto d = tableDelegate_.lock();
    // A touch reselecting the same row tells the delegate didSelect again but not didDeselect.
    if (selected_ && *selected_ != ip) {
        const IndexPath old = *selected_;
        deselectRowAtIndexPath(old, false);
        if (d) d->didDeselectRowAtIndexPath(*this, old);
    }
    selected_ = ip;
    if (auto it = visible_.find(ip); it != visible_.end()) it->second->setSelected(true, false);
    if (d) d->didSelectRowAtIndexPath(*this, ip);
}

void TableView::touchesBegan(const TouchSet& touches, const Event& event) {
    // One touch is followed at a time; later touches are ignored until it ends or is cancelled.
    if (touches.empty() || touchRow_) return;
    const gfx::Point p = touches.front()->locationInView(this);
    touchId_ = touches.front()->id;
    // The row is taken even when selection is off, so the touch is still followed, but it is then
    // not highlighted.
    touchRow_ = indexPathForRowAtPoint(p);
    if (!touchRow_ || !allowsSelection_) return;
    if (auto cell = cellForRowAtIndexPath(*touchRow_)) cell->setHighlighted(true, false);
}

void TableView::touchesMoved(const TouchSet& touches, const Event& event) {
    if (!touchRow_ || touches.empty() || touches.front()->id != touchId_) return;
    const gfx::Point p = touches.front()->locationInView(this);
    // Leaving the row's rectangle cancels the tap: the highlight goes, and lifting the finger
    // later selects nothing.
    if (!rectForRowAtIndexPath(*touchRow_).contains(p)) {
        if (auto cell = cellForRowAtIndexPath(*touchRow_)) cell->setHighlighted(false, false);
        touchRow_.reset();
    }
}

void TableView::touchesEnded(const TouchSet& touches, const Event& event) {
    if (!touchRow_ || touches.empty() || touches.front()->id != touchId_) return;
    const IndexPath ip = *touchRow_;
    touchRow_.reset();
    // The highlight goes before anything else happens, so a row is never left highlighted.
    if (auto cell = cellForRowAtIndexPath(ip)) cell->setHighlighted(false, false);
    const gfx::Point p = touches.front()->locationInView(this);
    // Selection happens only if the finger lifted inside the same row and the row is still valid
    // after any change made meanwhile.
    if (allowsSelection_ && validIndexPath(ip) && rectForRowAtIndexPath(ip).contains(p)) selectFromTouch(ip);
}

void TableView::touchesCancelled(const TouchSet& touches, const Event& event) {
    if (!touchRow_) return;
    if (auto cell = cellForRowAtIndexPath(*touchRow_)) cell->setHighlighted(false, false);
    touchRow_.reset();
}

// ---- scrolling

void TableView::scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated) {
    ensureLoaded();
    if (!validIndexPath(indexPath)) return;
    // rectForRowAtIndexPath measures the rows through this one, so the target is computed from
    // real heights.
    const gfx::Rect row = rectForRowAtIndexPath(indexPath);
    const gfx::Insets in = contentInset();
    const double visibleHeight = bounds().height() - in.top - in.bottom;
    // In the plain style the pinned section header covers the top of the view.
    const double pinned = style_ == TableViewStyle::Plain ? sections_[indexPath.section].headerHeight : 0;
    const double offset = contentOffset().y;
    double y = offset;
    switch (position) {
    case TableViewScrollPosition::Top: y = row.minY() - pinned - in.top; break;
    // Row 400 to 444, a top inset of 64 and a bounds height of 568 leave a visible height of 504,
    // so the offset is 422 - 64 - 252 = 106.
    case TableViewScrollPosition::Middle: y = row.midY() - in.top - visibleHeight / 2; break;
    case TableViewScrollPosition::Bottom: y = row.maxY() - in.top - visibleHeight; break;
    case TableViewScrollPosition::None:
        // With None the table scrolls only as far as needed: to the top when the row starts above
        // the visible area, to the bottom when it ends below it, and not at all when it is fully
        // shown.
        if (row.minY() - pinned < offset + in.top) {
            y = row.minY() - pinned - in.top;
        } else if (row.maxY() > offset + in.top + visibleHeight) {
            y = row.maxY() - in.top - visibleHeight;
        }
        break;
    }
    // The result is clamped to the scroll range, so rows near either end cannot reach the
    // requested position.
    y = std::clamp(y, minimumContentOffset().y, maximumContentOffset().y);
    setContentOffset({contentOffset().x, y}, animated);
}

// ---- view

void TableView::layoutSubviews() {
    // Layout and scrolling both run the same update, then let the refresh controls see the new
    // offset and size.
    updateVisibleViews();
    RefreshControl::scrollViewDidChange(*this);
}

void TableView::didScroll() {
    updateVisibleViews();
    RefreshControl::scrollViewDidChange(*this);
}

void TableView::setContentSize(const gfx::Size& size) {
    const bool changed = !(size == contentSize());
    ScrollView::setContentSize(size);
    // Rows being placed again tell the controls once, when they are in.
    if (changed && !placingRows_) RefreshControl::scrollViewDidChange(*this);
}

void TableView::draw(gfx::Context& context, const gfx::Rect&) {
    // A plain table without a footer view rules the empty space below its last row.
    if (style_ != TableViewStyle::Plain || separatorStyle_ == TableViewCellSeparatorStyle::None || tableFooterView_) return;
    double end = placedHeaderHeight_;
    if (!sections_.empty()) end = sections_.back().top + sections_.back().height();
    // The rules are spaced at rowHeight_, or at kDefaultRowHeight when it is 0.
    const double step = rowHeight_ > 0 ? rowHeight_ : kDefaultRowHeight;
    const gfx::Rect b = bounds();
    context.setFillColor(separatorColor_);
    const double width = std::max(0.0, b.width() - separatorInset_.left - separatorInset_.right);
    // The rules start one step below the content's end: with an end at 300 and a step of 44 they
    // fall at 344, 388 and so on, each 0.5 tall and centred on its y, until past the view.
    for (double y = end + step; y - 0.5 < b.maxY(); y += step) {
        if (y < b.minY()) continue;
        context.fillRect(gfx::Rect(separatorInset_.left, y - 0.5, width, 0.5));
    }
}

}  // namespace ui
