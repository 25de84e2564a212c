/*
 * Shows one post on a screen with two sections: section 0 holds the post's first-generation rows
 * (picture, description, buttons, likers) and section 1 holds its comments as ZPDetailCommentCell
 * rows. Setting the post clears the comment list and fetches "show_article", whose comment list
 * refills dataArray. Row heights come from line counts measured with the same attributes the rows
 * draw with. A KeyBoardView comment bar follows the keyboard through notification observers and
 * sends "add_comment" to the reply target in currnetToUserID and currentToCommentID, which
 * blankAreaTouchDown resets to 0. The control row's buttons lead to like, comment, share and a
 * menu that offers delete for the signed-in author's own post and reports otherwise.
 */
#include "posts/ZPVidOraDetailVC.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "kit/ShareSheet.h"
#include "kit/HUDDelegate.h"
#include "kit/ListEndNote.h"
#include "model/AppState.h"
#include "model/DataTransform.h"
#include "model/LegacyRecords.h"
#include "model/ServiceAddress.h"
#include "model/ZPPersonLoginInfo.h"
#include "kit/Helper.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/Text.h"
#include "platform/base/Weak.h"
#include "platform/ext/Analytics.h"
#include "platform/ext/Sharing.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PictureFetch.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextView.h"
#include "posts/FirstGenPostActions.h"
#include "posts/FirstGenPostRows.h"
#include "posts/ZPSubLayerCells.h"
#include "service/JsonTransform.h"
#include "service/ServiceError.h"
#include "service/ZGBAPIHelper.h"

namespace {

// Height of the comment bar. It places the bar at the bottom of the view and, when the keyboard
// shows, just above it.
constexpr double kFirstDetailBarHeight = 35;

// The request's parameters: one "value" holding the object as JSON text.
nlohmann::json firstDetailValue(const nlohmann::json& object) { return {{"value", jSOnStringUTF8(object)}}; }

// Used both to tell whether the post is the signed-in user's own and as the user id sent with a
// delete.
int64_t firstDetailSignedInUid() { return first_gen_post::signedInUid(); }

}  // namespace

ZPVidOraDetailVC::ZPVidOraDetailVC() = default;

ZPVidOraDetailVC::~ZPVidOraDetailVC() = default;

// Needs the screen to be owned by a shared_ptr already, because shared_from_this fails otherwise.
// The data source, delegates, observers and callbacks all get the screen through this.
std::shared_ptr<ZPVidOraDetailVC> ZPVidOraDetailVC::self() {
    return std::static_pointer_cast<ZPVidOraDetailVC>(shared_from_this());
}

// Accepts "currentVidOra" as a shared_ptr<Result>, or "vidOra_id" as an integer or a decimal
// string. It returns false for any other key, a wrong type, an empty string or trailing
// characters. For example, "42" gives a new post with id 42, while "42a" is rejected because
// strtoll stops at 'a'.
bool ZPVidOraDetailVC::setValueForKey(const std::string& key, const std::any& value) {
    if (key == "currentVidOra") {
        const auto* post = std::any_cast<std::shared_ptr<Result>>(&value);
        if (!post) return false;
        setCurrentVidOra(*post);
        return true;
    }
    if (key != "vidOra_id") return false;
    int64_t id = 0;
    if (!ui::anyValue(value, id)) {
        const auto* text = std::any_cast<std::string>(&value);
        if (!text || text->empty()) return false;
        char* end = nullptr;
        id = std::strtoll(text->c_str(), &end, 10);
        if (*end != '\0') return false;
    }
    // Only xx_id is set on this post, and that is all dataLoading reads from it.
    auto post = std::make_shared<Result>();
    post->xx_id = LegacyValue(id);
    setCurrentVidOra(post);
    return true;
}

// Line breaks are stripped, so the comment that is sent is a single line.
void ZPVidOraDetailVC::setInputerContent(const std::string& text) { inputerContent_ = ZPSubLayerCell::withoutLineBreaks(text); }

// Clearing maskParsed_ makes the section-0 row kinds get worked out again for the new post. The
// reload then drops the old comments and fetches the new ones.
void ZPVidOraDetailVC::setCurrentVidOra(const std::shared_ptr<Result>& post) {
    currentVidOra_ = post;
    maskParsed_ = false;
    reloadCurrentVidOra();
}

// ---- lifecycle

void ZPVidOraDetailVC::viewDidLoad() {
    // Order matters here. The table gets this screen as its data source and delegate, and every
    // row class is registered before any row is dequeued. Then the keyboard observers are set up
    // and the bar is made; it does not take focus while the view has no window.
    setTitle("贴贴详情");
    view()->setBackgroundColor(gfx::Color::white());
    mainTable_ = std::make_shared<ui::TableView>(view()->bounds());
    mainTable_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
    mainTable_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
    first_gen_post::registerRowClasses(*mainTable_);
    mainTable_->registerClass<ZPDetailCommentCell>(ZPDetailCommentCell::kReuseIdentifier);
    view()->addSubview(mainTable_);
    contentDisp = std::make_shared<ui::Label>();
    contentDisp->setHidden(true);
    view()->addSubview(contentDisp);
    registerKeyboardObservers();
    makeCommentBar("添加评论");
    // A non-zero recordPositionY restores an earlier scroll position.
    if (recordPositionY != 0) mainTable_->setContentOffset({0, recordPositionY});
}

// While the bar is not being edited, it stays pinned to the bottom at full width. While it is
// being edited, the keyboard animations own its y.
void ZPVidOraDetailVC::viewDidLayoutSubviews() {
    if (mainTable_) mainTable_->setFrame(view()->bounds());
    if (key && !key->textView()->isFirstResponder()) {
        gfx::Rect frame = key->frame();
        frame.origin.y = view()->bounds().height() - frame.height();
        frame.size.width = view()->bounds().width();
        key->setFrame(frame);
    }
}

// Hides the tab bar, shows the navigation bar and clears the "backFromCamera" setting each time
// the screen appears.
void ZPVidOraDetailVC::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    Helper::setUserDefaultValue(false, "backFromCamera");
    if (auto tabs = AppState::shared().myTabController.lock()) tabs->tabBar()->setHidden(true);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

void ZPVidOraDetailVC::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // The next appearance shows the fresh list.
    if (currentVidOra_) reloadCurrentVidOra();
}

// ---- loading

void ZPVidOraDetailVC::reloadCurrentVidOra() {
    // The comments are emptied first, so the table shows none until the reply arrives. With no
    // post set, the list stays empty.
    dataArray.clear();
    if (currentVidOra_) dataLoading();
}

// Sends a GET for the post's article with {"value": "{\"article_id\":id}"}. The list is replaced
// only when the reply carries result_article with a comment_list, and null entries are skipped.
// When listsCutTo is 5 and 5 comments came back, a note is put as the table footer; otherwise the
// footer is removed.
void ZPVidOraDetailVC::dataLoading() {
    ZGBAPIHelper::callAPINamedWithHttpMethod(
        "show_article", "GET", firstDetailValue({{"article_id", currentVidOra_->xx_id.integerValue()}}),
        DataTransform::Mapping::ForArticle, base::weakly(self(), [](ZPVidOraDetailVC& vc, const LegacyReply& reply) {
            const auto& envelope = reply.response;
            bool cut = false;
            if (envelope && envelope->result_article && envelope->result_article->comment_list) {
                vc.dataArray.clear();
                const auto& comments = *envelope->result_article->comment_list;
                for (const auto& comment : comments) {
                    if (comment) vc.dataArray.push_back(comment);
                }
                // The reply held more than could be read: these are the first of the comments.
                cut = reply.listsCutTo > 0 && comments.size() >= reply.listsCutTo;
            }
            // Before viewDidLoad there is no table, so a reply that arrives early only fills
            // dataArray.
            if (!vc.mainTable_) return;
            vc.mainTable_->reloadData();
            vc.mainTable_->setTableFooterView(cut ? listEndNote(vc.mainTable_->bounds().width(), kCommentsCutNote)
                                                  : nullptr);
        }),
        base::weakly(self(), [](ZPVidOraDetailVC& vc, bool, const base::Error& error) {
            // Every error other than a reply that is too large goes through networkFailed.
            if (!ServiceError::isReplyTooLarge(error)) return vc.networkFailed();
            // Too large to read even with its comments cut: the same at every try, so said so.
            if (vc.mainTable_) vc.mainTable_->reloadData();
            vc.hidHUD();
            vc.showHUDmessage(std::string(kReplyTooLargeText));
        }));
}

// Reloads the table with whatever dataArray holds, replaces the activity overlay with a short
// failure message.
void ZPVidOraDetailVC::networkFailed() {
    if (mainTable_) mainTable_->reloadData();
    hidHUD();
    showHUDmessage(std::string("网络访问失败"));
}

// Any current overlay is hidden at once and replaced. A nullopt text gives an activity overlay
// that stays until hidHUD. A text is shown, then hides itself after 1.2 s and is removed from the
// view.
void ZPVidOraDetailVC::showHUDmessage(const std::optional<std::string>& text) {
    if (localHud_) localHud_->hide(false);
    localHud_ = std::make_shared<ui::ProgressHUD>(view()->bounds());
    localHud_->setRemoveFromSuperViewOnHide(true);
    view()->addSubview(localHud_);
    if (text) {
        localHud_->setMode(ui::ProgressHUDMode::Text);
        localHud_->setLabelText(*text);
        localHud_->show(false);
        localHud_->hide(true, 1.2);
    } else {
        localHud_->show(true);
    }
}

// Hides the overlay with animation and drops the pointer. It does nothing when there is no
// overlay.
void ZPVidOraDetailVC::hidHUD() {
    if (!localHud_) return;
    localHud_->hide(true);
    localHud_.reset();
}

// ---- section 0 rows

unsigned ZPVidOraDetailVC::maskOfPasteObjcetContentByResultData(const Result* post) {
    // Bits 0 (picture) and 3 (buttons) are always set, bit 2 when there is a description and bit 4
    // when there are likers. Comments live in section 1, so no comment bits are set. For example,
    // a description plus two likers gives 0b11101: row kinds {0,2,3,4}, four rows.
    if (!post) return 0;
    unsigned mask = (1u << 0) | (1u << 3);
    if (!post->xx_description.stringValue().empty()) mask |= 1u << 2;
    if (post->liked_user && !post->liked_user->empty()) mask |= 1u << 4;
    return mask;
}

// One row per set bit.
long ZPVidOraDetailVC::numberOfRowsByResultDataWithMask(unsigned mask) { return static_cast<long>(kindOfRowsInSectionByMask(mask).size()); }

std::vector<int> ZPVidOraDetailVC::kindOfRowsInSectionByMask(unsigned mask) { return ZPSubLayerCell::rowKindsOfMask(mask); }

// The mask is always worked out again, but the cached row kinds change only while maskParsed_ is
// false. That is why a change to the post must clear maskParsed_ first.
unsigned ZPVidOraDetailVC::sectionZeroMask() {
    const unsigned mask = maskOfPasteObjcetContentByResultData(currentVidOra_.get());
    if (!maskParsed_) {
        maskParseOfSection0_ = kindOfRowsInSectionByMask(mask);
        maskParsed_ = true;
    }
    return mask;
}

// Falls back to the application frame before viewDidLoad has made the table.
double ZPVidOraDetailVC::tableWidth() const {
    return mainTable_ ? mainTable_->bounds().width() : ui::Device::applicationFrame().width();
}

// The description is measured through first_gen_post::descriptionLineCount at the full table
// width.
long ZPVidOraDetailVC::lineCountForTheme(const std::string& text) const {
    return first_gen_post::descriptionLineCount(text, tableWidth());
}

// The comments here are the detail's own rows: 81 narrower than the table, "谢谢" measures a line.
long ZPVidOraDetailVC::lineCountFotString(const std::string& text) const {
    // For example, a 375-wide table measures comments at 294.
    const double width = tableWidth() - 81;
    return ZPSubLayerCell::lineCount(text, "谢谢", width, ZPDetailCommentCell::commentStringAttributes());
}

// ---- table

long ZPVidOraDetailVC::numberOfSectionsInTableView(ui::TableView&) { return 2; }

// Section 0 has as many rows as the mask has set bits. Section 1 has one row per comment.
long ZPVidOraDetailVC::numberOfRowsInSection(ui::TableView&, long section) {
    if (section == 0) return numberOfRowsByResultDataWithMask(sectionZeroMask());
    return static_cast<long>(dataArray.size());
}

double ZPVidOraDetailVC::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    if (indexPath.section == 0) {
        // Every query works the mask out again, so it always follows the current post.
        maskParsed_ = false;
        sectionZeroMask();
        if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= maskParseOfSection0_.size()) return 0;
        switch (maskParseOfSection0_[static_cast<size_t>(indexPath.row)]) {
            case 0: return view()->bounds().width() + 64;
            case 1: return 32;
            // A kind of 2 exists only when the mask came from a non-null post, since a null post
            // gives mask 0 and no kinds. So currentVidOra_ is set here.
            case 2: return static_cast<double>(lineCountForTheme(currentVidOra_->xx_description.stringValue())) * 19.5 + 9;
            default: return 45;
        }
    }
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= dataArray.size()) return 0;
    const auto& comment = *dataArray[static_cast<size_t>(indexPath.row)];
    return static_cast<double>(lineCountFotString(comment.content.stringValue())) * 27.5 + 36;
}

// Section 1 dequeues a detail comment row and fills it only for a valid index. In section 0, a row
// beyond the cached kinds falls back to kind 0. The identifier's kind is clamped to 0–4; the mask
// only ever yields 0, 2, 3 or 4.
std::shared_ptr<ui::TableViewCell> ZPVidOraDetailVC::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                          const ui::IndexPath& indexPath) {
    if (indexPath.section == 1) {
        auto cell = tableView.dequeueReusableCellWithIdentifier(ZPDetailCommentCell::kReuseIdentifier, indexPath);
        auto comment = std::dynamic_pointer_cast<ZPDetailCommentCell>(cell);
        if (comment && indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < dataArray.size()) {
            comment->commentCellConfiguration(*dataArray[static_cast<size_t>(indexPath.row)]);
        }
        return cell;
    }
    sectionZeroMask();
    const size_t row = static_cast<size_t>(std::max(0L, indexPath.row));
    const int kind = row < maskParseOfSection0_.size() ? maskParseOfSection0_[row] : 0;
    auto cell = tableView.dequeueReusableCellWithIdentifier(first_gen_post::rowIdentifier(std::clamp(kind, 0, 4)), indexPath);
    auto layer = std::dynamic_pointer_cast<ZPSubLayerCell>(cell);
    if (!layer || !currentVidOra_) return cell;
    // Set once: a change redraws the table, which must not happen while it asks for a row.
    if ((kind == 3 || kind == 4) && !(tableView.separatorColor() == gfx::Color::clear())) {
        tableView.setSeparatorColor(gfx::Color::clear());
    }
    // A liker row is given this screen only once, the first time it has none, so it can push a
    // liker's centre.
    if (auto liked = std::dynamic_pointer_cast<ZPSubLayerLikedCell>(layer); liked && !liked->superVC()) {
        liked->setSuperViewController(self());
    }
    layer->cellConfigurationWithResult(*currentVidOra_);
    // Tag 0 is this post's section. moreSelectAction later reads it back as listOpIndex.
    layer->changeTags(0);
    if (auto control = std::dynamic_pointer_cast<ZPSubLayerControlCell>(layer)) {
        // The button actions hold the screen weakly. The screen owns the table, which owns the row
        // and its buttons, so a strong hold would keep them alive together.
        auto weak = std::weak_ptr<ZPVidOraDetailVC>(self());
        // Captures weak by reference, which is fine because wire runs right away. The action it
        // installs takes its own copy.
        const auto wire = [&weak](ui::Button& button, void (ZPVidOraDetailVC::*action)(ui::Control&), const char* name) {
            first_gen_post::wire(button, [weak, action](ui::Control& c) {
                if (auto vc = weak.lock()) ((*vc).*action)(c);
            }, name);
        };
        wire(*control->praiseBtn, &ZPVidOraDetailVC::praisesTouched, "praisesTouched:");
        wire(*control->commentBtn, &ZPVidOraDetailVC::commentsTouched, "commentsTouched:");
        wire(*control->shareBtn, &ZPVidOraDetailVC::sharesTouched, "sharesTouched:");
        // The delete button asks through the same menu as "更多".
        wire(*control->moreBtn, &ZPVidOraDetailVC::moreSelectAction, "moreSelectAction:");
        wire(*control->deleteBtn, &ZPVidOraDetailVC::moreSelectAction, "moreSelectAction:");
    }
    return cell;
}

// Tapping section 0 only clears the reply target. Tapping a comment clears the target if the bar
// is open, and sends a user who is not signed in to login. Otherwise it aims the next comment at
// that comment and its author, and shows "回复 name" as the hint.
void ZPVidOraDetailVC::didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (indexPath.section == 0) {
        blankAreaTouchDown();
        return;
    }
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= dataArray.size()) return;
    if (inputBoxPoped) {
        blankAreaTouchDown();
        return;
    }
    if (!AppState::shared().myPersonLoginInfo) {
        loginForComment();
        return;
    }
    const auto& comment = *dataArray[static_cast<size_t>(indexPath.row)];
    currnetToUserID = comment.author_id.integerValue();
    currentToCommentID = comment.comment_id.integerValue();
    // Observers are registered again because a keyboard hide removes the bar, and this path may
    // create a new one.
    registerKeyboardObservers();
    const std::string hint = "回复 " + comment.author.stringValue();
    if (!key) {
        makeCommentBar(hint);
    } else {
        key->textLable()->setText(hint);
    }
}

// Dragging the list ends editing and turns a pending reply back into a plain comment.
void ZPVidOraDetailVC::scrollViewWillBeginDragging(ui::ScrollView&) {
    endBarEditing();
    blankAreaTouchDown();
}

// Zeros mean a plain comment on the post; submitComment sends them as to_uid and to_comment_id.
void ZPVidOraDetailVC::blankAreaTouchDown() {
    currnetToUserID = 0;
    currentToCommentID = 0;
}

// ---- comment bar

void ZPVidOraDetailVC::registerKeyboardObservers() {
    // One registration per notification: registering again replaces the earlier one, so the
    // bar never moves twice for one keyboard change.
    auto weak = std::weak_ptr<ZPVidOraDetailVC>(self());
    auto& center = base::NotificationCenter::defaultCenter();
    // The returned registrations are kept in keyboardShow_ and keyboardHide_. The handlers reach
    // the screen only through a weak pointer.
    keyboardShow_ = center.addObserver(ui::Keyboard::WillShowNotification, [weak](const base::Notification& n) {
        if (auto vc = weak.lock()) vc->keyboardWillShow(n);
    });
    keyboardHide_ = center.addObserver(ui::Keyboard::WillHideNotification, [weak](const base::Notification& n) {
        if (auto vc = weak.lock()) vc->keyboardWillHide(n);
    });
}

// Before layout the view may be 0 high, so the screen height is used instead. For example, a
// height of 667 puts the bar at y 632, 35 high and full width.
void ZPVidOraDetailVC::makeCommentBar(const std::string& placeholder) {
    const gfx::Size screen = ui::Device::applicationFrame().size;
    const double bottom = view()->bounds().height() > 0 ? view()->bounds().height() : screen.height;
    key = std::make_shared<KeyBoardView>(gfx::Rect(0, bottom - kFirstDetailBarHeight, view()->bounds().width(), kFirstDetailBarHeight));
    // With this screen as the delegate, the Send key and hiding the bar both end up in
    // sendFromBar.
    key->setDelegate(std::static_pointer_cast<keyBoardViewDelegate>(self()));
    // A bar not yet on screen does not take the keyboard: it waits for a tap.
    if (view()->window()) key->textView()->becomeFirstResponder();
    key->textView()->setReturnKeyType(ui::ReturnKeyType::Send);
    key->textLable()->setText(placeholder);
    view()->addSubview(key);
}

// Stores the keyboard's final height and animates the bar to sit on top of it. For example, a view
// 667 high with a 216 keyboard gives y = 667 − 35 − 216 = 416. The duration comes from the
// notification, or the default when it has none.
void ZPVidOraDetailVC::keyboardWillShow(const base::Notification& notification) {
    if (!key || !notification.info) return;
    const gfx::Rect end = ui::Keyboard::frameFromUserInfo(*notification.info, ui::Keyboard::FrameEndUserInfoKey);
    keyBoardHeight = end.height();
    const double duration = notification.info->value(ui::Keyboard::AnimationDurationUserInfoKey, ui::Keyboard::kAnimationDuration);
    // Animations hold the bar weakly: a pending one must not be what keeps it alive.
    std::weak_ptr<KeyBoardView> bar = key;
    const double y = view()->bounds().height() - kFirstDetailBarHeight - keyBoardHeight;
    ui::View::animate(duration, [bar, y] {
        auto shown = bar.lock();
        if (!shown) return;
        gfx::Rect frame = shown->frame();
        frame.origin.y = y;
        shown->setFrame(frame);
    });
}

// Slides the bar back to the bottom. When the animation ends, it empties the bar's text, removes
// the bar and releases it.
void ZPVidOraDetailVC::keyboardWillHide(const base::Notification& notification) {
    if (!key) return;
    const double duration =
        notification.info ? notification.info->value(ui::Keyboard::AnimationDurationUserInfoKey, ui::Keyboard::kAnimationDuration)
                           : ui::Keyboard::kAnimationDuration;
    std::weak_ptr<KeyBoardView> bar = key;
    const double y = view()->bounds().height() - kFirstDetailBarHeight;
    auto weak = std::weak_ptr<ZPVidOraDetailVC>(self());
    ui::View::animate(
        duration, 0, 0,
        [bar, y] {
            auto shown = bar.lock();
            if (!shown) return;
            gfx::Rect frame = shown->frame();
            frame.origin.y = y;
            shown->setFrame(frame);
        },
        [weak, bar](bool) {
            // The bar goes with the keyboard; the next comment makes a new one.
            auto shown = bar.lock();
            if (!shown) return;
            shown->textView()->setText("");
            shown->removeFromSuperview();
            auto vc = weak.lock();
            // key is released only if it is still this bar, so a bar made in the meantime
            // survives.
            if (vc && vc->key == shown) vc->key.reset();
        });
}

// Resigning first responder brings on the keyboard's hide notification, which in turn removes the
// bar.
void ZPVidOraDetailVC::endBarEditing() {
    if (key) key->textView()->resignFirstResponder();
}

// Hiding the bar sends what it holds, the same as the return key.
void ZPVidOraDetailVC::keyBoardViewHide(KeyBoardView&, ui::TextView& textView) {
    textView.resignFirstResponder();
    sendFromBar();
}

void ZPVidOraDetailVC::textView(ui::TextView& textView) {
    textView.resignFirstResponder();
    sendFromBar();
}

void ZPVidOraDetailVC::submitTouched() { sendFromBar(); }

// Shows an activity overlay first; each outcome then replaces or hides it. The reply target is
// passed to submitComment by value before blankAreaTouchDown runs, so the reset only affects the
// next comment.
void ZPVidOraDetailVC::sendFromBar() {
    showHUDmessage(std::nullopt);
    setInputerContent(key ? key->textView()->text() : "");
    if (base::isBlank(inputerContent_)) {
        showHUDmessage(std::string("请输入评论内容!"));
    } else if (!currentVidOra_ || currentVidOra_->xx_id.isNothing()) {
        // Nothing to send to: the activity overlay goes instead of staying for ever.
        hidHUD();
    } else {
        submitComment(currentVidOra_->xx_id.integerValue(), currnetToUserID, currentToCommentID, inputerContent_);
    }
    blankAreaTouchDown();
}

// Sends a POST to add_comment. When the reply returns the new comment, it goes to the end of the
// list. Without it the user is told "未登录". Either way the bar text, the stored content, the hidden
// label and the reply target are cleared and the table reloads. The success message appears only
// after the reload.
void ZPVidOraDetailVC::submitComment(int64_t articleId, int64_t toUserId, int64_t toCommentId, const std::string& content) {
    const nlohmann::json object{
        {"article_id", articleId}, {"to_uid", toUserId}, {"to_comment_id", toCommentId}, {"content", content}};
    ZGBAPIHelper::callAPINamedWithHttpMethod(
        "add_comment", "POST", firstDetailValue(object), DataTransform::Mapping::ForComment,
        base::weakly(self(), [](ZPVidOraDetailVC& vc, const LegacyReply& reply) {
            if (auto analytics = ext::Analytics::shared()) analytics->event("EVENT_USER_COMMENT_VIDORA");
            const auto& envelope = reply.response;
            const bool added = envelope && envelope->result_comment;
            if (added) {
                vc.dataArray.push_back(envelope->result_comment);
            } else {
                vc.showHUDmessage(std::string("未登录"));
            }
            if (vc.key) vc.key->textView()->setText("");
            vc.inputerContent_.clear();
            vc.contentDisp->setText("");
            vc.blankAreaTouchDown();
            vc.mainTable_->reloadData();
            if (added) vc.showHUDmessage(std::string("评论成功"));
        }),
        base::weakly(self(), [](ZPVidOraDetailVC& vc, bool, const base::Error&) { vc.networkFailed(); }));
}

// Reopens the bar if a keyboard hide removed it and resets the hint, turning any pending reply
// into a plain comment on the post.
void ZPVidOraDetailVC::commentsTouched(ui::Control&) {
    if (inputBoxPoped) {
        blankAreaTouchDown();
        return;
    }
    registerKeyboardObservers();
    if (!key) makeCommentBar("添加评论");
    key->textLable()->setText("添加评论");
    blankAreaTouchDown();
}

// The only effect here is to send a user who is not signed in to login.
void ZPVidOraDetailVC::keyboardTouched() {
    if (inputBoxPoped) {
        blankAreaTouchDown();
        return;
    }
    if (!AppState::shared().myPersonLoginInfo) loginForComment();
}

// Pushes "sbLoginRegisterVC" from the "Main" registry onto the given screen's navigation
// controller. It does nothing if either one is missing.
void ZPVidOraDetailVC::pushLogin(ui::ViewController& from) {
    auto nav = from.navigationController();
    auto login = ui::ScreenRegistry::shared().make("Main", "sbLoginRegisterVC");
    if (nav && login) nav->pushViewController(login, true);
}

// Pushing login makes this screen disappear, and viewWillDisappear then reloads, so the cleared
// list is fetched again.
void ZPVidOraDetailVC::loginForComment() {
    Helper::setUserDefaultValue(true, "isNeedLogin");
    dataArray.clear();
    pushLogin(*this);
}

// ---- like

void ZPVidOraDetailVC::praisesTouched(ui::Control&) {
    endBarEditing();
    if (inputBoxPoped) return;
    auto& app = AppState::shared();
    if (!app.myPersonLoginInfo) {
        if (auto feed = app.myVidOraVC.lock()) pushLogin(*feed);
        return;
    }
    if (!currentVidOra_ || currentVidOra_->has_liked.integerValue() != 0) return;
    hud_delegate::showHUD(hud_.lock());
    // The captured post gets the like even if the screen has moved on to another post by the time
    // the reply arrives.
    auto post = currentVidOra_;
    first_gen_post::sendLike(
        post->xx_id.integerValue(),
        base::weakly(self(), [post](ZPVidOraDetailVC& vc, const LegacyReply& reply) {
            if (auto analytics = ext::Analytics::shared()) analytics->event("EVENT_USER_LIKE_VIDORA");
            hud_delegate::showHUDwithMessage(vc.hud_.lock(), "已点赞");
            first_gen_post::applyLike(*post, first_gen_post::replyUid(reply));
            // The row kinds are worked out again, so any change applyLike made to the likers shows
            // up when section 0 reloads.
            vc.maskParsed_ = false;
            vc.mainTable_->reloadSections({0}, ui::TableViewRowAnimation::None);
        }),
        base::weakly(self(), [](ZPVidOraDetailVC& vc, bool, const base::Error&) { vc.networkFailed(); }));
}

// ---- share

void ZPVidOraDetailVC::sharesTouched(ui::Control&) {
    endBarEditing();
    if (inputBoxPoped || !currentVidOra_) return;
    // Shares the current post from this screen's view. It is skipped while the bar is open or when
    // there is no post.
    first_gen_post::presentShare(view().get(), *currentVidOra_, nullptr);
}

// ---- more menu

void ZPVidOraDetailVC::moreSelectAction(ui::Control& sender) {
    // The tag is the post's section, set by changeTags. It is kept so a confirmed delete can pass
    // it on.
    listOpIndex = sender.tag();
    const bool own = AppState::shared().myPersonLoginInfo && currentVidOra_ &&
                     currentVidOra_->author_user_id.integerValue() == firstDetailSignedInUid();
    auto sheet = std::make_shared<ui::ActionSheet>(
        "", std::static_pointer_cast<ui::ActionSheetDelegate>(self()), "取消", "",
        own ? std::vector<std::string>{"删除"} : std::vector<std::string>{"举报该作品", "举报该用户"});
    // The own flag travels with the sheet, so the dismissal reads the same choice the sheet was
    // built from.
    sheet->userData = own;
    sheet->showInView(view().get());
}

void ZPVidOraDetailVC::didDismissWithButtonIndex(ui::ActionSheet& actionSheet, long buttonIndex) {
    // For the author, only "删除" at index 0 opens the confirmation alert, tagged 1. Otherwise index
    // 0 reports the post and index 1 reports the user, with an article id of 0.
    if (!currentVidOra_ || buttonIndex == actionSheet.cancelButtonIndex()) return;
    const bool own = std::any_cast<bool>(actionSheet.userData);
    if (own) {
        currentOpxxID = currentVidOra_->xx_id.integerValue();
        if (buttonIndex != 0) return;
        first_gen_post::showDeleteConfirmation(std::static_pointer_cast<ui::AlertViewDelegate>(self()), 1);
        return;
    }
    if (buttonIndex == 0) report(currentVidOra_->xx_id.integerValue());
    if (buttonIndex == 1) report(0);
}

void ZPVidOraDetailVC::report(int64_t articleId) {
    // The report always names the post's author. articleId is 0 when the user rather than the post
    // is reported.
    first_gen_post::sendReport(currentVidOra_->author_user_id.integerValue(), articleId, weak_from_this());
}

void ZPVidOraDetailVC::clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) {
    // Acts only on the delete alert, tag 1, and its confirming button, index 1. The drop is
    // started and then this screen is popped if it is still on the stack.
    if (alertView.tag() != 1 || buttonIndex != 1) return;
    dropVidOra(currentOpxxID, firstDetailSignedInUid(), listOpIndex);
    if (auto nav = navigationController()) nav->popViewControllerIfOnStack(this, true);
}

void ZPVidOraDetailVC::dropVidOra(int64_t articleId, int64_t userId, int64_t index) {
    // A zero id or a negative index sends nothing. The index is the tag saved by moreSelectAction,
    // which is 0 here.
    if (articleId == 0 || userId == 0 || index < 0) return;
    first_gen_post::sendDrop(
        articleId, userId,
        // The screen is usually gone by now: a late reply does nothing to it.
        base::weakly(self(), [](ZPVidOraDetailVC& vc, const LegacyReply&) {
            vc.mainTable_->reloadData();
            hud_delegate::showHUDwithMessage(vc.hud_.lock(), "删除成功");
        }),
        base::weakly(self(), [](ZPVidOraDetailVC& vc, bool, const base::Error&) { vc.networkFailed(); }));
}
