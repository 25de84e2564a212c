#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "home/JingXuanFeedViewController.h"
#include "home/JingXuanTuiJianBannerTableViewCell.h"

struct JingXuanTuiJianBannerData;

// The recommended feed, page 0 of the featured tab: the banner row on top (while there are
// banners), then one post row per recommended post. A pull-down asks the first page of posts
// and the banners together and applies each reply as it comes; a banner opens a post, a topic
// or a web page by its type. Signed in or not; signed out it hides the posts reported here.
class JianXuanTuiJianViewController : public JingXuanFeedViewController, public JingXuanTuiJianCellDelegate {
public:
    JianXuanTuiJianViewController();
    ~JianXuanTuiJianViewController() override;

    std::vector<std::shared_ptr<JingXuanTuiJianBannerData>> arrayListBanners;

    void viewDidLoad() override;
    void headerRereshing() override;
    void processBannerData(std::vector<std::shared_ptr<JingXuanTuiJianBannerData>> banners);
    void JingXuanTuiJianCellClicked(int64_t index) override;

    bool getLoginState() override { return currentUser != nullptr; }
    std::string noticeTag() const override { return "TUI_JIAN_REFRESH_NOTICE"; }
    long rowForPostAt(size_t index) const override;

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    const char* typeName() const override { return "JianXuanTuiJianViewController"; }

protected:
    void requestPage(int64_t page, Page success, Failure failure) override;
    VidoraAndShareData::DisplayFlags displayFlags() const override { return VidoraAndShareData::kRecommendedFeed; }
    std::shared_ptr<VidoraAndShareData> postAtRow(long row) const override;

private:
    bool hasBannerRow() const { return !arrayListBanners.empty(); }
};
