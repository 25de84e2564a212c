// The own works list's post actions (like, comment, share, delete, all comments, topic) and its
// inline comment box. The requests, reply readings, record changes, share texts and the box are
// the first-generation rows' shared steps (posts/FirstGenPostActions.h); what stays here is this
// list's own flow: which replies count, its messages and its failures.
#include <algorithm>

#include "activities/ZPMyworkViewController.h"
#include "kit/HUDDelegate.h"
#include "kit/ZPVidOraVCProtocol.h"
#include "model/LegacyRecords.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/base/Weak.h"
#include "platform/ext/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutHelpers.h"

namespace {

// Only a readable reply whose "status" is true counts as done: a refused like or delete changes
// nothing.
std::shared_ptr<ResponseObject> myworkAccepted(const LegacyReply& reply) {
    return reply.response && reply.response->status.boolValue() ? reply.response : nullptr;
}

void myworkRecord(const char* event) {
    if (auto analytics = ext::Analytics::shared()) analytics->event(event);
}

}  // namespace

double ZPMyworkViewController::inputBoxHeightForLines(long lines) {
    return first_gen_post::boxHeightForLines(std::max(lines, 0L));
}

// While the comment box is up, a row's button only puts the keyboard away.
Result* ZPMyworkViewController::actedPost(const ui::Control& sender) {
    if (inputBoxPoped) {
        closeKeyboard();
        return nullptr;
    }
    return postAt(sender.tag());
}

// ---- like

void ZPMyworkViewController::praisesTouched(ui::Control& sender) {
    Result* post = actedPost(sender);
    // A liked post has no unlike here.
    if (!post || post->has_liked.integerValue() != 0) return;
    showBusy();
    sendLike(dataArray[static_cast<size_t>(sender.tag())]);
}

void ZPMyworkViewController::sendLike(const std::shared_ptr<Result>& post) {
    first_gen_post::sendLike(
        post->xx_id.integerValue(),
        base::weakly(self(), [post](ZPMyworkViewController& vc, const LegacyReply& replied) {
            const auto reply = myworkAccepted(replied);
            if (!reply) {
                hud_delegate::hideHUD(vc.hud.lock());
                return;
            }
            myworkRecord("EVENT_USER_LIKE_VIDORA");
            first_gen_post::applyLike(*post, reply->uid.integerValue());
            vc.showMessage("已点赞");
            vc.setMasksStale();
            // The post is looked up again: the list may have been reloaded meanwhile.
            const auto at = std::find(vc.dataArray.begin(), vc.dataArray.end(), post);
            if (at != vc.dataArray.end()) {
                vc.mainTable_->reloadSections({static_cast<long>(at - vc.dataArray.begin())}, ui::TableViewRowAnimation::None);
            }
        }),
        base::weakly(self(), [](ZPMyworkViewController& vc, bool, const base::Error&) { vc.actionFailed(); }));
}

// ---- comment

void ZPMyworkViewController::commentsTouched(ui::Control& sender) {
    Result* post = actedPost(sender);
    if (!post) return;
    popInputBox();
    currentOpxxID = post->xx_id.integerValue();
    listOpIndex = sender.tag();
}

void ZPMyworkViewController::submitTouched() {
    setInputerContent(box_.textArea->text());
    if (base::isBlank(inputerContent_)) {
        showBusy();
        showMessage("请输入内容评论内容!");
        return;
    }
    if (currentOpxxID > 0 && listOpIndex >= 0 && postAt(listOpIndex)) {
        showBusy();
        sendComment(dataArray[static_cast<size_t>(listOpIndex)], currentOpxxID, inputerContent_);
    }
    closeKeyboard();
}

void ZPMyworkViewController::sendComment(const std::shared_ptr<Result>& post, int64_t articleId, const std::string& content) {
    first_gen_post::sendComment(
        articleId, content,
        base::weakly(self(), [post](ZPMyworkViewController& vc, const LegacyReply& reply) {
            myworkRecord("EVENT_USER_COMMENT_VIDORA");
            const auto comment = first_gen_post::commentOfReply(reply);
            if (comment) {
                // The post that was commented, wherever the list has moved it.
                first_gen_post::keepNewestFive(*post, comment);
                vc.setMasksStale();
            } else {
                vc.showMessage("未登录");
            }
            vc.box_.textArea->setText("");
            vc.inputerContent_.clear();
            vc.currentOpxxID = -127;
            vc.listOpIndex = -1;
            vc.mainTable_->reloadData();
            if (comment) vc.showMessage("评论成功");
        }),
        base::weakly(self(), [](ZPMyworkViewController& vc, bool, const base::Error&) { vc.actionFailed(); }));
}

// ---- the comment box

// The box is in the view only while a comment is being written.
void ZPMyworkViewController::makeInputBox() {
    auto weak = std::weak_ptr<ZPMyworkViewController>(self());
    box_ = first_gen_post::makeCommentBox(*view(), std::static_pointer_cast<ui::TextViewDelegate>(self()), [weak] {
        if (auto vc = weak.lock()) vc->submitTouched();
    });
    box_.submit->setAutoresizingMask(ui::FlexibleLeftMargin);
    box_.textArea->setAutoresizingMask(ui::FlexibleWidth);
    box_.box->removeFromSuperview();
}

// The box comes in front, full width, on the bottom edge, and takes the keyboard.
void ZPMyworkViewController::popInputBox() {
    gfx::Rect frame = box_.box->frame();
    frame.size.width = view()->bounds().width();
    box_.box->setFrame(frame);
    box_.box->setHidden(false);
    view()->addSubview(box_.box);
    box_.pin = std::make_shared<ui::BottomPin>(box_.box, 0);
    box_.pin->apply();
    box_.textArea->becomeFirstResponder();
}

void ZPMyworkViewController::keyboardWillShow(const base::Notification& notification) {
    if (!box_.box || !box_.box->superview() || !notification.info) return;
    inputBoxPoped = true;
    first_gen_post::liftCommentBox(box_, notification, 20);
}

void ZPMyworkViewController::keyboardWillHide(const base::Notification& notification) {
    if (!box_.box) return;
    first_gen_post::dropCommentBox(box_, notification);
    inputBoxPoped = false;
    box_.box->removeFromSuperview();
}

void ZPMyworkViewController::textViewDidChange(ui::TextView&) { first_gen_post::fitCommentBox(box_); }

void ZPMyworkViewController::closeKeyboard() {
    if (box_.textArea) box_.textArea->resignFirstResponder();
}

void ZPMyworkViewController::blankAreaTouchDown() { closeKeyboard(); }

// ---- share

void ZPMyworkViewController::sharesTouched(ui::Control& sender) {
    if (const Result* post = actedPost(sender)) {
        first_gen_post::presentShare(view().get(), *post, std::static_pointer_cast<ext::ShareDelegate>(self()));
    }
}

void ZPMyworkViewController::didFinishGetUMSocialDataInViewController(const ext::ShareResponse& response) {
    first_gen_post::shareFinished(response);
}

// ---- delete

void ZPMyworkViewController::deleteTouched(ui::Control& sender) {
    Result* post = postAt(sender.tag());
    if (!post) return;
    currentOpxxID = post->xx_id.integerValue();
    listOpIndex = sender.tag();
    first_gen_post::showDeleteConfirmation(std::static_pointer_cast<ui::AlertViewDelegate>(self()), kDeleteAlertTag);
}

void ZPMyworkViewController::clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) {
    if (alertView.tag() != kDeleteAlertTag) return;
    if (buttonIndex != 1) {
        // A declined delete leaves no post picked.
        currentOpxxID = -127;
        listOpIndex = -1;
        return;
    }
    const int64_t uid = first_gen_post::signedInUid();
    if (currentOpxxID > 0 && uid != 0 && listOpIndex >= 0) sendDelete(currentOpxxID, uid);
}

void ZPMyworkViewController::sendDelete(int64_t articleId, int64_t userId) {
    first_gen_post::sendDrop(
        articleId, userId,
        base::weakly(self(), [articleId](ZPMyworkViewController& vc, const LegacyReply& reply) {
            if (!myworkAccepted(reply)) {
                vc.showMessage("删除失败");
                return;
            }
            first_gen_post::removePost(vc.dataArray, articleId);
            vc.setMasksStale();
            vc.listOpIndex = -1;
            vc.mainTable_->reloadData();
            vc.showMessage("删除成功");
        }),
        base::weakly(self(), [](ZPMyworkViewController& vc, bool, const base::Error&) { vc.actionFailed(); }));
}

// ---- the rest of the row's buttons

void ZPMyworkViewController::moresTouched(ui::Control&) {
    // The more button has nothing of its own here; it only puts the keyboard away.
    if (inputBoxPoped) closeKeyboard();
}

void ZPMyworkViewController::detailCommentTouched(ui::Control& sender) {
    if (!actedPost(sender)) return;
    zp_vidora_vc::jumpListDetailWithVidOraData(delegate, dataArray[static_cast<size_t>(sender.tag())]);
}

void ZPMyworkViewController::goThemeTouched(ui::Control& sender) {
    if (!actedPost(sender)) return;
    zp_vidora_vc::jumpToTopicWithVidOraData(delegate, dataArray[static_cast<size_t>(sender.tag())]);
}
