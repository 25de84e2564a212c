#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ListPaging.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

struct Result;
struct LegacyReply;
class CycleScrollView;
namespace ui {
class ProgressHUD;
class RefreshHeader;
class RefreshAutoFooter;
}  // namespace ui

// The first-generation topic list: a banner carousel over one row per topic; pages by number
// through the first-generation request path. A tap opens the first-generation topic detail;
// a topic id left under "topic_push_value" or "tip_join_mark" opens one on its own.
class ZPTopicListVC : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static constexpr const char* kStoryboard = "PasteStoryBoard";
    static constexpr const char* kIdentifier = "ZPTopicListVC";

    ZPTopicListVC();
    ~ZPTopicListVC() override;

    // ---- state
    int32_t stateOfRefresh = 0;
    std::vector<std::shared_ptr<Result>>& dataArray() { return dataArray_; }
    std::vector<std::shared_ptr<Result>>& bannerArr() { return bannerArr_; }
    const std::shared_ptr<ui::View>& myListHeaderView() const { return myListHeaderView_; }
    // The last page shown (−1 before the first page came in): the page numbers live in paging_.
    int64_t needEndedPageNo() const { return paging_.page() - 1; }
    const std::shared_ptr<CycleScrollView>& myBannerScorll() const { return myBannerScorll_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::RefreshHeader>& refreshHeader() const { return header_; }
    const std::shared_ptr<ui::RefreshAutoFooter>& refreshFooter() const { return footer_; }

    // Every row: w × 33 / 85 + (w − 16) / 3 + 71 with w = width − 16.
    static double rowHeightForWidth(double width);
    // The banners as the carousel shows them: one becomes three copies, two become four.
    static std::vector<std::shared_ptr<Result>> repeatedBanners(const std::vector<std::shared_ptr<Result>>& banners,
                                                                bool* onlyOne);
    // A whole decimal number (a JSON number or its text); nothing otherwise.
    static std::optional<int64_t> topicIdOf(const std::optional<nlohmann::json>& value);

    // ---- actions
    void joinTopicTouched(ui::Control& sender);
    void voteButtonAction(ui::Control& sender) {}
    void clickRefresh(ui::Control& sender);
    void pullDown();
    void footerLoad();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override;

    long numberOfSectionsInTableView(ui::TableView& tableView) override { return 1; }
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    const char* typeName() const override { return "ZPTopicListVC"; }

private:
    std::shared_ptr<ZPTopicListVC> self();
    void requestFailed();
    void showFailure();
    void bannersReplied(const LegacyReply& reply);

    std::vector<std::shared_ptr<Result>> dataArray_;
    std::vector<std::shared_ptr<Result>> bannerArr_;
    std::shared_ptr<ui::View> myListHeaderView_;
    std::shared_ptr<CycleScrollView> myBannerScorll_;
    std::shared_ptr<ui::ProgressHUD> localHud_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::RefreshHeader> header_;
    std::shared_ptr<ui::RefreshAutoFooter> footer_;
    // One request of the topic list on its way at a time; a pull-down supersedes a footer load.
    ui::ListPaging paging_;
};
