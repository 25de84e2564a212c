#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/VidoraAndShareData.h"
#include "platform/base/Error.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/ListPaging.h"
#include "platform/ui/TableView.h"
#include "posts/ThemeDetailCellHost.h"
#include "service/ZpApiUtilBrowseRecords.h"

namespace ui {
class RefreshHeader;
class RefreshBackFooter;
}  // namespace ui

// What the two pages of the featured tab share: one table of post rows paged by page number
// (a pull-down asks page 0 and starts over, a pull-up appends the next page; one request on its
// way at a time, a pull-down superseding what was loading: ui::ListPaging), the loaded list
// and the shown list without the posts reported here while signed out, the reload mark set by
// another screen's report notice, and the post row actions.
class JingXuanFeedViewController : public ThemeDetailCellHost,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate {
public:
    using Page = std::function<void(PostRowsPage page)>;
    using Failure = std::function<void(const std::optional<base::Error>& error)>;
    static constexpr int64_t kBackground = 0xEFEFF4;

    JingXuanFeedViewController();
    ~JingXuanFeedViewController() override;

    // The page the next pull-up asks for.
    int64_t iPageNO() const { return paging_.page(); }
    bool bRefresh = false;
    std::shared_ptr<ui::TableView> tabView;
    std::vector<std::shared_ptr<VidoraAndShareData>> arrayListArticlesSource;
    std::vector<std::shared_ptr<VidoraAndShareData>> arrayListArticles;

    const std::shared_ptr<ui::RefreshHeader>& header() const { return header_; }
    const std::shared_ptr<ui::RefreshBackFooter>& footer() const { return footer_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    virtual void headerRereshing();
    virtual void footerRereshing();
    void processData(std::vector<std::shared_ptr<VidoraAndShareData>> posts);
    void filterData();
    void refreshVC(const base::Notification& notification);

    // ---- host hooks
    ui::TableView* postTable() override { return tabView.get(); }
    std::vector<std::shared_ptr<VidoraAndShareData>>& shownPosts() override { return arrayListArticles; }
    std::vector<std::shared_ptr<VidoraAndShareData>>* loadedPosts() override { return &arrayListArticlesSource; }
    void rebuildAfterLocalReport() override;

    // ---- table
    long numberOfRowsInSection(ui::TableView& tableView, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // A post row is known by its post's number: a reload keeps the post read in place.
    std::string identityForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override {
        auto post = postAtRow(indexPath.row);
        return post ? std::to_string(post->article_id) : std::string();
    }
    double heightForHeaderInSection(ui::TableView&, long) override { return 0.01; }
    double heightForFooterInSection(ui::TableView&, long) override { return 0.01; }
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

protected:
    // The page's request for one page of posts, and the flags its rows are built with.
    virtual void requestPage(int64_t page, Page success, Failure failure) = 0;
    virtual VidoraAndShareData::DisplayFlags displayFlags() const = 0;
    // The shown post of a table row, or nullptr (a row that shows no post).
    virtual std::shared_ptr<VidoraAndShareData> postAtRow(long row) const;
    // After a successful pull-down's posts are in (before the reload).
    virtual void firstPageLoaded() {}
    // A pull-up's page, for the console.
    virtual void logNextPage(const PostRowsPage& page) {}
    void showFailure();
    std::shared_ptr<JingXuanFeedViewController> feedSelf();

    std::shared_ptr<ui::RefreshHeader> header_;
    std::shared_ptr<ui::RefreshBackFooter> footer_;
    ui::ListPaging paging_;

private:
    base::ObserverToken reportObserver_;
};
