#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/TopicDataInfo.h"
#include "platform/ui/TableViewController.h"

namespace ui {
class RefreshHeader;
class TableViewCell;
}  // namespace ui
class UITapGestureRecognizerForTopicDetail;

// The earlier topics page: the topics of one tag list grouped by tag, each group a title row
// then one picture row per topic; a tap on a topic opens its theme page. The hot page
// (HomeHotTableVC) is this page with a carousel above and a few differences, which it
// overrides (the tag list type, the failure notice, the picture of a reused row).
class HomeTopicTableVC : public ui::TableViewController {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "homeTopicTableVC";
    static constexpr double kTitleRowHeight = 26;

    HomeTopicTableVC();
    ~HomeTopicTableVC() override;

    bool firstFlag = true;
    std::vector<std::shared_ptr<TopicDataInfo>> AllType1Topic;
    std::vector<std::string> listTopicTitle;
    std::map<std::string, std::vector<std::shared_ptr<TopicDataInfo>>> listTopicForTableView;
    int mPullType = 1;

    void viewDidLoad() override;
    // Opened alone on a stack (not as a container's page), the page shows the bar with its title.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    void initRefreshHeaderController();
    virtual void refreshPullDown();
    // The container's re-tap: starts the pull-down refresh unless one is running.
    void beginTableViewHeaderRefresh();
    void getTopicData();
    void processTopicData();
    void resetAllData();
    void showTopicDetail(UITapGestureRecognizerForTopicDetail& recognizer);

    long numberOfSectionsInTableView(ui::TableView& tableView) override;
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::TableViewCell> processTopicListTitleCell(ui::TableView& tableView, const std::string& tag);
    std::shared_ptr<ui::TableViewCell> processTopicListOtherCell(ui::TableView& tableView, long row,
                                                                 const std::string& tag);

    // The height of a topic row: the picture at the width W − 20 keeping its proportions, the
    // description wrapped at that width (0.1 without one), 15 more. The row built by
    // processTopicListOtherCell has exactly this frame height.
    static double topicRowHeight(const TopicDataInfo& topic);

    const std::shared_ptr<ui::RefreshHeader>& refreshHeader() const { return header_; }
    const char* typeName() const override { return "HomeTopicTableVC"; }

protected:
    // Tag list type asked: 2 here, 1 on the hot page.
    virtual int64_t topicListType() const { return 2; }
    // A failed topic fetch: nothing here; the hot page shows a notice.
    virtual void topicFetchFailed() {}
    // Whether the picture of a reused topic row fades in (a newly built row always fades).
    virtual bool reusedRowPictureFades() const { return false; }
    // Whether any refresh of the page runs (the hot page adds nothing: no pull-up).
    virtual bool isRefreshing() const;

    std::shared_ptr<HomeTopicTableVC> topicSelf();
    std::shared_ptr<ui::RefreshHeader> header_;
};
