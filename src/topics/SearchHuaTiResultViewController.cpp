/*
 * Shows the server's topic search results for a text and loads further pages through a pull-up
 * footer. searchThemeFromServe starts a first-page request, marks the parent as loading and, when
 * paging_ accepts the reply's ticket, replaces the list; footerRereshing asks paging_ for the next
 * page and appends it. Both paths finish through append or a failure handler, which clear the
 * parent's loading flag and so let it run any text typed in the meantime. A tap either stores and
 * opens the topic or hands it to the parent's chooser delegate, depending on fromPage.
 */
#include "topics/SearchHuaTiResultViewController.h"

#include <nlohmann/json.hpp>

#include "platform/base/Weak.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshFooter.h"
#include "service/ZpApiUtil.h"
#include "topics/HuaTiShouYeCells.h"
#include "topics/SearchHuaTiHistoryViewController.h"
#include "topics/SearchParentViewController.h"

std::shared_ptr<ui::TableViewCell> topics::searchTopicRow(ui::TableView& tableView, const ui::IndexPath& indexPath,
                                                          const HuaTiShouYeCellData& topic) {
    auto cell = std::static_pointer_cast<HuaTiShouYeTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(HuaTiShouYeTableViewCell::kInterfaceFile, indexPath));
    // Works on a copy so the suffix never reaches the shared topic: a count of 12 shows as 12个作品.
    HuaTiShouYeCellData shown = topic;
    shown.strCount = topic.strCount.value_or("") + "个作品";
    cell->fill(shown, false);
    return cell;
}

SearchHuaTiResultViewController::SearchHuaTiResultViewController() = default;

std::shared_ptr<SearchHuaTiResultViewController> SearchHuaTiResultViewController::self() {
    return std::static_pointer_cast<SearchHuaTiResultViewController>(shared_from_this());
}

void SearchHuaTiResultViewController::viewDidLoad() {
    setAutomaticallyAdjustsScrollViewInsets(false);
    view()->setBackgroundColor(gfx::Color::white());
    tabView_ = std::make_shared<ui::TableView>(view()->bounds());
    tabView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    tabView_->registerNib([] { return std::make_shared<HuaTiShouYeTableViewCell>(); }, HuaTiShouYeTableViewCell::kInterfaceFile);
    tabView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
    tabView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
    view()->addSubview(tabView_);
    footer_ = std::make_shared<ui::RefreshBackFooter>(
        base::weakly(self(), [](SearchHuaTiResultViewController& list) { list.footerRereshing(); }));
    footer_->setTitle("加载更多数据...", ui::RefreshState::Idle);
    ui::setRefreshFooter(*tabView_, footer_);
}

void SearchHuaTiResultViewController::setLoading(bool loading) {
    // Without a live parent the loading state is recorded nowhere, and no queued text is run from
    // here.
    auto parent = pParentVC.lock();
    if (!parent) return;
    parent->bIsLoading = loading;
    // Last of a reply's work: the holder may start the next search from here.
    if (!loading) parent->searchDidEnd();
}

void SearchHuaTiResultViewController::append(std::vector<std::shared_ptr<HuaTiShouYeCellData>> topics) {
    for (auto& topic : topics) {
        // Null topics in a reply are skipped, so every list element can be dereferenced by
        // cellForRowAtIndexPath and didSelectRowAtIndexPath.
        if (topic) arrayList_.push_back(std::move(topic));
    }
    tabView_->reloadData();
    // Checked after appending, so blkResultEmpty fires only when the whole list is empty, never
    // for an empty later page added below earlier results.
    if (arrayList_.empty() && blkResultEmpty) blkResultEmpty();
    iPage = paging_.page();
    // setLoading(false) comes after the list is filled, so a search queued by the parent starts
    // from the updated list.
    setLoading(false);
}

void SearchHuaTiResultViewController::searchThemeFromServe(const std::string& text) {
    // Loads the view first so that tabView_ exists for the HUD and for the reply.
    view();
    strSearch = text;
    // The ticket is captured by both handlers and checked against paging_ when the reply or the
    // failure arrives.
    const auto ticket = paging_.refresh();
    auto hud = ui::ProgressHUD::showHUDAddedTo(tabView_.get(), true);
    // Marked as loading before the request, so text typed while it runs is queued by the parent
    // instead of starting another search.
    setLoading(true);
    // The handlers hold the HUD weakly and hide it only if it still exists.
    std::weak_ptr<ui::ProgressHUD> weakHud = hud;
    ZpApiUtil::seachTheme(
        strSearch, ticket.page,
        base::weakly(self(),
                     [weakHud, ticket](SearchHuaTiResultViewController& list,
                                       std::vector<std::shared_ptr<HuaTiShouYeCellData>> topics) {
                         if (auto h = weakHud.lock()) h->hide(true);
                         // A later search is on its way: its reply fills the list.
                         if (!list.paging_.arrived(ticket, topics.size())) return;
                         // A first page replaces the whole list rather than adding to it.
                         list.arrayList_.clear();
                         list.append(std::move(topics));
                     }),
        base::weakly(self(), [weakHud, ticket](SearchHuaTiResultViewController& list, const std::optional<base::Error>&) {
            if (auto h = weakHud.lock()) h->hide(true);
            // A failure leaves the current list as it is; loading is cleared only when paging_
            // accepts the failure's ticket.
            if (list.paging_.failed(ticket)) list.setLoading(false);
        }));
}

void SearchHuaTiResultViewController::footerRereshing() {
    const auto ticket = paging_.nextPage();
    if (!ticket) {
        // The search or a page is on its way: this pull would ask a page already asked.
        footer_->endRefreshing();
        return;
    }
    setLoading(true);
    ZpApiUtil::seachTheme(strSearch, ticket->page,
                          base::weakly(self(),
                                       [ticket = *ticket](SearchHuaTiResultViewController& list,
                                                          std::vector<std::shared_ptr<HuaTiShouYeCellData>> topics) {
                                           // The footer stops on every reply, including a page
                                           // that is then dropped.
                                           list.footer_->endRefreshing();
                                           // A page of the text searched before: the list is another one's now.
                                           if (!list.paging_.arrived(ticket, topics.size())) return;
                                           // A next page is appended without clearing, so the rows
                                           // of earlier pages stay above it.
                                           list.append(std::move(topics));
                                       }),
                          base::weakly(self(), [ticket = *ticket](SearchHuaTiResultViewController& list,
                                                                  const std::optional<base::Error>&) {
                              list.footer_->endRefreshing();
                              if (list.paging_.failed(ticket)) list.setLoading(false);
                          }));
}

long SearchHuaTiResultViewController::numberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(arrayList_.size());
}

std::shared_ptr<ui::TableViewCell> SearchHuaTiResultViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                         const ui::IndexPath& indexPath) {
    return topics::searchTopicRow(tableView, indexPath, *arrayList_.at(static_cast<size_t>(indexPath.row)));
}

void SearchHuaTiResultViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= arrayList_.size()) return;
    const auto topic = arrayList_[static_cast<size_t>(indexPath.row)];
    // fromPage 1 is the search screen. Any other value takes the chooser path, which does nothing
    // without a live parent.
    if (fromPage == 1) {
        SearchHuaTiHistoryViewController::insertDB(*topic);
        topics::openTopicPage(*this, *topic);
        return;
    }
    auto parent = pParentVC.lock();
    if (!parent) return;
    if (auto chooser = parent->chooserDelegate()) chooser->selectTheme(topic);
    // The parent is popped even when it has no chooser delegate.
    if (auto nav = parent->navigationController()) nav->popViewControllerAnimated(true);
}
