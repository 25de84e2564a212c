// The topic detail's post actions (like, comments, share, more menu, delete, the author's
// centre) and its inline comment box.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "kit/ShareSheet.h"
#include "kit/HUDDelegate.h"
#include "kit/Helper.h"
#include "kit/UITapGestureRecognizerForUser.h"
#include "model/AppState.h"
#include "model/LegacyRecords.h"
#include "model/ServiceAddress.h"
#include "model/ZPPersonLoginInfo.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/Text.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/Weak.h"
#include "platform/ext/Analytics.h"
#include "platform/ext/Sharing.h"
#include "platform/gfx/Image.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PictureFetch.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LayoutHelpers.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/JsonTransform.h"
#include "service/ZGBAPIHelper.h"
#include "posts/FirstGenPostActions.h"
#include "topics/ZPTopicDetailVC.h"

namespace {

// The signed-in user's id from the user defaults, 0 when none is stored.
int64_t topicActionUid() { return first_gen_post::signedInUid(); }

}  // namespace

// Bounds-checks a button tag as a list index; negative or past-the-end tags give null. The pointer
// points into dataArray and is only good until the list changes, which is why the network
// callbacks hold the shared entry or look the post up again.
Result* ZPTopicDetailVC::postAt(int64_t tag) {
    if (tag < 0 || static_cast<size_t>(tag) >= dataArray.size()) return nullptr;
    return dataArray[static_cast<size_t>(tag)].get();
}

// ---- like

void ZPTopicDetailVC::praisesTouched(ui::Control& sender) {
    // While the comment box is up, any tap only dismisses the keyboard; the other post actions use
    // the same guard.
    if (inputBoxPoped) {
        closeKeyboard();
        return;
    }
    if (!AppState::shared().myPersonLoginInfo) {
        pushScreen(ui::ScreenRegistry::shared().make("Main", "sbLoginRegisterVC"));
        return;
    }
    const int64_t tag = sender.tag();
    Result* post = postAt(tag);
    // A post whose has_liked is non-zero ignores the tap, and nothing is sent.
    if (!post || post->has_liked.integerValue() != 0) return;
    showHUDmessage(std::nullopt);
    // The shared entry is captured so the post outlives a reload of dataArray while the request is
    // in flight.
    auto held = dataArray[static_cast<size_t>(tag)];
    first_gen_post::sendLike(
        post->xx_id.integerValue(),
        base::weakly(self(), [held](ZPTopicDetailVC& vc, const LegacyReply& reply) {
            // The analytics event is logged before the refusal check, so refused likes are counted
            // too.
            if (auto analytics = ext::Analytics::shared()) analytics->event("EVENT_USER_LIKE_VIDORA");
            // A refused like changes nothing.
            if (first_gen_post::replyRefused(reply)) {
                vc.hidHUD();
                return;
            }
            first_gen_post::applyLike(*held, first_gen_post::replyUid(reply));
            // The post is found again: the list may have been reloaded meanwhile.
            const auto at = std::find(vc.dataArray.begin(), vc.dataArray.end(), held);
            // Stale masks are marked even when the post has left the list; only the section reload
            // depends on finding it.
            vc.setMasksStale();
            if (at != vc.dataArray.end()) {
                vc.mainTable_->reloadSections({static_cast<long>(at - vc.dataArray.begin())}, ui::TableViewRowAnimation::None);
            }
            vc.showHUDmessage(std::string("已点赞"));
        }),
        base::weakly(self(), [](ZPTopicDetailVC& vc, bool, const base::Error&) { vc.networkFailed(); }));
}

// ---- comments

void ZPTopicDetailVC::commentsTouched(ui::Control& sender) {
    if (inputBoxPoped) {
        closeKeyboard();
        return;
    }
    if (!AppState::shared().myPersonLoginInfo) {
        // Unlike the like path, this one sets "isNeedLogin" before pushing the login screen.
        Helper::setUserDefaultValue(true, "isNeedLogin");
        pushScreen(ui::ScreenRegistry::shared().make("Main", "sbLoginRegisterVC"));
        return;
    }
    Result* post = postAt(sender.tag());
    if (!post) return;
    auto detail = ui::ScreenRegistry::shared().make("Main", "sbZpVidOraDetailNew");
    if (!detail) return;
    ui::setValueForKey(detail.get(), "vidOra_id", std::any{post->xx_id.integerValue()});
    detail->setHidesBottomBarWhenPushed(true);
    pushScreen(detail);
    // The tapped row is remembered after the push; the detail screen opens on the post's id,
    // passed as "vidOra_id".
    listOpIndex = sender.tag();
}

void ZPTopicDetailVC::detailCommentTouched(ui::Control& sender) {
    if (inputBoxPoped) {
        closeKeyboard();
        return;
    }
    const int64_t tag = sender.tag();
    if (!postAt(tag)) return;
    // The shared post itself, not its index, goes with the segue.
    performSegueWithIdentifier("segueFromTopicToCommentDetail", dataArray[static_cast<size_t>(tag)]);
}

void ZPTopicDetailVC::showUserCenterGo(UITapGestureRecognizerForUser& tap) {
    auto centre = ui::ScreenRegistry::shared().make("Main", "otherUserCenterVC");
    if (!centre) return;
    ui::setValueForKey(centre.get(), "user_id", std::any{tap.user_id});
    centre->setHidesBottomBarWhenPushed(true);
    pushScreen(centre);
}

// ---- share

void ZPTopicDetailVC::sharesTouched(ui::Control& sender) {
    if (inputBoxPoped) {
        closeKeyboard();
        return;
    }
    Result* found = postAt(sender.tag());
    if (!found) return;
    // This screen serves as the share delegate, so the result comes back through
    // didFinishGetUMSocialDataInViewController.
    first_gen_post::presentShare(view().get(), *found, std::static_pointer_cast<ext::ShareDelegate>(self()));
}

void ZPTopicDetailVC::didFinishGetUMSocialDataInViewController(const ext::ShareResponse& response) {
    first_gen_post::shareFinished(response);
}

// ---- more menu and delete

void ZPTopicDetailVC::moresTouched(ui::Control& sender) {
    if (inputBoxPoped) {
        closeKeyboard();
        return;
    }
    const int64_t tag = sender.tag();
    if (!postAt(tag)) return;
    current = dataArray[static_cast<size_t>(tag)];
    listOpIndex = tag;
    // A post counts as the user's own only when the user is signed in and the post's author id
    // equals the stored uid. Own posts get a menu with just delete; other posts get the two report
    // entries.
    const bool own = AppState::shared().myPersonLoginInfo && current->author_user_id.integerValue() == topicActionUid();
    auto sheet = std::make_shared<ui::ActionSheet>(
        "", std::static_pointer_cast<ui::ActionSheetDelegate>(self()), "取消", "",
        own ? std::vector<std::string>{"删除"} : std::vector<std::string>{"举报该作品", "举报该用户"});
    // The choice of list rides on the sheet, so the dismissal reads the same menu that was shown
    // even if the signed-in state changes meanwhile.
    sheet->userData = own;
    sheet->showInView(view().get());
}

void ZPTopicDetailVC::didDismissWithButtonIndex(ui::ActionSheet& actionSheet, long buttonIndex) {
    // current is set only by moresTouched; without it a dismissal does nothing.
    if (!current) return;
    if (buttonIndex == actionSheet.cancelButtonIndex()) {
        // A cancelled menu leaves no post picked for the comment box.
        currentOpxxID_.reset();
        return;
    }
    // Indices match the button lists built in moresTouched. For an own post, index 0 is delete.
    // Otherwise index 0 reports the post and index 1 reports its author with article id 0.
    const bool own = std::any_cast<bool>(actionSheet.userData);
    if (own) {
        currentOpxxID_ = current->xx_id.integerValue();
        if (buttonIndex == 0) showDeleteConfirmation();
        return;
    }
    if (buttonIndex == 0) report(current->xx_id.integerValue());
    if (buttonIndex == 1) report(0);
}

void ZPTopicDetailVC::report(int64_t articleId) {
    // Always reports the author of current, the post last opened through the more menu.
    first_gen_post::sendReport(current->author_user_id.integerValue(), articleId, weak_from_this());
}

void ZPTopicDetailVC::clickDeleteTT(ui::Control& sender) {
    const int64_t tag = sender.tag();
    Result* post = postAt(tag);
    if (!post) return;
    // The direct delete button picks the post and row the same way the more menu does, then asks
    // for confirmation.
    currentOpxxID_ = post->xx_id.integerValue();
    listOpIndex = tag;
    showDeleteConfirmation();
}

void ZPTopicDetailVC::showDeleteConfirmation() {
    first_gen_post::showDeleteConfirmation(std::static_pointer_cast<ui::AlertViewDelegate>(self()), kDeleteAlertTag);
}

void ZPTopicDetailVC::clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) {
    // Only the delete confirmation's alert is handled; button index 1 confirms and any other index
    // cancels.
    if (alertView.tag() != kDeleteAlertTag) return;
    if (buttonIndex != 1) {
        // A declined delete leaves no post picked for the comment box.
        currentOpxxID_.reset();
        return;
    }
    dropVidOra(currentOpxxID(), topicActionUid(), listOpIndex);
}

void ZPTopicDetailVC::dropVidOra(int64_t articleId, int64_t userId, int64_t index) {
    // A negative index, the value left after a finished delete or comment, sends nothing.
    if (index < 0) return;
    first_gen_post::sendDrop(
        articleId, userId,
        base::weakly(self(), [articleId](ZPTopicDetailVC& vc, const LegacyReply& reply) {
            if (first_gen_post::replyRefused(reply)) return;
            // The post that was asked about goes, wherever the list has moved it.
            first_gen_post::removePost(vc.dataArray, articleId);
            vc.setMasksStale();
            // listOpIndex is reset so a stale row cannot drive another delete.
            vc.listOpIndex = -1;
            vc.mainTable_->reloadData();
            hud_delegate::showHUDwithMessage(vc.hud_.lock(), "删除成功");
        }),
        base::weakly(self(), [](ZPTopicDetailVC& vc, bool, const base::Error&) { vc.networkFailed(); }));
}

// ---- the comment box

double ZPTopicDetailVC::inputBoxHeightForLines(long lines) { return first_gen_post::boxHeightForLines(lines); }

void ZPTopicDetailVC::makeInputBox() {
    // The box is a 44-point bar across the bottom. On a 320-point-wide view the text area is 240
    // wide at x 8 and the send button is 58 wide at x 254, leaving 8 points on each side.
    inputBox = std::make_shared<ui::View>(gfx::Rect(0, view()->bounds().height() - 44, view()->bounds().width(), 44));
    inputBox->setBackgroundColor(gfx::Color::fromRGB255(245, 245, 245));
    inputTextArea = std::make_shared<ui::TextView>(gfx::Rect(8, 6, view()->bounds().width() - 80, 32));
    inputTextArea->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(self()));
    inputTextArea->setFont(gfx::Font::system(15));
    submitButton = std::make_shared<ui::Button>(ui::ButtonType::Custom, gfx::Rect(view()->bounds().width() - 66, 6, 58, 32));
    submitButton->setTitle("发送", ui::ControlStateNormal);
    submitButton->setTitleColor(gfx::Color::fromRGB255(245, 123, 110), ui::ControlStateNormal);
    auto weak = std::weak_ptr<ZPTopicDetailVC>(self());
    submitButton->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->submitTouched();
    }, "submitTouched:");
    inputBox->addSubview(inputTextArea);
    inputBox->addSubview(submitButton);
    view()->addSubview(inputBox);
    // The pin starts at 0, the bottom edge; keyboard notifications replace it with a new pin at
    // the keyboard's height or back at 0.
    bottomConstraint_ = std::make_shared<ui::BottomPin>(inputBox, 0);
}

void ZPTopicDetailVC::keyboardWillShow(const base::Notification& notification) {
    if (!inputBox || !notification.info) return;
    inputBoxPoped = true;
    const gfx::Rect end = ui::Keyboard::frameFromUserInfo(*notification.info, ui::Keyboard::FrameEndUserInfoKey);
    // Falls back to the keyboard's default duration when the notification carries none.
    const double duration = notification.info->value(ui::Keyboard::AnimationDurationUserInfoKey, ui::Keyboard::kAnimationDuration);
    bottomConstraint_ = std::make_shared<ui::BottomPin>(inputBox, end.height());
    inputBox->setHidden(false);
    // A copy of the pin goes into the animation so it stays alive even if another notification
    // swaps bottomConstraint_ before the animation runs.
    auto pin = bottomConstraint_;
    ui::View::animate(duration, [pin] { pin->apply(); });
}

void ZPTopicDetailVC::keyboardWillHide(const base::Notification& notification) {
    if (!inputBox) return;
    const double duration =
        notification.info ? notification.info->value(ui::Keyboard::AnimationDurationUserInfoKey, ui::Keyboard::kAnimationDuration)
                          : ui::Keyboard::kAnimationDuration;
    bottomConstraint_ = std::make_shared<ui::BottomPin>(inputBox, 0);
    auto pin = bottomConstraint_;
    ui::View::animate(duration, [pin] { pin->apply(); });
    inputBoxPoped = false;
    // Hidden rather than removed, so the box serves the next comment too.
    inputBox->setHidden(true);
}

void ZPTopicDetailVC::textViewDidChange(ui::TextView& textView) {
    // The box height follows the line count, and the text area keeps 6 points above and below it,
    // hence the 12 subtracted; reapplying the pin keeps the taller box sitting on the keyboard.
    inputBoxHeight_ = inputBoxHeightForLines(first_gen_post::boxLinesFor(textView));
    gfx::Rect frame = inputBox->frame();
    frame.size.height = inputBoxHeight_;
    inputBox->setFrame(frame);
    gfx::Rect area = inputTextArea->frame();
    area.size.height = inputBoxHeight_ - 12;
    inputTextArea->setFrame(area);
    if (bottomConstraint_) bottomConstraint_->apply();
}

void ZPTopicDetailVC::closeKeyboard() {
    if (inputTextArea) inputTextArea->resignFirstResponder();
}

void ZPTopicDetailVC::blankAreaTouchDown() { closeKeyboard(); }

void ZPTopicDetailVC::submitTouched() {
    // The typed text is stored first, so inputerContent_ holds it even when the post check below
    // sends nothing.
    setInputerContent(inputTextArea ? inputTextArea->text() : "");
    if (base::isBlank(inputerContent_)) {
        hud_delegate::showHUDwithMessage(hud_.lock(), "请输入内容评论内容!");
        return;
    }
    // When currentOpxxID() is not positive nothing is sent, yet the keyboard still closes.
    if (currentOpxxID() > 0) {
        showHUDmessage(std::nullopt);
        submitComment(currentOpxxID(), inputerContent_, listOpIndex);
    }
    closeKeyboard();
}

void ZPTopicDetailVC::submitComment(int64_t articleId, const std::string& content, int64_t tag) {
    first_gen_post::sendComment(
        articleId, content,
        base::weakly(self(), [tag](ZPTopicDetailVC& vc, const LegacyReply& reply) {
            if (auto analytics = ext::Analytics::shared()) analytics->event("EVENT_USER_COMMENT_VIDORA");
            const auto comment = first_gen_post::commentOfReply(reply);
            if (comment) {
                if (Result* post = vc.postAt(tag)) {
                    first_gen_post::keepNewestFive(*post, comment);
                    vc.setMasksStale();
                }
            } else {
                // A reply without a comment shows the "未登录" message; the box is cleared either
                // way.
                vc.showHUDmessage(std::string("未登录"));
            }
            if (vc.inputTextArea) vc.inputTextArea->setText("");
            vc.inputerContent_.clear();
            // Clearing the picked post and row ends this comment; the next one needs a fresh pick.
            vc.currentOpxxID_.reset();
            vc.listOpIndex = -1;
            vc.mainTable_->reloadData();
            if (comment) vc.showHUDmessage(std::string("评论成功"));
        }),
        base::weakly(self(), [](ZPTopicDetailVC& vc, bool, const base::Error&) { vc.networkFailed(); }));
}
