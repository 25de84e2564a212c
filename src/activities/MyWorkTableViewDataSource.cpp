/*
 * Turns an entry page's rows into section lists and serves them to every page table of a screen.
 * updateDataSoureBegin clears all lists, stores the entry, then fills either arrayList alone (iACS
 * non-zero) or the hot list plus arrayNomal (iACS zero); updateDataSoureAgain appends a later
 * page's latest comments the same way. buildSections records which non-empty lists appear, in
 * array0 for the full layout and array1 for the latest-only one, and sections() picks one by iACS.
 * Row lookups map a section index through that vector to a list, and cellForRowAtIndexPath wires
 * each comment row back to the host through a weak pointer.
 */
#include "activities/MyWorkTableViewDataSource.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "activities/MyWorkCommentTableViewCell.h"
#include "activities/MyWorkTableViewCell.h"
#include "activities/MyWorkTableViewHost.h"
#include "kit/VidOraXiangQingUIButton.h"
#include "kit/ZingboFont.h"
#include "model/ReplyList.h"
#include "model/VidOraXiangQingCellData.h"
#include "model/WorkDetailData.h"
#include "platform/base/ReplyValue.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScreenRegistry.h"
#include "posts/CommentRecords.h"
#include "posts/VidOraXiangQingLabel.h"
#include "posts/VidOraXiangQingUITapGestureRecognizer.h"

namespace {

// True when some record in list has the same iCommentA_ID. It is a linear scan, so filtering n
// latest comments against m others costs n times m comparisons.
bool myWorkAmong(const MyWorkTableViewDataSource::CommentList& list, int64_t commentId) {
    return std::any_of(list.begin(), list.end(), [commentId](const auto& c) { return c->iCommentA_ID == commentId; });
}

}  // namespace

MyWorkTableViewDataSource::MyWorkTableViewDataSource() = default;

MyWorkTableViewDataSource::~MyWorkTableViewDataSource() = default;

// Appends only records whose id is in neither arrayShenHuiFu nor arrayReDian. Ids repeated inside
// comments itself are kept, and arrayNomal is not cleared here, so a fresh page relies on the
// caller clearing it first. Example: hot ids {5, 7} and latest {7, 8, 9} append 8 and 9.
void MyWorkTableViewDataSource::processNornal(const CommentList& comments) {
    for (const auto& record : comments) {
        if (myWorkAmong(arrayShenHuiFu, record->iCommentA_ID) || myWorkAmong(arrayReDian, record->iCommentA_ID)) continue;
        arrayNomal.push_back(record);
    }
}

// Both layouts are rebuilt from scratch, so a section is listed only while its list is non-empty.
// Article heads both layouts; the full one then stacks ShenHuiFu, ReDian and Nomal, and the
// latest-only one stacks List alone. Example: an entry, no featured, 2 hot and 3 other latest give
// array0 {Article, ReDian, Nomal}.
void MyWorkTableViewDataSource::buildSections() {
    array0.clear();
    array1.clear();
    if (!arrayArticle.empty()) {
        array0.push_back(Section::Article);
        array1.push_back(Section::Article);
    }
    if (!arrayShenHuiFu.empty()) array0.push_back(Section::ShenHuiFu);
    if (!arrayReDian.empty()) array0.push_back(Section::ReDian);
    if (!arrayNomal.empty()) array0.push_back(Section::Nomal);
    if (!arrayList.empty()) array1.push_back(Section::List);
}

void MyWorkTableViewDataSource::updateDataSoureBegin(const activities::EntryRows& rows) {
    // Every list is emptied before refilling, so nothing of the previously shown page survives
    // into this one.
    arrayArticle.clear();
    array0.clear();
    arrayShenHuiFu.clear();
    arrayReDian.clear();
    arrayNomal.clear();
    array1.clear();
    arrayList.clear();
    // The rows are the stored page's: shared, so a page shown again shows what it showed.
    if (rows.work) {
        // The shared entry record is stamped with this source's work_status before it is stored,
        // which scoreFor and the entry cell then see.
        rows.work->work_status = work_status;
        arrayArticle.push_back(rows.work);
    }
    // A non-zero iACS takes the latest comments as they come; zero keeps the hot ones apart and
    // files the remaining latest ones under arrayNomal. The featured list is never filled here.
    if (iACS != 0) {
        arrayList = rows.comments.latest;
    } else {
        arrayReDian = rows.comments.hot;
        processNornal(rows.comments.latest);
    }
    buildSections();
    strCountComment = rows.commentCount;
}

// rows is taken by value so its latest records can be moved into arrayList rather than copied.
void MyWorkTableViewDataSource::updateDataSoureAgain(posts::CommentRows rows) {
    if (iACS != 0) {
        for (auto& record : rows.latest) arrayList.push_back(std::move(record));
    } else {
        processNornal(rows.latest);
    }
    // A first page without latest comments had no section for them; the first ones a later
    // page brings open it (they would stay out of sight until the next first page otherwise).
    buildSections();
}

size_t MyWorkTableViewDataSource::sectionSize(Section section) const {
    switch (section) {
    case Section::Article: return arrayArticle.size();
    case Section::ShenHuiFu: return arrayShenHuiFu.size();
    case Section::ReDian: return arrayReDian.size();
    case Section::Nomal: return arrayNomal.size();
    case Section::List: return arrayList.size();
    }
    // Reached only for a value outside the enum; it reads as an empty section.
    return 0;
}

// Returns an empty Record (both pointers null) for a negative or out-of-range section or row, so
// callers must check the pointer they use. The Article section fills only work; every comment
// section fills only comment.
MyWorkTableViewDataSource::Record MyWorkTableViewDataSource::getData(const ui::IndexPath& indexPath) const {
    const auto& list = sections();
    if (indexPath.section < 0 || static_cast<size_t>(indexPath.section) >= list.size() || indexPath.row < 0) return {};
    const auto row = static_cast<size_t>(indexPath.row);
    const Section section = list[static_cast<size_t>(indexPath.section)];
    if (row >= sectionSize(section)) return {};
    switch (section) {
    case Section::Article: return {arrayArticle[row], nullptr};
    case Section::ShenHuiFu: return {nullptr, arrayShenHuiFu[row]};
    case Section::ReDian: return {nullptr, arrayReDian[row]};
    case Section::Nomal: return {nullptr, arrayNomal[row]};
    case Section::List: return {nullptr, arrayList[row]};
    }
    return {};
}

// Rule: with work_status 2, or comeFrom "myWork", each category adds
// WorkDetailData::categoryScore; with work_status 1 alone each adds its "self" integer; any other
// status gives 0. Example: status 1 with categories of self 3, 4 and 5 gives 12. The 64-bit total
// is narrowed to int32 on return.
int32_t MyWorkTableViewDataSource::scoreFor(const WorkDetailData& work) const {
    const bool averages = work_status == 2 || comeFrom.value_or("") == "myWork";
    if (!averages && work_status != 1) return 0;
    int64_t total = 0;
    static const nlohmann::json kNoCategories;  // both sides lvalues: the list is read where it lies
    // A missing hd_info walks an empty value, so the total stays 0.
    model::forEachDictionary(work.hd_info ? *work.hd_info : kNoCategories, [&](const nlohmann::json& category) {
        total += averages ? WorkDetailData::categoryScore(category) : base::integerValue(category, "self");
    });
    return static_cast<int32_t>(total);
}

// The count follows the layout iACS selects, so changing iACS reshapes the table only at the next
// reload.
long MyWorkTableViewDataSource::numberOfSectionsInTableView(ui::TableView&) {
    return static_cast<long>(sections().size());
}

long MyWorkTableViewDataSource::numberOfRowsInSection(ui::TableView&, long section) {
    const auto& list = sections();
    // A section beyond the layout yields no rows instead of indexing past the vector.
    if (section < 0 || static_cast<size_t>(section) >= list.size()) return 0;
    return static_cast<long>(sectionSize(list[static_cast<size_t>(section)]));
}

std::shared_ptr<ui::TableViewCell> MyWorkTableViewDataSource::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                   const ui::IndexPath& indexPath) {
    auto& registry = ui::ScreenRegistry::shared();
    const Record record = getData(indexPath);
    // The host is locked once, for the entry cell; the comment handlers below keep only a weak
    // pointer so a row never keeps the screen alive.
    auto host = pParentVC_.lock();
    // Only section 0 row 0 holding an entry gets the entry cell; when there is no Article section,
    // that row is a comment and falls through.
    if (indexPath.section == 0 && indexPath.row == 0 && record.work) {
        auto cell = std::dynamic_pointer_cast<MyWorkTableViewCell>(
            tableView.dequeueReusableCellWithIdentifier(MyWorkTableViewCell::kReuseIdentifier));
        // A cell comes from the reuse queue, else from the interface file, else is built in code.
        if (!cell) cell = registry.lastTopLevelObject<MyWorkTableViewCell>(MyWorkTableViewCell::kInterfaceFile);
        if (!cell) cell = std::make_shared<MyWorkTableViewCell>();
        cell->setThemeDetail_pvc(host);
        cell->setStopStar(stopStar);
        cell->setComeFrom(comeFrom);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setWorkDetailData(record.work, ingComment);
        // The score button shows scoreFor's total as plain text in a fixed red.
        const std::string total = std::to_string(scoreFor(*record.work));
        cell->moreBtn->setTitle(total, ui::ControlStateNormal);
        cell->moreBtn->setTitleColor(gfx::Color::fromRGB255(247, 114, 110), ui::ControlStateNormal);
        // The font is set only in the full layout; the latest-only layout leaves the button's font
        // as it was.
        if (iACS == 0) cell->moreBtn->titleLabel()->setFont(getFont(2));
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<MyWorkCommentTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(MyWorkCommentTableViewCell::kReuseIdentifier));
    if (!cell) cell = registry.lastTopLevelObject<MyWorkCommentTableViewCell>(MyWorkCommentTableViewCell::kInterfaceFile);
    if (!cell) cell = std::make_shared<MyWorkCommentTableViewCell>();
    cell->setData(record.comment);

    // One reply-part recogniser per row: the one of an earlier fill goes.
    const auto recognizers = cell->viewMiddle->gestureRecognizers();
    // The recogniser list was copied first so removal does not disturb this loop; only recognisers
    // of this tap type are removed, others stay.
    for (const auto& g : recognizers) {
        if (dynamic_cast<VidOraXiangQingUITapGestureRecognizer*>(g.get())) cell->viewMiddle->removeGestureRecognizer(g.get());
    }
    std::weak_ptr<MyWorkTableViewHost> weakHost = host;
    auto tap = std::make_shared<VidOraXiangQingUITapGestureRecognizer>([weakHost](ui::GestureRecognizer& g) {
        if (auto h = weakHost.lock()) h->tapCellMiddleView(static_cast<VidOraXiangQingUITapGestureRecognizer&>(g));
    });
    // The index path is set on every fill because a reused cell may now stand for another row; the
    // host reads it to find the comment.
    tap->setIndexPath(indexPath);
    cell->viewMiddle->addGestureRecognizer(tap);
    cell->labUserAComment->indexPath = indexPath;
    // Earlier targets are dropped first; otherwise a reused cell would call the host once for each
    // fill it has had.
    cell->btnPrize->removeAllTargets(ui::ControlEventTouchUpInside);
    cell->btnPrize->addTarget(ui::ControlEventTouchUpInside, [weakHost](ui::Control& sender) {
        if (auto h = weakHost.lock()) h->btnEventPrize(static_cast<VidOraXiangQingUIButton&>(sender));
    }, "btnEventPrize:");
    // indexPaht is the row that the host's btnEventPrize reads back from the button.
    cell->btnPrize->indexPaht = indexPath;
    return cell;
}
