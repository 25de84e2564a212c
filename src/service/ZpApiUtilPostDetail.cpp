// The post detail page by page, comments and comment likes, follows and reports from the
// detail, a user's posts, hidden posts and the user black list.
#include <nlohmann/json.hpp>

#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "service/ZpApiUtil.h"
#include "service/ZpRequestFrame.h"

namespace {

using json = nlohmann::json;

// The only timeout set in this file, passed as the fourth member of the black-list page's Call;
// the other calls here give none.
constexpr double kPostDetailBlackListTimeout = 5.0;

// The operations that answer with their reply's outcome, read on the worker.
void postDetailSendForOutcome(ZpRequestFrame::Call call, std::function<void(ReplyOutcome)> success,
                              ZpRequestFrame::Failure failure) {
    // The parser keeps only a ReplyOutcome, so success receives the status verdict and a console
    // excerpt, not the parsed reply itself.
    ZpRequestFrame::request<ReplyOutcome>(std::move(call), [](const json& reply) { return ReplyOutcome::of(reply); },
                                          std::move(success), std::move(failure));
}

// The operations that write the parsed reply to the console before "status" decides.
std::function<void(const json&)> postDetailLogReply(std::string prefix) {
    // The prefix is moved into the closure, so the inspector owns its copy for as long as the call
    // keeps it; each reply is written as an excerpt after the prefix, not in full.
    return [prefix = std::move(prefix)](const json& reply) { base::Log::line(prefix + base::jsonExcerpt(reply)); };
}

// Ids of hides and black lists go as decimal text of the whole 64-bit value.
json postDetailIdText(int64_t id) { return std::to_string(id); }

}  // namespace

// Reads status strictly: {"status": true} gives statusIsTrue true, while {"status": 1} or
// {"status": "true"} gives false, because is_boolean() rejects them before get<bool> is reached.
ReplyOutcome ReplyOutcome::of(const json& reply) {
    const json& status = base::valueForKey(reply, "status");
    return {status.is_boolean() && status.get<bool>(), base::jsonExcerpt(reply)};
}

// Builds the detail call without sending it. Article, page and sort order are captured by value,
// and the parameters and their console line are made each time the Call's parameter function runs,
// not here.
ZpRequestFrame::Call ZpApiUtil::vidOraXiangQingCall(int64_t articleId, int64_t page, int64_t asc) {
    return {"show_article_detail", net::Method::Get, [articleId, page, asc] {
                json parameters{{"page", page}, {"asc", asc}, {"article_id", articleId}};
                base::Log::line("获取贴贴详情 == " + base::jsonStringUTF8(parameters));
                return parameters;
            }};
}

void ZpApiUtil::addArticleComment(int64_t articleId, const std::string& content, int64_t to_user_id, int64_t to_comment_id,
                                  std::function<void(ReplyOutcome outcome)> success,
                                  std::function<void(const std::optional<base::Error>& error)> failure) {
    // [=] copies content and the ids into the closure, so the caller's string may be gone by the
    // time the parameters are built; all four fields are always sent, zeros included.
    ZpRequestFrame::Call call{"add_article_comment", net::Method::Post, [=] {
                                  return json{{"article_id", articleId},
                                              {"content", content},
                                              {"to_user_id", to_user_id},
                                              {"to_comment_id", to_comment_id}};
                              }};
    postDetailSendForOutcome(std::move(call), std::move(success), std::move(failure));
}

void ZpApiUtil::addPrizeToComment(int64_t commentId, std::function<void(ReplyOutcome outcome)> success,
                                  std::function<void(const std::optional<base::Error>& error)> failure) {
    // comment_id goes as a JSON number, not as the decimal text the black-list calls below use.
    ZpRequestFrame::Call call{"add_comment_like", net::Method::Post,
                              [commentId] { return json{{"comment_id", commentId}}; }};
    call.inspect = postDetailLogReply("贴贴点赞 add_comment_like == ");
    postDetailSendForOutcome(std::move(call), std::move(success), std::move(failure));
}

void ZpApiUtil::addFriend(int64_t userId, int64_t add, std::function<void(ReplyOutcome outcome)> success,
                          std::function<void(const std::optional<base::Error>& error)> failure) {
    // user_id and add go as JSON numbers, add unchanged; success gets the outcome only, and
    // nothing is recorded in shared state by this method.
    ZpRequestFrame::Call call{"add_friend", net::Method::Post,
                              [userId, add] { return json{{"user_id", userId}, {"add", add}}; }};
    call.inspect = postDetailLogReply("贴贴详情 加好友  == ");
    postDetailSendForOutcome(std::move(call), std::move(success), std::move(failure));
}

void ZpApiUtil::reportUserOrArticle(int64_t userId, int64_t articleId, std::function<void(ReplyOutcome outcome)> success,
                                    std::function<void(const std::optional<base::Error>& error)> failure) {
    // Both ids are sent as JSON numbers; a zero id is sent as 0, not left out.
    ZpRequestFrame::Call call{"report_user", net::Method::Post,
                              [userId, articleId] { return json{{"user_id", userId}, {"article_id", articleId}}; }};
    call.inspect = postDetailLogReply("贴贴详情 举报 人或作品 report_user == ");
    postDetailSendForOutcome(std::move(call), std::move(success), std::move(failure));
}

void ZpApiUtil::getList_user_article(int64_t page, int64_t userId, VidoraAndShareData::DisplayFlags flags,
                                     std::function<void(std::vector<std::shared_ptr<VidoraAndShareData>> posts)> success,
                                     std::function<void(const std::optional<base::Error>& error)> failure) {
    ZpRequestFrame::Call call{"list_user_article", net::Method::Get,
                              [page, userId] { return json{{"page", page}, {"user_id", userId}}; }};
    // requireList makes a reply whose result is not a list fail instead of reaching success as an
    // empty list; the display flags are captured by value for the parser.
    ZpRequestFrame::request<std::vector<std::shared_ptr<VidoraAndShareData>>>(
        std::move(call), [flags](const json& reply) { return VidoraAndShareData::listFromPosts(base::requireList(reply, "result"), flags); },
        std::move(success), std::move(failure));
}

void ZpApiUtil::reportArticle(int64_t articleId, std::function<void(int64_t outcome)> success,
                              std::function<void(const std::optional<base::Error>& error)> failure) {
    // The article id goes as decimal text; the outcome is the integer under status inside the
    // result object, not the top-level status that ReplyOutcome reads.
    ZpRequestFrame::request<int64_t>(
        {"add_article_blacklist", net::Method::Post, [articleId] { return json{{"article_id", postDetailIdText(articleId)}}; }},
        [](const json& reply) { return base::integerValue(base::valueForKey(reply, "result"), "status"); }, std::move(success),
        std::move(failure));
}

void ZpApiUtil::addUserBlackList(int64_t userId, std::function<void(int64_t outcome)> success,
                                 std::function<void(const std::optional<base::Error>& error)> failure) {
    // Same shape as reportArticle: the user id as decimal text, and the integer status from inside
    // result as the outcome.
    ZpRequestFrame::request<int64_t>(
        {"add_user_blacklist", net::Method::Post, [userId] { return json{{"user_id", postDetailIdText(userId)}}; }},
        [](const json& reply) { return base::integerValue(base::valueForKey(reply, "result"), "status"); }, std::move(success),
        std::move(failure));
}

void ZpApiUtil::getBlackList(int64_t page, std::function<void(std::vector<std::shared_ptr<BlackListData>> users)> success,
                             std::function<void(const std::optional<base::Error>& error)> failure) {
    // A page whose result is not a list fails here instead of handing success an empty list of
    // users.
    ZpRequestFrame::request<std::vector<std::shared_ptr<BlackListData>>>(
        {"list_user_blacklist", net::Method::Get, [page] { return json{{"page", page}}; }, kPostDetailBlackListTimeout},
        [](const json& reply) { return BlackListData::listFromResult(base::requireList(reply, "result")); }, std::move(success),
        std::move(failure));
}

void ZpApiUtil::delUserBlackList(int64_t userId, std::function<void(int64_t outcome)> success,
                                 std::function<void(const std::optional<base::Error>& error)> failure) {
    // Unlike the two add calls, the outcome is result itself read as an integer, not a status
    // field inside it.
    ZpRequestFrame::request<int64_t>(
        {"del_user_blacklist", net::Method::Post, [userId] { return json{{"user_id", postDetailIdText(userId)}}; }},
        [](const json& reply) { return base::integerValue(reply, "result"); }, std::move(success), std::move(failure));
}
