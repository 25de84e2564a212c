/*
 * Sends the theme and topic page requests and the post and moderation actions, handing each result
 * to the caller's callbacks. Reads go either through ZpSyncRequest::send with a stringf-built
 * query, or through ZpRequestFrame::request with a Call and a reader that builds the records from
 * "result". Most actions share themeSendAnsweringNo, which turns a refusal into success(false),
 * plus small readers that take the truth of "result" or of "result"."status". The visibility
 * change and the admin list handle a refusal their own way.
 */
#include "service/ZpApiForThemeUtil.h"

#include "service/ZpApiForHomeUtil.h"

#include <nlohmann/json.hpp>

#include "platform/base/ReplyValue.h"
#include "platform/base/Strings.h"
#include "service/ZpRequestFrame.h"
#include "service/ZpSyncRequest.h"

namespace {

using json = nlohmann::json;

// The like and moderation operations: a refusal is NO through success.
void themeSendAnsweringNo(ZpRequestFrame::Call call, std::function<bool(const json& reply)> read,
                          std::function<void(bool)> success, ZpRequestFrame::Failure failure) {
    // Replacing the refusal handler makes a refused reply reach success with false instead of
    // failure, so a caller sees a refusal as a NO answer.
    call.refused = [success](const json&) -> std::function<void()> {
        return [success] {
            if (success) success(false);
        };
    };
    ZpRequestFrame::request<bool>(std::move(call), std::move(read), std::move(success), std::move(failure));
}

bool themeResultIsTrue(const json& reply) { return base::boolValue(reply, "result"); }

// Reads "result"."status" instead of "result", for the admin calls whose outcome sits one level
// down.
bool themeResultStatusIsTrue(const json& reply) { return base::boolValue(base::valueForKey(reply, "result"), "status"); }

// Ids as whole decimal text, so 42 becomes "42", for the keys that are sent as text.
std::string themeIdText(int64_t id) { return std::to_string(id); }

}  // namespace

void ZpApiForThemeUtil::themeCheckInProgressTask(int64_t themeId,
                                                 std::function<void(std::shared_ptr<ThemeCheckInData> checkIn)> success,
                                                 Failure failure) {
    // Theme 7 queries check_progress?value={"theme_id":7}; the record is built before the returned
    // call, which only passes it on.
    ZpSyncRequest::send(
        base::stringf("check_progress?value={\"theme_id\":%lld}", static_cast<long long>(themeId)),
        [success = std::move(success)](const json& reply) -> std::function<void()> {
            auto checkIn = ThemeCheckInData::fromResult(base::valueForKey(reply, "result"));
            return [success, checkIn] {
                if (success) success(checkIn);
            };
        },
        std::move(failure));
}

void ZpApiForThemeUtil::getListVidOraOfThemeTask(
    int64_t page, int64_t themeId,
    std::function<void(std::shared_ptr<ThemeDetailNewData> theme, std::vector<std::shared_ptr<VidOraArticleInfo>> posts)> success,
    Failure failure) {
    ZpSyncRequest::send(
        base::stringf("show_singlepic2_theme?value={\"page\":%lld, \"theme_id\":%lld}", static_cast<long long>(page),
                      static_cast<long long>(themeId)),
        [page, success = std::move(success)](const json& reply) -> std::function<void()> {
            const json& result = base::valueForKey(reply, "result");
            std::shared_ptr<ThemeDetailNewData> theme;
            // The head record is read only on page 0; every later page passes a null theme to
            // success.
            if (page == 0) theme = ThemeDetailNewData::fromResult(result);
            // A page whose posts are not a list fails: a later one is asked again, and page 0
            // leaves the posts shown (read as an empty page, it emptied them).
            const json& list = base::requireList(result, "list");
            auto posts = ZpApiForHomeUtil::listNormalVidOra(list);
            // posts is moved into the returned call, and success receives a copy of it when that
            // call runs.
            return [success, theme, posts = std::move(posts)] {
                if (success) success(theme, posts);
            };
        },
        std::move(failure));
}

void ZpApiForThemeUtil::getThemeDetailListTask(int64_t themeId, int64_t page, bool view,
                                               std::function<void(std::vector<std::shared_ptr<VidoraAndShareData>> posts)> success,
                                               Failure failure) {
    ZpRequestFrame::Call call{"list_theme_article", net::Method::Get, [themeId, page, view] {
                                  // The value types are mixed: theme 5, page 2 and view true send
                                  // {"theme_id":"5","page":2,"view":"1"}.
                                  return json{{"theme_id", themeIdText(themeId)}, {"page", page}, {"view", view ? "1" : "0"}};
                              }};
    ZpRequestFrame::request<std::vector<std::shared_ptr<VidoraAndShareData>>>(
        std::move(call),
        [](const json& reply) {
            // A page whose posts are not a list fails: a later one is asked again, and a first
            // page leaves the posts shown (read as an empty page, it emptied them).
            return VidoraAndShareData::listFromPosts(base::requireList(reply, "result"), VidoraAndShareData::kThemeArticleList);
        },
        std::move(success), std::move(failure));
}

void ZpApiForThemeUtil::getHeaderViewDetail(int64_t themeId, std::function<void(std::shared_ptr<ThemeHeaderDetial> header)> success,
                                            Failure failure) {
    ZpRequestFrame::request<std::shared_ptr<ThemeHeaderDetial>>(
        {"show_theme", net::Method::Get, [themeId] { return json{{"theme_id", themeIdText(themeId)}}; }},
        [](const json& reply) { return ThemeHeaderDetial::fromResult(base::valueForKey(reply, "result")); }, std::move(success),
        std::move(failure));
}

void ZpApiForThemeUtil::getArticleLikeOrUnLike(int64_t articleId, int64_t status, std::function<void(bool done)> success,
                                               Failure failure) {
    themeSendAnsweringNo({"add_article_like", net::Method::Post,
                          [articleId, status] { return json{{"article_id", articleId}, {"status", status}}; }},
                         themeResultIsTrue, std::move(success), std::move(failure));
}

void ZpApiForThemeUtil::getCommentLike(int64_t commentId, std::function<void(bool done)> success, Failure failure) {
    // comment_id goes as text, unlike the article ids of the neighbouring actions.
    themeSendAnsweringNo({"add_comment_like", net::Method::Post, [commentId] { return json{{"comment_id", themeIdText(commentId)}}; }},
                         themeResultIsTrue, std::move(success), std::move(failure));
}

void ZpApiForThemeUtil::recommendArticle(int64_t articleId, std::function<void(bool done)> success, Failure failure) {
    // Recommend and report differ only in endpoint: both send the article id as a number and
    // answer false on a refusal.
    themeSendAnsweringNo({"coordinator_recommend", net::Method::Post, [articleId] { return json{{"article_id", articleId}}; }},
                         themeResultIsTrue, std::move(success), std::move(failure));
}

void ZpApiForThemeUtil::reportArticle(int64_t articleId, std::function<void(bool done)> success, Failure failure) {
    themeSendAnsweringNo({"coordinator_report", net::Method::Post, [articleId] { return json{{"article_id", articleId}}; }},
                         themeResultIsTrue, std::move(success), std::move(failure));
}

void ZpApiForThemeUtil::changePetmission(int64_t articleId, int64_t privilege, std::function<void(bool done)> success,
                                         Failure failure) {
    // This call uses ZpRequestFrame::request directly, without the refusal handler, so a refusal
    // takes the frame's own path instead of success(false). Both ids go as text.
    ZpRequestFrame::request<bool>({"set_article_privilege", net::Method::Post,
                                   [articleId, privilege] {
                                       return json{{"privilege", themeIdText(privilege)}, {"article_id", themeIdText(articleId)}};
                                   }},
                                  themeResultIsTrue, std::move(success), std::move(failure));
}

// Both ids go as JSON numbers, and a refusal answers false through success.
void ZpApiForThemeUtil::dropArticle(int64_t articleId, int64_t privilege, std::function<void(bool done)> success,
                                    Failure failure) {
    // The second argument is the post author's id, whoever is signed in.
    themeSendAnsweringNo({"drop_my_article", net::Method::Post,
                          [articleId, privilege] { return json{{"article_id", articleId}, {"user_id", privilege}}; }},
                         themeResultIsTrue, std::move(success), std::move(failure));
}

void ZpApiForThemeUtil::addTopicAdministrator(int64_t userId, int64_t themeId, std::function<void(bool done)> success,
                                              Failure failure) {
    // Success follows "result"."status" rather than "result", and the user and theme ids go as
    // numbers.
    themeSendAnsweringNo({"admin/add_theme_admin", net::Method::Post,
                          [userId, themeId] { return json{{"user_id", userId}, {"theme_id", themeId}}; }},
                         themeResultStatusIsTrue, std::move(success), std::move(failure));
}

void ZpApiForThemeUtil::deleteTopicAdministrator(int64_t userId, int64_t themeId, std::function<void(bool done)> success,
                                                 Failure failure) {
    // Same shape as the appointment, on the delete endpoint.
    themeSendAnsweringNo({"admin/del_theme_admin", net::Method::Post,
                          [userId, themeId] { return json{{"user_id", userId}, {"theme_id", themeId}}; }},
                         themeResultStatusIsTrue, std::move(success), std::move(failure));
}

void ZpApiForThemeUtil::showTopicAdminList(int64_t themeId, std::function<void(std::shared_ptr<ThemeAdminData> admins)> success,
                                           Failure failure) {
    ZpRequestFrame::Call call{"list_theme_admin", net::Method::Get, [themeId] { return json{{"theme_id", themeId}}; }};
    // A refusal reaches success with a null record rather than failure, so success must accept
    // nullptr.
    call.refused = [success](const json&) -> std::function<void()> {
        return [success] {
            if (success) success(nullptr);
        };
    };
    ZpRequestFrame::request<std::shared_ptr<ThemeAdminData>>(
        std::move(call), [](const json& reply) { return ThemeAdminData::fromResult(base::valueForKey(reply, "result")); },
        std::move(success), std::move(failure));
}
