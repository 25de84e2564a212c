/*
 * Drives a table of posts that loads one page at a time for a subclass that supplies requestPage
 * and displayFlags. viewDidLoad builds the table, a pull-down header and a pull-up footer, then
 * starts the first pull-down. Each pull asks paging_ for a ticket and calls requestPage, and in
 * the reply paging_ uses that ticket to decide whether the posts still count. Accepted posts go
 * into arrayListArticlesSource, and filterData rebuilds arrayListArticles from it; the row methods
 * read that list through postAtRow. A report notice from another screen only sets bRefresh, and
 * the reload waits for viewWillAppear.
 */
#include "home/JingXuanFeedViewController.h"

#include <nlohmann/json.hpp>

#include "kit/ColorHex.h"
#include "kit/TimedTextHUD.h"
#include "model/ZpUser.h"
#include "platform/base/Weak.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "posts/GlobalReportBlackList.h"
#include "posts/ThemeDetailCell.h"

JingXuanFeedViewController::JingXuanFeedViewController() = default;
JingXuanFeedViewController::~JingXuanFeedViewController() = default;

std::shared_ptr<JingXuanFeedViewController> JingXuanFeedViewController::feedSelf() {
    // shared_from_this needs the controller to be owned by a std::shared_ptr already, and the
    // table, the refresh callbacks and the notice observer all get the controller through this
    // cast.
    return std::static_pointer_cast<JingXuanFeedViewController>(shared_from_this());
}

void JingXuanFeedViewController::viewDidLoad() {
    setAutomaticallyAdjustsScrollViewInsets(false);
    arrayListArticles.clear();
    arrayListArticlesSource.clear();
    // The table takes the view's bounds and stretches with it; it must exist before the header and
    // footer are attached to it below.
    tabView = std::make_shared<ui::TableView>(view()->bounds());
    tabView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    tabView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tabView->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(feedSelf()));
    tabView->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(feedSelf()));
    view()->addSubview(tabView);

    header_ = std::make_shared<ui::RefreshHeader>(base::weakly(feedSelf(), [](JingXuanFeedViewController& vc) {
        vc.headerRereshing();
    }));
    // The idle title is empty and both header labels are hidden, so the pull-down header shows no
    // text.
    header_->setTitle("", ui::RefreshState::Idle);
    header_->stateLabel()->setHidden(true);
    header_->lastUpdatedTimeLabel()->setHidden(true);
    header_->setBackgroundColor(colorWithHex(kBackground));
    ui::setRefreshHeader(*tabView, header_);
    footer_ = std::make_shared<ui::RefreshBackFooter>(base::weakly(feedSelf(), [](JingXuanFeedViewController& vc) {
        vc.footerRereshing();
    }));
    footer_->setTitle("加载更多数据...", ui::RefreshState::Idle);
    footer_->setBackgroundColor(colorWithHex(kBackground));
    ui::setRefreshFooter(*tabView, footer_);

    view()->setBackgroundColor(colorWithHex(kBackground));
    tabView->setBackgroundColor(colorWithHex(kBackground));
    bRefresh = false;
    // The notice handler holds only a weak pointer and does nothing once the controller is gone.
    auto weak = std::weak_ptr<JingXuanFeedViewController>(feedSelf());
    reportObserver_ = base::NotificationCenter::defaultCenter().addObserver(kReportNotice, [weak](const base::Notification& n) {
        if (auto vc = weak.lock()) vc->refreshVC(n);
    });
    // Row actions are in place before the first pull-down is started on the next line.
    registerRowActions();
    // Starts the first load through the header's refresh callback, headerRereshing, which asks for
    // page 0.
    header_->beginRefreshing();
}

void JingXuanFeedViewController::viewWillAppear(bool animated) {
    ThemeDetailCellHost::viewWillAppear(animated);
    readCurrentUser();
    if (bRefresh) {
        // The mark is cleared before the refresh, so one notice gives one reload however often the
        // page appears afterwards.
        bRefresh = false;
        header_->beginRefreshing();
    }
}

void JingXuanFeedViewController::refreshVC(const base::Notification& notification) {
    const auto& info = notification.userInfo();
    std::string from;
    // A missing or non-string NOTICE_FROM, or a non-object userInfo, leaves from empty, which
    // counts as another screen's notice whenever noticeTag() is not empty.
    if (info.is_object() && info.contains("NOTICE_FROM") && info["NOTICE_FROM"].is_string()) {
        from = info["NOTICE_FROM"].get<std::string>();
    }
    // A notice this page sent itself is ignored; any other notice only marks the page.
    if (from != noticeTag()) bRefresh = true;
}

void JingXuanFeedViewController::showFailure() { TimedTextHUD::show(view().get(), kNetworkText, kNoticeSeconds); }

void JingXuanFeedViewController::headerRereshing() {
    // The ticket is captured by value in both callbacks, and paging_ checks the reply against it.
    const auto ticket = paging_.refresh();
    requestPage(
        ticket.page,
        base::weakly(feedSelf(), [ticket](JingXuanFeedViewController& vc, PostRowsPage page) {
            // The spinner stops even for a reply that paging_ then drops.
            vc.header_->endRefreshing();
            // A newer pull-down is on its way: its reply replaces the list.
            if (!vc.paging_.arrived(ticket, page.posts.size())) return;
            // A pull-down starts over: the loaded list is emptied before page 0's posts are
            // appended.
            vc.arrayListArticlesSource.clear();
            vc.processData(std::move(page.posts));
            // firstPageLoaded sees the new shown list before the table reloads.
            vc.firstPageLoaded();
            vc.tabView->reloadData();
        }),
        base::weakly(feedSelf(), [ticket](JingXuanFeedViewController& vc, const std::optional<base::Error>&) {
            vc.header_->endRefreshing();
            // The posts still shown stay, and so does the page after them (the first page when
            // none are): a reply with no list fails here too.
            if (vc.paging_.failed(ticket)) vc.showFailure();
        }));
}

void JingXuanFeedViewController::footerRereshing() {
    // nextPage also gets the header; when it gives no ticket, nothing is requested.
    const auto ticket = paging_.nextPage(header_.get());
    if (!ticket) {
        // A page or a pull-down is on its way: asking again would ask a page already asked.
        footer_->endRefreshing();
        return;
    }
    requestPage(
        ticket->page,
        base::weakly(feedSelf(), [ticket = *ticket](JingXuanFeedViewController& vc, PostRowsPage page) {
            // Unlike the pull-down reply, this one keeps the loaded list and appends the new page
            // after it.
            vc.footer_->endRefreshing();
            // A page of the list before the last pull-down would land in the new list.
            if (!vc.paging_.arrived(ticket, page.posts.size())) return;
            vc.logNextPage(page);
            vc.processData(std::move(page.posts));
            vc.tabView->reloadData();
        }),
        base::weakly(feedSelf(), [ticket = *ticket](JingXuanFeedViewController& vc, const std::optional<base::Error>&) {
            vc.footer_->endRefreshing();
            if (vc.paging_.failed(ticket)) vc.showFailure();
        }));
}

void JingXuanFeedViewController::processData(std::vector<std::shared_ptr<VidoraAndShareData>> posts) {
    // Posts are moved to the end in reply order, and nothing here checks for posts that are
    // already loaded.
    for (auto& post : posts) arrayListArticlesSource.push_back(std::move(post));
    // The shown list is rebuilt from the whole loaded list each time, not only from the new posts.
    filterData();
}

void JingXuanFeedViewController::filterData() {
    // The filter gets every loaded post and whether someone is signed in, and its result replaces
    // the shown list, so row indexes can shift after any call.
    arrayListArticles = GlobalReportBlackList::filter(arrayListArticlesSource, ZpUser::currentZpUser() != nullptr);
}

void JingXuanFeedViewController::rebuildAfterLocalReport() {
    // Re-filters the posts already loaded without a request, so a post reported here leaves the
    // table at once.
    filterData();
    tabView->reloadData();
}

// ---- table

long JingXuanFeedViewController::numberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(arrayListArticles.size());
}

std::shared_ptr<VidoraAndShareData> JingXuanFeedViewController::postAtRow(long row) const {
    // Negative rows and rows past the end give nullptr: with 3 shown posts, rows 0 to 2 map to
    // posts and row 3 gives nullptr.
    if (row < 0 || static_cast<size_t>(row) >= arrayListArticles.size()) return nullptr;
    return arrayListArticles[static_cast<size_t>(row)];
}

std::shared_ptr<ui::TableViewCell> JingXuanFeedViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                   const ui::IndexPath& indexPath) {
    // A cell comes from the reuse queue first, then from the cell's interface file, then from
    // plain construction.
    auto cell = std::dynamic_pointer_cast<ThemeDetailCell>(
        tableView.dequeueReusableCellWithIdentifier(ThemeDetailCell::kReuseIdentifier));
    if (!cell) cell = ui::ScreenRegistry::shared().lastTopLevelObject<ThemeDetailCell>(ThemeDetailCell::kInterfaceFile);
    if (!cell) cell = std::make_shared<ThemeDetailCell>();
    // The host is set on every call, reused cells included, and the cell holds it only as a weak
    // pointer.
    cell->setThemeDetail_pvc(std::weak_ptr<ThemeDetailCellDelegate>(
        std::static_pointer_cast<ThemeDetailCellDelegate>(std::static_pointer_cast<ThemeDetailCellHost>(feedSelf()))));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // A row with no post gets the cell back without post data set.
    if (auto post = postAtRow(indexPath.row)) cell->setVidOraAndShareData(post);
    return cell;
}

double JingXuanFeedViewController::heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto post = postAtRow(indexPath.row);
    // A row with no post gets height 0.
    return post ? ThemeDetailCell::getCellHeight(&tableView, *post) : 0;
}

void JingXuanFeedViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // The selection is cleared, animated, before the post's detail opens by its article_id.
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (auto post = postAtRow(indexPath.row)) openPostDetail(post->article_id);
}
