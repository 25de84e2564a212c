// ZpApiUtil: user centres, follows, post lists, likes, comments, moderation and messages.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "model/AppState.h"
#include "model/ServiceAddress.h"
#include "model/UserRecordBuilder.h"
#include "model/VidOraBuilder.h"
#include "model/ZpUser.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "platform/net/FrameRequest.h"
#include "platform/net/HttpClient.h"
#include "platform/net/JsonReply.h"
#include "service/ServiceError.h"
#include "service/ZpApiUtil.h"

namespace {

using nlohmann::json;

// Ids travel as whole decimal text. (Writing them as 32-bit values would name another object
// once an id passes 2^31; below that the text is the same.)
std::string zpPostsIdText(int64_t id) { return std::to_string(id); }

// Fills only action, method and parameters; every other Call member keeps its default, and callers
// set timeout, wholeLists or fitListsToValues on the returned value before sending.
ZpRequestFrame::Call zpPostsCall(const char* action, net::Method method, std::function<json()> parameters) {
    ZpRequestFrame::Call call;
    call.action = action;
    call.method = method;
    call.parameters = std::move(parameters);
    return call;
}

// "%@" of a reply value on the console: a text as it is, anything else as compact JSON; an
// excerpt of either.
std::string zpPostsConsoleText(const json& value) {
    // A string reply such as "ok" is excerpted as its bare text without quotes; an object, list,
    // number or null goes through the JSON writer, so {"a":1} appears as compact JSON.
    if (value.is_string()) return base::textExcerpt(value.get_ref<const std::string&>());
    return base::jsonExcerpt(value);
}

// The pictures' privileges in one line per reply (a line per picture would cost the main
// thread as much as the records): the first ten, then the count.
std::string zpPostsPrivilegeLine(const std::vector<std::shared_ptr<PersonVidOraData>>& pictures) {
    std::string line = "tie tie privilege = ";
    // Caps the listed values at ten: with 12 pictures the line lists ten privileges, then ", …",
    // then " (12 pictures)"; one picture of privilege 2 gives "tie tie privilege = 2 (1 picture)".
    const size_t shown = std::min<size_t>(pictures.size(), 10);
    for (size_t i = 0; i < shown; ++i) line += (i ? ", " : "") + std::to_string(pictures[i]->privilege);
    if (shown < pictures.size()) line += ", …";
    return line + " (" + std::to_string(pictures.size()) + (pictures.size() == 1 ? " picture)" : " pictures)");
}

// Shared by the plain and recommended picture lists of a user centre; the two differ only in the
// recommend field, in the flag the record builder gets, and in the privilege line only the plain
// list writes.
void zpPostsPictureList(int64_t userId, int64_t lastArticleId, bool recommended,
                        std::function<void(int64_t, std::vector<std::shared_ptr<PersonVidOraData>>)> success,
                        ZpRequestFrame::Failure failure) {
    auto call = zpPostsCall("list_usercenter_pic", net::Method::Post, [userId, lastArticleId, recommended] {
        // Both ids go as decimal text, and recommend is added only for the recommended list, as
        // the text "1"; the plain list leaves the key out instead of sending 0.
        json value{{"user_id", zpPostsIdText(userId)}, {"max_article_id", zpPostsIdText(lastArticleId)}};
        if (recommended) value["recommend"] = "1";
        return value;
    });
    // send is used instead of request because the parser builds the closure handed back itself:
    // success takes two values, the last article id and the pictures, which one parsed value would
    // not carry.
    ZpRequestFrame::send(
        std::move(call),
        [recommended, success = std::move(success)](const json& reply) -> std::function<void()> {
            auto pictures = UserRecordBuilder::personVidOras(base::valueForKey(reply, "result"), recommended);
            // Written once per reply and only for a non-empty plain list, so an empty page or a
            // recommended page writes nothing.
            if (!recommended && !pictures.empty()) base::Log::line(zpPostsPrivilegeLine(pictures));
            // The article id of the final picture, or 0 when the page is empty; it goes to success
            // beside the pictures.
            int64_t last = pictures.empty() ? 0 : pictures.back()->article_id;
            // mutable lets the closure move its own vector into success instead of copying it; a
            // null success drops the result.
            return [success, last, pictures = std::move(pictures)]() mutable {
                if (success) success(last, std::move(pictures));
            };
        },
        std::move(failure));
}

}  // namespace

// ---- user centres and follows ----

void ZpApiUtil::getCurrentUserInfoTask(const std::optional<std::string>& /*cookie*/,
                                       std::function<void(std::shared_ptr<PersonInfoData>)> success,
                                       ZpRequestFrame::Failure failure) {
    // The current user is read when the parameters are built, not when this method is called; with
    // no current user the request asks for user_id "0". The cookie argument is not used.
    auto call = zpPostsCall("show_user_center_info", net::Method::Get, [] {
        auto user = ZpUser::currentZpUser();
        return json{{"user_id", zpPostsIdText(user ? user->user_id : 0)}};
    });
    // Calls built by zpPostsCall keep the Call's default timeout unless it is set, as here.
    call.timeout = 5.0;
    ZpRequestFrame::request<std::shared_ptr<PersonInfoData>>(
        std::move(call), [](const json& reply) { return UserRecordBuilder::personInfo(reply); }, std::move(success),
        std::move(failure));
}

void ZpApiUtil::getOtherUserInfo(int64_t userId, std::function<void(std::shared_ptr<OtherPersonInfoData>)> success,
                                 ZpRequestFrame::Failure failure) {
    auto call = zpPostsCall("show_user_center_info", net::Method::Get,
                            [userId] { return json{{"user_id", zpPostsIdText(userId)}}; });
    ZpRequestFrame::request<std::shared_ptr<OtherPersonInfoData>>(
        std::move(call),
        [userId](const json& reply) { return UserRecordBuilder::otherPersonInfo(base::valueForKey(reply, "result"), userId); },
        std::move(success), std::move(failure));
}

void ZpApiUtil::getPersonFolloweeListTask(int64_t userId,
                                          std::function<void(std::vector<std::shared_ptr<FriendsInfoData>>)> success,
                                          ZpRequestFrame::Failure failure) {
    auto call = zpPostsCall("list_m_friends", net::Method::Get, [userId] { return json{{"user_id", zpPostsIdText(userId)}}; });
    call.wholeLists = true;  // the service sends the list whole, without pages
    ZpRequestFrame::request<std::vector<std::shared_ptr<FriendsInfoData>>>(
        std::move(call),
        [](const json& reply) {
            // Same builder as the fans list; only the FriendsList value tells the two lists apart.
            return UserRecordBuilder::friends(base::valueForKey(reply, "result"), UserRecordBuilder::FriendsList::Followees);
        },
        std::move(success), std::move(failure));
}

void ZpApiUtil::getPersonFansListTask(int64_t userId,
                                      std::function<void(std::vector<std::shared_ptr<FriendsInfoData>>)> success,
                                      ZpRequestFrame::Failure failure) {
    auto call = zpPostsCall("list_friends_m", net::Method::Get, [userId] { return json{{"user_id", zpPostsIdText(userId)}}; });
    call.wholeLists = true;  // the service sends the list whole, without pages
    ZpRequestFrame::request<std::vector<std::shared_ptr<FriendsInfoData>>>(
        std::move(call),
        [](const json& reply) {
            return UserRecordBuilder::friends(base::valueForKey(reply, "result"), UserRecordBuilder::FriendsList::Fans);
        },
        std::move(success), std::move(failure));
}

void ZpApiUtil::changeFriendshipTask(int64_t userId, int64_t add, std::function<void(bool)> success,
                                     ZpRequestFrame::Failure failure) {
    auto call = zpPostsCall("add_friend", net::Method::Post, [userId, add] {
        // Both values go as decimal text: add 1 becomes "1", add 0 becomes "0".
        return json{{"user_id", zpPostsIdText(userId)}, {"add", zpPostsIdText(add)}};
    });
    ZpRequestFrame::request<bool>(
        std::move(call), [](const json& reply) { return base::boolValue(reply, "result"); },
        [userId, add](bool done) {
            // Runs with the parsed result; only a true result records the friendship, with add !=
            // 0 as its flag, so add 0 records an unfollow and any nonzero add a follow. A false
            // result leaves the shared state as it was.
            if (done) AppState::shared().recordFriendship(userId, add != 0);
        },
        std::move(success), std::move(failure));
}

// ---- posts, likes, comments and moderation ----

void ZpApiUtil::getListVidOraDataTask(int64_t userId, int64_t lastArticleId,
                                      std::function<void(int64_t, std::vector<std::shared_ptr<PersonVidOraData>>)> success,
                                      ZpRequestFrame::Failure failure) {
    zpPostsPictureList(userId, lastArticleId, false, std::move(success), std::move(failure));
}

void ZpApiUtil::getRecListVidOraDataTask(int64_t userId, int64_t lastArticleId,
                                         std::function<void(int64_t, std::vector<std::shared_ptr<PersonVidOraData>>)> success,
                                         ZpRequestFrame::Failure failure) {
    zpPostsPictureList(userId, lastArticleId, true, std::move(success), std::move(failure));
}

void ZpApiUtil::getVidOraInfoTask(int64_t articleId, std::function<void(std::shared_ptr<VidOraArticleInfo>)> success,
                                  ZpRequestFrame::Failure failure) {
    auto call = zpPostsCall("show_article", net::Method::Get, [articleId] { return json{{"article_id", zpPostsIdText(articleId)}}; });
    call.wholeLists = true;  // the post's likers and comments, all of them
    call.fitListsToValues = true;  // or, past the values cap, the first of them and a sign
    ZpRequestFrame::request<std::shared_ptr<VidOraArticleInfo>>(
        std::move(call),
        [](const json& reply, const ZpRequestFrame::ReplyShape& shape) {
            auto post = VidOraBuilder::fromDetail(base::valueForKey(reply, "result"));
            const auto& comments = post->listComment;
            // True only when the frame cut lists for this reply and the comments filled the cut:
            // with listsCutTo 20, twenty comments mark the post cut and nineteen do not;
            // listsCutTo 0 or a null comment list leaves it false.
            post->commentsCut = shape.listsCutTo > 0 && comments && comments->size() >= shape.listsCutTo;
            return post;
        },
        std::move(success), std::move(failure));
}

namespace {

// Like and unlike share this path; isLike is what AppState records, and the action name is what
// the service receives.
void zpPostsLike(const char* action, bool isLike, int64_t articleId, std::function<void(int64_t)> success,
                 ZpRequestFrame::Failure failure) {
    auto call = zpPostsCall(action, net::Method::Post, [articleId] { return json{{"article_id", zpPostsIdText(articleId)}}; });
    ZpRequestFrame::request<int64_t>(
        std::move(call), [](const json& reply) { return base::integerValue(reply, "result"); },
        // Recorded whatever "result" holds: the service took the like.
        [articleId, isLike](int64_t) { AppState::shared().recordLike(articleId, isLike); }, std::move(success),
        std::move(failure));
}

}  // namespace

void ZpApiUtil::addArticleLikeTask(int64_t articleId, std::function<void(int64_t)> success,
                                   ZpRequestFrame::Failure failure) {
    zpPostsLike("add_like", true, articleId, std::move(success), std::move(failure));
}

void ZpApiUtil::removeArticleLikeTask(int64_t articleId, std::function<void(int64_t)> success,
                                      ZpRequestFrame::Failure failure) {
    zpPostsLike("remove_like", false, articleId, std::move(success), std::move(failure));
}

void ZpApiUtil::postCommentTask(int64_t articleId, int64_t toUserId, int64_t toCommentId,
                                const std::optional<std::string>& content,
                                std::function<void(std::shared_ptr<VidOraCommentInfo>)> success,
                                ZpRequestFrame::Failure failure) {
    auto call = zpPostsCall("add_comment", net::Method::Post, [articleId, toUserId, toCommentId, content] {
        // article_id is always sent; the reply target goes only with a nonzero toUserId, so a
        // top-level comment with toUserId 0 sends neither to_uid nor to_comment_id, even when
        // toCommentId is set.
        json value{{"article_id", zpPostsIdText(articleId)}};
        if (toUserId != 0) {
            value["to_uid"] = zpPostsIdText(toUserId);
            value["to_comment_id"] = zpPostsIdText(toCommentId);
        }
        // A missing content leaves the key out instead of sending an empty text or null.
        if (content) value["content"] = *content;
        return value;
    });
    ZpRequestFrame::request<std::shared_ptr<VidOraCommentInfo>>(
        std::move(call),
        [](const json& reply) {
            const json& result = base::valueForKey(reply, "result");
            // The result is written before it is turned into a comment record, whether it is text
            // or an object.
            base::Log::line("user is " + zpPostsConsoleText(result));
            return VidOraBuilder::commentFromReply(result);
        },
        std::move(success), std::move(failure));
}

void ZpApiUtil::showLikedUserTask(int64_t articleId, int64_t likedId,
                                  std::function<void(std::vector<std::shared_ptr<LikedUserData>>)> success,
                                  ZpRequestFrame::Failure failure) {
    auto call = zpPostsCall("show_like_person", net::Method::Get, [articleId, likedId] {
        return json{{"article_id", zpPostsIdText(articleId)}, {"like_id", zpPostsIdText(likedId)}};
    });
    ZpRequestFrame::request<std::vector<std::shared_ptr<LikedUserData>>>(
        std::move(call),
        [later = likedId != 0](const json& reply) {
            const json& result = base::valueForKey(reply, "result");
            base::Log::line("user is " + zpPostsConsoleText(result));
            // A later page whose likers are not a list fails (it is asked again).
            if (later) base::requireList(reply, "result");
            return UserRecordBuilder::likedUsers(result);
        },
        std::move(success), std::move(failure));
}

void ZpApiUtil::reportUserOrArticleTask(int64_t userId, int64_t articleId, std::function<void(bool)> success,
                                        ZpRequestFrame::Failure failure) {
    auto call = zpPostsCall("report_user", net::Method::Post, [userId, articleId] {
        // Both ids go as decimal text; the outcome is result read as a boolean, not a status
        // field.
        return json{{"user_id", zpPostsIdText(userId)}, {"article_id", zpPostsIdText(articleId)}};
    });
    ZpRequestFrame::request<bool>(
        std::move(call), [](const json& reply) { return base::boolValue(reply, "result"); }, std::move(success),
        std::move(failure));
}

void ZpApiUtil::deleteOwnArticleTask(int64_t userId, int64_t articleId, const std::optional<std::vector<int64_t>>& articleIds,
                                     std::function<void(bool)> success, ZpRequestFrame::Failure failure) {
    auto call = zpPostsCall("drop_my_singlepic2", net::Method::Post, [userId, articleId, articleIds] {
        json value{{"article_id", zpPostsIdText(articleId)}, {"user_id", zpPostsIdText(userId)}};
        // article_list is sent only when a list is given, as a JSON array of numbers, while
        // article_id is always sent.
        if (articleIds) value["article_list"] = *articleIds;
        return value;
    });
    ZpRequestFrame::request<bool>(
        std::move(call), [](const json& reply) { return base::boolValue(reply, "result"); },
        [articleId, articleIds](bool done) {
            // Nothing is recorded unless result reads true. With a list, only its ids are recorded
            // as deleted, so articleId counts only if it is also listed: article 5 with list {7,
            // 8} records 7 and 8.
            if (!done) return;
            auto& state = AppState::shared();
            if (articleIds) {
                for (int64_t id : *articleIds) state.recordDeletedVidOra(id);
            } else {
                state.recordDeletedVidOra(articleId);
            }
        },
        std::move(success), std::move(failure));
}

void ZpApiUtil::changeVidOraPermissionTask(int64_t articleId, int64_t privilege, std::function<void(bool)> success,
                                           ZpRequestFrame::Failure failure) {
    auto call = zpPostsCall("set_article_privilege", net::Method::Post, [articleId, privilege] {
        // privilege goes as decimal text beside the article id; shared state is not updated here,
        // only success learns the result.
        return json{{"privilege", zpPostsIdText(privilege)}, {"article_id", zpPostsIdText(articleId)}};
    });
    ZpRequestFrame::request<bool>(
        std::move(call), [](const json& reply) { return base::boolValue(reply, "result"); }, std::move(success),
        std::move(failure));
}

// ---- messages, new fans and the nickname ----

void ZpApiUtil::getMessageListTask(int64_t messageId,
                                   std::function<void(std::vector<std::shared_ptr<PersonMessageCountData>>)> success,
                                   ZpRequestFrame::Failure failure) {
    // The message id goes as decimal text; a result that is not a list fails the request instead
    // of giving an empty list.
    auto call = zpPostsCall("get_message", net::Method::Get, [messageId] { return json{{"message_id", zpPostsIdText(messageId)}}; });
    call.timeout = 5.0;
    ZpRequestFrame::request<std::vector<std::shared_ptr<PersonMessageCountData>>>(
        std::move(call), [](const json& reply) { return UserRecordBuilder::messages(base::requireList(reply, "result")); },
        std::move(success), std::move(failure));
}

void ZpApiUtil::getFansChangeListTask(int64_t messageId,
                                      std::function<void(std::vector<std::shared_ptr<FansListCountData>>)> success,
                                      ZpRequestFrame::Failure failure) {
    // Same rule as the message list: a non-list result fails.
    auto call = zpPostsCall("get_fans", net::Method::Get, [messageId] { return json{{"message_id", zpPostsIdText(messageId)}}; });
    ZpRequestFrame::request<std::vector<std::shared_ptr<FansListCountData>>>(
        std::move(call), [](const json& reply) { return UserRecordBuilder::fansNotices(base::requireList(reply, "result")); },
        std::move(success), std::move(failure));
}

void ZpApiUtil::getFansNewCountSuccess(std::function<void(int64_t)> success, ZpRequestFrame::Failure failure) {
    // The counter is result read as an integer; the call sends no parameters.
    ZpRequestFrame::request<int64_t>(
        zpPostsCall("get_fans_cnt", net::Method::Get, nullptr),
        [](const json& reply) { return base::integerValue(reply, "result"); }, std::move(success), std::move(failure));
}

void ZpApiUtil::getMessageNewCountSuccess(std::function<void(int64_t)> success, ZpRequestFrame::Failure failure) {
    ZpRequestFrame::request<int64_t>(
        zpPostsCall("get_message_cnt", net::Method::Get, nullptr),
        [](const json& reply) { return base::integerValue(reply, "result"); }, std::move(success), std::move(failure));
}

void ZpApiUtil::renameWithNewNickName(const std::string& nickname, std::function<void(NicknameChangeReply reply)> success,
                                      std::function<void(const base::Error&)> failure) {
    // Written by the JSON writer, so a quote or a line break in the nickname stays inside
    // its text instead of breaking the JSON or adding keys.
    std::string value = base::jsonStringUTF8(nlohmann::ordered_json{{"nickname", nickname}});
    // The request is framed here directly, not through ZpRequestFrame, so none of its Call
    // settings apply; the body is the JSON text built above.
    net::Request request = net::frameRequest(net::Method::Post, ServiceAddress::baseAddress(), "modify_user_info", value);
    net::HttpClient client;
    net::sendReadingJson(
        client, std::move(request), "modify_user_info",
        [success = std::move(success), failure = std::move(failure)](net::Response response,
                                                                      net::JsonReply read) -> std::function<void()> {
            // A transport error on the response is taken first; only without one does a refusal
            // found while reading the JSON count. Either becomes a ServiceError that carries the
            // response status.
            const std::optional<net::NetError>& error = response.error ? response.error : read.refused;
            if (error) {
                return [failure, error = ServiceError::transport(*error, response.status)] {
                    if (failure) failure(error);
                };
            }
            // Read here, on the worker: the screen gets what the reply says, not the reply.
            NicknameChangeReply said;
            // Only a non-empty JSON object counts as an answer; an empty object, a list or an
            // unreadable body leaves said at its defaults with answered false, and success is
            // still called with it.
            if (read.value && read.value->is_object() && !read.value->empty()) {
                const json& reply = *read.value;
                said.answered = true;
                said.status = base::integerValue(base::valueForKey(reply, "status"));
                const json& result = base::valueForKey(reply, "result");
                // The result fields are filled only for a non-empty object: "result": {"status":
                // 1, "message": "x"} sets hasResult, resultStatus 1 and resultMessage "x"; an
                // empty or non-object result leaves hasResult false.
                if (result.is_object() && !result.empty()) {
                    said.hasResult = true;
                    said.resultStatus = base::integerValue(base::valueForKey(result, "status"));
                    said.resultMessage = base::stringValue(base::valueForKey(result, "message"));
                    said.resultExcerpt = base::jsonExcerpt(result);
                }
            }
            // mutable lets said be moved into success instead of copied; a null success drops it.
            return [success, said = std::move(said)]() mutable {
                if (success) success(std::move(said));
            };
        });
}
