/*
 * Shows the signed-in user's own posts as a table with one section per post, loading them a page
 * at a time through the "list_my_article" service call. A pull-down (headerRefreshing) asks for
 * page 0 and replaces dataArray, and a pull-up (footerRefreshing) asks for the next page and
 * appends to it. Both requests carry a paging_ ticket, so a reply that is no longer current only
 * stops its indicator. ownPosts cuts each reply down to the posts whose author is the signed-in
 * uid. Every change to dataArray is followed by setMasksStale, so the cached row kinds are worked
 * out again before the table reloads.
 */
#include "activities/ZPMyworkViewController.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "kit/HUDDelegate.h"
#include "kit/ZPVidOraVCProtocol.h"
#include "model/LegacyRecords.h"
#include "platform/base/Json.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LayoutHelpers.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "posts/ZPSubLayerCells.h"
#include "service/ZGBAPIHelper.h"

namespace {

// The own centre's "no posts yet" picture serves here too.
constexpr const char* kMyworkEmptyPicture = "person_no_vidora_bg.png";

// The request's parameters: one "value" holding the object as compact JSON text, keys in the
// order written (the service's examples fix that order).
nlohmann::json myworkValue(const nlohmann::ordered_json& object) { return {{"value", base::jsonStringUTF8(object)}}; }

}  // namespace

ZPMyworkViewController::ZPMyworkViewController() = default;
ZPMyworkViewController::~ZPMyworkViewController() = default;

std::shared_ptr<ZPMyworkViewController> ZPMyworkViewController::self() {
    // This works only while the controller is owned by a shared_ptr, and the static cast relies on
    // this object being a ZPMyworkViewController.
    return std::static_pointer_cast<ZPMyworkViewController>(shared_from_this());
}

void ZPMyworkViewController::setInputerContent(const std::string& text) { inputerContent_ = ZPSubLayerCell::withoutLineBreaks(text); }

Result* ZPMyworkViewController::postAt(int64_t tag) {
    // Buttons carry a post's section as their tag. A negative tag, or one at or past
    // dataArray.size(), gives nullptr, so callers must check the result before using it.
    if (tag < 0 || static_cast<size_t>(tag) >= dataArray.size()) return nullptr;
    return dataArray[static_cast<size_t>(tag)].get();
}

// ---- what the list works out

std::vector<std::shared_ptr<Result>> ZPMyworkViewController::ownPosts(const std::vector<std::shared_ptr<Result>>& posts,
                                                                      int64_t uid) {
    std::vector<std::shared_ptr<Result>> own;
    for (const auto& post : posts) {
        // Null entries are skipped and the author is compared by its integer value: with uid 7 and
        // authors 7, 9, 7, the first and third posts are kept, in that order.
        if (post && post->author_user_id.integerValue() == uid) own.push_back(post);
    }
    return own;
}

// ---- lifecycle

void ZPMyworkViewController::viewDidLoad() {
    view()->setBackgroundColor(gfx::Color::fromRGB255(240, 240, 240));
    // The table takes the view's bounds only here at creation, and viewDidLayoutSubviews resizes
    // it on every layout.
    mainTable_ = std::make_shared<ui::TableView>(view()->bounds());
    // The controller is its own data source and delegate, so self() needs it to be held by a
    // shared_ptr already when the view loads.
    mainTable_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
    mainTable_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
    mainTable_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    first_gen_post::registerRowClasses(*mainTable_);
    view()->addSubview(mainTable_);

    // The empty-list picture starts hidden, and headerRefreshing shows it only when a refresh
    // leaves dataArray empty.
    const gfx::Image empty = gfx::Image::named(kMyworkEmptyPicture);
    indicationPic_ = std::make_shared<ui::ImageView>(empty);
    indicationPic_->setHidden(true);
    view()->addSubview(indicationPic_);

    // Both handlers hold the controller weakly through base::weakly, so the refresh controls
    // installed on the table do not keep it alive.
    refresh_ = first_gen_post::installRefresh(
        *mainTable_, base::weakly(self(), [](ZPMyworkViewController& vc) { vc.headerRefreshing(); }),
        base::weakly(self(), [](ZPMyworkViewController& vc) { vc.footerRefreshing(); }));

    setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) {
        nav->navigationBar()->setTranslucent(false);
        nav->setNavigationBarHidden(false, false);
    }
    // The comment box is built last, after the table and the picture are already in the view.
    makeInputBox();
}

void ZPMyworkViewController::viewDidLayoutSubviews() {
    if (mainTable_) mainTable_->setFrame(view()->bounds());
    if (indicationPic_) {
        const gfx::Size size = indicationPic_->image().size();
        // The picture is centred and then lifted 32 above centre: in a 320×568 view, a 200×150
        // picture is placed at x 60, y 177.
        indicationPic_->setFrame({(view()->bounds().width() - size.width) / 2, (view()->bounds().height() - size.height) / 2 - 32,
                                  size.width, size.height});
    }
    if (box_.box) {
        gfx::Rect frame = box_.box->frame();
        // Only the comment box's width follows the view; its height and position stay as they were
        // set elsewhere.
        frame.size.width = view()->bounds().width();
        box_.box->setFrame(frame);
    }
    // The bottom pin is applied only while the box is in a view hierarchy.
    if (box_.pin && box_.box && box_.box->superview()) box_.pin->apply();
}

void ZPMyworkViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Both observers capture a weak pointer, so a notification that arrives after the controller
    // is gone is ignored.
    auto weak = std::weak_ptr<ZPMyworkViewController>(self());
    auto& center = base::NotificationCenter::defaultCenter();
    keyboardShow_ = center.addObserver(ui::Keyboard::WillShowNotification, [weak](const base::Notification& n) {
        if (auto vc = weak.lock()) vc->keyboardWillShow(n);
    });
    keyboardHide_ = center.addObserver(ui::Keyboard::WillHideNotification, [weak](const base::Notification& n) {
        if (auto vc = weak.lock()) vc->keyboardWillHide(n);
    });
    // Every appearance empties the list and starts a fresh load, so coming back to the screen
    // always reloads from page 0.
    clickRefresh();
}

void ZPMyworkViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // This uses the same guard as clickRefresh, so a refresh already begun in viewWillAppear is
    // not begun a second time.
    if (!refresh_.header->isRefreshing()) refresh_.header->beginRefreshing();
}

void ZPMyworkViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    closeKeyboard();
    // Both tokens are reset here, and the next viewWillAppear sets them again.
    keyboardShow_ = {};
    keyboardHide_ = {};
}

// ---- loading

void ZPMyworkViewController::clickRefresh() {
    // The list is emptied and the table reloaded before the refresh begins, so the old rows vanish
    // at once rather than when the reply arrives.
    dataArray.clear();
    setMasksStale();
    mainTable_->reloadData();
    closeKeyboard();
    // A page still on its way belongs to the list just emptied: the refresh supersedes it.
    if (!refresh_.header->isRefreshing()) refresh_.header->beginRefreshing();
}

void ZPMyworkViewController::headerRefreshing() {
    // The ticket marks this request, and paging_ uses it to decide whether the reply still belongs
    // to the list.
    const auto ticket = paging_.refresh();
    // The first page is asked with "type" [4], while the pull-up request carries only "page" and
    // "mine".
    ZGBAPIHelper::callAPINamedWithHttpMethod(
        "list_my_article", "GET", myworkValue({{"page", 0}, {"type", nlohmann::ordered_json::array({4})}, {"mine", 0}}),
        DataTransform::Mapping::VerifedToMapping, base::weakly(self(), [ticket](ZPMyworkViewController& vc, const LegacyReply& reply) {
            auto posts = first_gen_post::postsOfReply(reply);
            // arrived returns false for a reply that is no longer current; then only the spinner
            // stops and the list is left as it is.
            if (!vc.paging_.arrived(ticket, posts.size())) {
                vc.refresh_.header->endRefreshing();
                return;
            }
            vc.dataArray.clear();
            vc.setMasksStale();
            // A stateOfRefresh above 0 means a pull-up has raised it since the last refresh. In
            // that case the table is first reloaded empty, and the counter goes back to 0 once the
            // new posts are shown.
            if (vc.stateOfRefresh > 0) vc.mainTable_->reloadData();
            // paging counts every replied post, but dataArray keeps only the user's own: a page of
            // 10 posts with 3 of them own counts as 10 yet shows 3 sections.
            vc.dataArray = ownPosts(posts, first_gen_post::signedInUid());
            vc.setMasksStale();
            vc.refresh_.header->endRefreshing();
            vc.mainTable_->reloadData();
            vc.stateOfRefresh = 0;
            // The empty picture shows only when the filtered list is empty, even if the page
            // itself held posts.
            vc.indicationPic_->setHidden(!vc.dataArray.empty());
        }),
        base::weakly(self(), [ticket](ZPMyworkViewController& vc, bool, const base::Error&) {
            // failed reports whether the ticket was still current. Only then is the list emptied
            // and the failure message shown; otherwise the spinner just stops.
            if (vc.paging_.failed(ticket)) {
                vc.networkFailed();
            } else {
                vc.refresh_.header->endRefreshing();
            }
        }));
}

void ZPMyworkViewController::footerRefreshing() {
    // The header is passed in so that paging_ can see whether a refresh is running.
    const auto ticket = paging_.nextPage(refresh_.header.get());
    if (!ticket) {
        // The first page or a page is on its way: this pull asks for nothing.
        refresh_.footer->endRefreshing();
        return;
    }
    // This counts pull-ups since the last refresh, and headerRefreshing reads it to decide on an
    // extra reload.
    stateOfRefresh += 1;
    mainTable_->reloadData();
    setMasksStale();
    ZGBAPIHelper::callAPINamedWithHttpMethod(
        "list_my_article", "GET", myworkValue({{"page", ticket->page}, {"mine", 0}}), DataTransform::Mapping::VerifedToMapping,
        base::weakly(self(), [ticket = *ticket](ZPMyworkViewController& vc, const LegacyReply& reply) {
            // A page asked before the latest refresh belongs to the list it replaced.
            if (!vc.paging_.isCurrent(ticket)) {
                vc.refresh_.footer->endRefreshing();
                return;
            }
            // Posts that are not a list make a failed page (asked again), not the end.
            if (!reply.response || !reply.response->result) {
                // The ticket is marked failed so the same page is asked again, and networkFailed
                // then empties the list.
                vc.paging_.failed(ticket);
                vc.networkFailed();
                return;
            }
            const auto replied = first_gen_post::postsOfReply(reply);
            // A page without posts is asked again by the next pull-up.
            vc.paging_.arrived(ticket, replied.size());
            // Any page that arrives hides the empty picture, even when none of its posts are the
            // user's own.
            vc.indicationPic_->setHidden(true);
            const auto posts = ownPosts(replied, first_gen_post::signedInUid());
            // Own posts are appended after those already shown, in reply order.
            vc.dataArray.insert(vc.dataArray.end(), posts.begin(), posts.end());
            vc.setMasksStale();
            vc.refresh_.footer->endRefreshing();
            vc.mainTable_->reloadData();
        }),
        base::weakly(self(), [ticket = *ticket](ZPMyworkViewController& vc, bool, const base::Error&) {
            // As in headerRefreshing, only a failure of the current ticket empties the list.
            if (vc.paging_.failed(ticket)) {
                vc.networkFailed();
            } else {
                vc.refresh_.footer->endRefreshing();
            }
        }));
}

// A failed page: the list is emptied and says so.
void ZPMyworkViewController::networkFailed() {
    // Both indicators are stopped, whichever pull asked for the page.
    refresh_.header->endRefreshing();
    refresh_.footer->endRefreshing();
    dataArray.clear();
    setMasksStale();
    mainTable_->reloadData();
    showMessage("网络访问失败");
}

// A failed like, comment or delete: the shown posts stay.
void ZPMyworkViewController::actionFailed() {
    refresh_.header->endRefreshing();
    refresh_.footer->endRefreshing();
    showMessage("网络访问失败");
}

// hud is held weakly, so the call receives whatever lock() yields, which is null once the
// container is gone.
void ZPMyworkViewController::showBusy() { hud_delegate::showHUD(hud.lock()); }

void ZPMyworkViewController::showMessage(const std::string& text) { hud_delegate::showHUDwithMessage(hud.lock(), text); }

// ---- rows

const std::vector<std::vector<int>>& ZPMyworkViewController::maskParsedListOfSection() {
    // The row kinds are worked out on first use after setMasksStale. After that, masks_ serves
    // every table callback until dataArray changes again.
    if (!masks_) masks_ = first_gen_post::rowKindsOfPosts(dataArray);
    return *masks_;
}

double ZPMyworkViewController::tableWidth() const {
    return mainTable_ ? mainTable_->bounds().width() : ui::Device::applicationFrame().width();
}

long ZPMyworkViewController::lineCountForTheme(const std::string& text) const {
    // Line counts are measured against the table's width, so they change whenever its bounds do.
    return first_gen_post::descriptionLineCount(text, tableWidth());
}

long ZPMyworkViewController::lineCountFotString(const std::string& text) const {
    return first_gen_post::commentLineCount(text, tableWidth());
}

// There is one section per post.
long ZPMyworkViewController::numberOfSectionsInTableView(ui::TableView&) { return static_cast<long>(dataArray.size()); }

long ZPMyworkViewController::numberOfRowsInSection(ui::TableView&, long section) {
    return first_gen_post::rowCountOf(maskParsedListOfSection(), section);
}

// The shared rows' heights; the all-comments link here is 30 high.
double ZPMyworkViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    const auto kind = first_gen_post::kindAt(maskParsedListOfSection(), indexPath.section, indexPath.row);
    // A row that has no kind in the masks gets zero height.
    if (!kind) return 0;
    return first_gen_post::sharedRowHeight(*kind, *dataArray[static_cast<size_t>(indexPath.section)],
                                           first_gen_post::tableRowMetrics(view()->bounds().width(), tableWidth(), 30));
}

std::shared_ptr<ui::TableViewCell> ZPMyworkViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                 const ui::IndexPath& indexPath) {
    const auto found = first_gen_post::kindAt(maskParsedListOfSection(), indexPath.section, indexPath.row);
    // A position without a kind gets a blank default cell, so the table still has a cell to show.
    if (!found) return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
    const int kind = *found;
    const auto section = static_cast<size_t>(indexPath.section);
    auto cell = tableView.dequeueReusableCellWithIdentifier(first_gen_post::rowIdentifier(kind), indexPath);
    auto layer = std::dynamic_pointer_cast<ZPSubLayerCell>(cell);
    // A dequeued cell that is not a sub-layer cell is returned unfilled and without wiring.
    if (!layer) return cell;
    // The section index is handed in so the row's buttons carry it as their tag, which postAt
    // later reads back.
    first_gen_post::fillRow(*layer, *dataArray[section], kind, static_cast<long>(section), self());

    auto weak = std::weak_ptr<ZPMyworkViewController>(self());
    // wire holds weak by reference only for this call. The closure it installs keeps its own copy
    // of weak, so the buttons never keep the controller alive.
    const auto wire = [&weak](ui::Button& button, void (ZPMyworkViewController::*action)(ui::Control&), const char* name) {
        first_gen_post::wire(button, [weak, action](ui::Control& c) {
            if (auto vc = weak.lock()) ((*vc).*action)(c);
        }, name);
    };
    // Each cell kind gets only the buttons it has: the main cell its topic link, the control cell
    // its five actions, and the linking cell its all-comments link.
    if (auto main = std::dynamic_pointer_cast<ZPSubLayerEliteMainCell>(layer)) wire(*main->goTopicDetailBtn, &ZPMyworkViewController::goThemeTouched, "goThemeTouched:");
    if (auto control = std::dynamic_pointer_cast<ZPSubLayerControlCell>(layer)) {
        wire(*control->praiseBtn, &ZPMyworkViewController::praisesTouched, "praisesTouched:");
        wire(*control->commentBtn, &ZPMyworkViewController::commentsTouched, "commentsTouched:");
        wire(*control->shareBtn, &ZPMyworkViewController::sharesTouched, "sharesTouched:");
        wire(*control->moreBtn, &ZPMyworkViewController::moresTouched, "moresTouched:");
        wire(*control->deleteBtn, &ZPMyworkViewController::deleteTouched, "deleteTouched:");
    }
    if (auto linking = std::dynamic_pointer_cast<ZPSubLayerLinkingCell>(layer)) {
        wire(*linking->moreBtn, &ZPMyworkViewController::detailCommentTouched, "detailCommentTouched:");
    }
    return cell;
}

// Selecting a row does nothing except close the keyboard.
void ZPMyworkViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { closeKeyboard(); }

void ZPMyworkViewController::scrollViewWillBeginDragging(ui::ScrollView& scrollView) {
    // Only drags of the post table close the keyboard; drags of any other scroll view are ignored.
    if (&scrollView == mainTable_.get()) closeKeyboard();
}
