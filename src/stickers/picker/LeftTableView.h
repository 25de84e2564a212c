#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "model/ExpressionNameList.h"
#include "platform/ui/TableView.h"

// Told when the user taps a package name (optional).
class LeftTableViewDelegate {
public:
    virtual ~LeftTableViewDelegate() = default;
    virtual void didChangeExpScroll(long row) {}
};

// The picker's left column: the package names of the current page, one highlighted (the
// entry's `selected`), 40-pt rows without separators. It is its own data source and delegate.
class LeftTableView : public ui::TableView, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr double kRowHeight = 40;
    static constexpr const char* kCellIdentifier = "leftCell";
    // The kind id of the picker's history page and its one section.
    static constexpr int64_t kHistoryKindId = -999;
    static constexpr int64_t kHistorySectionId = -998;
    static constexpr const char* kHistorySectionName = "最近使用";

    static std::shared_ptr<LeftTableView> initWithFrame(const gfx::Rect& frame);
    explicit LeftTableView(const gfx::Rect& frame);

    std::vector<std::shared_ptr<ExpressionNameList>> leftExpNameList;

    long nameIndex() const { return nameIndex_; }
    void setNameIndex(long row) { nameIndex_ = row; }
    void setLeftDelegate(std::weak_ptr<LeftTableViewDelegate> delegate) { leftDelegate_ = std::move(delegate); }

    // The history kind gets its one entry (appended, not shown until the next reload); any
    // other kind's packages are asked for and shown with the first one highlighted.
    void getExpressionName(int64_t kindId);
    using ui::TableView::reloadData;
    void reloadData(std::vector<std::shared_ptr<ExpressionNameList>> names);
    // Highlights `row` and scrolls it into view; a row outside the list only clears the marks.
    void cellSelected(long row);
    void moveScrollViewWithIndex(long row);

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    const char* typeName() const override { return "LeftTableView"; }

private:
    void clearMarks();

    long nameIndex_ = 0;
    std::weak_ptr<LeftTableViewDelegate> leftDelegate_;
};
