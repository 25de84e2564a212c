#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "activities/EndRewardWorksTableViewCell.h"
#include "kit/ActionMenuPresenter.h"
#include "platform/ui/ListPaging.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class ZpUser;
struct WorkDetailData;

// The awarded entries of a finished activity, a page at a time (one page on its way at a time; a
// pull-down supersedes what was loading; an empty or failed page is asked again): a row opens the review pager,
// a picture the full-screen viewer, the author their centre, the more button the entry's menu.
class EndRewardWorksVC : public ui::ViewController,
                         public ui::TableViewDataSource,
                         public ui::TableViewDelegate,
                         public EndRewardWorksHost,
                         public ActionMenuPresenter {
public:
    static constexpr const char* kInterfaceFile = "EndRewardWorksVC";

    EndRewardWorksVC();
    ~EndRewardWorksVC() override;
    const char* typeName() const override { return "EndRewardWorksVC"; }

    void updataHot(const std::string& hotOrder, const std::string& status);

    std::shared_ptr<ui::TableView> endRewardTableView;
    std::string hd_id;
    std::string work_status;
    std::string hot;
    std::vector<std::shared_ptr<WorkDetailData>> rewardArr;
    nlohmann::json backResultArr = nlohmann::json::array();
    // The page the next pull-up asks for: one past the last page that brought entries.
    int64_t page() const { return paging_.page(); }
    std::shared_ptr<WorkDetailData> selectedArticle;
    int64_t selectUserId = 0;
    std::shared_ptr<ZpUser> currentUser;
    int64_t currentUserId = 0;

    void headerRereshing();
    void footerRereshing();
    void guanZhu();
    // The menu's other methods, run for selectedArticle.
    void setVidOraPermission();
    void deleteVidOra();
    void showLogin();
    void reportArticleDealOnLacol();
    void reportArticle();
    void addBlackList();
    void recommendArticle();
    // The menu's items for the viewer and selectedArticle.
    std::vector<std::shared_ptr<ActionItemData>> menuItems() const;

    // ---- rows
    void showPicOfAllScreen(PicDetailAllOfScreenTap& tap) override;
    void tapAuthorAction(TapAuthor& tap) override;
    void moreBtnAction(PicAndNumButton& button) override;

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(ui::TableView& tableView, long section) override;
    double heightForFooterInSection(ui::TableView& tableView, long section) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    ActionMenuStep actionMenuStep(const ActionItemData& item) override;

private:
    std::shared_ptr<EndRewardWorksVC> self();
    void showNetworkNotice();
    ui::ListPaging paging_;
};
