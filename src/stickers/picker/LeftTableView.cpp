/*
 * Keeps the left column's package names and which one is highlighted. getExpressionName fills the
 * list for a kind, cellSelected and taps move the highlight, and moveScrollViewWithIndex scrolls
 * the chosen row near the bottom edge. A row's colour comes from its entry's selected flag when
 * the row is drawn, so a change of marks shows only after a reload.
 */
#include "stickers/picker/LeftTableView.h"

#include "platform/base/Log.h"
#include "platform/base/Weak.h"
#include "platform/ui/Label.h"
#include "service/ZpApiUtil.h"
#include "stickers/picker/LeftTableViewCell.h"
#include "stickers/picker/PickerColors.h"

// The list is its own data source and delegate through weak pointers to itself, so it must be made
// here and owned by a shared_ptr; the constructor does not set them.
std::shared_ptr<LeftTableView> LeftTableView::initWithFrame(const gfx::Rect& frame) {
    auto list = std::make_shared<LeftTableView>(frame);
    list->setDataSource(std::weak_ptr<ui::TableViewDataSource>(list));
    list->setDelegate(std::weak_ptr<ui::TableViewDelegate>(list));
    return list;
}

LeftTableView::LeftTableView(const gfx::Rect& frame) : ui::TableView(frame) {
    setRowHeight(kRowHeight);
    setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    registerClass<LeftTableViewCell>(kCellIdentifier);
    auto footer = std::make_shared<ui::View>();
    footer->setBackgroundColor(gfx::Color::clear());
    setTableFooterView(footer);
}

void LeftTableView::getExpressionName(int64_t kindId) {
    if (kindId == kHistoryKindId) {
        auto history = std::make_shared<ExpressionNameList>();
        history->exp_cat_id = kHistorySectionId;
        history->name = kHistorySectionName;
        history->selected = true;
        leftExpNameList.push_back(history);
        return;
    }
    // On failure only a line is logged and the names already shown stay.
    auto self = std::static_pointer_cast<LeftTableView>(shared_from_this());
    ZpApiUtil::getMyExpressionNameList(
        kindId,
        base::weakly(self,
                     [](LeftTableView& list, std::vector<std::shared_ptr<ExpressionNameList>> names) {
                         list.leftExpNameList = std::move(names);
                         // A non-empty reply opens with its first package highlighted; an empty
                         // one leaves the column blank.
                         if (!list.leftExpNameList.empty()) list.leftExpNameList.front()->selected = true;
                         list.reloadData();
                     }),
        [](const std::optional<base::Error>&) { base::Log::line("表情包左侧名字解析失败"); });
}

void LeftTableView::reloadData(std::vector<std::shared_ptr<ExpressionNameList>> names) {
    leftExpNameList = std::move(names);
    reloadData();
}

void LeftTableView::clearMarks() {
    for (auto& entry : leftExpNameList) {
        if (entry) entry->selected = false;
    }
}

void LeftTableView::cellSelected(long row) {
    // Marks are cleared before the range check, so a row outside the list leaves nothing
    // highlighted and nameIndex unchanged.
    clearMarks();
    if (row < 0 || row >= static_cast<long>(leftExpNameList.size())) return;
    if (auto& entry = leftExpNameList[static_cast<size_t>(row)]) entry->selected = true;
    nameIndex_ = row;
    moveScrollViewWithIndex(row);
    reloadData();
}

void LeftTableView::moveScrollViewWithIndex(long row) {
    const long n = static_cast<long>(leftExpNameList.size());
    const double h = frame().size.height;
    // No scrolling when the row lies past the end or every row fits in the frame.
    if (row > n || n * kRowHeight <= h) return;
    // Single precision, as the list always measured its rows.
    const float top = static_cast<float>(row) * static_cast<float>(kRowHeight);
    // Rows whose top is within the first h - 80 points go back to offset 0; otherwise the row's
    // top lands 80 points above the bottom edge, e.g. h 200 and row 5: top 200, offset 200 + 80 -
    // 200 = 80.
    if (top < h - 80) {
        setContentOffset({0, 0}, true);
    } else {
        setContentOffset({0, static_cast<double>(static_cast<float>(top + 80 - h))}, true);
    }
}

long LeftTableView::numberOfRowsInSection(ui::TableView&, long) { return static_cast<long>(leftExpNameList.size()); }

std::shared_ptr<ui::TableViewCell> LeftTableView::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                        const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<LeftTableViewCell>(tableView.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) cell = std::make_shared<LeftTableViewCell>(ui::TableViewCellStyle::Subtitle, kCellIdentifier);
    const auto row = static_cast<size_t>(indexPath.row);
    // A row past the list gets an empty white name rather than an out-of-range read.
    const auto& entry = row < leftExpNameList.size() ? leftExpNameList[row] : nullptr;
    cell->expNameLabel()->setText(entry && entry->name ? *entry->name : "");
    cell->expNameLabel()->setTextColor(entry && entry->selected ? PickerColors::accent() : gfx::Color::white());
    return cell;
}

double LeftTableView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return kRowHeight; }

void LeftTableView::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // Unlike cellSelected this neither stores nameIndex nor scrolls; the delegate hears of the row
    // before it is marked, and the reload then shows the mark.
    clearMarks();
    const long row = indexPath.row;
    if (auto delegate = leftDelegate_.lock()) delegate->didChangeExpScroll(row);
    if (row >= 0 && row < static_cast<long>(leftExpNameList.size())) {
        if (auto& entry = leftExpNameList[static_cast<size_t>(row)]) entry->selected = true;
    }
    reloadData();
}
