/*
 * Runs the topic chooser: viewDidLoad builds a search bar over a table of topics, with a hidden
 * search-result child screen stacked over that table, then fills the table from the recommended
 * topics or, when there are none, from a "get_theme_list" request. Typing goes through the
 * parent's searchTextDidChange into applySearchText, which shows the result screen for non-blank
 * text and hides it for blank text. When the result screen finds nothing, its callback hides it
 * and sets bShowNotResult, which adds a no-match line to the first header. topicAt maps rows to
 * topics for drawing and for selection, and a selection goes to the delegate before the chooser
 * pops itself.
 */
#include "topics/SearchHuaTiFromShareViewController.h"

#include <nlohmann/json.hpp>

#include "model/ReplyList.h"
#include "platform/base/Text.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutHelpers.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/base/ReplyValue.h"
#include "service/ZpRequestFrame.h"
#include "topics/HuaTiShouYeCells.h"
#include "topics/SearchHuaTiResultViewController.h"
#include "topics/SearchHuaTiViewController.h"

namespace {

using Topics = std::vector<std::shared_ptr<HuaTiShouYeCellData>>;

// "get_theme_list" as topic values (id and name).
void chooserFetchTopics(std::function<void(Topics)> success) {
    ZpRequestFrame::request<Topics>(
        {"get_theme_list", net::Method::Get, nullptr, std::nullopt},
        [](const nlohmann::json& reply) {
            // Builds one topic per dictionary found under "result", in reply order.
            Topics topics;
            model::forEachDictionary(base::valueForKey(reply, "result"), [&](const nlohmann::json& element) {
                auto topic = std::make_shared<HuaTiShouYeCellData>();
                // theme_id is read as an integer and kept as its decimal text, so 42 becomes "42".
                topic->strID = std::to_string(base::integerValue(element, "theme_id"));
                topic->strName = base::stringValue(element, "name");
                const auto& count = base::valueForKey(element, "article_count");
                // A null article_count is shown as "0" rather than as empty text.
                topic->strCount = count.is_null() ? "0" : base::stringValue(count);
                const auto& path = base::valueForKey(element, "path2");
                // When path2 is null the topic keeps its default image path.
                if (!path.is_null()) topic->strImagePath = base::stringValue(path);
                topics.push_back(std::move(topic));
            });
            return topics;
        },
        std::move(success), nullptr);
}

// Builds a white section header of the given size with one gray 14-point label, 200 by 25 at x 10,
// for each (text, y) pair. Callers stack at most two lines by passing y values of 0 or 0.01 and
// 25.01.
std::shared_ptr<ui::View> chooserHeader(double width, double height, std::vector<std::pair<const char*, double>> lines) {
    auto header = std::make_shared<ui::View>(gfx::Rect(0, 0, width, height));
    header->setBackgroundColor(gfx::Color::white());
    for (auto& [text, y] : lines) {
        auto label = std::make_shared<ui::Label>(gfx::Rect(10, y, 200, 25));
        label->setText(text);
        label->setTextColor(gfx::Color::fromHex(0xCACACA));
        label->setFont(gfx::Font::system(14));
        header->addSubview(label);
    }
    return header;
}

}  // namespace

SearchHuaTiFromShareViewController::SearchHuaTiFromShareViewController() = default;
SearchHuaTiFromShareViewController::~SearchHuaTiFromShareViewController() = default;

std::shared_ptr<SearchHuaTiFromShareViewControllerDelete> SearchHuaTiFromShareViewController::chooserDelegate() const {
    // Null both when the opening screen is gone and when it does not adopt
    // SearchHuaTiFromShareViewControllerDelete.
    return std::dynamic_pointer_cast<SearchHuaTiFromShareViewControllerDelete>(delegate.lock());
}

// Only the three named inputs are accepted. An unknown key or a value of the wrong type returns
// false and leaves every field unchanged.
bool SearchHuaTiFromShareViewController::setValueForKey(const std::string& key, const std::any& value) {
    if (key == "delegate") {
        std::shared_ptr<ui::ViewController> screen;
        if (!ui::anyValue(value, screen)) return false;
        delegate = screen;
        return true;
    }
    if (key == "dataAleadyTheme") {
        std::shared_ptr<HuaTiShouYeCellData> topic;
        if (!ui::anyValue(value, topic)) return false;
        dataAleadyTheme = topic;
        return true;
    }
    if (key == "pageType") {
        int64_t type = 0;
        // pageType arrives as a 64-bit integer and is narrowed to 32 bits.
        if (!ui::anyValue(value, type)) return false;
        pageType = static_cast<int32_t>(type);
        return true;
    }
    return false;
}

void SearchHuaTiFromShareViewController::viewDidLoad() {
    setTitle("搜索话题");
    auto root = view();
    root->setBackgroundColor(gfx::Color::white());
    auto self = std::static_pointer_cast<SearchHuaTiFromShareViewController>(shared_from_this());
    auto back = std::make_shared<ui::Button>(ui::ButtonType::Custom, gfx::Rect(0, 0, 40, 40));
    back->setTitle("", ui::ControlStateNormal);
    back->setImage(gfx::Image::named("back_topic"), ui::ControlStateNormal);
    back->setBackgroundColor(gfx::Color::clear());
    back->addTarget(ui::ControlEventTouchUpInside,
                    base::weakly(self, [](SearchHuaTiFromShareViewController& screen, ui::Control&) {
                        // Back only pops the chooser, if it is on the stack; the delegate hears
                        // nothing.
                        if (auto nav = screen.navigationController()) nav->popViewControllerIfOnStack(&screen, true);
                    }));
    navigationItem().setLeftBarButtonItems({ui::BarButtonItem::fixedSpace(-10), std::make_shared<ui::BarButtonItem>(back)});
    setAutomaticallyAdjustsScrollViewInsets(false);
    const auto bounds = root->bounds();
    searchBar_ = std::make_shared<ui::SearchBar>(gfx::Rect(0, 0, bounds.width(), 44));
    searchBar_->setAutoresizingMask(ui::FlexibleWidth);
    searchBar_->setPlaceholder("搜索话题");
    searchBar_->setDelegate(std::static_pointer_cast<ui::SearchBarDelegate>(self));
    root->addSubview(searchBar_);

    // The table starts below the 44-point search bar and takes the rest of the height.
    tabView_ = std::make_shared<ui::TableView>(gfx::Rect(0, 44, bounds.width(), bounds.height() - 44));
    tabView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    tabView_->registerNib([] { return std::make_shared<HuaTiShouYeTableViewCell>(); }, HuaTiShouYeTableViewCell::kInterfaceFile);
    tabView_->setDataSource(self);
    tabView_->setDelegate(self);
    tabView_->setTableFooterView(std::make_shared<ui::View>());
    root->addSubview(tabView_);

    vcResult_ = std::make_shared<SearchHuaTiResultViewController>();
    vcResult_->view()->setHidden(true);
    // Runs when a search finds nothing. It puts the result screen away behind the table and
    // reloads, so the first header grows to carry the no-match line.
    vcResult_->blkResultEmpty = base::weakly(self, [](SearchHuaTiFromShareViewController& screen) {
        screen.vcResult_->view()->setHidden(true);
        screen.view()->sendSubviewToBack(screen.vcResult_->view().get());
        screen.bShowNotResult = true;
        screen.tabView_->reloadData();
    });
    vcResult_->fromPage = 2;
    addChildViewController(vcResult_);
    root->addSubview(vcResult_->view());
    vcResult_->didMoveToParentViewController(this);
    // The result screen keeps this chooser as its search parent.
    vcResult_->pParentVC = std::static_pointer_cast<SearchParentViewController>(self);

    // Both lists keep the top 44 points for the search bar; their bottoms follow the keyboard's
    // overlap and come back to rest when it hides.
    for (const std::shared_ptr<ui::View>& list : {std::shared_ptr<ui::View>(tabView_), vcResult_->view()}) {
        list->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
        list->setFrame({0, 44, bounds.width(), bounds.height() - 44});
        auto pin = std::make_shared<ui::BottomPin>(list, 0, 44);
        pin->apply();
        followers_.push_back(std::make_unique<ui::KeyboardFollower>(pin));
    }
    // The result view was added after the search bar, so the bar is raised again to stay on top.
    root->bringSubviewToFront(searchBar_.get());
    bIsLoading = false;
    // Runs last, because its reload needs tabView_ to exist.
    loadRecommended();
}

void SearchHuaTiFromShareViewController::textDidChange(ui::SearchBar&, const std::string& searchText) {
    searchTextDidChange(searchText);
}

std::string SearchHuaTiFromShareViewController::searchedText() const { return vcResult_->strSearch; }

// Blank text removes the no-match line and hides the results behind the table. Any other text
// brings the result screen forward and starts a server search for that text.
void SearchHuaTiFromShareViewController::applySearchText(const std::string& searchText) {
    if (base::isBlank(searchText)) {
        bShowNotResult = false;
        vcResult_->view()->setHidden(true);
        view()->sendSubviewToBack(vcResult_->view().get());
        tabView_->reloadData();
        return;
    }
    vcResult_->view()->setHidden(false);
    view()->bringSubviewToFront(vcResult_->view().get());
    vcResult_->searchThemeFromServe(searchText);
}

void SearchHuaTiFromShareViewController::viewWillAppear(bool animated) {
    SearchParentViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) {
        nav->setNavigationBarHidden(false, false);
        nav->navigationBar()->setTranslucent(false);
    }
    // The search bar takes focus on every appearance, so the keyboard is up when the chooser
    // opens.
    searchBar_->becomeFirstResponder();
}

void SearchHuaTiFromShareViewController::loadRecommended() {
    // Prefers the topics already loaded by the topics tab. Only an empty list triggers
    // "get_theme_list", and its reply replaces the list only if the screen still exists.
    arrayRecommend_ = topics::recommendedTopics();
    if (!arrayRecommend_.empty()) {
        tabView_->reloadData();
        return;
    }
    chooserFetchTopics(base::weakly(std::static_pointer_cast<SearchHuaTiFromShareViewController>(shared_from_this()),
                                    [](SearchHuaTiFromShareViewController& screen, Topics topics) {
                                        screen.arrayRecommend_ = std::move(topics);
                                        screen.tabView_->reloadData();
                                    }));
}

long SearchHuaTiFromShareViewController::numberOfSectionsInTableView(ui::TableView&) {
    // With page type 2, section 0 holds the current topic and section 1 the recommended topics.
    // Every other page type has the recommended section alone.
    return pageType == 2 ? 2 : 1;
}

long SearchHuaTiFromShareViewController::numberOfRowsInSection(ui::TableView&, long section) {
    if (pageType == 2 && section == 0) return 1;
    return static_cast<long>(arrayRecommend_.size());
}

std::shared_ptr<HuaTiShouYeCellData> SearchHuaTiFromShareViewController::topicAt(const ui::IndexPath& indexPath) const {
    // Without dataAleadyTheme, the current-topic row gets a fresh empty topic. That row still
    // draws, and a tap on it hands the empty topic to the delegate.
    if (pageType == 2 && indexPath.section == 0) return dataAleadyTheme ? dataAleadyTheme : std::make_shared<HuaTiShouYeCellData>();
    // An out-of-range row gives null. The cell then draws a blank topic, and a tap on it is
    // ignored.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= arrayRecommend_.size()) return nullptr;
    return arrayRecommend_[static_cast<size_t>(indexPath.row)];
}

std::shared_ptr<ui::TableViewCell> SearchHuaTiFromShareViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                             const ui::IndexPath& indexPath) {
    auto topic = topicAt(indexPath);
    return topics::searchTopicRow(tableView, indexPath, topic ? *topic : HuaTiShouYeCellData());
}

double SearchHuaTiFromShareViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return 80;
}

double SearchHuaTiFromShareViewController::heightForHeaderInSection(ui::TableView&, long section) {
    // Example: with page type 2 and bShowNotResult set, section 0's header is 50.01 and section
    // 1's is 25. Page type 3 has a single header of 25.01 or 50.01.
    if (pageType == 2 && section == 1) return 25;
    return bShowNotResult ? 50.01 : 25.01;
}

double SearchHuaTiFromShareViewController::heightForFooterInSection(ui::TableView&, long) {
    return 0.01;
}

std::shared_ptr<ui::View> SearchHuaTiFromShareViewController::viewForHeaderInSection(ui::TableView& tableView, long section) {
    const double width = tableView.bounds().width();
    if (pageType == 2 && section == 1) return chooserHeader(width, 25.01, {{"  推荐话题", 0.01}});
    // In page type 2 this header sits on section 0, above the current topic. Otherwise it heads
    // the recommended list.
    const char* text = pageType == 2 ? "  当前话题" : "  推荐话题";
    // The no-match line goes on top at y 0, and the section's own title goes below it at 25.01.
    if (bShowNotResult) return chooserHeader(width, 50.01, {{"  没有匹配到相关话题", 0}, {text, 25.01}});
    return chooserHeader(width, 25.01, {{text, 0.01}});
}

void SearchHuaTiFromShareViewController::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    auto topic = topicAt(indexPath);
    if (!topic) return;
    // The delegate may close this screen; keep it alive until the pop.
    auto self = shared_from_this();
    // The topic reaches the opener only if it adopts SearchHuaTiFromShareViewControllerDelete.
    if (auto receiver = std::dynamic_pointer_cast<SearchHuaTiFromShareViewControllerDelete>(delegate.lock())) {
        receiver->selectTheme(topic);
    }
    // The chooser pops whether or not a delegate received the topic.
    if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
}
