#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "activities/EntryCommentsScreen.h"

namespace ui {
class ScrollView;
}  // namespace ui

// "我的作品": the signed-in user's own entries in one activity, one page per entry (entry row
// with the averages and disabled stars, hot and latest comments). Comments, replies, likes,
// the more menu (comment order, share, follow, report, black list), pictures and the author's
// centre are here too (the comment and menu parts shared with the review pager). Inputs:
// hd_id, work_status.
class MyWorkViewController : public EntryCommentsScreen {
public:
    static constexpr const char* kInterfaceFile = "MyWorkViewController";

    MyWorkViewController();
    ~MyWorkViewController() override;
    const char* typeName() const override { return "MyWorkViewController"; }

    // "hd_id" and "work_status", texts or numbers.
    bool setValueForKey(const std::string& key, const std::any& value) override;

    // ---- inputs and state
    std::string hd_id;
    std::string work_status;
    nlohmann::json myWorkIDArr = nlohmann::json::array();
    std::shared_ptr<ui::ScrollView> myWorkScrollView;
    long index = 0;
    std::shared_ptr<ui::View> emptyView;  // "暂无作品"

    long currentPage() const override { return index; }

    // ---- pages and loading
    void checkGetMyWork();
    void makeMyWorkTableViewWithNum(long count);
    void updataRemarkWith();

    // ---- the more menu and its actions
    void btnEventSetting() override;
    void guanZhu();

    // ---- table and pager delegate
    double heightForFooterInSection(ui::TableView& tableView, long section) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    long entryCount() const override;
    int64_t entryArticleId(long page) const override;
    void applyFirstPage(long page, activities::EntryDetailPage entry) override;
    void showStoredPage(long page) override;

private:
    std::shared_ptr<MyWorkViewController> self();
};
