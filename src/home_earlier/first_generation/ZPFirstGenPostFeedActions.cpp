// The first-generation feeds' post actions (like, comments, share, more menu, delete, the
// author's centre) and their inline comment box.
#include <algorithm>

#include "home_earlier/first_generation/ZPFirstGenPostFeed.h"
#include "kit/HUDDelegate.h"
#include "kit/Helper.h"
#include "kit/UITapGestureRecognizerForUser.h"
#include "kit/ZPVidOraVCProtocol.h"
#include "model/AppState.h"
#include "model/LegacyRecords.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/base/Weak.h"
#include "platform/ext/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/LayoutHelpers.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "posts/ZPSubLayerCells.h"

// ---- where screens go

void ZPFirstGenPostFeed::pushScreen(const std::shared_ptr<ui::ViewController>& screen) {
    // A screen the registry could not make is ignored.
    if (!screen) return;
    std::shared_ptr<ui::NavigationController> nav;
    // By default screens go on the container's navigation stack; with presentsFromOwnScreen, or
    // with no registered container, the page's own stack is used.
    if (!settings_.presentsFromOwnScreen) {
        if (auto container = AppState::shared().myVidOraVC.lock()) nav = container->navigationController();
    }
    // Standing alone (no container registered) the page uses its own stack.
    if (!nav) nav = navigationController();
    // With no stack at all, nothing is pushed.
    if (nav) nav->pushViewController(screen, true);
}

void ZPFirstGenPostFeed::pushLogin() { pushScreen(ui::ScreenRegistry::shared().make("Main", "sbLoginRegisterVC")); }

void ZPFirstGenPostFeed::showUserCenterGo(UITapGestureRecognizerForUser& tap) {
    auto centre = ui::ScreenRegistry::shared().make("Main", "otherUserCenterVC");
    if (!centre) return;
    // The centre receives the author's id by key-value coding under the key user_id.
    ui::setValueForKey(centre.get(), "user_id", std::any{tap.user_id});
    centre->setHidesBottomBarWhenPushed(true);
    pushScreen(centre);
}

// ---- like

void ZPFirstGenPostFeed::praisesTouched(ui::Control& sender) {
    // The sign-in gate comes before the keyboard check, so a signed-out tap always goes to login.
    if (settings_.likeNeedsSignIn && !AppState::shared().myPersonLoginInfo) {
        pushLogin();
        return;
    }
    // While the box is up, a tap only closes the keyboard; a second tap acts.
    if (inputBoxPoped) {
        closeKeyboard();
        return;
    }
    auto post = postAt(sender.tag());
    // The button's tag is the post's section. A post already liked (non-zero has_liked) sends
    // nothing.
    if (!post || post->has_liked.integerValue() != 0) return;
    showBusy();
    first_gen_post::sendLike(
        post->xx_id.integerValue(),
        base::weakly(feedSelf(), [post](ZPFirstGenPostFeed& feed, const LegacyReply& reply) {
            if (auto analytics = ext::Analytics::shared()) analytics->event("EVENT_USER_LIKE_VIDORA");
            // A refused like changes nothing; the service says why when it can.
            std::string refusal;
            if (first_gen_post::replyRefused(reply, &refusal)) {
                if (refusal.empty()) hud_delegate::hideHUD(feed.hud.lock());
                else feed.showMessage(refusal);
                return;
            }
            feed.showMessage("已点赞");
            // The like can change the likers row, so the kind lists are made stale before the
            // section reloads.
            first_gen_post::applyLike(*post, first_gen_post::replyUid(reply));
            feed.setMasksStale();
            // The post is found where it is now; a post no longer listed is left alone.
            if (auto section = feed.sectionOf(post)) feed.mainTable()->reloadSections({*section}, ui::TableViewRowAnimation::None);
        }),
        base::weakly(feedSelf(), [](ZPFirstGenPostFeed& feed, bool, const base::Error&) { feed.networkFailed(); }));
}

// ---- comments, topic

void ZPFirstGenPostFeed::commentsTouched(ui::Control& sender) {
    if (settings_.commentOpensTopic && !AppState::shared().myPersonLoginInfo) {
        // The isNeedLogin default is set before the login screen is pushed.
        Helper::setUserDefaultValue(true, "isNeedLogin");
        pushLogin();
        return;
    }
    if (inputBoxPoped) {
        closeKeyboard();
        return;
    }
    auto post = postAt(sender.tag());
    if (!post) return;
    if (settings_.commentOpensTopic) {
        zp_vidora_vc::jumpToTopicWithVidOraData(delegate, post);
        // The section is kept in listOpIndex for the topic screen's later use of it.
        listOpIndex = sender.tag();
        return;
    }
    zp_vidora_vc::jumpListDetailWithVidOraData(delegate, post);
}

void ZPFirstGenPostFeed::detailCommentTouched(ui::Control& sender) {
    if (settings_.commentOpensTopic) base::Log::line("点击评论");
    if (inputBoxPoped) {
        closeKeyboard();
        return;
    }
    if (auto post = postAt(sender.tag())) zp_vidora_vc::jumpListDetailWithVidOraData(delegate, post);
}

void ZPFirstGenPostFeed::goThemeTouched(ui::Control& sender) {
    // In feeds with the setting off, the topic button is inert.
    if (!settings_.topicButtonOpens) return;
    if (auto post = postAt(sender.tag())) zp_vidora_vc::jumpToTopicWithVidOraData(delegate, post);
}

// ---- share

void ZPFirstGenPostFeed::sharesTouched(ui::Control& sender) {
    if (inputBoxPoped) {
        closeKeyboard();
        return;
    }
    auto post = postAt(sender.tag());
    if (!post) return;
    std::shared_ptr<ui::ViewController> from;
    // The sheet is shown over the container's view unless presentsFromOwnScreen is set or no
    // container is registered; in either of those cases the page's own view is used.
    if (!settings_.presentsFromOwnScreen) from = AppState::shared().myVidOraVC.lock();
    if (!from) from = shared_from_this();
    first_gen_post::presentShare(from->view().get(), *post, std::static_pointer_cast<ext::ShareDelegate>(feedSelf()));
}

void ZPFirstGenPostFeed::didFinishGetUMSocialDataInViewController(const ext::ShareResponse& response) {
    first_gen_post::shareFinished(response);
}

// ---- more menu, report, delete

void ZPFirstGenPostFeed::moresTouched(ui::Control& sender) {
    if (inputBoxPoped) {
        closeKeyboard();
        return;
    }
    auto post = postAt(sender.tag());
    if (!post) return;
    // The post and its section are kept because the sheet's answer arrives later in
    // didDismissWithButtonIndex.
    current = post;
    listOpIndex = sender.tag();
    const bool own = first_gen_post::isOwnPost(*post);
    // Own posts offer only delete at index 0; other posts offer reporting the work at 0 and the
    // user at 1.
    auto sheet = std::make_shared<ui::ActionSheet>("", std::static_pointer_cast<ui::ActionSheetDelegate>(feedSelf()), "取消",
                                                   own ? "删除" : "举报该作品",
                                                   own ? std::vector<std::string>{} : std::vector<std::string>{"举报该用户"});
    sheet->showInView(view().get());
}

void ZPFirstGenPostFeed::didDismissWithButtonIndex(ui::ActionSheet&, long buttonIndex) {
    if (!current) return;
    if (first_gen_post::isOwnPost(*current)) {
        // Whatever the answer, the post becomes the comment box's target.
        setCommentTarget(current, listOpIndex);
        if (buttonIndex == 0) showDeleteConfirmation();
        return;
    }
    if (buttonIndex == 0) report(current->xx_id.integerValue());
    // Reporting the user sends article id 0 with the author's id.
    if (buttonIndex == 1) report(0);
}

void ZPFirstGenPostFeed::report(int64_t articleId) {
    // This reads current, so it relies on current having been set by moresTouched.
    first_gen_post::sendReport(current->author_user_id.integerValue(), articleId, weak_from_this());
}

// The delete button asks for confirmation directly, without the menu.
void ZPFirstGenPostFeed::deleteTouched(ui::Control& sender) {
    auto post = postAt(sender.tag());
    if (!post) return;
    setCommentTarget(post, sender.tag());
    showDeleteConfirmation();
}

void ZPFirstGenPostFeed::showDeleteConfirmation() {
    first_gen_post::showDeleteConfirmation(std::static_pointer_cast<ui::AlertViewDelegate>(feedSelf()), kDeleteAlertTag);
}

void ZPFirstGenPostFeed::clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) {
    // Only button 1 of the delete alert confirms; any other alert or button is ignored.
    if (alertView.tag() != kDeleteAlertTag || buttonIndex != 1) return;
    // With no target, currentOpxxID is −127, which dropVidOra rejects.
    dropVidOra(currentOpxxID(), first_gen_post::signedInUid(), listOpIndex);
}

void ZPFirstGenPostFeed::dropVidOra(int64_t articleId, int64_t userId, int64_t index) {
    // Non-positive ids (such as −127), a zero user and a negative index (such as −1 after
    // clearCommentTarget) send nothing.
    if (articleId <= 0 || userId == 0 || index < 0) return;
    // The record asked about, so that the reply removes that post wherever the list moved it.
    auto held = target_ && target_->xx_id.integerValue() == articleId ? target_ : nullptr;
    first_gen_post::sendDrop(
        articleId, userId,
        base::weakly(feedSelf(), [held, articleId](ZPFirstGenPostFeed& feed, const LegacyReply& reply) {
            std::string refusal;
            if (first_gen_post::replyRefused(reply, &refusal)) {
                if (!refusal.empty()) feed.showMessage(refusal);
                return;
            }
            auto& posts = feed.dataArray;
            // The post is removed by identity when the held record is still listed; otherwise it
            // is removed by id.
            const auto at = held ? std::find(posts.begin(), posts.end(), held) : posts.end();
            if (at != posts.end()) {
                posts.erase(at);
            } else {
                first_gen_post::removePost(posts, articleId);
            }
            // The target is cleared only if it is still the deleted post.
            if (feed.target_ && feed.target_->xx_id.integerValue() == articleId) feed.clearCommentTarget();
            feed.listOpIndex = -1;
            feed.setMasksStale();
            feed.mainTable()->reloadData();
            feed.showMessage("删除成功");
        }),
        base::weakly(feedSelf(), [](ZPFirstGenPostFeed& feed, bool, const base::Error&) { feed.networkFailed(); }));
}

// ---- the comment box

int64_t ZPFirstGenPostFeed::currentOpxxID() const { return currentOpxxID_.value_or(-127); }

// Line breaks are removed from the text before it is kept.
void ZPFirstGenPostFeed::setInputerContent(const std::string& text) { inputerContent_ = ZPSubLayerCell::withoutLineBreaks(text); }

void ZPFirstGenPostFeed::setCommentTarget(const std::shared_ptr<Result>& post, int64_t section) {
    target_ = post;
    // post must be non-null because it is dereferenced here.
    currentOpxxID_ = post->xx_id.integerValue();
    listOpIndex = section;
    // A target brings the box back for its comment.
    if (box_.box) box_.box->setHidden(false);
}

void ZPFirstGenPostFeed::clearCommentTarget() {
    target_.reset();
    currentOpxxID_.reset();
    // Together with the reset id, this makes currentOpxxID −127 and listOpIndex −1, which
    // submitTouched and dropVidOra both refuse.
    listOpIndex = -1;
}

void ZPFirstGenPostFeed::makeCommentBox() {
    auto weak = std::weak_ptr<ZPFirstGenPostFeed>(feedSelf());
    // The box's submit action reaches submitTouched weakly.
    box_ = first_gen_post::makeCommentBox(*view(), std::static_pointer_cast<ui::TextViewDelegate>(feedSelf()), [weak] {
        if (auto feed = weak.lock()) feed->submitTouched();
    });
}

void ZPFirstGenPostFeed::keyboardWillShow(const base::Notification& notification) {
    if (!box_.box) return;
    // The flag is raised before the lift, so taps during the animation already only close the
    // keyboard.
    inputBoxPoped = true;
    // The box is lifted with a gap of 20 above the keyboard.
    first_gen_post::liftCommentBox(box_, notification, 20);
}

void ZPFirstGenPostFeed::keyboardWillHide(const base::Notification& notification) {
    if (!box_.box) return;
    first_gen_post::dropCommentBox(box_, notification);
    inputBoxPoped = false;
}

// Every edit lets the box resize to its text.
void ZPFirstGenPostFeed::textViewDidChange(ui::TextView&) { first_gen_post::fitCommentBox(box_); }

void ZPFirstGenPostFeed::closeKeyboard() {
    if (box_.textArea) box_.textArea->resignFirstResponder();
}

void ZPFirstGenPostFeed::blankAreaTouchDown() { closeKeyboard(); }

void ZPFirstGenPostFeed::submitTouched() {
    setInputerContent(box_.textArea ? box_.textArea->text() : "");
    // A blank comment is not sent; the busy overlay is shown and then replaced by the prompt.
    if (base::isBlank(inputerContent_)) {
        showBusy();
        showMessage("请输入内容评论内容!");
        return;
    }
    // A comment is sent only with a target (id above 0) and a section of 0 or more; otherwise the
    // text stays and the keyboard just closes.
    if (currentOpxxID() > 0 && listOpIndex >= 0) {
        showBusy();
        submitComment(currentOpxxID(), inputerContent_, listOpIndex);
    }
    closeKeyboard();
}

void ZPFirstGenPostFeed::submitComment(int64_t articleId, const std::string& content, int64_t) {
    // One target: the record the id belongs to, whatever another menu picks meanwhile.
    auto held = target_ && target_->xx_id.integerValue() == articleId ? target_ : nullptr;
    first_gen_post::sendComment(
        articleId, content,
        base::weakly(feedSelf(), [held](ZPFirstGenPostFeed& feed, const LegacyReply& reply) {
            if (auto analytics = ext::Analytics::shared()) analytics->event("EVENT_USER_COMMENT_VIDORA");
            const auto comment = first_gen_post::commentOfReply(reply);
            // With no comment in the reply, the table reloads and nothing is cleared, so the same
            // text can be sent again.
            if (!comment) {
                // Not taken: the text and the target stay for another try.
                feed.mainTable()->reloadData();
                feed.showMessage("未登录");
                return;
            }
            // The new comment is added only if the held record is still listed. keepNewestFive
            // changes the comment rows, so the kind lists are made stale.
            if (held && feed.sectionOf(held)) {
                first_gen_post::keepNewestFive(*held, comment);
                feed.setMasksStale();
            }
            if (feed.box_.textArea) feed.box_.textArea->setText("");
            feed.inputerContent_.clear();
            // The target is cleared only if no other post was picked while the comment was on its
            // way.
            if (feed.target_ == held) feed.clearCommentTarget();
            feed.mainTable()->reloadData();
            feed.showMessage("评论成功");
        }),
        base::weakly(feedSelf(), [](ZPFirstGenPostFeed& feed, bool, const base::Error&) { feed.networkFailed(); }));
}
