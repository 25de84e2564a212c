/*
 * Shows the topic home: a search control above a single-section list whose rows are either the
 * pinned-topic strip or a topic. Header refreshes (pull, view load, or the "Home2ndRefresh"
 * notice) ask for page 0 and replace all rows. Footer pulls append later pages. Both go through
 * one paging object, whose tickets drop replies overtaken by a later header refresh. processResult
 * merges each page: pinned topics become one strip row on a fresh first page, and administered
 * topics come first and are not repeated. Tapping a topic, in a row or in the strip, pushes that
 * topic's page.
 */
#include "topics/HuaTiShouYeViewController.h"

#include <nlohmann/json.hpp>

#include "kit/ColorHex.h"
#include "kit/TimedTextHUD.h"
#include "kit/Utility.h"
#include "model/AppState.h"
#include "model/ZpUser.h"
#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "service/ZpApiUtil.h"
#include "topics/HuaTiErJiViewController.h"
#include "topics/SearchHuaTiViewController.h"

namespace {

// Shown by requestFailed for failures of both header and footer requests.
constexpr const char* kHuaTiNetworkFailure = "哎呀糟糕，网络不通Kiru爬不过去鸟！";

// A row holds either a topic or the shared pinned list. The strip row yields null, so callers that
// act on topics skip it.
std::shared_ptr<HuaTiShouYeCellData> huaTiTopicOf(const HuaTiShouYeRow& row) {
    if (const auto* topic = std::get_if<std::shared_ptr<HuaTiShouYeCellData>>(&row)) return *topic;
    return nullptr;
}

}  // namespace

// The pinned list exists from construction, so processResult and cellForRowAtIndexPath dereference
// it without a check.
HuaTiShouYeViewController::HuaTiShouYeViewController() : arrayTopLabels_(std::make_shared<HuaTiTopicList>()) {
    setTitle("话题");
}

HuaTiShouYeViewController::~HuaTiShouYeViewController() = default;

std::shared_ptr<HuaTiShouYeViewController> HuaTiShouYeViewController::self() {
    return std::static_pointer_cast<HuaTiShouYeViewController>(shared_from_this());
}

// Finds the topic home as the root of the second tab's navigation stack and returns a copy of its
// rows. Any missing step (no tab controller, fewer than two tabs, no stack, another root) gives an
// empty list.
std::vector<HuaTiShouYeRow> HuaTiShouYeViewController::rowsOfTopicsTab() {
    auto tabs = AppState::shared().myTabController.lock();
    if (!tabs || tabs->viewControllers().size() < 2) return {};
    auto nav = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[1]);
    if (!nav || nav->viewControllers().empty()) return {};
    auto home = std::dynamic_pointer_cast<HuaTiShouYeViewController>(nav->viewControllers().front());
    return home ? home->arrayBottom() : std::vector<HuaTiShouYeRow>{};
}

void HuaTiShouYeViewController::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(gfx::Color::white());
    setAutomaticallyAdjustsScrollViewInsets(false);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(false, false);
        // Pop gesture decisions come to this screen; gestureRecognizerShouldBegin allows the swipe
        // only when there is a screen to go back to.
        nav->interactivePopGestureRecognizer()->setEnabled(true);
        nav->interactivePopGestureRecognizer()->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self()));
    }
    auto titleView = Utility::getNavigationItemTitleView();
    titleView->setText("话题");
    navigationItem().setTitleView(titleView);

    // The search control heads the list (placed by layoutTopicHome).
    const auto bounds = root->bounds();
    // Frames here use the load-time bounds; layoutTopicHome moves both views under the bars on
    // every layout pass.
    auto searchBar = std::make_shared<ui::View>(gfx::Rect(0, 0, bounds.width(), 44));
    searchBar->setBackgroundColor(colorWithHex(0xEFEFF6));
    searchBar->setAutoresizingMask(ui::FlexibleWidth);
    searchBar_ = searchBar;
    searchButton_ = std::make_shared<ui::Button>(ui::ButtonType::Custom, gfx::Rect(10, 7, bounds.width() - 20, 30));
    searchButton_->setAutoresizingMask(ui::FlexibleWidth);
    searchButton_->setBackgroundColor(gfx::Color::white());
    searchButton_->layer()->setCornerRadius(5);
    searchButton_->setTitle("搜索话题", ui::ControlStateNormal);
    searchButton_->setTitleColor(colorWithHex(0x9F9FA0), ui::ControlStateNormal);
    searchButton_->titleLabel()->setFont(gfx::Font::system(14));
    searchButton_->addTarget(ui::ControlEventTouchUpInside,
                             base::weakly(self(), [](HuaTiShouYeViewController& screen, auto&&...) { screen.btnEventSearch(); }));
    searchBar->addSubview(searchButton_);
    root->addSubview(searchBar);

    tabView_ = std::make_shared<ui::TableView>(gfx::Rect(0, 44, bounds.width(), std::max(bounds.height() - 44, 0.0)));
    tabView_->registerNib([] { return std::make_shared<HuaTiShouYeTableViewCell>(); },
                          HuaTiShouYeTableViewCell::kInterfaceFile);
    tabView_->registerClass<HuaTiShouYeTopLabelsTableViewCell>(HuaTiShouYeTopLabelsTableViewCell::kReuseIdentifier);
    tabView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tabView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
    tabView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
    root->addSubview(tabView_);

    // The notice starts the same refresh as a pull, through home2ndRefresh.
    refreshObserver_ = base::NotificationCenter::defaultCenter().addObserver(
        "Home2ndRefresh", base::weakly(self(), [](HuaTiShouYeViewController& screen, const base::Notification&) {
            screen.home2ndRefresh();
        }));

    header_ = std::make_shared<ui::RefreshHeader>(
        base::weakly(self(), [](HuaTiShouYeViewController& screen) { screen.headerRereshing(); }));
    header_->setTitle("", ui::RefreshState::Idle);
    header_->lastUpdatedTimeLabel()->setHidden(true);
    header_->stateLabel()->setHidden(true);
    ui::setRefreshHeader(*tabView_, header_);
    footer_ = std::make_shared<ui::RefreshBackFooter>(
        base::weakly(self(), [](HuaTiShouYeViewController& screen) { screen.footerRereshing(); }));
    footer_->setTitle("加载更多数据...", ui::RefreshState::Idle);
    ui::setRefreshFooter(*tabView_, footer_);
    // The first load runs through the header control, so its spinner shows while page 0 loads.
    header_->beginRefreshing();
}

void HuaTiShouYeViewController::viewDidLayoutSubviews() { layoutTopicHome(); }

void HuaTiShouYeViewController::layoutTopicHome() {
    if (!searchBar_ || !tabView_) return;
    // Under a translucent bar the view reaches behind the bars: the search control starts below
    // the top bar and the list ends above the tabs, wherever the view itself starts.
    const auto bounds = view()->bounds();
    double top = 0;
    // Example: bar bottom at 64 with the view starting at 0 in the navigation view gives top 64; a
    // view already starting at 64 gives 0.
    if (auto nav = navigationController(); nav && !nav->isNavigationBarHidden()) {
        const double barBottom = nav->navigationBar()->frame().maxY();
        top = std::max(0.0, barBottom - view()->convertPointToView({0, 0}, nav->view().get()).y);
    }
    double bottom = 0;
    // Keeps 49 points clear at the bottom only when the tab bar is translucent and this screen is
    // not set to hide it.
    if (auto tabs = tabBarController(); tabs && tabs->tabBar()->isTranslucent() && !hidesBottomBarWhenPushed()) bottom = 49;
    searchBar_->setFrame({0, top, bounds.width(), 44});
    tabView_->setFrame({0, top + 44, bounds.width(), std::max(bounds.height() - top - 44 - bottom, 0.0)});
}

void HuaTiShouYeViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    layoutTopicHome();
    // The badges follow the signed-in state: rows filled before a sign-in or sign-out are
    // filled again.
    if (tabView_ && (ZpUser::currentZpUser() != nullptr) != rowsFilledSignedIn_) tabView_->reloadData();
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(false, false);
        nav->navigationBar()->setUserInteractionEnabled(true);
    }
}

bool HuaTiShouYeViewController::gestureRecognizerShouldBegin(ui::GestureRecognizer&) {
    auto nav = navigationController();
    // False at the root of the stack, where there is nothing to swipe back to.
    return nav && nav->viewControllers().size() > 1;
}

void HuaTiShouYeViewController::home2ndRefresh() {
    // With the header control present the refresh goes through it so its spinner shows; without it
    // the request is sent directly.
    if (header_) {
        header_->beginRefreshing();
    } else {
        headerRereshing();
    }
}

void HuaTiShouYeViewController::headerRereshing() {
    // The tab bar's early load and the screen's own one can overlap: a reply is used only
    // while no later header refresh has started.
    const auto ticket = paging_.refresh();
    ZpApiUtil::getHuaTiShouYeTask(
        ticket.page,
        base::weakly(self(),
                     [ticket](HuaTiShouYeViewController& screen, HuaTiShouYePage page) {
                         const size_t rows = page.admin_theme_list.size() + page.theme_list.size();
                         // The row count tells the paging what this page brought; a reply whose
                         // ticket was overtaken changes nothing.
                         if (!screen.paging_.arrived(ticket, rows)) return;
                         // The lists are cleared only once a current reply has arrived, so a
                         // failed refresh leaves the old rows on screen.
                         screen.arrayTopLabels_->clear();
                         screen.arrayBottom_.clear();
                         screen.arrayAdmin_.clear();
                         screen.processResult(std::move(page), ticket.page);
                         if (screen.tabView_) screen.tabView_->reloadData();
                         if (screen.header_) screen.header_->endRefreshing();
                     }),
        base::weakly(self(), [ticket](HuaTiShouYeViewController& screen, const std::optional<base::Error>&) {
            // A failure of an overtaken request is dropped, and the later refresh ends the header
            // control.
            if (!screen.paging_.failed(ticket)) return;
            screen.requestFailed(true);
        }));
}

void HuaTiShouYeViewController::footerRereshing() {
    const auto ticket = paging_.nextPage(header_.get());
    if (!ticket) {
        // A page or a header refresh is on its way: this pull would ask a page already asked.
        if (footer_) footer_->endRefreshing();
        return;
    }
    ZpApiUtil::getHuaTiShouYeTask(
        ticket->page,
        base::weakly(self(),
                     [ticket = *ticket](HuaTiShouYeViewController& screen, HuaTiShouYePage page) {
                         // The footer stops on every reply, even one whose rows are then dropped.
                         if (screen.footer_) screen.footer_->endRefreshing();
                         const size_t rows = page.admin_theme_list.size() + page.theme_list.size();
                         // A page of the rows before the last header refresh is not theirs.
                         if (!screen.paging_.arrived(ticket, rows)) return;
                         screen.processResult(std::move(page), ticket.page);
                         if (screen.tabView_) screen.tabView_->reloadData();
                     }),
        base::weakly(self(), [ticket = *ticket](HuaTiShouYeViewController& screen, const std::optional<base::Error>&) {
            // A current failure shows the notice; an overtaken one only stops the footer,
            // silently.
            if (screen.paging_.failed(ticket)) {
                screen.requestFailed(false);
            } else if (screen.footer_) {
                screen.footer_->endRefreshing();
            }
        }));
}

void HuaTiShouYeViewController::requestFailed(bool header) {
    if (header && header_) header_->endRefreshing();
    if (!header && footer_) footer_->endRefreshing();
    // The notice is attached to the view, so it is skipped while the view is not loaded.
    if (isViewLoaded()) TimedTextHUD::show(view().get(), kHuaTiNetworkFailure, kNoticeSeconds);
}

void HuaTiShouYeViewController::processResult(HuaTiShouYePage page, int64_t pageNumber) {
    // Pinned topics only with the first page of a fresh list (a page 0 after a failed first
    // load keeps the strip as it is).
    if (pageNumber == 0 && arrayBottom_.empty()) {
        for (auto& topic : page.top_theme_list) arrayTopLabels_->push_back(std::move(topic));
        // The strip row shares the arrayTopLabels_ object, so clearing that list in a header
        // refresh also empties the strip until the reload.
        if (!arrayTopLabels_->empty()) arrayBottom_.emplace_back(arrayTopLabels_);
    }
    // Administered topics go first, and their ids are remembered.
    for (auto& topic : page.admin_theme_list) {
        arrayAdmin_.push_back(topic->strID.value_or(""));
        arrayBottom_.emplace_back(std::move(topic));
    }
    // A topic already listed as administered is skipped. Example: admin list [A] and theme list
    // [A, B] give rows A, B. arrayAdmin_ is cleared only by a header refresh, so this holds across
    // all loaded pages.
    for (auto& topic : page.theme_list) {
        if (std::find(arrayAdmin_.begin(), arrayAdmin_.end(), topic->strID.value_or("")) != arrayAdmin_.end()) continue;
        arrayBottom_.emplace_back(std::move(topic));
    }
}

bool HuaTiShouYeViewController::isStripRow(long row) const {
    // Out-of-range rows count as topic rows here.
    return row >= 0 && static_cast<size_t>(row) < arrayBottom_.size() &&
           std::holds_alternative<std::shared_ptr<HuaTiTopicList>>(arrayBottom_[static_cast<size_t>(row)]);
}

long HuaTiShouYeViewController::numberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(arrayBottom_.size());
}

std::shared_ptr<ui::TableViewCell> HuaTiShouYeViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                    const ui::IndexPath& indexPath) {
    if (isStripRow(indexPath.row)) {
        auto strip = std::static_pointer_cast<HuaTiShouYeTopLabelsTableViewCell>(
            tableView.dequeueReusableCellWithIdentifier(HuaTiShouYeTopLabelsTableViewCell::kReuseIdentifier, indexPath));
        // The row's size (table width by kStripHeight) is set before
        // setPopLabelsForCollectionView, which may build the strip's collection view on first use.
        strip->setFrame({0, 0, tableView.bounds().width(), kStripHeight});
        // The cell's delegate field is weak, so the strip does not keep this screen alive.
        strip->delegate = std::static_pointer_cast<HuaTiShouYeTopLabelsTableViewCellDelegate>(self());
        strip->setPopLabelsForCollectionView(*arrayTopLabels_);
        return strip;
    }
    auto cell = std::static_pointer_cast<HuaTiShouYeTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(HuaTiShouYeTableViewCell::kInterfaceFile, indexPath));
    if (auto topic = huaTiTopicOf(arrayBottom_[static_cast<size_t>(indexPath.row)])) {
        const std::string id = topic->strID.value_or("");
        // Signed out nobody administers a topic, whatever a reply lists.
        const bool administered = std::find(arrayAdmin_.begin(), arrayAdmin_.end(), id) != arrayAdmin_.end();
        rowsFilledSignedIn_ = ZpUser::currentZpUser() != nullptr;
        cell->fill(*topic, administered && rowsFilledSignedIn_);
    }
    return cell;
}

double HuaTiShouYeViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // The strip row gets kStripHeight; every other row gets the topic row's 80.
    return isStripRow(indexPath.row) ? kStripHeight : HuaTiShouYeTableViewCell::kHeight;
}

double HuaTiShouYeViewController::heightForHeaderInSection(ui::TableView&, long) { return 0.01; }

double HuaTiShouYeViewController::heightForFooterInSection(ui::TableView&, long) { return 0.01; }

void HuaTiShouYeViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // The strip row yields no topic here, so a tap on it opens nothing; its items open through
    // topLabelItemClicked.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= arrayBottom_.size()) return;
    if (auto topic = huaTiTopicOf(arrayBottom_[static_cast<size_t>(indexPath.row)])) openTopic(topic);
}

void HuaTiShouYeViewController::topLabelItemClicked(const std::shared_ptr<HuaTiShouYeCellData>& topic) { openTopic(topic); }

void HuaTiShouYeViewController::openTopic(const std::shared_ptr<HuaTiShouYeCellData>& topic) {
    auto nav = navigationController();
    // Nothing opens without a topic or a navigation stack to push onto.
    if (!topic || !nav) return;
    auto page = std::make_shared<HuaTiErJiViewController>();
    page->setHuaTiData(*topic);
    page->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(page, true);
}

void HuaTiShouYeViewController::btnEventSearch() {
    auto nav = navigationController();
    if (!nav) return;
    auto search = std::make_shared<SearchHuaTiViewController>();
    // subType 1 when search history exists. Otherwise subType 2, with bShowNotResult turned off.
    if (SearchHuaTiHistoryViewController::bHasHistoryData()) {
        search->subType = 1;
    } else {
        search->subType = 2;
        search->bShowNotResult = false;
    }
    search->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(search, true);
}
