#pragma once
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "model/HuaTiShouYeCellData.h"
#include "platform/store/Database.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

// One element of the history list: a topic, or the closing "清空历史记录" text.
using SearchHistoryEntry = std::variant<std::shared_ptr<HuaTiShouYeCellData>, std::string>;

// The topic search's local history, both its store (Documents "SearchHistory.sqlite", table
// "searchTable") and the child list the search screen shows it in. The database is opened for
// each operation and closed again; a file that cannot be opened (damaged, say) is left as it
// is and every operation does nothing. Values are bound, never pasted into the statements.
class SearchHuaTiHistoryViewController : public ui::ViewController,
                                         public ui::TableViewDataSource,
                                         public ui::TableViewDelegate {
public:
    static constexpr const char* kClearTitle = "清空历史记录";
    static constexpr size_t kShownEntries = 20;

    // ---- the store
    static std::optional<store::Database> openDatabase();
    // The newest 20 topics, newest first, then "清空历史记录"; empty without history.
    static std::vector<SearchHistoryEntry> getDataFromDatabase();
    // Stores the topic unless its id is stored already (it then keeps its place).
    static bool insertDB(const HuaTiShouYeCellData& topic);
    static bool DeleteRemoveAll();
    static bool bHasHistoryData();

    // ---- the list
    SearchHuaTiHistoryViewController();
    std::function<void()> blkClear;
    const std::vector<SearchHistoryEntry>& arrayList() const { return arrayList_; }
    const std::shared_ptr<ui::TableView>& tabView() const { return tabView_; }
    void reloadDataAndTableView();

    void viewDidLoad() override;
    const char* typeName() const override { return "SearchHuaTiHistoryViewController"; }

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView&, long) override { return 0.01; }
    double heightForFooterInSection(ui::TableView&, long) override { return 0.01; }
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    std::vector<SearchHistoryEntry> arrayList_;
    std::shared_ptr<ui::TableView> tabView_;
};

namespace topics {
// Pushes a topic's page for `topic` (tab bar hidden) on `from`'s navigation controller.
void openTopicPage(ui::ViewController& from, const HuaTiShouYeCellData& topic);
}  // namespace topics
