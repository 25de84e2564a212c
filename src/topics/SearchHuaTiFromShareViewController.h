#pragma once
#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/HuaTiShouYeCellData.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "topics/SearchParentViewController.h"

namespace ui {
class KeyboardFollower;
}
class SearchHuaTiResultViewController;

// The topic chooser of the publish forms ("Main" / "SearchHuaTiFromShareViewController"),
// titled "搜索话题". Named inputs: "delegate" (the opening screen; told through
// SearchHuaTiFromShareViewControllerDelete when it adopts it), "dataAleadyTheme" (the post's
// topic) and "pageType" (2 when the post has a topic, else 3). It lists the current topic
// (page type 2 only) and then the recommended topics (the topic home's rows; before the topics
// tab has loaded them, the topics a post can go into, "get_theme_list"); while the user types,
// the service's results cover the list. A tap hands the topic to the delegate and pops the
// chooser, back pops it without a word; nothing goes into the search history.
class SearchHuaTiFromShareViewController : public SearchParentViewController,
                                           public ui::SearchBarDelegate,
                                           public ui::TableViewDataSource,
                                           public ui::TableViewDelegate,
                                           public ui::KeyValueCoding {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "SearchHuaTiFromShareViewController";
    static constexpr const char* kCellIdentifier = "HuaTiShouYeTableViewCell";

    SearchHuaTiFromShareViewController();
    ~SearchHuaTiFromShareViewController() override;

    std::weak_ptr<ui::ViewController> delegate;
    std::shared_ptr<HuaTiShouYeCellData> dataAleadyTheme;
    int32_t pageType = 3;
    bool bShowNotResult = false;

    const std::shared_ptr<ui::SearchBar>& searchBar() const { return searchBar_; }
    const std::shared_ptr<SearchHuaTiResultViewController>& vcResult() const { return vcResult_; }
    std::shared_ptr<SearchHuaTiFromShareViewControllerDelete> chooserDelegate() const override;

    void textDidChange(ui::SearchBar& searchBar, const std::string& searchText) override;

    const std::vector<std::shared_ptr<HuaTiShouYeCellData>>& arrayRecommend() const { return arrayRecommend_; }
    const std::shared_ptr<ui::TableView>& tabView() const { return tabView_; }

    bool setValueForKey(const std::string& key, const std::any& value) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    const char* typeName() const override { return "SearchHuaTiFromShareViewController"; }

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, long section) override;
    double heightForFooterInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& tableView, long section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

protected:
    void applySearchText(const std::string& searchText) override;
    std::string searchedText() const override;

private:
    void loadRecommended();
    std::shared_ptr<HuaTiShouYeCellData> topicAt(const ui::IndexPath& indexPath) const;

    std::shared_ptr<ui::TableView> tabView_;
    std::vector<std::shared_ptr<HuaTiShouYeCellData>> arrayRecommend_;
    std::shared_ptr<ui::SearchBar> searchBar_;
    std::shared_ptr<SearchHuaTiResultViewController> vcResult_;
    std::vector<std::unique_ptr<ui::KeyboardFollower>> followers_;
};
