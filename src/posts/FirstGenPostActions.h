#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Error.h"

struct Result;
struct Comment_list;
struct LegacyReply;
namespace base {
struct Notification;
}  // namespace base
namespace ext {
class ShareDelegate;
struct ShareResponse;
}  // namespace ext
namespace ui {
class AlertViewDelegate;
class BottomPin;
class Button;
class TextView;
class TextViewDelegate;
class View;
}  // namespace ui

// What every screen hosting the first-generation post rows does alike when a row's button acts:
// the requests with their "value" texts, the reply readings, the liker a like adds, the five
// newest comments a post shows, the share texts, the report's thanks and the inline comment box.
// The screens keep their own flow (sign-in gates, targets, messages); only the common steps live
// here.
namespace first_gen_post {

// Receives the reply as records (read on the worker that received it, see ZGBAPIHelper).
using Completion = std::function<void(const LegacyReply& reply)>;
using Failed = std::function<void(bool failed, const base::Error& error)>;

// ---- requests (POST, {"value": JSON text})
// "add_like" {"article_id"}.
void sendLike(int64_t articleId, Completion completion, Failed failed);
// "add_comment" {"article_id", "content"}; the reply's "result" is read as the comment.
void sendComment(int64_t articleId, const std::string& content, Completion completion, Failed failed);
// "drop_my_singlepic2" {"article_id", "user_id"}.
void sendDrop(int64_t articleId, int64_t userId, Completion completion, Failed failed);
// "report_user" {"user_id", "article_id"} (article 0 reports the user). The reply shows the
// thanks alert while `owner` is still there; a failure is only logged.
void sendReport(int64_t authorId, int64_t articleId, std::weak_ptr<const void> owner);
// The thanks alert: no title, no buttons, closed 1 s later.
void showReportThanks();
// The delete question ("删除贴贴", "是否确认删除", "否", "是的") with `tag`, answered to `delegate`.
void showDeleteConfirmation(std::weak_ptr<ui::AlertViewDelegate> delegate, long tag);

// ---- replies
// Whether the reply says "status" false. `message` gets the service's error text, if any.
bool replyRefused(const LegacyReply& reply, std::string* message = nullptr);
// The reply envelope's "uid", 0 without one.
int64_t replyUid(const LegacyReply& reply);
// The posts of a list reply (its "result" records); none for a reply that is not JSON.
std::vector<std::shared_ptr<Result>> postsOfReply(const LegacyReply& reply);
// The comment an "add_comment" reply carries, nothing without one.
std::shared_ptr<Comment_list> commentOfReply(const LegacyReply& reply);

// ---- records
// The signed-in user's id from the user default "uid" (a number or its text); 0 without one.
int64_t signedInUid();
// Whether someone is signed in and wrote the post.
bool isOwnPost(const Result& post);
// A like applied: liked, one more like, and the liker (with `likerId`) first among the likers:
// "static/avatar_<n + 1>.jpg" for a built-in avatar n of 0…29, else the login record's own
// picture, "static/avatar_9.jpg" when nobody is signed in any more.
void applyLike(Result& post, int64_t likerId);
// Takes the post `articleId` out of `posts`, wherever the list has moved it; whether one went.
bool removePost(std::vector<std::shared_ptr<Result>>& posts, int64_t articleId);
// A new comment among the shown ones: appended below five; at five the oldest leaves; above five
// (a record holding more) nothing changes. Answers whether the list changed.
bool keepNewestFive(Result& post, const std::shared_ptr<Comment_list>& comment);

// ---- share
// The share sheet of a post from `from`: the forward link, " " as title when the post has one,
// the platform texts, "icon.png" until the post's picture (http/https only) arrives.
void presentShare(ui::View* from, const Result& post, const std::shared_ptr<ext::ShareDelegate>& delegate);
// A share that ended with code 200 counts as a forward.
void shareFinished(const ext::ShareResponse& response);

// ---- the inline comment box
struct CommentBox {
    std::shared_ptr<ui::View> box;
    std::shared_ptr<ui::TextView> textArea;
    std::shared_ptr<ui::Button> submit;
    std::shared_ptr<ui::BottomPin> pin;
    double height = 44;
};
// A 44-pt box pinned to the bottom of `host`: text area (15 pt) and "发送".
CommentBox makeCommentBox(ui::View& host, const std::shared_ptr<ui::TextViewDelegate>& textDelegate,
                          std::function<void()> onSubmit);
// The box's height for a text that takes `lines` lines beyond the first: 25 each over 44, 169
// from five on.
double boxHeightForLines(long lines);
// The lines beyond the first that the text area's text takes at 18 pt a line (15-pt system
// font, 10 pt narrower than the area), counted as far as the box grows (five and more).
long boxLinesFor(const ui::TextView& textArea);
// The box follows its text area's text (lines at the area's width − 10, 18 pt each).
void fitCommentBox(CommentBox& box);
// The box `lift` points above the keyboard of the notification (visible), animated.
void liftCommentBox(CommentBox& box, const base::Notification& notification, double lift);
// The box back at the bottom, animated, and hidden.
void dropCommentBox(CommentBox& box, const base::Notification& notification);

}  // namespace first_gen_post
