#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "activities/EntryCommentsScreen.h"

namespace ui {
class Button;
class ScrollView;
}  // namespace ui

// The entry review screen ("作品评审"): the entries of an activity side by side in a paging
// area, one table per entry (entry row with stars or results, hot and latest comments). A
// running activity ("1") is rated entry by entry with "next"; a finished one ("2") is swiped.
// Comments, replies and likes, the more menu (follow, report, recommend), sharing, pictures
// and the author's centre are here too (the comment and menu parts shared with own entries).
// Inputs: work_status, workArr, index.
class WorkDetailViewController : public EntryCommentsScreen {
public:
    static constexpr const char* kInterfaceFile = "WorkDetailViewController";

    WorkDetailViewController();
    ~WorkDetailViewController() override;

    // Inputs: "work_status" and "index" as text (or a number); "workArr" a list of entries
    // (JSON text or a nlohmann::json list) each with "article_id"; "article_id" one entry.
    bool setValueForKey(const std::string& key, const std::any& value) override;

    // ---- fields
    std::shared_ptr<ui::ScrollView> workScrollView;
    std::vector<int64_t> scoreArr{0, 0, 0};
    // The "result" of the page on screen's stored reply (an empty object before it arrived).
    const nlohmann::json& infoData() const;
    std::optional<std::string> index;
    nlohmann::json workArr = nlohmann::json::array();
    std::string work_status;
    std::shared_ptr<ui::View> ingButtomView;
    std::shared_ptr<ui::Button> nextButton;
    int64_t iActi = 12;

    // ---- pages and loading
    long currentPage() const override;
    void makeWorkTableViewWithNum(long count, long start);
    void addTabelViewWithNum(long count, long page);
    void updataDataInfo();
    void updateNavigationWith(const nlohmann::json& reply);
    void updataRemarkWith();
    void nextBtnAction();
    void addNextView();
    void scoreChange(const base::Notification& notification);

    // ---- comments
    void remarkBtnAction();

    // ---- actions
    void btnEventSetting() override;
    void guanZhu();
    void recommendArticle();

    // ---- table and pager delegate
    double heightForFooterInSection(ui::TableView& tableView, long section) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    long entryCount() const override;
    int64_t entryArticleId(long page) const override;
    void applyFirstPage(long page, activities::EntryDetailPage entry) override;
    void showStoredPage(long page) override;

private:
    std::shared_ptr<WorkDetailViewController> self();
    void pushLogin();

    std::shared_ptr<ui::View> titleView_;
};
