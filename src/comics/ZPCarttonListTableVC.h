#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/ZPModelParser.h"
#include "platform/ui/ListPaging.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewController.h"

struct ZPBanner;
struct ZPCartoonGroup;
struct ZPFirstLevel;
class CycleScrollView;
namespace ui {
class ImageView;
class Label;
}  // namespace ui

// Declared for the comics screen; the list opens the group reader by its own segue.
class ZPCarttonListTableVCProtocol {
public:
    virtual ~ZPCarttonListTableVCProtocol() = default;
    virtual void jumpListDetailWithCartoonGroup(const std::shared_ptr<ZPCartoonGroup>& group) = 0;
    virtual void jumpListDetailWithBanner(const std::shared_ptr<ZPBanner>& banner) = 0;
};

// One comic group: icon, title, read and like counts, the recommended mark.
class ZPCartoonGroupCell : public ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "cartoonGroupCell";

    explicit ZPCartoonGroupCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                std::string reuseIdentifier = kIdentifier);
    ~ZPCartoonGroupCell() override;

    std::shared_ptr<ui::ImageView> myIconImage;
    std::shared_ptr<ui::Label> myTitle;
    std::shared_ptr<ui::View> myCartoonListInfoView;
    std::shared_ptr<ui::View> myCellContentView;
    std::shared_ptr<ui::Label> myLoveCountLab;
    std::shared_ptr<ui::Label> myReadedCountLab;
    std::shared_ptr<ui::ImageView> isRecIconIV;
    std::shared_ptr<ZPCartoonGroup> cartoonGroup;

    void layoutSubviews() override;
    const char* typeName() const override { return "ZPCartoonGroupCell"; }

private:
    std::string iconAddress_;
    std::shared_ptr<ui::ImageView> readIcon_;
    std::shared_ptr<ui::ImageView> loveIcon_;
};

// The comic groups ("ListVC"): a carousel of featured groups in the table header, then the
// recommended groups, then the others, paged on at the bottom. Rows and banners open the
// group reader by the segue "segueCartoonDetail".
//
// Paging (ui::ListPaging, which alone keeps the page number): one group request on its way at a
// time — a pull at the bottom while a refresh or a page loads asks nothing; a refresh supersedes
// a page still loading (its groups are dropped); the page number moves on only past a page that
// brought groups, so an empty page, a failed one or one whose "result" is no list is asked again
// at the next pull. A refresh keeps the groups shown until its first page is applied: one that
// fails or whose first page holds no list of groups leaves them, and the page after them is
// still the next; with none shown the next pull asks page 0. A first page that brought no groups
// of its own (the recommended ones aside) leaves page 0 to ask.
class ZPCarttonListTableVC : public ui::TableViewController {
public:
    static constexpr const char* kIdentifier = "ListVC";
    static constexpr const char* kBannerFailure = "加载失败，请检查网络！";

    ZPCarttonListTableVC();
    ~ZPCarttonListTableVC() override;

    std::weak_ptr<ZPCarttonListTableVCProtocol> myDelegate;
    std::shared_ptr<ui::View> myListHeaderView;
    std::vector<std::shared_ptr<ZPBanner>> bannerArr;
    std::vector<std::shared_ptr<ZPCartoonGroup>> cartoonGroupArr;
    std::shared_ptr<ZPFirstLevel> firstModel;
    int32_t oldListCount = 0;
    std::shared_ptr<CycleScrollView> myBannerScorll;
    bool isIOS8 = true;

    // Starts a pull-down refresh unless the header or the footer is already loading.
    void beginTableViewHeaderRefresh();
    // Start a pull-down refresh (the comics screen's refresh button, a storyboard control).
    void clickRefresh();
    void clickRefreshCartoon();

    // One or two banners are repeated to fill the carousel (1 → 3, 2 → 4 pages); true when
    // that was done.
    static bool fillUpBanners(std::vector<std::shared_ptr<ZPBanner>>& banners);
    // (V − 24) / 440 × 132 + 57 for a view V wide.
    static double rowHeight(double viewWidth);

    void viewDidLoad() override;
    void prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) override;

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    const char* typeName() const override { return "ZPCarttonListTableVC"; }

private:
    std::shared_ptr<ZPCarttonListTableVC> self();
    void refresh();
    void loadMore();
    void showFirstLevel(const std::shared_ptr<ZPFirstLevel>& level);
    void showBanners(std::vector<std::shared_ptr<ZPBanner>> banners);
    void showBannerFailure();
    // nothing: a reply without a list of groups ("status" false)
    void appendPage(const ui::ListPaging::Ticket& ticket, ZPModelParser::CartoonGroups groups);
    void pageFailed(const ui::ListPaging::Ticket& ticket);
    void endFooterUnlessLoading();
    void endHeaderUnlessRefreshing();

    ui::ListPaging paging_;
};
