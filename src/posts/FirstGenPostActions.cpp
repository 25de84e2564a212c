/*
 * Holds the steps common to every screen that hosts first-generation post rows. Requests go out as
 * POSTs whose payload is serialised into a single "value" JSON text, and the reply readings work
 * on LegacyReply records. A like or a new comment edits the Result in place, and the screen
 * reloads its own rows afterwards. The inline comment box lives in one CommentBox: makeCommentBox
 * creates it, fitCommentBox resizes it as the text changes, and liftCommentBox/dropCommentBox
 * replace its BottomPin on keyboard notifications.
 */
#include "posts/FirstGenPostActions.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "kit/Helper.h"
#include "kit/ShareSheet.h"
#include "model/AppState.h"
#include "model/DataTransform.h"
#include "model/LegacyRecords.h"
#include "model/ServiceAddress.h"
#include "model/ZPPersonLoginInfo.h"
#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/ext/Analytics.h"
#include "platform/ext/Sharing.h"
#include "platform/gfx/AttributedString.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PictureFetch.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LayoutHelpers.h"
#include "platform/ui/TextView.h"
#include "service/JsonTransform.h"
#include "service/ZGBAPIHelper.h"

namespace first_gen_post {

namespace {

constexpr const char* kFirstGenShareSlogan = "2014年男女生最爱的原创轻漫画APP，逗比、时尚、爆笑、内涵，热门话题，一样都不能少！";
constexpr const char* kFirstGenWeiboText = "#你的照片会说话#@Zingbo漫画APP 分享了一张很赞的照片!";

// The object becomes one UTF-8 JSON text under "value". `mapping` chooses how the reply is read;
// sendComment passes ForComment, and every other request uses the default.
void firstGenPost(const std::string& action, const nlohmann::json& object, Completion completion, Failed failed,
                  DataTransform::Mapping mapping = DataTransform::Mapping::VerifedToMapping) {
    ZGBAPIHelper::callAPINamedWithHttpMethod(action, "POST", nlohmann::json{{"value", jSOnStringUTF8(object)}}, mapping,
                                             std::move(completion), std::move(failed));
}

// Falls back to kAnimationDuration when the notification carries no info, and passes the same
// value as the default for a missing entry.
double firstGenDuration(const base::Notification& notification) {
    return notification.info ? notification.info->value(ui::Keyboard::AnimationDurationUserInfoKey, ui::Keyboard::kAnimationDuration)
                             : ui::Keyboard::kAnimationDuration;
}

}  // namespace

// ---- requests

void sendLike(int64_t articleId, Completion completion, Failed failed) {
    firstGenPost("add_like", {{"article_id", articleId}}, std::move(completion), std::move(failed));
}

void sendComment(int64_t articleId, const std::string& content, Completion completion, Failed failed) {
    firstGenPost("add_comment", {{"article_id", articleId}, {"content", content}}, std::move(completion), std::move(failed),
                 DataTransform::Mapping::ForComment);
}

void sendDrop(int64_t articleId, int64_t userId, Completion completion, Failed failed) {
    firstGenPost("drop_my_singlepic2", {{"article_id", articleId}, {"user_id", userId}}, std::move(completion),
                 std::move(failed));
}

// The reply's content is never read: any completed reply shows the thanks, as long as `owner` has
// not expired by then.
void sendReport(int64_t authorId, int64_t articleId, std::weak_ptr<const void> owner) {
    firstGenPost(
        "report_user", {{"user_id", authorId}, {"article_id", articleId}},
        [owner](const LegacyReply&) {
            if (!owner.expired()) showReportThanks();
        },
        [](bool, const base::Error& error) { base::Log::linef("report failed: %s", error.description().c_str()); });
}

void showReportThanks() {
    // The alert has an empty title, no delegate and an empty cancel title.
    auto alert = std::make_shared<ui::AlertView>("", "感谢您的帮助，Zing小管家将尽快核实并处理！", std::weak_ptr<ui::AlertViewDelegate>(), "");
    alert->show();
    std::weak_ptr<ui::AlertView> weakAlert = alert;
    // A weak capture means that if the alert is already gone after 1 s, nothing happens. Otherwise
    // it is dismissed through its cancel index, animated.
    base::RunLoop::main().after(1.0, [weakAlert] {
        if (auto shown = weakAlert.lock()) shown->dismissWithClickedButtonIndex(shown->cancelButtonIndex(), true);
    });
}

void showDeleteConfirmation(std::weak_ptr<ui::AlertViewDelegate> delegate, long tag) {
    auto alert = std::make_shared<ui::AlertView>("删除贴贴", "是否确认删除", std::move(delegate), "否", std::vector<std::string>{"是的"});
    alert->setTag(tag);
    alert->show();
}

// ---- replies

bool replyRefused(const LegacyReply& reply, std::string* message) {
    // `message` is left untouched unless the reply was refused.
    if (!reply.refused) return false;
    if (message) *message = reply.message;
    return true;
}

int64_t replyUid(const LegacyReply& reply) { return reply.response ? reply.response->uid.integerValue() : 0; }

// A missing response or result gives an empty list, and null entries are skipped.
std::vector<std::shared_ptr<Result>> postsOfReply(const LegacyReply& reply) {
    std::vector<std::shared_ptr<Result>> posts;
    if (reply.response && reply.response->result) {
        for (const auto& post : *reply.response->result) {
            if (post) posts.push_back(post);
        }
    }
    return posts;
}

std::shared_ptr<Comment_list> commentOfReply(const LegacyReply& reply) {
    return reply.response ? reply.response->result_comment : nullptr;
}

// ---- records

int64_t signedInUid() {
    // "uid" may be stored as an integer or as text, which is parsed through LegacyValue. A missing
    // value or any other type gives 0.
    const auto uid = Helper::getUserDefaultValueForKey("uid");
    if (!uid) return 0;
    if (uid->is_number_integer()) return uid->get<int64_t>();
    if (uid->is_string()) return LegacyValue(uid->get<std::string>()).integerValue();
    return 0;
}

bool isOwnPost(const Result& post) {
    // Both conditions must hold. Without a login record no post counts as the user's own, even
    // when the "uid" default is still set.
    return AppState::shared().myPersonLoginInfo && post.author_user_id.integerValue() == signedInUid();
}

void applyLike(Result& post, int64_t likerId) {
    // The like is applied locally: has_liked becomes 1, like_count grows by one, and the liker is
    // put in first place.
    post.has_liked = LegacyValue(int64_t{1});
    auto liker = std::make_shared<Liked_user>();
    liker->user_id = LegacyValue(likerId);
    const auto login = AppState::shared().myPersonLoginInfo;
    if (!login) {
        liker->avatar_path = LegacyValue("static/avatar_9.jpg");
    } else if (login->avatar >= 0 && login->avatar <= 29) {
        liker->avatar_path = LegacyValue("static/avatar_" + std::to_string(login->avatar + 1) + ".jpg");
    } else {
        liker->avatar_path = LegacyValue(login->avatar_path.value_or(""));
    }
    post.like_count = LegacyValue(post.like_count.integerValue() + 1);
    // An absent liker list is created empty so the insert has somewhere to go.
    if (!post.liked_user) post.liked_user.emplace();
    post.liked_user->insert(post.liked_user->begin(), liker);
}

bool removePost(std::vector<std::shared_ptr<Result>>& posts, int64_t articleId) {
    // Matches on xx_id rather than position, so it still works after the list has shifted. Only
    // the first match is removed, and null entries never match.
    const auto at = std::find_if(posts.begin(), posts.end(),
                                 [articleId](const auto& post) { return post && post->xx_id.integerValue() == articleId; });
    if (at == posts.end()) return false;
    posts.erase(at);
    return true;
}

bool keepNewestFive(Result& post, const std::shared_ptr<Comment_list>& comment) {
    if (!comment) return false;
    if (!post.comment_list) post.comment_list.emplace();
    auto& list = *post.comment_list;
    // More than five means the record already held more than the row shows, so the new comment is
    // not added.
    if (list.size() > 5) {
        base::Log::line("more than five comments shown, the new one is not added");
        return false;
    }
    list.push_back(comment);
    // For example, size 5 becomes 6 after the push and returns to 5 as the front one is dropped;
    // size 3 simply becomes 4.
    if (list.size() > 5) list.erase(list.begin());
    return true;
}

// ---- share

void presentShare(ui::View* from, const Result& post, const std::shared_ptr<ext::ShareDelegate>& delegate) {
    auto sharing = ext::Sharing::shared();
    // Without a sharing component, no sheet is shown and no data is set.
    if (!sharing) return;
    const std::string link = ServiceAddress::rootAddress() + "/webApp/forward.html?id=" + std::to_string(post.xx_id.integerValue());
    // The title is " " when the post has one and "" when it does not; the post's own title text is
    // never used.
    const std::string title = post.title.isNothing() ? "" : " ";
    ext::ShareSheetRequest request = kit::shareSheetRequest("icon.png");
    if (delegate) {
        request.delegate = delegate;
        request.hasDelegate = true;
    }
    // The texts are set on the component's data after the sheet is presented.
    sharing->presentSnsIconSheetView(from, request);
    auto& data = sharing->data();
    data.setWechatMessageType(ext::kShareWechatMessageImage);
    sharing->setFinishToast(true, ext::kShareToastCenter);
    // Both WeChat targets get the link, the title and the slogan. Qzone gets the Weibo text, and
    // Sina gets no separate URL, so the link is appended to its text.
    for (const char* platform : {ext::kShareWechatSession, ext::kShareWechatTimeline}) {
        data.setUrl(platform, link);
        data.setTitle(platform, title);
        data.setText(platform, kFirstGenShareSlogan);
    }
    data.setUrl(ext::kShareQzone, link);
    data.setTitle(ext::kShareQzone, title);
    data.setText(ext::kShareQzone, kFirstGenWeiboText);
    data.setText(ext::kShareSina, std::string(kFirstGenWeiboText) + " " + link);
    const std::string thumb = post.thumb_image.stringValue();
    // Without a thumbnail, the sheet keeps the "icon.png" image from the request.
    if (thumb.empty()) return;
    std::weak_ptr<ext::Sharing> weakSharing = sharing;
    // The picture arrives later. A component that has gone away, or a null picture, is ignored;
    // otherwise all four platforms get the image.
    net::fetchDecodedPicture(net::HttpClient::shared(), thumb, [weakSharing](const gfx::Image& picture) {
        auto component = weakSharing.lock();
        if (!component || picture.isNull()) return;
        for (const char* platform : {ext::kShareWechatSession, ext::kShareWechatTimeline, ext::kShareQzone, ext::kShareSina}) {
            component->data().setImage(platform, picture);
        }
    });
}

void shareFinished(const ext::ShareResponse& response) {
    // Only response code 200 counts as a forward; every other code is ignored.
    if (response.responseCode != 200) return;
    if (auto analytics = ext::Analytics::shared()) analytics->event("EVENT_USER_FORWARD_VIDORA");
}

// ---- the inline comment box

CommentBox makeCommentBox(ui::View& host, const std::shared_ptr<ui::TextViewDelegate>& textDelegate,
                          std::function<void()> onSubmit) {
    CommentBox parts;
    const double width = host.bounds().width();
    // The box starts along the bottom of the host, 44 pt tall and full width.
    parts.box = std::make_shared<ui::View>(gfx::Rect(0, host.bounds().height() - 44, width, 44));
    parts.box->setBackgroundColor(gfx::Color::fromRGB255(245, 245, 245));
    // The text area leaves 80 pt on the right for the 58-pt button at width − 66. For example, at
    // width 320 the area spans 8–248 and the button 254–312.
    parts.textArea = std::make_shared<ui::TextView>(gfx::Rect(8, 6, width - 80, 32));
    parts.textArea->setDelegate(textDelegate);
    parts.textArea->setFont(gfx::Font::system(15));
    parts.submit = std::make_shared<ui::Button>(ui::ButtonType::Custom, gfx::Rect(width - 66, 6, 58, 32));
    parts.submit->setTitle("发送", ui::ControlStateNormal);
    parts.submit->setTitleColor(gfx::Color::fromRGB255(245, 123, 110), ui::ControlStateNormal);
    // The action is wrapped so that an empty onSubmit does nothing.
    parts.submit->addTarget(ui::ControlEventTouchUpInside, [onSubmit = std::move(onSubmit)](ui::Control&) {
        if (onSubmit) onSubmit();
    }, "submitTouched:");
    parts.box->addSubview(parts.textArea);
    parts.box->addSubview(parts.submit);
    host.addSubview(parts.box);
    // A pin offset of 0 keeps the box at the host's bottom until liftCommentBox replaces the pin.
    parts.pin = std::make_shared<ui::BottomPin>(parts.box, 0);
    return parts;
}

// For example, 0 lines give 44, 2 give 94 and 4 give 144. Five or more give 169, which is 5 × 25 +
// 44.
double boxHeightForLines(long lines) { return lines < 5 ? static_cast<double>(lines) * 25 + 44 : 169; }

long boxLinesFor(const ui::TextView& textArea) {
    // Measured down to a sixth line of 18 pt only: the box is no taller from five lines on, so
    // a long paste costs what the box can show.
    gfx::AttributedString text(gfx::laidOutSource(textArea.text()), gfx::Font::system(15));
    // Measurement stops at 6 × 18 = 108 pt of height. ceil(h / 18) − 1 counts the lines beyond the
    // first: h 54 gives 3 − 1 = 2 lines, hence a 94-pt box. The max with 0 keeps an empty text (h
    // 0) at 0 rather than −1.
    const double h = gfx::TextMeasurer::current()
                         ->measureWithin(text, gfx::TextContainer{textArea.bounds().width() - 10, 0}, 6 * 18)
                         .size.height;
    return std::max(static_cast<long>(std::ceil(h / 18)) - 1, 0L);
}

void fitCommentBox(CommentBox& box) {
    if (!box.box || !box.textArea) return;
    box.height = boxHeightForLines(boxLinesFor(*box.textArea));
    gfx::Rect frame = box.box->frame();
    frame.size.height = box.height;
    box.box->setFrame(frame);
    gfx::Rect area = box.textArea->frame();
    // The text area is kept 12 pt shorter than the box, leaving its 6-pt margin above and below.
    area.size.height = box.height - 12;
    box.textArea->setFrame(area);
    // The pin is applied again so the box is placed for its new height.
    if (box.pin) box.pin->apply();
}

void liftCommentBox(CommentBox& box, const base::Notification& notification, double lift) {
    if (!box.box || !notification.info) return;
    const gfx::Rect end = ui::Keyboard::frameFromUserInfo(*notification.info, ui::Keyboard::FrameEndUserInfoKey);
    // The new offset is the keyboard's end height plus `lift`. The box is shown before the
    // animation starts.
    box.pin = std::make_shared<ui::BottomPin>(box.box, end.height() + lift);
    box.box->setHidden(false);
    auto pin = box.pin;
    // The pin is captured by value, so the animation uses this pin even if box.pin is replaced
    // during it.
    ui::View::animate(firstGenDuration(notification), [pin] { pin->apply(); });
}

void dropCommentBox(CommentBox& box, const base::Notification& notification) {
    if (!box.box) return;
    box.pin = std::make_shared<ui::BottomPin>(box.box, 0);
    auto pin = box.pin;
    ui::View::animate(firstGenDuration(notification), [pin] { pin->apply(); });
    // Hidden rather than removed, so the box serves the next comment too.
    box.box->setHidden(true);
}

}  // namespace first_gen_post
