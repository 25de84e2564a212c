#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/ExpressionListItem.h"
#include "model/GRDataParser.h"
#include "platform/ui/ListPaging.h"
#include "platform/ui/TableViewController.h"

namespace ui {
class NavigationController;
class RefreshHeader;
class RefreshAutoFooter;
}  // namespace ui

// What both package lists of the shop share: the page contract, page-numbered requests
// (pull down for page 0, pull up for the next), the rows and the way to the package detail.
//
// The pages are kept by ui::ListPaging, which alone keeps the page number: one request on its
// way at a time (a pull-up while one is asks nothing and ends its footer); a pull-down
// supersedes what was loading, and a reply overtaken by it is dropped (its control still ends),
// so a late page never lands on a list it does not belong to; the page number advances only
// with a page that brought packages, so an empty page, a failed one, or one whose
// "result"."list" is no list (a failed page: the failure notice) is asked again by the next
// pull-up. A pull-down that fails so keeps the packages shown, and the page after them stays the
// next; with none shown the next pull-up asks page 0.
class GRExpressionPageBase : public ui::TableViewController {
public:
    static constexpr const char* kStoryboard = "GRStoryboard";
    static constexpr const char* kDetailIdentifier = "grExpressionDetailCollectionViewController";
    static constexpr const char* kLoadFailedText = "加载失败，请检查网络！";
    static constexpr double kOverlayDuration = 1.5;
    // The list's height below the screen's: opened from an editor's picker, or elsewhere.
    static constexpr double kHeightCutFromCamera = 104;
    static constexpr double kHeightCut = 153;

    GRExpressionPageBase();
    ~GRExpressionPageBase() override;

    // ---- the page contract (set by the shop root before the view loads)
    int64_t kindID = 0;
    int64_t viewType = 1;
    std::weak_ptr<ui::NavigationController> naviCrtl;
    bool isFromCamera = false;

    // ---- state
    std::vector<std::shared_ptr<ExpressionListItem>> expListArray;
    // Kind of the last request sent: 1 pull-down, 2 pull-up.
    int64_t mPullType = 1;

    // Opens the package detail on naviCrtl.
    void openPackageDetail(int64_t expPackID);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void willDisplayCell(ui::TableView& tableView, ui::TableViewCell& cell, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    const std::shared_ptr<ui::RefreshHeader>& header() const { return header_; }
    const std::shared_ptr<ui::RefreshAutoFooter>& footer() const { return footer_; }

protected:
    // Sends the page-0 and next-page requests.
    void pullDown();
    void pullUp();
    // The identifier rows are dequeued with.
    virtual const char* cellIdentifier() const = 0;
    virtual bool drawsTopLine() const { return false; }
    // A pull-down reply arrived (after the list was emptied): the first page empties and
    // refills its banner.
    virtual void applyPullDownExtras(GRDataParser::ListPage& listed) {}
    // A list request failed (after the control stopped and the overlay showed).
    virtual void listRequestFailed() {}

private:
    void sendListRequest(const ui::ListPaging::Ticket& ticket);
    void listReplied(const ui::ListPaging::Ticket& ticket, std::optional<GRDataParser::ListPage> listed);
    void listFailed(const ui::ListPaging::Ticket& ticket);
    // Ends the control of `ticket`'s kind, unless a current request of that kind still runs.
    void stopControl(const ui::ListPaging::Ticket& ticket);
    void showPreviews(class GRExpressionListTableViewCell& cell, const ExpressionListItem& item);

    std::shared_ptr<ui::RefreshHeader> header_;
    std::shared_ptr<ui::RefreshAutoFooter> footer_;
    ui::ListPaging paging_;
};
