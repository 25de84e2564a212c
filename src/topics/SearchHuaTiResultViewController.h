#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/HuaTiShouYeCellData.h"
#include "platform/ui/ListPaging.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace ui {
class ProgressHUD;
class RefreshBackFooter;
}  // namespace ui
class SearchParentViewController;

// The server's topic search results ("search_theme"), a child list of the search (fromPage 1:
// a tap stores the topic in the history and opens it) and of the chooser (fromPage 2: a tap
// hands it to the chooser's delegate and pops). Every new text starts at page 0; the footer
// asks for the next page of the same text, one page at a time (nothing while the search or a
// page is on its way).
class SearchHuaTiResultViewController : public ui::ViewController,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate {
public:
    SearchHuaTiResultViewController();

    std::weak_ptr<SearchParentViewController> pParentVC;
    std::function<void()> blkResultEmpty;
    int32_t fromPage = 1;
    // The page the footer asks for next.
    int64_t iPage = 0;
    std::string strSearch;

    const std::vector<std::shared_ptr<HuaTiShouYeCellData>>& arrayList() const { return arrayList_; }
    const std::shared_ptr<ui::TableView>& tabView() const { return tabView_; }

    void searchThemeFromServe(const std::string& text);
    void footerRereshing();

    void viewDidLoad() override;
    const char* typeName() const override { return "SearchHuaTiResultViewController"; }

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 80; }
    double heightForHeaderInSection(ui::TableView&, long) override { return 0.01; }
    double heightForFooterInSection(ui::TableView&, long) override { return 0.01; }
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    std::shared_ptr<SearchHuaTiResultViewController> self();
    void setLoading(bool loading);
    void append(std::vector<std::shared_ptr<HuaTiShouYeCellData>> topics);

    ui::ListPaging paging_;
    std::vector<std::shared_ptr<HuaTiShouYeCellData>> arrayList_;
    std::shared_ptr<ui::TableView> tabView_;
    std::shared_ptr<ui::RefreshBackFooter> footer_;
};

namespace topics {
// A topic row of the search lists: picture, "<count>个作品", name.
std::shared_ptr<ui::TableViewCell> searchTopicRow(ui::TableView& tableView, const ui::IndexPath& indexPath,
                                                  const HuaTiShouYeCellData& topic);
}  // namespace topics
