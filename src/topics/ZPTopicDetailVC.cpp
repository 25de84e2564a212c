/*
 * Runs the first-generation topic screen: a table with one section per post, pull-down and pull-up
 * refresh, and a header whose check-in progress is redrawn by a 0.3 s repeating timer while the
 * screen is visible. Each appearance starts the header refresh, which runs dataConfiguration. That
 * asks for the user's mark state and for page 0 of the posts, then rebuilds mainThem_ from the
 * reply and replaces dataArray. A pull-up runs footerRefreshing, which asks for the next page
 * through loadNextPageOfVidOraAndThen and appends what arrives. paging_ gives each request a
 * ticket so that superseded replies are dropped. The row kinds in masks_ are cached and must be
 * cleared with setMasksStale whenever dataArray changes, because every table callback reads them.
 */
#include "topics/ZPTopicDetailVC.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "kit/UITapGestureRecognizerForUser.h"
#include "model/AppState.h"
#include "model/DataTransform.h"
#include "model/LegacyRecords.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Weak.h"
#include "platform/gfx/AttributedString.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutHelpers.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "posts/FirstGenPostRows.h"
#include "posts/ZPSubLayerCells.h"
#include "service/JsonTransform.h"
#include "service/ZGBAPIHelper.h"
#include "service/ZPMarkUtil.h"

namespace {

// Both list requests send their parameters as one field, "value", holding the object turned into
// text by jSOnStringUTF8.
nlohmann::json topicDetailValue(const nlohmann::json& object) { return {{"value", jSOnStringUTF8(object)}}; }

// The posts of a first-page or next-page reply, with the topic record they came in.
std::shared_ptr<ResultObject> topicDetailReply(const LegacyReply& reply) {
    // Gives null when the reply has no response, and every caller treats null as a failed load.
    return reply.response ? reply.response->result_theme : nullptr;
}

// Skips null entries so that row code can dereference each post. The result is empty when there is
// no topic or no list. For example, a list [a, null, b] gives [a, b], and its size 2 is what
// paging_.arrived records.
std::vector<std::shared_ptr<Result>> topicDetailPosts(const ResultObject* topic) {
    std::vector<std::shared_ptr<Result>> posts;
    if (topic && topic->list) {
        for (const auto& post : *topic->list) {
            if (post) posts.push_back(post);
        }
    }
    return posts;
}

}  // namespace

ZPTopicDetailVC::ZPTopicDetailVC() = default;
ZPTopicDetailVC::~ZPTopicDetailVC() {
    // The timer may still be scheduled if viewWillDisappear never ran, and invalidating it stops
    // any further ticks.
    if (myRefreshTimer_) myRefreshTimer_->invalidate();
}

// shared_from_this requires that a std::shared_ptr already owns this screen. Every callback and
// data-source registration goes through here, so the screen must be created that way.
std::shared_ptr<ZPTopicDetailVC> ZPTopicDetailVC::self() { return std::static_pointer_cast<ZPTopicDetailVC>(shared_from_this()); }

// Returns false for an unknown key or a value of the wrong type. "themeID" takes an integer
// through ui::anyValue or else decimal text: "42" gives 42, while "42a" fails because end does not
// reach the terminator, and "" fails as well. Out-of-range text is clamped by strtoll to the int64
// limits and accepted.
bool ZPTopicDetailVC::setValueForKey(const std::string& key, const std::any& value) {
    if (key == "mainThem") {
        const auto* topic = std::any_cast<std::shared_ptr<Result>>(&value);
        if (!topic) return false;
        setMainThem(*topic);
        return true;
    }
    if (key == "isJoinFromTip") return ui::anyValue(value, isJoinFromTip);
    if (key != "themeID") return false;
    int64_t id = 0;
    if (!ui::anyValue(value, id)) {
        const auto* text = std::any_cast<std::string>(&value);
        if (!text || text->empty()) return false;
        char* end = nullptr;
        id = std::strtoll(text->c_str(), &end, 10);
        if (*end != '\0') return false;
    }
    setThemeID(id);
    return true;
}

// A null topic, or one without xx_id, replaces mainThem_ but keeps the current themeID_. This is
// how a first-page reply moves themeID_ to the reply's theme_id.
void ZPTopicDetailVC::setMainThem(const std::shared_ptr<Result>& topic) {
    mainThem_ = topic;
    if (topic && !topic->xx_id.isNothing()) themeID_ = topic->xx_id.integerValue();
}

// Line breaks are removed before the text is stored, so inputerContent() never holds any.
void ZPTopicDetailVC::setInputerContent(const std::string& text) { inputerContent_ = ZPSubLayerCell::withoutLineBreaks(text); }

// ---- lifecycle

void ZPTopicDetailVC::viewDidLoad() {
    view()->setBackgroundColor(gfx::Color::fromRGB255(240, 240, 240));
    mainTable_ = std::make_shared<ui::TableView>(view()->bounds());
    // The screen is its own data source and delegate, and both are registered through shared
    // pointers, so this relies on self().
    mainTable_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
    mainTable_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
    mainTable_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // The row classes must be registered before cellForRowAtIndexPath dequeues them by
    // rowIdentifier.
    first_gen_post::registerRowClasses(*mainTable_);
    view()->addSubview(mainTable_);

    // A pull-down runs headerRefreshing and a pull-up runs footerRefreshing; the returned controls
    // are kept in header_ and footer_.
    auto controls = first_gen_post::installRefresh(
        *mainTable_, base::weakly(self(), [](ZPTopicDetailVC& vc) { vc.headerRefreshing(); }),
        base::weakly(self(), [](ZPTopicDetailVC& vc) { vc.footerRefreshing(); }));
    header_ = controls.header;
    footer_ = controls.footer;

    ui::BarButtonItem::setBackButtonTitlePositionAdjustment({0, -60});
    makeHeaderViews();
    makeInputBox();
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
    // The expression list is fetched once here. A first-page reply may fetch it once more, when
    // act_type is nonzero.
    fetchExpressionListFromServer();
}

void ZPTopicDetailVC::viewDidLayoutSubviews() {
    // The table follows the view's bounds on every layout pass, and the comment box's pin is
    // applied again after it.
    if (mainTable_) mainTable_->setFrame(view()->bounds());
    if (bottomConstraint_) bottomConstraint_->apply();
}

void ZPTopicDetailVC::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    configureTableHeaderViewRefresh(true);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    if (auto tabs = tabBarController()) tabs->tabBar()->setHidden(true);
    // Restores the offset saved by the scroll callbacks. A saved 0 means nothing is restored; the
    // top position under the bar, offset −64, saves exactly 0.
    if (recordPositionY != 0) mainTable_->setContentOffset({0, recordPositionY});
}

void ZPTopicDetailVC::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // Starts a first-page load on every appearance, before any reply has arrived, so the title
    // below comes from the mainThem_ set beforehand.
    header_->beginRefreshing();
    setTitle(mainThem_ ? mainThem_->title.stringValue() : "");
    auto weak = std::weak_ptr<ZPTopicDetailVC>(self());
    auto& center = base::NotificationCenter::defaultCenter();
    // The observers capture only a weak pointer and do nothing once the screen is gone. Their
    // tokens live in fields that viewWillDisappear clears.
    keyboardShow_ = center.addObserver(ui::Keyboard::WillShowNotification, [weak](const base::Notification& n) {
        if (auto vc = weak.lock()) vc->keyboardWillShow(n);
    });
    keyboardHide_ = center.addObserver(ui::Keyboard::WillHideNotification, [weak](const base::Notification& n) {
        if (auto vc = weak.lock()) vc->keyboardWillHide(n);
    });
    if (!isJoinFromTip) configureTableHeaderViewRefresh(false);
    markReturnTip();
    // Runs only once per setting of the flag. Calling headerRefreshing here takes a newer ticket
    // than the refresh started above, so the earlier first-page reply fails paging_.isCurrent and
    // is ignored.
    if (isNeedRefreshWhenReturn) {
        mainTable_->setContentOffset({0, -74});
        isNeedRefreshWhenReturn = false;
        headerRefreshing();
    }
    // Invalidating any earlier timer keeps repeated appearances from stacking timers.
    if (myRefreshTimer_) myRefreshTimer_->invalidate();
    myRefreshTimer_ = base::Timer::scheduled(0.3, true, [weak](base::Timer&) {
        if (auto vc = weak.lock()) vc->refresh_progress();
    });
}

// Undoes what viewDidAppear set up (the timer and the keyboard observers) and scrolls the table
// back to offset 0.
void ZPTopicDetailVC::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    if (myRefreshTimer_) {
        myRefreshTimer_->invalidate();
        myRefreshTimer_.reset();
    }
    keyboardShow_ = {};
    keyboardHide_ = {};
    mainTable_->setContentOffset({0, 0});
}

void ZPTopicDetailVC::prepareForSegue(ui::StoryboardSegue& segue, const std::any& sender) {
    // Only this segue is handled. The sender must hold a std::shared_ptr<Result>, which is handed
    // to the destination as "currentVidOra"; any other sender passes nothing.
    if (segue.identifier() != "segueFromTopicToCommentDetail") return;
    auto destination = segue.destinationViewController();
    const auto* post = std::any_cast<std::shared_ptr<Result>>(&sender);
    if (!destination || !post) return;
    ui::setValueForKey(destination.get(), "currentVidOra", std::any{*post});
    destination->setHidesBottomBarWhenPushed(true);
}

// ---- loading

void ZPTopicDetailVC::headerRefreshing() { dataConfiguration(); }

void ZPTopicDetailVC::dataConfiguration() {
    // The mark state and the first page are two independent requests. On failure, an empty
    // ZPUserMarkState is stored so that UserMarkState is not left null. On success, a null state
    // changes nothing.
    ZPMarkUtil::getMarkStateWithApi(
        "check_progress", std::to_string(themeID_),
        base::weakly(self(), [](ZPTopicDetailVC& vc, const std::shared_ptr<ZPUserMarkState>& state) {
            if (!state) return;
            vc.UserMarkState = state;
            vc.refresh_UI();
            vc.isReturnMarkStateOK = true;
        }),
        base::weakly(self(), [](ZPTopicDetailVC& vc, const std::string&) { vc.UserMarkState = std::make_shared<ZPUserMarkState>(); }));
    // A new ticket makes any earlier first-page or next-page ticket stale.
    const auto ticket = paging_.refresh();
    ZGBAPIHelper::callAPINamedWithHttpMethod(
        "show_singlepic2_theme", "GET", topicDetailValue({{"page", 0}, {"theme_id", themeID_}}),
        DataTransform::Mapping::ForTheme, base::weakly(self(), [ticket](ZPTopicDetailVC& vc, const LegacyReply& reply) {
            // A later first page is on its way: its reply fills the list.
            if (!vc.paging_.isCurrent(ticket)) return;
            auto topic = topicDetailReply(reply);
            if (topic) {
                // The topic record arrives as a ResultObject and is copied into a fresh Result.
                // setMainThem then also takes theme_id as themeID_.
                auto them = std::make_shared<Result>();
                them->xx_id = topic->theme_id;
                them->image2_size = topic->image2_size;
                them->image2 = topic->image2;
                them->joined_count = topic->joined_count;
                them->title = topic->name;
                them->xx_description = topic->xx_description;
                them->packageId = topic->exp_cat_id;
                vc.setMainThem(them);
                vc.isOpenMark = topic->act_type;
                // isRecordContext limits this extra fetch to the first reply with a nonzero
                // act_type.
                if (vc.isOpenMark != 0 && !vc.isRecordContext) {
                    vc.fetchExpressionListFromServer();
                    vc.isRecordContext = true;
                }
            }
            if (!topic || !topic->list) {
                // Posts that are not a list: the posts shown stay, and so does the page after them.
                vc.paging_.failed(ticket);
                // networkFailed runs whatever paging_.failed returns. Only a reply that carried a
                // topic resets the header view.
                if (topic) vc.configureTableHeaderViewRefresh(true);
                vc.networkFailed();
                return;
            }
            // The next pull-up asks page 1 (page 0 again when this one brought no posts), whatever
            // was loaded before.
            auto posts = topicDetailPosts(topic.get());
            vc.paging_.arrived(ticket, posts.size());
            // The table is emptied and reloaded first only when stateOfRefresh shows that a
            // pull-up asked for a page since the last first page.
            vc.dataArray.clear();
            vc.setMasksStale();
            if (vc.stateOfRefresh > 0) vc.mainTable_->reloadData();
            vc.dataArray = std::move(posts);
            // Each change of dataArray must clear the cached kinds. For example, kinds built for
            // 10 posts would otherwise give rows for sections that the 3 new posts do not have.
            vc.setMasksStale();
            vc.mainTable_->reloadData();
            vc.configureTableHeaderViewRefresh(true);
            vc.header_->endRefreshing();
            // The pull-ups counted by footerRefreshing start again from zero after each first
            // page.
            vc.stateOfRefresh = 0;
        }),
        base::weakly(self(), [ticket](ZPTopicDetailVC& vc, bool, const base::Error&) {
            // A failed first page reports an error only when paging_.failed returns true for this
            // ticket; otherwise the error is ignored.
            if (vc.paging_.failed(ticket)) vc.networkFailed();
        }));
}

bool ZPTopicDetailVC::loadNextPageOfVidOraAndThen(PageLoaded completion) {
    // No ticket means the first page or another page is still pending; then nothing is asked and
    // the method returns false.
    const auto ticket = paging_.nextPage(header_.get());
    if (!ticket) return false;
    setMasksStale();
    // The page number comes from the ticket, so the reply is checked against the same page that
    // was asked for.
    const int64_t page = ticket->page;
    ZGBAPIHelper::callAPINamedWithHttpMethod(
        "show_singlepic2_theme", "GET", topicDetailValue({{"page", page}, {"theme_id", themeID_}}),
        DataTransform::Mapping::ForTheme,
        base::weakly(self(), [ticket = *ticket, completion = std::move(completion)](ZPTopicDetailVC& vc,
                                                                                          const LegacyReply& reply) {
            auto topic = topicDetailReply(reply);
            // A page whose posts are not a list failed: the same page is asked again.
            if (!topic || !topic->list) {
                // networkFailed runs only when paging_.failed returns true; otherwise just the
                // footer's spinner stops.
                if (vc.paging_.failed(ticket)) {
                    vc.networkFailed();
                } else if (vc.footer_) {
                    vc.footer_->endRefreshing();
                }
                return;
            }
            auto posts = topicDetailPosts(topic.get());
            // A false result means a first page asked since then took over. The posts are dropped
            // and completion does not run.
            if (!vc.paging_.arrived(ticket, posts.size())) {
                // A page of the list before the last first page: it ends its loading only.
                if (vc.footer_) vc.footer_->endRefreshing();
                return;
            }
            // An empty page is the end for now: the next pull asks the same page again.
            const bool ended = posts.empty();
            // count is the number of posts before any are appended. For example, with 20 shown and
            // an empty page, completion gets (20, true, {}).
            if (completion) completion(static_cast<long>(vc.dataArray.size()), ended, std::move(posts));
        }),
        base::weakly(self(), [ticket = *ticket](ZPTopicDetailVC& vc, bool, const base::Error&) {
            if (vc.paging_.failed(ticket)) {
                vc.networkFailed();
            } else if (vc.footer_) {
                vc.footer_->endRefreshing();
            }
        }));
    return true;
}

void ZPTopicDetailVC::footerRefreshing() {
    const bool asked =
        loadNextPageOfVidOraAndThen(base::weakly(self(), [](ZPTopicDetailVC& vc, long, bool, std::vector<std::shared_ptr<Result>> posts) {
            vc.dataArray.insert(vc.dataArray.end(), posts.begin(), posts.end());
            vc.setMasksStale();
            vc.footer_->endRefreshing();
            vc.mainTable_->reloadData();
        }));
    // The first page or a page is on its way: this pull would ask a page already asked.
    if (!asked) {
        footer_->endRefreshing();
        return;
    }
    // Counts only the pulls that really asked for a page. The next first-page reply reads the
    // count and resets it.
    stateOfRefresh += 1;
}

// Ends both refresh controls and reloads, so that rows match dataArray, then swaps any running HUD
// for a short text message.
void ZPTopicDetailVC::networkFailed() {
    if (header_) header_->endRefreshing();
    if (footer_) footer_->endRefreshing();
    if (mainTable_) mainTable_->reloadData();
    hidHUD();
    showHUDmessage(std::string("网络访问失败"));
}

void ZPTopicDetailVC::clickRefresh() {
    closeKeyboard();
    // Acts as a toggle: it starts a pull-down when neither control is refreshing, and otherwise
    // stops both.
    if (!header_->isRefreshing() && !footer_->isRefreshing()) {
        header_->beginRefreshing();
        return;
    }
    header_->endRefreshing();
    footer_->endRefreshing();
}

void ZPTopicDetailVC::showHUDmessage(const std::optional<std::string>& text) {
    // Only one HUD is kept. The previous one is hidden at once before a new one covering the view
    // is added.
    if (localHud_) localHud_->hide(false);
    localHud_ = std::make_shared<ui::ProgressHUD>(view()->bounds());
    localHud_->setRemoveFromSuperViewOnHide(true);
    view()->addSubview(localHud_);
    // Text is shown and then hides after 1.2 s. A missing or empty text shows a HUD that stays
    // until hidHUD or the next call.
    if (text && !text->empty()) {
        localHud_->setMode(ui::ProgressHUDMode::Text);
        localHud_->setLabelText(*text);
        localHud_->show(false);
        localHud_->hide(true, 1.2);
    } else {
        localHud_->show(true);
    }
}

void ZPTopicDetailVC::hidHUD() {
    // Does nothing when no HUD is showing.
    if (!localHud_) return;
    localHud_->hide(true);
    localHud_.reset();
}

// ---- rows

unsigned ZPTopicDetailVC::maskOfPasteObjcetContentByResultData(const Result* post) {
    return ZPSubLayerCell::postRowMask(post);
}

std::vector<int> ZPTopicDetailVC::kindOfRowsByMask(unsigned mask) { return ZPSubLayerCell::rowKindsOfMask(mask); }

const std::vector<std::vector<int>>& ZPTopicDetailVC::maskParsedListOfSection() {
    // Builds the kinds lazily, one list per post with the section as its index. maskBuilds_ counts
    // how often they were rebuilt.
    if (!masks_) {
        ++maskBuilds_;
        masks_ = first_gen_post::rowKindsOfPosts(dataArray);
    }
    return *masks_;
}

double ZPTopicDetailVC::tableWidth() const {
    // Before viewDidLoad creates the table, the application frame's width is used.
    return mainTable_ ? mainTable_->bounds().width() : ui::Device::applicationFrame().width();
}

long ZPTopicDetailVC::lineCountForTheme(const std::string& text) const {
    return first_gen_post::descriptionLineCount(text, tableWidth());
}

long ZPTopicDetailVC::lineCountFotString(const std::string& text) const {
    return first_gen_post::commentLineCount(text, tableWidth());
}

// Each post is its own section, so section numbers index dataArray directly.
long ZPTopicDetailVC::numberOfSectionsInTableView(ui::TableView&) { return static_cast<long>(dataArray.size()); }

long ZPTopicDetailVC::numberOfRowsInSection(ui::TableView&, long section) {
    return first_gen_post::rowCountOf(maskParsedListOfSection(), section);
}

double ZPTopicDetailVC::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    const auto kind = first_gen_post::kindAt(maskParsedListOfSection(), indexPath.section, indexPath.row);
    // A section or row with no kind gets height 0.
    if (!kind) return 0;
    return first_gen_post::sharedRowHeight(*kind, *dataArray[static_cast<size_t>(indexPath.section)],
                                           first_gen_post::tableRowMetrics(view()->bounds().width(), tableWidth(), 30));
}

std::shared_ptr<ui::TableViewCell> ZPTopicDetailVC::cellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const auto found = first_gen_post::kindAt(maskParsedListOfSection(), indexPath.section, indexPath.row);
    // An index with no kind gets a plain cell with no identifier. A dequeued cell that is not a
    // ZPSubLayerCell comes back unfilled.
    if (!found) return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
    const int kind = *found;
    const auto section = static_cast<size_t>(indexPath.section);
    auto cell = tableView.dequeueReusableCellWithIdentifier(first_gen_post::rowIdentifier(kind), indexPath);
    auto layer = std::dynamic_pointer_cast<ZPSubLayerCell>(cell);
    if (!layer) return cell;
    const auto& post = dataArray[section];
    auto weak = std::weak_ptr<ZPTopicDetailVC>(self());
    first_gen_post::fillRow(*layer, *post, kind, static_cast<long>(section), self());
    if (auto main = std::dynamic_pointer_cast<ZPSubLayerEliteMainCell>(layer)) {
        // The author tap and the topic button capture only a weak pointer, so a cell never keeps
        // the screen alive, and a tap after the screen is gone does nothing.
        first_gen_post::attachAuthorTap(*main, post->author_user_id.integerValue(), [weak](UITapGestureRecognizerForUser& tap) {
            if (auto vc = weak.lock()) vc->showUserCenterGo(tap);
        });
        first_gen_post::wire(*main->goTopicDetailBtn, [weak](ui::Control& c) {
            if (auto vc = weak.lock()) vc->goThemeTouched(c);
        }, "goThemeTouched:");
    }
    // The helper takes weak by reference, but each action closure copies both weak and the member
    // pointer, so the closures stay valid after this call returns.
    const auto wire = [&weak](ui::Button& button, void (ZPTopicDetailVC::*action)(ui::Control&), const char* name) {
        first_gen_post::wire(button, [weak, action](ui::Control& c) {
            if (auto vc = weak.lock()) ((*vc).*action)(c);
        }, name);
    };
    if (auto control = std::dynamic_pointer_cast<ZPSubLayerControlCell>(layer)) {
        wire(*control->praiseBtn, &ZPTopicDetailVC::praisesTouched, "praisesTouched:");
        wire(*control->commentBtn, &ZPTopicDetailVC::commentsTouched, "commentsTouched:");
        wire(*control->shareBtn, &ZPTopicDetailVC::sharesTouched, "sharesTouched:");
        wire(*control->moreBtn, &ZPTopicDetailVC::moresTouched, "moresTouched:");
        wire(*control->deleteBtn, &ZPTopicDetailVC::clickDeleteTT, "clickDeleteTT:");
    }
    if (auto linking = std::dynamic_pointer_cast<ZPSubLayerLinkingCell>(layer)) {
        wire(*linking->moreBtn, &ZPTopicDetailVC::detailCommentTouched, "detailCommentTouched:");
    }
    return cell;
}

// Selecting a row does nothing but close the keyboard.
void ZPTopicDetailVC::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { closeKeyboard(); }

void ZPTopicDetailVC::scrollViewWillBeginDragging(ui::ScrollView& scrollView) {
    // The check on the scroll view means that other scroll views reporting here, such as the
    // comment text view, do not close the keyboard.
    if (&scrollView == mainTable_.get()) closeKeyboard();
}

void ZPTopicDetailVC::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    // The saved value is the offset plus 64, and viewWillAppear sets it back as the offset. For
    // example, offset 236 saves 300.
    if (&scrollView == mainTable_.get()) recordPositionY = scrollView.contentOffset().y + 64;
}

void ZPTopicDetailVC::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) {
    // Saves only when no deceleration follows; otherwise scrollViewDidEndDecelerating saves it
    // when the scroll stops.
    if (&scrollView == mainTable_.get() && !willDecelerate) recordPositionY = scrollView.contentOffset().y + 64;
}
