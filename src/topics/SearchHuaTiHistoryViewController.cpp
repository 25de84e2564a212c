/*
 * Keeps the topic search history in a local SQLite file and shows it as a list. Each static store
 * call opens the file through openDatabase, which also creates searchTable when absent, and does
 * nothing when opening or creating fails. getDataFromDatabase turns the newest rows into topic
 * entries and ends them with the clear-history text; reloadDataAndTableView stores that in
 * arrayList_, which the table callbacks read by row. Tapping a topic opens its page, while tapping
 * the last row empties the table, reloads the now empty list and then calls blkClear.
 */
#include "topics/SearchHuaTiHistoryViewController.h"

#include "kit/ColorHex.h"
#include "kit/ZingboFont.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/store/Database.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "topics/HuaTiErJiViewController.h"
#include "topics/HuaTiShouYeCells.h"

namespace {

// The table name is a constant; every value goes in as a bound parameter.
constexpr const char* kSearchHistoryCreate =
    "CREATE TABLE IF NOT EXISTS searchTable (Count text,Name text,ImagePath text,ID text)";
constexpr const char* kSearchHistoryRead = "SELECT Count, Name, ImagePath, ID FROM searchTable ORDER BY rowid DESC LIMIT 20";
constexpr const char* kSearchHistoryLookUp = "SELECT ID FROM searchTable WHERE ID = ?";
constexpr const char* kSearchHistoryInsert = "INSERT INTO searchTable (Count , Name , ImagePath,ID) VALUES (?,?,?,?)";
constexpr const char* kSearchHistoryClear = "DELETE FROM searchTable";

store::Value searchHistoryValue(const std::optional<std::string>& text) {
    return text ? store::Value(*text) : store::Value();
}

}  // namespace

// ---- the store

std::optional<store::Database> SearchHuaTiHistoryViewController::openDatabase() {
    const auto path = base::Paths::documents() / "SearchHistory.sqlite";
    auto db = store::Database::open(path, store::OpenOptions{true, store::OnDamage::Fail});
    if (!db.ok()) {
        base::Log::line("Could not open db.");
        return std::nullopt;
    }
    auto database = std::move(db).value();
    // The create runs on every open, so a new file gets searchTable before any read or write; a
    // failed create returns nullopt just like a failed open.
    if (!database.execute(kSearchHistoryCreate).ok()) {
        base::Log::line("Could not open db.");
        return std::nullopt;
    }
    return database;
}

// Reads at most 20 rows, newest rowid first. The clear title is appended only when at least one
// row came back, so a failed open, a failed query and an empty table all give an empty vector. For
// example, three stored topics give four entries, the last being kClearTitle.
std::vector<SearchHistoryEntry> SearchHuaTiHistoryViewController::getDataFromDatabase() {
    std::vector<SearchHistoryEntry> out;
    auto db = openDatabase();
    if (!db) return out;
    auto rows = db->query(kSearchHistoryRead);
    if (!rows.ok() || rows.value().empty()) return out;
    for (const auto& row : rows.value()) {
        auto topic = std::make_shared<HuaTiShouYeCellData>();
        topic->strCount = row.optionalText("Count");
        topic->strName = row.optionalText("Name");
        topic->strImagePath = row.optionalText("ImagePath");
        topic->strID = row.optionalText("ID");
        out.emplace_back(std::move(topic));
    }
    out.emplace_back(std::string(kClearTitle));
    return out;
}

// Returns true on every path, including a failed open or a failed insert, so the result does not
// tell whether a row was written.
bool SearchHuaTiHistoryViewController::insertDB(const HuaTiShouYeCellData& topic) {
    auto db = openDatabase();
    if (!db) return true;
    // Duplicates are matched by ID alone, and a matched topic's count, name and image path are not
    // updated. If the lookup query itself fails, the insert is still attempted.
    auto same = db->query(kSearchHistoryLookUp, {searchHistoryValue(topic.strID)});
    if (same.ok() && !same.value().empty()) {
        base::Log::line("插入数据库 有相同的记录");
        return true;
    }
    base::Log::line("插入数据库 无相同记录");
    (void)db->execute(kSearchHistoryInsert, {searchHistoryValue(topic.strCount), searchHistoryValue(topic.strName),
                                             searchHistoryValue(topic.strImagePath), searchHistoryValue(topic.strID)});
    return true;
}

bool SearchHuaTiHistoryViewController::DeleteRemoveAll() {
    if (auto db = openDatabase()) (void)db->execute(kSearchHistoryClear);
    return true;
}

// Opens and reads the store on each call; it is true exactly when at least one row was read,
// because only then is the clear title added.
bool SearchHuaTiHistoryViewController::bHasHistoryData() { return !getDataFromDatabase().empty(); }

// ---- the list

SearchHuaTiHistoryViewController::SearchHuaTiHistoryViewController() = default;

void SearchHuaTiHistoryViewController::viewDidLoad() {
    setAutomaticallyAdjustsScrollViewInsets(false);
    view()->setBackgroundColor(gfx::Color::white());
    tabView_ = std::make_shared<ui::TableView>(view()->bounds());
    tabView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    tabView_->registerNib([] { return std::make_shared<HuaTiShouYeTableViewCell>(); }, HuaTiShouYeTableViewCell::kInterfaceFile);
    auto self = std::static_pointer_cast<SearchHuaTiHistoryViewController>(shared_from_this());
    tabView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    tabView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(tabView_);
}

// Rereads the store every time. view() is called before tabView_ is touched because tabView_ is
// only created in viewDidLoad.
void SearchHuaTiHistoryViewController::reloadDataAndTableView() {
    arrayList_ = getDataFromDatabase();
    view();
    tabView_->reloadData();
}

long SearchHuaTiHistoryViewController::numberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(arrayList_.size());
}

std::shared_ptr<ui::TableViewCell> SearchHuaTiHistoryViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                          const ui::IndexPath& indexPath) {
    const auto& entry = arrayList_.at(static_cast<size_t>(indexPath.row));
    if (const auto* topic = std::get_if<std::shared_ptr<HuaTiShouYeCellData>>(&entry)) {
        auto cell = std::static_pointer_cast<HuaTiShouYeTableViewCell>(
            tableView.dequeueReusableCellWithIdentifier(HuaTiShouYeTableViewCell::kInterfaceFile, indexPath));
        // The row shows a copy so that the suffix never reaches the stored entry: a count of 12
        // shows as 12个作品, and a missing count shows 个作品 alone.
        HuaTiShouYeCellData shown = **topic;
        shown.strCount = (*topic)->strCount.value_or("") + "个作品";
        cell->fill(shown, false);
        return cell;
    }
    auto clear = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
    clear->textLabel()->setText(std::get<std::string>(entry));
    clear->textLabel()->setFont(getFont(1));
    clear->textLabel()->setTextColor(colorWithHex(0x595757));
    clear->textLabel()->setTextAlignment(gfx::TextAlignment::Center);
    return clear;
}

double SearchHuaTiHistoryViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // The clear row is always the last entry, so the last index gets 44 points and every other row
    // gets the topic cell's height. With three topics and the clear row, row 3 gives 3 + 1 == 4
    // and therefore 44.
    return static_cast<size_t>(indexPath.row) + 1 == arrayList_.size() ? 44 : HuaTiShouYeTableViewCell::kHeight;
}

void SearchHuaTiHistoryViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= arrayList_.size()) return;
    // The entry is copied out, so it stays valid while the clear branch replaces arrayList_.
    const auto entry = arrayList_[static_cast<size_t>(indexPath.row)];
    if (const auto* topic = std::get_if<std::shared_ptr<HuaTiShouYeCellData>>(&entry)) {
        // A topic opened from the history is not stored again.
        topics::openTopicPage(*this, **topic);
        return;
    }
    // The store is cleared before the reload so that the reload reads no rows and empties the
    // list; blkClear runs only after the table shows that.
    DeleteRemoveAll();
    reloadDataAndTableView();
    if (blkClear) blkClear();
}

void topics::openTopicPage(ui::ViewController& from, const HuaTiShouYeCellData& topic) {
    auto nav = from.navigationController();
    if (!nav) return;
    auto page = std::make_shared<HuaTiErJiViewController>();
    page->setHuaTiData(topic);
    page->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(page, true);
}
