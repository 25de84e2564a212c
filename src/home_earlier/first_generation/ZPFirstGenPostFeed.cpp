/*
 * Shows a feed of posts as a table in which each post is one section, and its rows are the kinds
 * decoded from the post's row mask ORed with any inserted-row bits a subclass adds. The
 * per-section kind lists are built lazily into masks_ and reused by row counts, heights, cells and
 * selection until setMasksStale drops them, so every change to dataArray must be followed by
 * setMasksStale. Description and comment line counts are memoised per text and width. viewDidLoad
 * builds the table, the comment box and the refresh controls, and starts the first load before the
 * feed becomes the table's data source. Cell buttons reach the feed's actions through weak
 * pointers, so cells never keep the feed alive.
 */
#include "home_earlier/first_generation/ZPFirstGenPostFeed.h"

#include <algorithm>
#include <cmath>

#include "kit/HUDDelegate.h"
#include "kit/UITapGestureRecognizerForUser.h"
#include "kit/ZPVidOraVCProtocol.h"
#include "model/AppState.h"
#include "model/LegacyRecords.h"
#include "platform/base/Log.h"
#include "platform/base/Weak.h"
#include "platform/gfx/AttributedString.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LayoutHelpers.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "posts/FirstGenPostRows.h"
#include "posts/ZPSubLayerCells.h"

namespace {

// Kinds 5 to 9 are the comment rows. For example, kind 7 passes and kind 10 (show-all) does not,
// so only comment rows open the post detail on selection.
bool feedIsCommentKind(int kind) { return kind >= 5 && kind <= 9; }

}  // namespace

ZPFirstGenPostFeed::ZPFirstGenPostFeed(Settings settings) : settings_(settings) {}
ZPFirstGenPostFeed::~ZPFirstGenPostFeed() = default;

// shared_from_this requires that the feed is already owned by a std::shared_ptr; every lifecycle
// method below relies on this cast.
std::shared_ptr<ZPFirstGenPostFeed> ZPFirstGenPostFeed::feedSelf() {
    return std::static_pointer_cast<ZPFirstGenPostFeed>(shared_from_this());
}

// ---- lifecycle

void ZPFirstGenPostFeed::viewDidLoad() {
    view()->setBackgroundColor(gfx::Color::fromRGB255(239, 239, 244));
    // The table starts at the view's bounds; viewDidLayoutSubviews keeps it matched as the view
    // resizes.
    mainTable_ = std::make_shared<ui::TableView>(view()->bounds());
    mainTable_->setBackgroundColor(gfx::Color::fromRGB255(239, 239, 244));
    mainTable_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // Both the shared row classes and the subclass's inserted rows must be registered before any
    // dequeue by identifier in cellForRowAtIndexPath.
    first_gen_post::registerRowClasses(*mainTable_);
    registerInsertedRows(*mainTable_);
    view()->addSubview(mainTable_);
    // The box is built after the table is added, so anything it places in the view sits above the
    // table.
    makeCommentBox();
    // This starts the first refresh before the data source is set; the table asks for rows only
    // once the data source is set just below.
    setupRefresh();
    mainTable_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(feedSelf()));
    mainTable_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(feedSelf()));
}

void ZPFirstGenPostFeed::viewDidLayoutSubviews() {
    if (mainTable_) mainTable_->setFrame(view()->bounds());
    // Only the width follows the view; the box keeps the height and position set by the keyboard
    // handlers.
    if (box_.box) {
        gfx::Rect frame = box_.box->frame();
        frame.size.width = view()->bounds().width();
        box_.box->setFrame(frame);
    }
    // The bottom pin is re-applied after each layout pass so the box stays against the bottom or
    // the keyboard.
    if (box_.pin) box_.pin->apply();
}

void ZPFirstGenPostFeed::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // A page of a container lives under the container's bar. Opened alone on a stack whose
    // last screen hid the bar (the featured tab's root does), it would start under the status
    // bar with no way back: it shows the bar, with its title.
    if (auto nav = navigationController(); nav && parentViewController() == nav) {
        navigationItem().setTitle(settings_.titleAlone);
        nav->setNavigationBarHidden(false, animated);
    }
    // Without this setting, no keyboard observers are added here and the box moves only when
    // someone else calls keyboardWillShow/Hide.
    if (!settings_.subscribesKeyboard) return;
    // The observer blocks hold the feed weakly, so the notification centre never keeps a closed
    // page alive.
    auto weak = std::weak_ptr<ZPFirstGenPostFeed>(feedSelf());
    auto& center = base::NotificationCenter::defaultCenter();
    keyboardShow_ = center.addObserver(ui::Keyboard::WillShowNotification, [weak](const base::Notification& n) {
        if (auto feed = weak.lock()) feed->keyboardWillShow(n);
    });
    keyboardHide_ = center.addObserver(ui::Keyboard::WillHideNotification, [weak](const base::Notification& n) {
        if (auto feed = weak.lock()) feed->keyboardWillHide(n);
    });
}

void ZPFirstGenPostFeed::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // Emptying both tokens is the counterpart of the subscription made on appearing; it runs
    // whether or not the feed subscribed.
    keyboardShow_ = {};
    keyboardHide_ = {};
}

void ZPFirstGenPostFeed::setupRefresh() {
    // A pull-down calls headerRefreshing (and so the subclass's dataConfiguration); a pull-up
    // calls footerRefreshing. Both are bound weakly to the feed.
    auto controls = first_gen_post::installRefresh(
        *mainTable_, base::weakly(feedSelf(), [](ZPFirstGenPostFeed& feed) { feed.headerRefreshing(); }),
        base::weakly(feedSelf(), [](ZPFirstGenPostFeed& feed) { feed.footerRefreshing(); }));
    header_ = controls.header;
    footer_ = controls.footer;
    // This loads the first page as soon as the view exists.
    header_->beginRefreshing();
}

// The null checks let this run before the view has loaded. dataArray is left as it was, so the
// reload redraws the posts already shown.
void ZPFirstGenPostFeed::networkFailed() {
    if (header_) header_->endRefreshing();
    if (footer_) footer_->endRefreshing();
    if (mainTable_) mainTable_->reloadData();
    showMessage("网络访问失败");
}

void ZPFirstGenPostFeed::clickRefresh() {
    closeKeyboard();
    if (!header_ || !footer_) return;
    // This rejects a second load while either end is still loading, which keeps at most one
    // request running from this path.
    if (header_->isRefreshing() || footer_->isRefreshing()) {
        base::Log::line("正在刷新，返回无效操作");
        return;
    }
    header_->beginRefreshing();
}

void ZPFirstGenPostFeed::showMessage(const std::string& text) { hud_delegate::showHUDwithMessage(hud.lock(), text); }

void ZPFirstGenPostFeed::showBusy() { hud_delegate::showHUD(hud.lock()); }

std::shared_ptr<Result> ZPFirstGenPostFeed::postAt(int64_t section) const {
    // Negative or past-the-end sections give null; for example, with 3 posts, section 3 returns
    // nullptr.
    if (section < 0 || static_cast<size_t>(section) >= dataArray.size()) return nullptr;
    return dataArray[static_cast<size_t>(section)];
}

std::optional<long> ZPFirstGenPostFeed::sectionOf(const std::shared_ptr<Result>& post) const {
    // The match is by pointer identity, not by post id. A post that moved from section 2 to 0
    // after a refresh reports 0, and a replaced record reports nothing.
    const auto at = std::find(dataArray.begin(), dataArray.end(), post);
    if (!post || at == dataArray.end()) return std::nullopt;
    return static_cast<long>(at - dataArray.begin());
}

// ---- row kinds

unsigned ZPFirstGenPostFeed::maskOfPasteObjcetContentByResultData(const Result* post) { return ZPSubLayerCell::postRowMask(post); }

// Bits 0 to 10 come from the post and bits 11 and up from the subclass; the two ranges are ORed.
unsigned ZPFirstGenPostFeed::maskOfPasteObjcetContentByResultData(const Result* post, long section) const {
    return maskOfPasteObjcetContentByResultData(post) | insertedRowsMask(section);
}

// The row count is the number of kinds the mask decodes to.
long ZPFirstGenPostFeed::numberOfRowsByResultDataWithMask(unsigned mask) {
    return static_cast<long>(ZPSubLayerCell::rowKindsOfMask(mask).size());
}

long ZPFirstGenPostFeed::numberOfRowsByResultData(const Result* post, long section) const {
    return numberOfRowsByResultDataWithMask(maskOfPasteObjcetContentByResultData(post, section));
}

std::vector<int> ZPFirstGenPostFeed::kindOfRowsInSectionByMask(unsigned mask) { return ZPSubLayerCell::rowKindsOfMask(mask); }

const std::vector<std::vector<int>>& ZPFirstGenPostFeed::maskParsedListOfSection() {
    // The lists are rebuilt only after setMasksStale. maskBuilds_ counts the rebuilds, so repeated
    // height queries can be checked against it.
    if (!masks_) {
        ++maskBuilds_;
        masks_ = first_gen_post::rowKindsOfPosts(dataArray, [this](long section) { return insertedRowsMask(section); });
    }
    return *masks_;
}

double ZPFirstGenPostFeed::heightForString(const std::string& text, double width, const SubLayerTextAttributes& attributes) {
    return ZPSubLayerCell::textHeight(text, static_cast<float>(width), attributes);
}

double ZPFirstGenPostFeed::tableWidth() const {
    return mainTable_ ? mainTable_->bounds().width() : ui::Device::applicationFrame().width();
}

// The counts are kept between queries: the table asks for the same texts again and again.
long ZPFirstGenPostFeed::keptLineCount(const std::string& text, bool description) {
    // Width is part of the key, so a new table width measures each text again. Nothing here
    // removes entries.
    const double width = tableWidth();
    auto key = std::make_tuple(text, width, description);
    auto found = lineCounts_.find(key);
    if (found != lineCounts_.end()) return found->second;
    const long lines = description ? first_gen_post::descriptionLineCount(text, width) : first_gen_post::commentLineCount(text, width);
    lineCounts_.emplace(std::move(key), lines);
    return lines;
}

long ZPFirstGenPostFeed::lineCountForTheme(const std::string& text) { return keptLineCount(text, true); }

long ZPFirstGenPostFeed::lineCountFotString(const std::string& text) { return keptLineCount(text, false); }

double ZPFirstGenPostFeed::heightOfKind(int kind, long section) {
    auto post = postAt(section);
    // A section without a post has height 0. Inserted kinds above show-all take their height from
    // the subclass.
    if (!post) return 0;
    if (kind > kKindShowAll) return insertedRowHeight(kind);
    first_gen_post::RowMetrics metrics;
    // Row layout uses the view's width, while the line-count callbacks measure at tableWidth
    // through the cache.
    metrics.viewWidth = view()->bounds().width();
    metrics.showAllHeight = settings_.linkingRowHeight;
    metrics.descriptionLines = [this](const std::string& text) { return lineCountForTheme(text); };
    metrics.commentLines = [this](const std::string& text) { return lineCountFotString(text); };
    return first_gen_post::sharedRowHeight(kind, *post, metrics);
}

// ---- table

long ZPFirstGenPostFeed::numberOfSectionsInTableView(ui::TableView&) { return static_cast<long>(dataArray.size()); }

long ZPFirstGenPostFeed::numberOfRowsInSection(ui::TableView&, long section) {
    // The count reads the cached kind list for the section, the same list the height and cell
    // queries use.
    return first_gen_post::rowCountOf(maskParsedListOfSection(), section);
}

double ZPFirstGenPostFeed::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    const auto kind = first_gen_post::kindAt(maskParsedListOfSection(), indexPath.section, indexPath.row);
    // An index path outside the kind lists gets height 0 instead of failing.
    return kind ? heightOfKind(*kind, indexPath.section) : 0;
}

void ZPFirstGenPostFeed::fillMainRow(ZPSubLayerEliteMainCell& main, const Result& post, long section) {
    // In this mode the mark comes from isRecommended and the date shows only on the signed-in
    // user's own posts. For example, signed-in uid 42 on a post by 42 shows the date, and on a
    // post by 7 it does not.
    if (settings_.dateOnOwnPostsOnly) {
        main.setRecommand(isRecommended(section));
        main.setDisplayDateTime(first_gen_post::signedInUid() == post.author_user_id.integerValue());
    } else {
        // In the other mode every main row shows the date and none shows the mark.
        main.setRecommand(false);
        main.setDisplayDateTime(true);
    }
}

std::shared_ptr<ui::TableViewCell> ZPFirstGenPostFeed::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                             const ui::IndexPath& indexPath) {
    const auto found = first_gen_post::kindAt(maskParsedListOfSection(), indexPath.section, indexPath.row);
    // A position outside the kind lists still gets a plain, empty cell, because the table needs a
    // cell for every row it asked for.
    if (!found) return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
    const int kind = *found;
    const auto section = static_cast<size_t>(indexPath.section);
    if (kind > kKindShowAll) {
        // A subclass that gives no cell for its kind gets an empty placeholder instead.
        auto inserted = insertedRowCell(tableView, indexPath, kind);
        return inserted ? inserted : std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "");
    }
    auto cell = tableView.dequeueReusableCellWithIdentifier(first_gen_post::rowIdentifier(kind), indexPath);
    auto layer = std::dynamic_pointer_cast<ZPSubLayerCell>(cell);
    // A dequeued cell that is not a sub-layer cell is returned unfilled and unwired.
    if (!layer) return cell;
    // Finding a kind implies the section is inside dataArray, provided the kind lists were made
    // stale whenever dataArray changed.
    const auto& post = dataArray[section];
    auto weak = std::weak_ptr<ZPFirstGenPostFeed>(feedSelf());
    // The main row keeps its download button as the user left it; the recommendation and date are the feed's own.
    first_gen_post::fillRow(*layer, *post, kind, static_cast<long>(section), feedSelf(), [&](ZPSubLayerEliteMainCell& main) {
        fillMainRow(main, *post, static_cast<long>(section));
    });
    auto main = std::dynamic_pointer_cast<ZPSubLayerEliteMainCell>(layer);
    // Each button calls a feed member through a weak pointer; if the feed is gone, the tap does
    // nothing.
    const auto wire = [&weak](ui::Button& button, void (ZPFirstGenPostFeed::*action)(ui::Control&), const char* name) {
        first_gen_post::wire(button, [weak, action](ui::Control& c) {
            if (auto feed = weak.lock()) ((*feed).*action)(c);
        }, name);
    };
    if (main) {
        // The tap carries the author's id, which showUserCenterGo reads back from tap.user_id.
        first_gen_post::attachAuthorTap(*main, post->author_user_id.integerValue(), [weak](UITapGestureRecognizerForUser& tap) {
            if (auto feed = weak.lock()) feed->showUserCenterGo(tap);
        });
        wire(*main->goTopicDetailBtn, &ZPFirstGenPostFeed::goThemeTouched, "goThemeTouched:");
    }
    if (auto control = std::dynamic_pointer_cast<ZPSubLayerControlCell>(layer)) {
        wire(*control->praiseBtn, &ZPFirstGenPostFeed::praisesTouched, "praisesTouched:");
        wire(*control->commentBtn, &ZPFirstGenPostFeed::commentsTouched, "commentsTouched:");
        wire(*control->shareBtn, &ZPFirstGenPostFeed::sharesTouched, "sharesTouched:");
        // All four more-buttons open the same menu; the button's tag selects the post.
        for (auto* more : {control->moreBtn.get(), control->moresBtn.get(), control->moreArticleBtn.get(), control->moreMineBtn.get()}) {
            wire(*more, &ZPFirstGenPostFeed::moresTouched, "moresTouched:");
        }
        wire(*control->deleteBtn, &ZPFirstGenPostFeed::deleteTouched, "deleteTouched:");
    }
    if (auto linking = std::dynamic_pointer_cast<ZPSubLayerLinkingCell>(layer)) {
        // Both linking buttons open the post detail.
        wire(*linking->moreBtn, &ZPFirstGenPostFeed::detailCommentTouched, "detailCommentTouched:");
        wire(*linking->moreDetailCommentBtn, &ZPFirstGenPostFeed::detailCommentTouched, "detailCommentTouched:");
    }
    return cell;
}

void ZPFirstGenPostFeed::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    // The keyboard closes on every tap, including when selection opens nothing.
    closeKeyboard();
    if (!settings_.selectionOpens) return;
    const auto found = first_gen_post::kindAt(maskParsedListOfSection(), indexPath.section, indexPath.row);
    if (!found) return;
    const int kind = *found;
    // Inserted kinds go to the subclass. Show-all and the main, description, button and liker
    // kinds open nothing here.
    if (kind > kKindShowAll) insertedRowSelected(kind, indexPath.section);
    if (feedIsCommentKind(kind)) zp_vidora_vc::jumpListDetailWithVidOraData(delegate, postAt(indexPath.section));
}

void ZPFirstGenPostFeed::scrollViewWillBeginDragging(ui::ScrollView& scrollView) {
    // Only drags of the feed's own table close the keyboard; other scroll views are ignored.
    if (&scrollView == mainTable_.get()) closeKeyboard();
}
