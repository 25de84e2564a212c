/*
 * Builds the topic search screen: a search bar over three lists that share one frame, namely the
 * recommended topics table, the history child and the results child. Which list shows is decided
 * by hidden flags and z-order. Edits of the bar go to searchTextDidChange, which runs
 * applySearchText at once, or keeps the last text while bIsLoading and runs it from searchDidEnd.
 * Blank text shows the history when the store has rows and otherwise the recommendations; any
 * other text raises the results child and starts its search. The children call back through
 * blkClear and blkResultEmpty, and both end in showRecommended.
 */
#include "topics/SearchHuaTiViewController.h"

#include <variant>

#include "kit/ColorHex.h"
#include "kit/Utility.h"
#include "platform/base/Text.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Color.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutHelpers.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "topics/HuaTiShouYeCells.h"
#include "topics/HuaTiShouYeViewController.h"

// Flattens the topic home's rows in order: a strip row adds each of its topics, a single-topic row
// adds that topic, and null strips or topics are skipped. For example, rows [strip{A, B}, C] give
// [A, B, C].
std::vector<std::shared_ptr<HuaTiShouYeCellData>> topics::recommendedTopics() {
    std::vector<std::shared_ptr<HuaTiShouYeCellData>> out;
    for (const auto& row : HuaTiShouYeViewController::rowsOfTopicsTab()) {
        if (const auto* strip = std::get_if<std::shared_ptr<HuaTiTopicList>>(&row)) {
            if (*strip) {
                for (const auto& topic : **strip) {
                    if (topic) out.push_back(topic);
                }
            }
        } else if (const auto& topic = std::get<std::shared_ptr<HuaTiShouYeCellData>>(row)) {
            out.push_back(topic);
        }
    }
    return out;
}

SearchHuaTiViewController::SearchHuaTiViewController() { setTitle("搜索话题"); }
SearchHuaTiViewController::~SearchHuaTiViewController() = default;

std::shared_ptr<SearchHuaTiViewController> SearchHuaTiViewController::self() {
    return std::static_pointer_cast<SearchHuaTiViewController>(shared_from_this());
}

void SearchHuaTiViewController::viewDidLoad() {
    setAutomaticallyAdjustsScrollViewInsets(false);
    auto root = view();
    root->setBackgroundColor(gfx::Color::white());
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(false, false);
        nav->navigationBar()->setTranslucent(false);
    }
    auto back = std::make_shared<ui::Button>(ui::ButtonType::Custom, gfx::Rect(0, 0, 40, 40));
    back->setTitle("", ui::ControlStateNormal);
    back->setImage(gfx::Image::named("back_topic"), ui::ControlStateNormal);
    back->setBackgroundColor(gfx::Color::clear());
    // The back button pops this screen only if it is still on the navigation stack.
    back->addTarget(ui::ControlEventTouchUpInside, base::weakly(self(), [](SearchHuaTiViewController& screen, ui::Control&) {
                        if (auto nav = screen.navigationController()) nav->popViewControllerIfOnStack(&screen, true);
                    }));
    navigationItem().setLeftBarButtonItems({ui::BarButtonItem::fixedSpace(-10), std::make_shared<ui::BarButtonItem>(back)});
    auto titleLabel = Utility::getNavigationItemTitleView();
    titleLabel->setText("搜索话题");
    navigationItem().setTitleView(titleLabel);

    const auto bounds = root->bounds();
    // The search bar takes the top 44 points, so every list below starts at y 44 and is 44 points
    // shorter than the view.
    searchBar_ = std::make_shared<ui::SearchBar>(gfx::Rect(0, 0, bounds.width(), 44));
    searchBar_->setAutoresizingMask(ui::FlexibleWidth);
    searchBar_->setPlaceholder("搜索话题");
    searchBar_->setDelegate(std::static_pointer_cast<ui::SearchBarDelegate>(self()));
    root->addSubview(searchBar_);

    tabView_ = std::make_shared<ui::TableView>(gfx::Rect(0, 44, bounds.width(), bounds.height() - 44));
    tabView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    tabView_->registerNib([] { return std::make_shared<HuaTiShouYeTableViewCell>(); }, HuaTiShouYeTableViewCell::kInterfaceFile);
    tabView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
    tabView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
    root->addSubview(tabView_);

    arrayRecommend_ = topics::recommendedTopics();

    // Both children are added hidden; only subType or a later search shows one of them.
    vcHistory_ = std::make_shared<SearchHuaTiHistoryViewController>();
    vcHistory_->view()->setHidden(true);
    // After the history is cleared there is nothing left to show there, so the recommendations
    // come back without the no-match header.
    vcHistory_->blkClear = base::weakly(self(), [](SearchHuaTiViewController& screen) { screen.showRecommended(false); });
    addChildViewController(vcHistory_);
    root->addSubview(vcHistory_->view());
    vcHistory_->didMoveToParentViewController(this);

    vcResult_ = std::make_shared<SearchHuaTiResultViewController>();
    vcResult_->view()->setHidden(true);
    // An empty result list falls back to the recommendations with the no-match header.
    vcResult_->blkResultEmpty = base::weakly(self(), [](SearchHuaTiViewController& screen) { screen.showRecommended(true); });
    vcResult_->fromPage = 1;
    addChildViewController(vcResult_);
    root->addSubview(vcResult_->view());
    vcResult_->didMoveToParentViewController(this);
    // pParentVC is what lets the results child set bIsLoading and call searchDidEnd on this
    // screen.
    vcResult_->pParentVC = std::static_pointer_cast<SearchParentViewController>(self());

    // The lists keep the top 44 points for the search bar; their bottoms follow the keyboard's
    // overlap and come back to rest when it hides.
    for (const std::shared_ptr<ui::View>& list : {std::shared_ptr<ui::View>(tabView_), vcHistory_->view(), vcResult_->view()}) {
        list->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
        list->setFrame({0, 44, bounds.width(), bounds.height() - 44});
        auto pin = std::make_shared<ui::BottomPin>(list, 0, 44);
        pin->apply();
        // followers_ owns each follower for as long as the screen lives.
        followers_.push_back(std::make_unique<ui::KeyboardFollower>(pin));
    }

    // subType 1 raises the history child and loads it. Any other value hides it behind the
    // recommendations, which then show because the results child is hidden too.
    if (subType == 1) {
        vcHistory_->view()->setHidden(false);
        root->bringSubviewToFront(vcHistory_->view().get());
        vcHistory_->reloadDataAndTableView();
    } else {
        vcHistory_->view()->setHidden(true);
        root->sendSubviewToBack(vcHistory_->view().get());
    }
    root->bringSubviewToFront(searchBar_.get());
    // The screen starts with no search running, so the first edit is applied at once.
    bIsLoading = false;
}

void SearchHuaTiViewController::viewWillAppear(bool animated) {
    SearchParentViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(false, false);
        nav->navigationBar()->setTranslucent(false);
    }
    // The bar is focused on every appearance, not only at load, so typing can start without a tap.
    searchBar_->becomeFirstResponder();
}

void SearchHuaTiViewController::textDidChange(ui::SearchBar&, const std::string& searchText) {
    searchTextDidChange(searchText);
}

// searchDidEnd compares a queued text with this value, so it skips a search for the text already
// shown.
std::string SearchHuaTiViewController::searchedText() const { return vcResult_->strSearch; }

void SearchHuaTiViewController::applySearchText(const std::string& searchText) {
    if (base::isBlank(searchText)) {
        showHistoryList();
        return;
    }
    // The results child is raised before the search so that its HUD and list show over the other
    // lists.
    vcResult_->view()->setHidden(false);
    view()->bringSubviewToFront(vcResult_->view().get());
    vcResult_->searchThemeFromServe(searchText);
}

void SearchHuaTiViewController::showHistoryList() {
    // bHasHistoryData and the reload each open and read the store, so the check and the shown list
    // come from two separate reads.
    if (SearchHuaTiHistoryViewController::bHasHistoryData()) {
        view()->bringSubviewToFront(vcHistory_->view().get());
        vcHistory_->reloadDataAndTableView();
        vcHistory_->view()->setHidden(false);
        return;
    }
    showRecommended(false);
}

void SearchHuaTiViewController::showRecommended(bool noResult) {
    // Hiding both children and sending them back leaves tabView_ as the visible list.
    // bShowNotResult is set before reloadData so the header is rebuilt with the new value.
    vcHistory_->view()->setHidden(true);
    view()->sendSubviewToBack(vcHistory_->view().get());
    vcResult_->view()->setHidden(true);
    view()->sendSubviewToBack(vcResult_->view().get());
    bShowNotResult = noResult;
    tabView_->reloadData();
}

long SearchHuaTiViewController::numberOfRowsInSection(ui::TableView&, long) {
    return static_cast<long>(arrayRecommend_.size());
}

std::shared_ptr<ui::TableViewCell> SearchHuaTiViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                   const ui::IndexPath& indexPath) {
    return topics::searchTopicRow(tableView, indexPath, *arrayRecommend_.at(static_cast<size_t>(indexPath.row)));
}

// 50.01 fits two 25-point labels and 25.01 fits one.
double SearchHuaTiViewController::heightForHeaderInSection(ui::TableView&, long) { return bShowNotResult ? 50.01 : 25.01; }

std::shared_ptr<ui::View> SearchHuaTiViewController::viewForHeaderInSection(ui::TableView& tableView, long section) {
    const double height = heightForHeaderInSection(tableView, section);
    auto header = std::make_shared<ui::View>(gfx::Rect(0, 0, view()->bounds().width(), height));
    header->setBackgroundColor(gfx::Color::white());
    auto label = [&](double y, const char* text) {
        auto l = std::make_shared<ui::Label>(gfx::Rect(10, y, 200, 25));
        l->setText(text);
        l->setTextColor(colorWithHex(0xCACACA));
        l->setFont(gfx::Font::system(14));
        l->setTextAlignment(gfx::TextAlignment::Left);
        header->addSubview(l);
    };
    if (bShowNotResult) label(0, "  没有匹配到相关话题");
    // The recommended label sits at the header's bottom: y 0.01 for a height of 25.01, and y 25.01
    // for 50.01, below the no-match label at y 0.
    label(height - 25, "  推荐话题");
    return header;
}

void SearchHuaTiViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= arrayRecommend_.size()) return;
    const auto topic = arrayRecommend_[static_cast<size_t>(indexPath.row)];
    // A recommended topic tapped here is stored in the history before its page opens.
    SearchHuaTiHistoryViewController::insertDB(*topic);
    topics::openTopicPage(*this, *topic);
}
