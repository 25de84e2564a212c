#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/ListUpdate.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

namespace ui {

class TableView;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
// How inserted, deleted and reloaded rows animate. The table shows the end state at once;
// fading rows fade in on the clock.
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };

// What a table shows. Held weakly by the table; the two required answers are pure.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual long numberOfSectionsInTableView(TableView& tableView) { return 1; }
    virtual long numberOfRowsInSection(TableView& tableView, long section) = 0;
    // Asked only for rows coming on screen. A screen usually takes a cell from
    // tableView.dequeueReusableCellWithIdentifier and builds one when that gives nothing.
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) = 0;
    // A non-empty title gives the section a standard header (footer) with that text.
    virtual std::string titleForHeaderInSection(TableView& tableView, long section) { return {}; }
    virtual std::string titleForFooterInSection(TableView& tableView, long section) { return {}; }
    // What the row shows, for lists whose rows carry an identity (a post's number): asked for
    // rows as they come on screen, and after a reload for the rows near the row read, so that
    // reloadData keeps the row read wherever it now is (rows put in or taken out above it).
    // "" (the default): reloadData keeps the row of the same number.
    virtual std::string identityForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) { return {}; }
};

// How a table looks and what its rows do. Held weakly; every answer is optional. The height
// answers default to the table's own settings.
class TableViewDelegate : public ScrollViewDelegate {
public:
    // Asked for a row once it comes near the screen (or is asked about) after the table
    // loads or updates its rows, for every row down to it, and not remembered beyond that: a
    // screen may answer from its records, or fill a measuring cell and read it.
    virtual double heightForRowAtIndexPath(TableView& tableView, const IndexPath& indexPath);
    virtual double heightForHeaderInSection(TableView& tableView, long section);
    virtual double heightForFooterInSection(TableView& tableView, long section);
    // Asked each time the section header (footer) comes on screen or the table reloads.
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView& tableView, long section) { return nullptr; }
    virtual std::shared_ptr<View> viewForFooterInSection(TableView& tableView, long section) { return nullptr; }
    // Right before a row comes on screen (screens load their next page from here).
    virtual void willDisplayCell(TableView& tableView, TableViewCell& cell, const IndexPath& indexPath) {}
    virtual void didEndDisplayingCell(TableView& tableView, TableViewCell& cell, const IndexPath& indexPath) {}
    // A tap selected (and the previous selection lost) a row. Code selections are not told.
    virtual void didSelectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {}
    virtual void didDeselectRowAtIndexPath(TableView& tableView, const IndexPath& indexPath) {}
};

// A vertical list of sections of rows over a scroll view. It is virtualised: it asks its
// data source for cells only for the rows on screen, keeps cells that leave the screen in a
// reuse queue per identifier, and answers nothing for rows off screen. Row heights are asked
// from the top down as far as the screen and one screen beyond (or a row asked about) reach;
// rows below are counted at an estimated height, so a long list loads without asking every
// row, and every row above what is shown has its own height (offsets stay exact). While the
// table rests on screen, the rows below are asked a few per run-loop turn, so its content
// size (the scroll bar, a throw's reach, the end) becomes the real one soon after it shows.
//
// Layout: the table header view at the top, then per section its header, its rows and its
// footer, then the table footer view. Cells are as wide as the table. In the plain style the
// header of the section at the top stays pinned while its rows pass under it.
//
// Updates: reloadData asks for everything again. insert/delete/reload of rows and sections,
// alone or between beginUpdates and endUpdates, are checked when the batch ends: the data
// source's counts must equal the old counts plus the inserted minus the deleted. A mismatch
// reloads everything and is reported through reportListInconsistency.
class TableView : public ScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<TableViewCell>(const std::string& reuseIdentifier)>;

    // sectionHeaderHeight / sectionFooterHeight default: the platform's standard height when
    // the section has a title (or view), none otherwise.
    static constexpr double kAutomaticDimension = -1;
    static constexpr double kDefaultRowHeight = 44;
    static constexpr double kPlainTitleHeight = 22;
    static constexpr double kGroupedTitleHeight = 28;
    static constexpr double kGroupedGapHeight = 18;

    explicit TableView(const gfx::Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;

    TableViewStyle style() const { return style_; }

    // ---- data source and delegate (weak); the delegate is also the scroll view's delegate
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);
    std::shared_ptr<TableViewDelegate> delegate() const { return tableDelegate_.lock(); }

    // ---- sizes
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height);
    // The height counted for rows not asked yet: kAutomaticDimension (the default) for the
    // mean of the rows asked so far in their section (of all rows asked when none of the
    // section's was; rowHeight before any), 0 to ask every row at load.
    double estimatedRowHeight() const { return estimatedRowHeight_; }
    void setEstimatedRowHeight(double height);
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double height);
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double height);

    // ---- table header and footer views (nullptr removes); their frame height counts.
    // Any footer view, even an empty one, ends the empty separator lines below the last row.
    const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<View> view);
    // Fills the table behind everything and does not scroll.
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);

    // ---- look
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style);
    const gfx::Color& separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const gfx::Color& color);
    const gfx::Insets& separatorInset() const { return separatorInset_; }
    void setSeparatorInset(const gfx::Insets& inset);

    // ---- selection
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows);
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    // From code: the delegate is not told.
    void selectRowAtIndexPath(std::optional<IndexPath> indexPath, bool animated, TableViewScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);

    // ---- cells and reuse
    // Cells of class C are made as C(TableViewCellStyle::Default, reuseIdentifier).
    template <class C>
    void registerClass(const std::string& reuseIdentifier) {
        registerCellFactory(reuseIdentifier, [](const std::string& id) {
            return std::make_shared<C>(TableViewCellStyle::Default, id);
        });
    }
    // `loader` builds the cell from an interface file (its last top-level object).
    void registerNib(std::function<std::shared_ptr<TableViewCell>()> loader, const std::string& reuseIdentifier);
    void registerCellFactory(const std::string& reuseIdentifier, CellFactory factory);
    // A queued cell of that identifier (prepareForReuse called), else a new one from what was
    // registered under it, else nullptr: the screen then builds the cell itself.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& reuseIdentifier);
    // The same, sized to the row at `indexPath`.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& reuseIdentifier,
                                                                    const IndexPath& indexPath);

    // ---- what is shown (laid out first when something changed)
    long numberOfSections();
    long numberOfRowsInSection(long section);
    // The cell showing the row, or nullptr when the row is off screen (or does not exist).
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath);
    // In index path order.
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell);
    // Content coordinates.
    std::optional<IndexPath> indexPathForRowAtPoint(const gfx::Point& point);
    gfx::Rect rectForRowAtIndexPath(const IndexPath& indexPath);
    gfx::Rect rectForSection(long section);
    gfx::Rect rectForHeaderInSection(long section);
    gfx::Rect rectForFooterInSection(long section);
    // The header (footer) view on screen for the section, or nullptr.
    std::shared_ptr<View> headerViewForSection(long section);
    std::shared_ptr<View> footerViewForSection(long section);

    // ---- changes
    void reloadData();
    void beginUpdates();
    void endUpdates();
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    void insertSections(const std::vector<long>& sections, TableViewRowAnimation animation);
    void deleteSections(const std::vector<long>& sections, TableViewRowAnimation animation);
    void reloadSections(const std::vector<long>& sections, TableViewRowAnimation animation);

    // ---- scrolling
    void scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);

    // Length of row animations.
    static constexpr double kRowAnimationDuration = 0.3;
    // Rows asked in one turn while the table rests, and the rows asked in all (from the last
    // load) past which the rest stay estimated: by then their mean is a sound estimate.
    static constexpr long kIdleMeasureRows = 8;
    static constexpr long kIdleMeasureLimit = 1000;

    // ---- view
    void layoutSubviews() override;
    void setContentSize(const gfx::Size& size) override;
    void draw(gfx::Context& context, const gfx::Rect& rect) override;
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    const char* typeName() const override { return "TableView"; }

protected:
    void didScroll() override;

private:
    struct Section {
        long rows = 0;
        double top = 0;             // content y of the section header
        double headerHeight = 0;
        double footerHeight = 0;
        std::vector<double> rowTops;  // rows + 1 entries, from the end of the header
        long measured = 0;            // rows from the first whose heights were asked
        double height() const { return headerHeight + rowTops.back() + footerHeight; }
        double rowsTop() const { return top + headerHeight; }
    };
    enum class Supplement { Header, Footer };

    // Loads counts (and heights) when nothing is loaded yet.
    void ensureLoaded();
    // Asks the counts; then forgets every row height (rows are estimated until asked, or all
    // are asked when estimating is off).
    void loadCounts();
    void loadHeights();
    // Asks the heights of the rows not asked yet from the top down until the rows asked reach
    // content y `y` (a row of sections up to `section`, row `row` when given); places the
    // sections again when something was asked.
    void measureThrough(double y);
    void measureThroughRow(long section, long row);
    // Asks up to `count` rows past those asked; false when there were none.
    bool measureNextRows(long count);
    // Asks the section's next row.
    void askNextRowHeight(long section, TableViewDelegate* delegate);
    bool allRowsMeasured() const;
    // Asks the rows below a slice at a time in later turns, while the table is on screen.
    void scheduleIdleMeasuring(double delay);
    void measureWhileIdle();
    // Counts the rows not asked yet at the estimate, after the last row asked.
    void placeEstimatedRows();
    double rowEstimate(const Section& section) const;
    // Places sections below the table header view (no questions asked).
    void placeSections();
    double resolvedHeaderHeight(long section);
    double resolvedFooterHeight(long section);
    std::shared_ptr<View> makeSupplement(Supplement kind, long section);
    // Puts the right cells and section views on screen for the current bounds.
    void updateVisibleViews();
    void ensureVisibleViews();
    void recycle(const std::shared_ptr<TableViewCell>& cell);
    void recycleAll();
    void placeCell(TableViewCell& cell, const IndexPath& indexPath);
    void insertManaged(const std::shared_ptr<View>& view, int rank);
    std::shared_ptr<TableViewCell> placeholderCell();
    // The row a person reads: the first whose bottom lies below the top of the view (under
    // its top inset), with its top's place relative to the offset. None at the top of the list,
    // which stays at its top.
    struct ReaderPlace {
        IndexPath row;
        double y = 0;
    };
    std::optional<ReaderPlace> readerPlace() const;
    // The identities of the reader's row and the rows after it on screen (none when the
    // reader's row has none), for finding it again after a reload.
    std::vector<std::string> readerIdentities(const ReaderPlace& place) const;
    // Places the rows again for the counts in sections_ (every height asked anew, as far as the
    // reader's row and a screen below it) and moves the offset so that the reader's row stands
    // where it stood. A place past the last row (the list came back shorter) leaves the offset
    // where it was with the rows down to it and a screen below asked, so that it comes to the
    // list's real end; without a place the offset stays, within the content.
    void placeRowsKeepingPlace(std::optional<ReaderPlace> place);
    void noteUpdate(const std::function<void(ListUpdateBatch&)>& change, TableViewRowAnimation animation);
    void applyBatch();
    void fullReload();
    std::optional<IndexPath> rowAtContentY(double y) const;
    void selectFromTouch(const IndexPath& indexPath);
    bool validIndexPath(const IndexPath& indexPath) const;

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> tableDelegate_;
    double rowHeight_ = kDefaultRowHeight;
    double estimatedRowHeight_ = kAutomaticDimension;
    double measuredSum_ = 0;
    long measuredCount_ = 0;
    double sectionHeaderHeight_ = kAutomaticDimension;
    double sectionFooterHeight_ = kAutomaticDimension;
    std::shared_ptr<View> tableHeaderView_;
    std::shared_ptr<View> tableFooterView_;
    std::shared_ptr<View> backgroundView_;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    gfx::Color separatorColor_;
    gfx::Insets separatorInset_{0, 15, 0, 0};
    bool allowsSelection_ = true;

    bool loaded_ = false;
    std::vector<Section> sections_;
    double placedHeaderHeight_ = 0;
    double placedWidth_ = -1;
    gfx::Rect viewsBounds_;
    bool viewsDirty_ = true;
    int updatingViews_ = 0;
    bool reloadDuringUpdate_ = false;
    bool loadingHeights_ = false;
    bool placingRows_ = false;
    std::shared_ptr<base::Timer> idleMeasureTimer_;

    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    // The identities of rows on screen that have one, asked as their cells were placed: what
    // the rows were when the data source has already changed for a reload.
    std::map<IndexPath, std::string> shownIdentities_;
    std::map<long, std::shared_ptr<View>> headers_, footers_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reuseQueue_;
    std::map<std::string, CellFactory> factories_;

    int batchDepth_ = 0;
    ListUpdateBatch batch_;
    TableViewRowAnimation batchAnimation_ = TableViewRowAnimation::None;

    std::optional<IndexPath> selected_;
    std::optional<IndexPath> touchRow_;
    uint64_t touchId_ = 0;
};

}  // namespace ui
