#pragma once
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "service/ZpApiUtilBrowseRecords.h"

#include "platform/base/Error.h"

// The main request set. Its requests run in ZpRequestFrame; these two helpers are the
// service's error record and the saved login cookie as one text.
class ZpApiUtil {
public:
    // From a whole reply: an error with the base address as domain, the integer value of
    // "error"."errno" as code and "error"."message" (when a text) as description; nothing
    // when "error" is missing, null, not an object or has no "errno".
    static std::optional<base::Error> zgbServerError(const nlohmann::json& reply);

    // The cookie saved under "cookie_key" for the root address as
    // "<Name>=<Value>; Path=<Path>; Expires=<yyyy-MM-dd HH:mm:ss zzz>; HttpOnly" (local time
    // zone); nothing when none is saved. Missing parts are written as empty texts.
    static std::optional<std::string> getSavedCookie();

    // ==== User centre, follows, posts, likes, comments, moderation and messages ====
    // (each area keeps its operations inside its own block)


    // ==== end of user centre, posts and messages ====



    // ==== Featured, topic home, sticker kinds, post detail, reports and black list ====
    // All run in ZpRequestFrame (failure: transport error, parse error, the service's error
    // record or nothing). Ids and pages travel as JSON numbers unless a line says text; ids
    // as text are whole decimal numbers.

    // "list_recommend_article", GET {"page"}, 5 s; the whole reply.
    static void getJingXuanTuiJianArticle(int64_t page, std::function<void(const nlohmann::json& reply)> success,
                                          std::function<void(const std::optional<base::Error>& error)> failure);
    // "list_recommend_banner", GET with no "value"; the whole reply.
    static void getJingXuanTuiJianBanner(std::function<void(const nlohmann::json& reply)> success,
                                         std::function<void(const std::optional<base::Error>& error)> failure);
    // "list_friend_article", GET {"page"}, 5 s; the whole reply.
    static void getJingXuanGuanZhuArticle(int64_t page, std::function<void(const nlohmann::json& reply)> success,
                                          std::function<void(const std::optional<base::Error>& error)> failure);
    // "list_theme_main", GET {"page"}, 5 s; the whole reply.
    static void getHuaTiShouYeTask(int64_t page, std::function<void(const nlohmann::json& reply)> success,
                                   std::function<void(const std::optional<base::Error>& error)> failure);
    // "search_theme", GET {"page", "name": the text as given}; logs "搜索话题 == <value>".
    static void seachTheme(const std::string& name, int64_t page, std::function<void(const nlohmann::json& reply)> success,
                           std::function<void(const std::optional<base::Error>& error)> failure);
    // "tj_recommend_banner", POST {"id": the integer value of the id text}. Success gets YES
    // only when "status" and "result" are both true; a refusal is success with NO, and a
    // transport failure reaches failure without a console line.
    static void recommendBannerCount(const std::string& bannerId, std::function<void(bool recorded)> success,
                                     std::function<void(const std::optional<base::Error>& error)> failure);
    // "list_my_expression_kind", GET with no "value"; one kind per object of "result".
    static void getMyExpressionClassSuccess(std::function<void(std::vector<std::shared_ptr<ExpressionKind>> kinds)> success,
                                            std::function<void(const std::optional<base::Error>& error)> failure);
    // "show_my_expression_kind", GET {"kind_id": text}; one package per object of "result".
    static void getMyExpressionNameList(int64_t kindId,
                                        std::function<void(std::vector<std::shared_ptr<ExpressionNameList>> packages)> success,
                                        std::function<void(const std::optional<base::Error>& error)> failure);
    // "show_expression_cat", GET {"exp_cat_id": text}; one sticker per object of
    // "result"."list", each carrying the asked package id.
    static void getExpressionDetail(int64_t packageId,
                                    std::function<void(std::vector<std::shared_ptr<ExpDetailList>> stickers)> success,
                                    std::function<void(const std::optional<base::Error>& error)> failure);

    // "show_article_detail", GET {"page", "asc" (0 default order, 1 ascending), "article_id"};
    // logs "获取贴贴详情 == <value>"; the whole reply.
    static void getVidOraXiangQing(int64_t articleId, int64_t page, int64_t asc,
                                   std::function<void(const nlohmann::json& reply)> success,
                                   std::function<void(const std::optional<base::Error>& error)> failure);
    // "add_article_comment", POST {"article_id", "content": the text as given, "to_user_id",
    // "to_comment_id"} (both 0 for a plain comment); the whole reply.
    static void addArticleComment(int64_t articleId, const std::string& content, int64_t to_user_id, int64_t to_comment_id,
                                  std::function<void(const nlohmann::json& reply)> success,
                                  std::function<void(const std::optional<base::Error>& error)> failure);
    // "add_comment_like", POST {"comment_id"}; logs the reply before deciding; the whole reply.
    static void addPrizeToComment(int64_t commentId, std::function<void(const nlohmann::json& reply)> success,
                                  std::function<void(const std::optional<base::Error>& error)> failure);
    // "add_friend", POST {"user_id", "add"}; logs the reply; touches no change list.
    static void addFriend(int64_t userId, int64_t add, std::function<void(const nlohmann::json& reply)> success,
                          std::function<void(const std::optional<base::Error>& error)> failure);
    // "report_user", POST {"user_id", "article_id"}; logs the reply.
    static void reportUserOrArticle(int64_t userId, int64_t articleId, std::function<void(const nlohmann::json& reply)> success,
                                    std::function<void(const std::optional<base::Error>& error)> failure);
    // "list_user_article", GET {"page", "user_id"}; the whole reply.
    static void getList_user_article(int64_t page, int64_t userId, std::function<void(const nlohmann::json& reply)> success,
                                     std::function<void(const std::optional<base::Error>& error)> failure);
    // "add_article_blacklist" (hides the post for the signed-in user), POST {"article_id":
    // text}; the integer value of "result"."status" (1 and 3 mean done; 0 when missing).
    static void reportArticle(int64_t articleId, std::function<void(int64_t outcome)> success,
                              std::function<void(const std::optional<base::Error>& error)> failure);
    // "add_user_blacklist", POST {"user_id": text}; the integer value of "result"."status".
    static void addUserBlackList(int64_t userId, std::function<void(int64_t outcome)> success,
                                 std::function<void(const std::optional<base::Error>& error)> failure);
    // "list_user_blacklist", GET {"page"}, 5 s; the whole reply.
    static void getBlackList(int64_t page, std::function<void(const nlohmann::json& reply)> success,
                             std::function<void(const std::optional<base::Error>& error)> failure);
    // "del_user_blacklist", POST {"user_id": text}; the integer value of "result" itself.
    static void delUserBlackList(int64_t userId, std::function<void(int64_t outcome)> success,
                                 std::function<void(const std::optional<base::Error>& error)> failure);

    // ==== end of featured and post detail ====



    // ==== Comic, home-feed and sticker transfers ====


    // ==== end of transfers ====
};
