#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "model/HuaTiShouYeCellData.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "topics/SearchHuaTiHistoryViewController.h"
#include "topics/SearchParentViewController.h"
#include "topics/SearchHuaTiResultViewController.h"

namespace ui {
class BottomPin;
class KeyboardFollower;
}  // namespace ui

// The topic search, titled "搜索话题", pushed by the topic home with `subType` (1 shows the
// history first, 2 the recommended topics) and `bShowNotResult`. Under its search bar it stacks
// the recommended topics (the topic home's rows), the history child and the results child;
// every edit starts a new search from page 0, and one typed while a search runs is searched when
// that one has answered. The lists' bottoms follow the keyboard's overlap.
class SearchHuaTiViewController : public SearchParentViewController,
                                  public ui::SearchBarDelegate,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate {
public:
    SearchHuaTiViewController();
    ~SearchHuaTiViewController() override;

    int64_t subType = 0;
    bool bShowNotResult = false;

    const std::shared_ptr<ui::SearchBar>& searchBar() const { return searchBar_; }
    const std::shared_ptr<ui::TableView>& tabView() const { return tabView_; }
    const std::vector<std::shared_ptr<HuaTiShouYeCellData>>& arrayRecommend() const { return arrayRecommend_; }
    const std::shared_ptr<SearchHuaTiHistoryViewController>& vcHistory() const { return vcHistory_; }
    const std::shared_ptr<SearchHuaTiResultViewController>& vcResult() const { return vcResult_; }

    void showHistoryList();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    const char* typeName() const override { return "SearchHuaTiViewController"; }

    void textDidChange(ui::SearchBar& searchBar, const std::string& searchText) override;

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 80; }
    double heightForHeaderInSection(ui::TableView& tableView, long section) override;
    double heightForFooterInSection(ui::TableView&, long) override { return 0.01; }
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, long section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

protected:
    void applySearchText(const std::string& searchText) override;
    std::string searchedText() const override;

private:
    std::shared_ptr<SearchHuaTiViewController> self();
    void showRecommended(bool noResult);

    std::shared_ptr<ui::SearchBar> searchBar_;
    std::shared_ptr<ui::TableView> tabView_;
    std::vector<std::shared_ptr<HuaTiShouYeCellData>> arrayRecommend_;
    std::shared_ptr<SearchHuaTiHistoryViewController> vcHistory_;
    std::shared_ptr<SearchHuaTiResultViewController> vcResult_;
    std::vector<std::unique_ptr<ui::KeyboardFollower>> followers_;
};

namespace topics {
// The recommended topics of the search and the chooser: the topic home's rows, the pinned
// strip's topics in their place.
std::vector<std::shared_ptr<HuaTiShouYeCellData>> recommendedTopics();
}  // namespace topics
