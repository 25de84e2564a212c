// The topic detail's post actions (like, comments, share, more menu, delete, the author's
// centre) and its inline comment box.
#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "kit/HUDDelegate.h"
#include "kit/Helper.h"
#include "kit/UITapGestureRecognizerForUser.h"
#include "model/AppState.h"
#include "model/DataTransform.h"
#include "model/LegacyRecords.h"
#include "model/ServiceAddress.h"
#include "model/ZPPersonLoginInfo.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/UserDefaults.h"
#include "platform/base/Weak.h"
#include "platform/ext/Analytics.h"
#include "platform/ext/Sharing.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PictureFetch.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LayoutHelpers.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "service/JsonTransform.h"
#include "service/ZGBAPIHelper.h"
#include "topics/ZPTopicDetailVC.h"

namespace {

constexpr const char* kTopicActionSlogan = "2014年男女生最爱的原创轻漫画APP，逗比、时尚、爆笑、内涵，热门话题，一样都不能少！";
constexpr const char* kTopicActionWeiboText = "#你的照片会说话#@Zingbo漫画 分享了一张很赞的照片!";

nlohmann::json topicActionValue(const nlohmann::json& object) { return {{"value", jSOnStringUTF8(object)}}; }

// The signed-in user's id from the user defaults, 0 when none is stored.
int64_t topicActionUid() {
    const auto uid = base::UserDefaults::standard().objectForKey("uid");
    if (!uid) return 0;
    if (uid->is_number()) return uid->get<int64_t>();
    if (uid->is_string()) return LegacyValue(uid->get<std::string>()).integerValue();
    return 0;
}

// A reply's status when the mapped reply carries one; a reply without it counts as accepted.
bool topicActionAccepted(const ResponseObject* envelope) {
    if (!envelope || envelope->status.isNothing()) return true;
    return envelope->status.boolValue();
}

}  // namespace

Result* ZPTopicDetailVC::postAt(int64_t tag) {
    if (tag < 0 || static_cast<size_t>(tag) >= dataArray.size()) return nullptr;
    return dataArray[static_cast<size_t>(tag)].get();
}

// ---- like

void ZPTopicDetailVC::praisesTouched(ui::Control& sender) {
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
    if (!post || post->has_liked.integerValue() != 0) return;
    showHUDmessage(std::nullopt);
    auto held = dataArray[static_cast<size_t>(tag)];
    ZGBAPIHelper::callAPINamedWithHttpMethod(
        "add_like", "POST", topicActionValue({{"article_id", post->xx_id.integerValue()}}),
        base::weakly(self(), [held](ZPTopicDetailVC& vc, const std::string& bytes) {
            if (auto analytics = ext::Analytics::shared()) analytics->event("EVENT_USER_LIKE_VIDORA");
            auto envelope = ResponseObject::fromJsonText(DataTransform::jSonDataVerifedToMapping(bytes).value_or(""));
            // A refused like changes nothing.
            if (!topicActionAccepted(envelope.get())) {
                vc.hidHUD();
                return;
            }
            held->has_liked = LegacyValue(int64_t{1});
            auto liker = std::make_shared<Liked_user>();
            liker->user_id = LegacyValue(envelope ? envelope->uid.integerValue() : int64_t{0});
            const auto login = AppState::shared().myPersonLoginInfo;
            if (!login) {
                liker->avatar_path = LegacyValue("static/avatar_9.jpg");
            } else if (login->avatar >= 0 && login->avatar <= 29) {
                liker->avatar_path = LegacyValue("static/avatar_" + std::to_string(login->avatar + 1) + ".jpg");
            } else {
                liker->avatar_path = LegacyValue(login->avatar_path.value_or(""));
            }
            held->like_count = LegacyValue(held->like_count.integerValue() + 1);
            if (!held->liked_user) held->liked_user.emplace();
            held->liked_user->insert(held->liked_user->begin(), liker);
            // The post is found again: the list may have been reloaded meanwhile.
            const auto at = std::find(vc.dataArray.begin(), vc.dataArray.end(), held);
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
    listOpIndex = sender.tag();
}

void ZPTopicDetailVC::detailCommentTouched(ui::Control& sender) {
    if (inputBoxPoped) {
        closeKeyboard();
        return;
    }
    const int64_t tag = sender.tag();
    if (!postAt(tag)) return;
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
    auto sharing = ext::Sharing::shared();
    if (!found || !sharing) return;
    const Result& post = *found;
    const std::string link = ServiceAddress::rootAddress() + "/webApp/forward.html?id=" + std::to_string(post.xx_id.integerValue());
    const std::string title = post.title.isNothing() ? "" : " ";
    ext::ShareSheetRequest request;
    request.appKey = base::Settings::shared().shareAppKey();
    request.shareText = "你要分享的文字";
    request.shareImage = gfx::Image::named("icon.png");
    request.shareImageName = "icon.png";
    request.platforms = {ext::kShareWechatSession, ext::kShareWechatTimeline, ext::kShareSina, ext::kShareQzone};
    request.delegate = std::static_pointer_cast<ext::ShareDelegate>(self());
    request.hasDelegate = true;
    sharing->presentSnsIconSheetView(view().get(), request);
    auto& data = sharing->data();
    data.setWechatMessageType(ext::kShareWechatMessageImage);
    sharing->setFinishToast(true, ext::kShareToastCenter);
    for (const char* platform : {ext::kShareWechatSession, ext::kShareWechatTimeline}) {
        data.setUrl(platform, link);
        data.setTitle(platform, title);
        data.setText(platform, kTopicActionSlogan);
    }
    data.setUrl(ext::kShareQzone, link);
    data.setTitle(ext::kShareQzone, title);
    data.setText(ext::kShareQzone, kTopicActionWeiboText);
    data.setText(ext::kShareSina, std::string(kTopicActionWeiboText) + " " + link);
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

void ZPTopicDetailVC::didFinishGetUMSocialDataInViewController(const ext::ShareResponse& response) {
    if (response.responseCode != 200) return;
    if (auto analytics = ext::Analytics::shared()) analytics->event("EVENT_USER_FORWARD_VIDORA");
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
    const bool own = AppState::shared().myPersonLoginInfo && current->author_user_id.integerValue() == topicActionUid();
    auto sheet = std::make_shared<ui::ActionSheet>(
        "", std::static_pointer_cast<ui::ActionSheetDelegate>(self()), "取消", "",
        own ? std::vector<std::string>{"删除"} : std::vector<std::string>{"举报该作品", "举报该用户"});
    sheet->userData = own;
    sheet->showInView(view().get());
}

void ZPTopicDetailVC::didDismissWithButtonIndex(ui::ActionSheet& actionSheet, long buttonIndex) {
    if (!current) return;
    if (buttonIndex == actionSheet.cancelButtonIndex()) {
        // A cancelled menu leaves no post picked for the comment box.
        currentOpxxID_.reset();
        return;
    }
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
    const nlohmann::json object{{"user_id", current->author_user_id.integerValue()}, {"article_id", articleId}};
    ZGBAPIHelper::callAPINamedWithHttpMethod(
        "report_user", "POST", topicActionValue(object),
        base::weakly(self(), [](ZPTopicDetailVC&, const std::string&) {
            auto alert = std::make_shared<ui::AlertView>("", "感谢您的帮助，Zing小管家将尽快核实并处理！",
                                                         std::weak_ptr<ui::AlertViewDelegate>(), "");
            alert->show();
            std::weak_ptr<ui::AlertView> weakAlert = alert;
            base::RunLoop::main().after(1.0, [weakAlert] {
                if (auto shown = weakAlert.lock()) shown->dismissWithClickedButtonIndex(shown->cancelButtonIndex(), true);
            });
        }),
        [](bool, const base::Error& error) { base::Log::linef("report failed: %s", error.description().c_str()); });
}

void ZPTopicDetailVC::clickDeleteTT(ui::Control& sender) {
    const int64_t tag = sender.tag();
    Result* post = postAt(tag);
    if (!post) return;
    currentOpxxID_ = post->xx_id.integerValue();
    listOpIndex = tag;
    showDeleteConfirmation();
}

void ZPTopicDetailVC::showDeleteConfirmation() {
    auto alert = std::make_shared<ui::AlertView>("删除贴贴", "是否确认删除", std::static_pointer_cast<ui::AlertViewDelegate>(self()),
                                                 "否", std::vector<std::string>{"是的"});
    alert->setTag(kDeleteAlertTag);
    alert->show();
}

void ZPTopicDetailVC::clickedButtonAtIndex(ui::AlertView& alertView, long buttonIndex) {
    if (alertView.tag() != kDeleteAlertTag) return;
    if (buttonIndex != 1) {
        // A declined delete leaves no post picked for the comment box.
        currentOpxxID_.reset();
        return;
    }
    dropVidOra(currentOpxxID(), topicActionUid(), listOpIndex);
}

void ZPTopicDetailVC::dropVidOra(int64_t articleId, int64_t userId, int64_t index) {
    if (index < 0) return;
    ZGBAPIHelper::callAPINamedWithHttpMethod(
        "drop_my_singlepic2", "POST", topicActionValue({{"article_id", articleId}, {"user_id", userId}}),
        base::weakly(self(), [articleId](ZPTopicDetailVC& vc, const std::string& bytes) {
            auto envelope = ResponseObject::fromJsonText(DataTransform::jSonDataVerifedToMapping(bytes).value_or(""));
            if (!topicActionAccepted(envelope.get())) return;
            // The post that was asked about goes, wherever the list has moved it.
            const auto at = std::find_if(vc.dataArray.begin(), vc.dataArray.end(),
                                         [articleId](const auto& post) { return post->xx_id.integerValue() == articleId; });
            if (at != vc.dataArray.end()) vc.dataArray.erase(at);
            vc.setMasksStale();
            vc.listOpIndex = -1;
            vc.mainTable_->reloadData();
            hud_delegate::showHUDwithMessage(vc.hud_.lock(), "删除成功");
        }),
        base::weakly(self(), [](ZPTopicDetailVC& vc, bool, const base::Error&) { vc.networkFailed(); }));
}

// ---- the comment box

double ZPTopicDetailVC::inputBoxHeightForLines(long lines) { return lines < 5 ? static_cast<double>(lines) * 25 + 44 : 169; }

void ZPTopicDetailVC::makeInputBox() {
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
    bottomConstraint_ = std::make_shared<ui::BottomPin>(inputBox, 0);
}

void ZPTopicDetailVC::keyboardWillShow(const base::Notification& notification) {
    if (!inputBox || !notification.info) return;
    inputBoxPoped = true;
    const gfx::Rect end = ui::Keyboard::frameFromUserInfo(*notification.info, ui::Keyboard::FrameEndUserInfoKey);
    const double duration = notification.info->value(ui::Keyboard::AnimationDurationUserInfoKey, ui::Keyboard::kAnimationDuration);
    bottomConstraint_ = std::make_shared<ui::BottomPin>(inputBox, end.height());
    inputBox->setHidden(false);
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
    gfx::AttributedString text(textView.text(), gfx::Font::system(15));
    const double h = gfx::TextMeasurer::current()->boundingSize(text, textView.bounds().width() - 10).height;
    const long lines = static_cast<long>(std::ceil(h / 18)) - 1;
    inputBoxHeight_ = inputBoxHeightForLines(std::max(lines, 0L));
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
    setInputerContent(inputTextArea ? inputTextArea->text() : "");
    if (inputerContent_.empty()) {
        hud_delegate::showHUDwithMessage(hud_.lock(), "请输入内容评论内容!");
        return;
    }
    if (currentOpxxID() > 0) {
        showHUDmessage(std::nullopt);
        submitComment(currentOpxxID(), inputerContent_, listOpIndex);
    }
    closeKeyboard();
}

void ZPTopicDetailVC::submitComment(int64_t articleId, const std::string& content, int64_t tag) {
    ZGBAPIHelper::callAPINamedWithHttpMethod(
        "add_comment", "POST", topicActionValue({{"article_id", articleId}, {"content", content}}),
        base::weakly(self(), [tag](ZPTopicDetailVC& vc, const std::string& bytes) {
            if (auto analytics = ext::Analytics::shared()) analytics->event("EVENT_USER_COMMENT_VIDORA");
            auto envelope = ResponseObject::fromJsonText(DataTransform::jSonDataSpecialOperationForComment(bytes).value_or(""));
            const auto comment = envelope ? envelope->result_comment : nullptr;
            if (comment) {
                if (Result* post = vc.postAt(tag)) {
                    if (!post->comment_list) post->comment_list.emplace();
                    auto& list = *post->comment_list;
                    if (list.size() == 5) {
                        list.push_back(comment);
                        list.erase(list.begin());
                    } else if (list.size() > 5) {
                        base::Log::line("ZPTopicDetailVC: more than five comments shown, the new one is not added");
                    } else {
                        list.push_back(comment);
                    }
                    vc.setMasksStale();
                }
            } else {
                vc.showHUDmessage(std::string("未登录"));
            }
            if (vc.inputTextArea) vc.inputTextArea->setText("");
            vc.inputerContent_.clear();
            vc.currentOpxxID_.reset();
            vc.listOpIndex = -1;
            vc.mainTable_->reloadData();
            if (comment) vc.showHUDmessage(std::string("评论成功"));
        }),
        base::weakly(self(), [](ZPTopicDetailVC& vc, bool, const base::Error&) { vc.networkFailed(); }));
}
