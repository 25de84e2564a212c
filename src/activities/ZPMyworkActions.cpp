// The own works list's post actions (like, comment, share, delete, all comments, topic) and its
// inline comment box. Each action is one small function: the same first-generation actions of
// the topic detail and the post detail work alike.
#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "activities/ZPMyworkViewController.h"
#include "kit/HUDDelegate.h"
#include "kit/ShareSheet.h"
#include "kit/ZPVidOraVCProtocol.h"
#include "model/AppState.h"
#include "model/DataTransform.h"
#include "model/LegacyRecords.h"
#include "model/ServiceAddress.h"
#include "model/ZPPersonLoginInfo.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/Weak.h"
#include "platform/ext/Analytics.h"
#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PictureFetch.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LayoutHelpers.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "service/ZGBAPIHelper.h"

namespace {

constexpr const char* kMyworkShareSlogan = "2014年男女生最爱的原创轻漫画APP，逗比、时尚、爆笑、内涵，热门话题，一样都不能少！";
constexpr const char* kMyworkShareWeiboText = "#你的照片会说话#@Zingbo漫画APP 分享了一张很赞的照片!";

nlohmann::json myworkActionValue(const nlohmann::ordered_json& object) { return {{"value", base::jsonStringUTF8(object)}}; }

// Only a reply whose "status" is true counts as done: a refused like or delete changes nothing.
bool myworkAccepted(const ResponseObject* reply) { return reply && reply->status.boolValue(); }

void myworkRecord(const char* event) {
    if (auto analytics = ext::Analytics::shared()) analytics->event(event);
}

}  // namespace

// ---- what the actions work out

std::shared_ptr<Liked_user> ZPMyworkViewController::likerAfterLike(int64_t uid, const ZPPersonLoginInfo* login) {
    auto liker = std::make_shared<Liked_user>();
    liker->user_id = LegacyValue(uid);
    if (!login) {
        liker->avatar_path = LegacyValue("static/avatar_9.jpg");
    } else if (login->avatar >= 0 && login->avatar <= 29) {
        liker->avatar_path = LegacyValue("static/avatar_" + std::to_string(login->avatar + 1) + ".jpg");
    } else {
        liker->avatar_path = LegacyValue(login->avatar_path.value_or(""));
    }
    return liker;
}

bool ZPMyworkViewController::appendShownComment(Result& post, const std::shared_ptr<Comment_list>& comment) {
    if (!comment) return false;
    if (!post.comment_list) post.comment_list.emplace();
    auto& list = *post.comment_list;
    if (list.size() > 5) return false;
    list.push_back(comment);
    if (list.size() > 5) list.erase(list.begin());
    return true;
}

double ZPMyworkViewController::inputBoxHeightForLines(long lines) {
    return lines < 5 ? static_cast<double>(std::max(lines, 0L)) * 25 + 44 : 169;
}

// ---- like

void ZPMyworkViewController::praisesTouched(ui::Control& sender) {
    if (inputBoxPoped) {
        closeKeyboard();
        return;
    }
    Result* post = postAt(sender.tag());
    // A liked post has no unlike here.
    if (!post || post->has_liked.integerValue() != 0) return;
    showBusy();
    sendLike(dataArray[static_cast<size_t>(sender.tag())]);
}

void ZPMyworkViewController::sendLike(const std::shared_ptr<Result>& post) {
    ZGBAPIHelper::callAPINamedWithHttpMethod(
        "add_like", "POST", myworkActionValue({{"article_id", post->xx_id.integerValue()}}),
        base::weakly(self(), [post](ZPMyworkViewController& vc, const std::string& bytes) {
            auto reply = ResponseObject::fromJsonText(DataTransform::jSonDataVerifedToMapping(bytes).value_or(""));
            if (!myworkAccepted(reply.get())) {
                hud_delegate::hideHUD(vc.hud.lock());
                return;
            }
            myworkRecord("EVENT_USER_LIKE_VIDORA");
            post->has_liked = LegacyValue(int64_t{1});
            vc.showMessage("已点赞");
            post->like_count = LegacyValue(post->like_count.integerValue() + 1);
            if (!post->liked_user) post->liked_user.emplace();
            post->liked_user->insert(post->liked_user->begin(),
                                     likerAfterLike(reply->uid.integerValue(), AppState::shared().myPersonLoginInfo.get()));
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
    if (inputBoxPoped) {
        closeKeyboard();
        return;
    }
    Result* post = postAt(sender.tag());
    if (!post) return;
    popInputBox();
    currentOpxxID = post->xx_id.integerValue();
    listOpIndex = sender.tag();
}

void ZPMyworkViewController::submitTouched() {
    setInputerContent(inputTextArea_->text());
    if (inputerContent_.empty()) {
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
    ZGBAPIHelper::callAPINamedWithHttpMethod(
        "add_comment", "POST", myworkActionValue({{"article_id", articleId}, {"content", content}}),
        base::weakly(self(), [post](ZPMyworkViewController& vc, const std::string& bytes) {
            myworkRecord("EVENT_USER_COMMENT_VIDORA");
            auto reply = ResponseObject::fromJsonText(DataTransform::jSonDataSpecialOperationForComment(bytes).value_or(""));
            const auto comment = reply ? reply->result_comment : nullptr;
            if (comment) {
                // The post that was commented, wherever the list has moved it.
                if (!appendShownComment(*post, comment)) base::Log::line("ZPMyworkViewController: more than five comments shown");
                vc.setMasksStale();
            } else {
                vc.showMessage("未登录");
            }
            vc.inputTextArea_->setText("");
            vc.inputerContent_.clear();
            vc.currentOpxxID = -127;
            vc.listOpIndex = -1;
            vc.mainTable_->reloadData();
            if (comment) vc.showMessage("评论成功");
        }),
        base::weakly(self(), [](ZPMyworkViewController& vc, bool, const base::Error&) { vc.actionFailed(); }));
}

// ---- the comment box

void ZPMyworkViewController::makeInputBox() {
    const double width = view()->bounds().width();
    inputBox_ = std::make_shared<ui::View>(gfx::Rect(0, view()->bounds().height() - inputBoxHeight_, width, inputBoxHeight_));
    inputBox_->setBackgroundColor(gfx::Color::fromRGB255(245, 245, 245));
    inputTextArea_ = std::make_shared<ui::TextView>(gfx::Rect(8, 6, width - 80, inputBoxHeight_ - 12));
    inputTextArea_->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(self()));
    inputTextArea_->setFont(gfx::Font::system(15));
    submitButton_ = std::make_shared<ui::Button>(ui::ButtonType::Custom, gfx::Rect(width - 66, 6, 58, 32));
    submitButton_->setTitle("发送", ui::ControlStateNormal);
    submitButton_->setTitleColor(gfx::Color::fromRGB255(245, 123, 110), ui::ControlStateNormal);
    submitButton_->setAutoresizingMask(ui::FlexibleLeftMargin);
    inputTextArea_->setAutoresizingMask(ui::FlexibleWidth);
    auto weak = std::weak_ptr<ZPMyworkViewController>(self());
    submitButton_->addTarget(ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto vc = weak.lock()) vc->submitTouched();
    }, "submitTouched:");
    inputBox_->addSubview(inputTextArea_);
    inputBox_->addSubview(submitButton_);
}

// The box comes in front, full width, on the bottom edge, and takes the keyboard.
void ZPMyworkViewController::popInputBox() {
    gfx::Rect frame = inputBox_->frame();
    frame.size.width = view()->bounds().width();
    inputBox_->setFrame(frame);
    view()->addSubview(inputBox_);
    bottomConstraint_ = std::make_shared<ui::BottomPin>(inputBox_, 0);
    bottomConstraint_->apply();
    inputTextArea_->becomeFirstResponder();
}

void ZPMyworkViewController::keyboardWillShow(const base::Notification& notification) {
    if (!inputBox_ || !inputBox_->superview() || !notification.info) return;
    inputBoxPoped = true;
    const gfx::Rect end = ui::Keyboard::frameFromUserInfo(*notification.info, ui::Keyboard::FrameEndUserInfoKey);
    const double duration = notification.info->value(ui::Keyboard::AnimationDurationUserInfoKey, ui::Keyboard::kAnimationDuration);
    bottomConstraint_ = std::make_shared<ui::BottomPin>(inputBox_, end.height() + 20);
    auto pin = bottomConstraint_;
    ui::View::animate(duration, [pin] { pin->apply(); });
}

void ZPMyworkViewController::keyboardWillHide(const base::Notification& notification) {
    if (!inputBox_) return;
    const double duration =
        notification.info ? notification.info->value(ui::Keyboard::AnimationDurationUserInfoKey, ui::Keyboard::kAnimationDuration)
                          : ui::Keyboard::kAnimationDuration;
    bottomConstraint_ = std::make_shared<ui::BottomPin>(inputBox_, 0);
    auto pin = bottomConstraint_;
    ui::View::animate(duration, [pin] { pin->apply(); });
    inputBoxPoped = false;
    inputBox_->removeFromSuperview();
}

void ZPMyworkViewController::textViewDidChange(ui::TextView& textView) {
    const gfx::AttributedString text(textView.text(), gfx::Font::system(15));
    const double h = gfx::TextMeasurer::current()->boundingSize(text, textView.bounds().width() - 10).height;
    const long lines = static_cast<long>(std::ceil(h / 18)) - 1;
    inputBoxHeight_ = inputBoxHeightForLines(lines);
    gfx::Rect frame = inputBox_->frame();
    frame.size.height = inputBoxHeight_;
    inputBox_->setFrame(frame);
    gfx::Rect area = inputTextArea_->frame();
    area.size.height = inputBoxHeight_ - 12;
    inputTextArea_->setFrame(area);
    if (bottomConstraint_) bottomConstraint_->apply();
}

void ZPMyworkViewController::closeKeyboard() {
    if (inputTextArea_) inputTextArea_->resignFirstResponder();
}

void ZPMyworkViewController::blankAreaTouchDown() { closeKeyboard(); }

// ---- share

void ZPMyworkViewController::sharesTouched(ui::Control& sender) {
    if (inputBoxPoped) {
        closeKeyboard();
        return;
    }
    Result* found = postAt(sender.tag());
    auto sharing = ext::Sharing::shared();
    if (!found || !sharing) return;
    const Result& post = *found;
    const std::string link = ServiceAddress::rootAddress() + "/webApp/forward.html?id=" + post.xx_id.stringValue();
    const std::string title = post.title.isNothing() ? "" : " ";
    ext::ShareSheetRequest request = kit::shareSheetRequest("icon.png");
    request.delegate = std::static_pointer_cast<ext::ShareDelegate>(self());
    request.hasDelegate = true;
    sharing->presentSnsIconSheetView(view().get(), request);
    auto& data = sharing->data();
    data.setWechatMessageType(ext::kShareWechatMessageImage);
    sharing->setFinishToast(true, ext::kShareToastCenter);
    for (const char* platform : {ext::kShareWechatSession, ext::kShareWechatTimeline}) {
        data.setUrl(platform, link);
        data.setTitle(platform, title);
        data.setText(platform, kMyworkShareSlogan);
    }
    data.setUrl(ext::kShareQzone, link);
    data.setTitle(ext::kShareQzone, title);
    data.setText(ext::kShareQzone, kMyworkShareWeiboText);
    data.setText(ext::kShareSina, std::string(kMyworkShareWeiboText) + " " + link);
    const std::string thumb = post.thumb_image.stringValue();
    if (thumb.empty()) return;
    std::weak_ptr<ext::Sharing> weakSharing = sharing;
    net::fetchPicture(net::HttpClient::shared(), thumb, [weakSharing](net::Response response) {
        auto component = weakSharing.lock();
        if (!component || !response.ok2xx()) return;
        auto picture = gfx::Image::fromData(std::string_view(response.body));
        if (picture.isNull()) return;
        for (const char* platform : {ext::kShareWechatSession, ext::kShareWechatTimeline, ext::kShareQzone, ext::kShareSina}) {
            component->data().setImage(platform, picture);
        }
    });
}

void ZPMyworkViewController::didFinishGetUMSocialDataInViewController(const ext::ShareResponse& response) {
    if (response.responseCode == ext::kShareResponseSuccess) myworkRecord("EVENT_USER_FORWARD_VIDORA");
}

// ---- delete

void ZPMyworkViewController::deleteTouched(ui::Control& sender) {
    Result* post = postAt(sender.tag());
    if (!post) return;
    currentOpxxID = post->xx_id.integerValue();
    listOpIndex = sender.tag();
    auto alert = std::make_shared<ui::AlertView>("删除贴贴", "是否确认删除", std::static_pointer_cast<ui::AlertViewDelegate>(self()),
                                                 "否", std::vector<std::string>{"是的"});
    alert->setTag(kDeleteAlertTag);
    alert->show();
}

void ZPMyworkViewController::clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) {
    if (alertView.tag() != kDeleteAlertTag) return;
    if (buttonIndex != 1) {
        // A declined delete leaves no post picked.
        currentOpxxID = -127;
        listOpIndex = -1;
        return;
    }
    const int64_t uid = signedInUid();
    if (currentOpxxID > 0 && uid != 0 && listOpIndex >= 0) sendDelete(currentOpxxID, uid);
}

void ZPMyworkViewController::sendDelete(int64_t articleId, int64_t userId) {
    ZGBAPIHelper::callAPINamedWithHttpMethod(
        "drop_my_singlepic2", "POST", myworkActionValue({{"article_id", articleId}, {"user_id", userId}}),
        base::weakly(self(), [articleId](ZPMyworkViewController& vc, const std::string& bytes) {
            auto reply = ResponseObject::fromJsonText(DataTransform::jSonDataVerifedToMapping(bytes).value_or(""));
            if (!myworkAccepted(reply.get())) {
                vc.showMessage("删除失败");
                return;
            }
            // The post that was asked about goes, wherever the list has moved it.
            const auto at = std::find_if(vc.dataArray.begin(), vc.dataArray.end(),
                                         [articleId](const auto& post) { return post->xx_id.integerValue() == articleId; });
            if (at != vc.dataArray.end()) vc.dataArray.erase(at);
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
    if (inputBoxPoped) {
        closeKeyboard();
        return;
    }
    if (!postAt(sender.tag())) return;
    zp_vidora_vc::jumpListDetailWithVidOraData(delegate, dataArray[static_cast<size_t>(sender.tag())]);
}

void ZPMyworkViewController::goThemeTouched(ui::Control& sender) {
    if (inputBoxPoped) {
        closeKeyboard();
        return;
    }
    if (!postAt(sender.tag())) return;
    zp_vidora_vc::jumpToTopicWithVidOraData(delegate, dataArray[static_cast<size_t>(sender.tag())]);
}
