#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/ThemeAdminData.h"
#include "model/ThemeCheckInData.h"
#include "model/ThemeDetailNewData.h"
#include "model/ThemeHeaderDetial.h"
#include "model/VidoraAndShareData.h"
#include "platform/base/Error.h"

struct VidOraArticleInfo;

// The request set of the topic and theme pages and of the post actions authors and moderators
// take. Every operation returns at once and calls exactly one callback later, on the main
// thread. None sets a time-out of its own or touches the app-wide change lists.
//
// The like and moderation operations answer a refusal ("status" false) with NO through success;
// only the visibility change (changePetmission) fails on it. The service must judge every
// action by the request's cookie: the ids sent (dropArticle's author id included) are the
// screen's word only.
class ZpApiForThemeUtil {
public:
    using Failure = std::function<void(const std::optional<base::Error>& error)>;

    // Blocking transfer, GET "check_progress?value={"theme_id":<id>}"; a refusal fails with the
    // service's error record, a transfer error fails without a console line.
    static void themeCheckInProgressTask(int64_t themeId, std::function<void(std::shared_ptr<ThemeCheckInData> checkIn)> success,
                                         Failure failure);
    // Blocking transfer, GET "show_singlepic2_theme?value={"page":<page>, "theme_id":<id>}".
    // Success: the theme's head record on page 0 (nothing on later pages) and the posts of
    // "result"."list". A later page whose "list" is not a list fails.
    static void getListVidOraOfThemeTask(
        int64_t page, int64_t themeId,
        std::function<void(std::shared_ptr<ThemeDetailNewData> theme, std::vector<std::shared_ptr<VidOraArticleInfo>> posts)> success,
        Failure failure);
    // "list_theme_article", GET {"theme_id": text, "page", "view": "1" hot list / "0" new list};
    // the posts as rows of a topic's lists (kThemeArticleList flags), in reply order. A page
    // whose "result" is not a list fails (page 0 too).
    static void getThemeDetailListTask(int64_t themeId, int64_t page, bool view,
                                       std::function<void(std::vector<std::shared_ptr<VidoraAndShareData>> posts)> success,
                                       Failure failure);
    // "show_theme", GET {"theme_id": text}.
    static void getHeaderViewDetail(int64_t themeId, std::function<void(std::shared_ptr<ThemeHeaderDetial> header)> success,
                                    Failure failure);
    // "add_article_like", POST {"article_id", "status": 1 like / 0 unlike}; YES when "status"
    // and "result" are true.
    static void getArticleLikeOrUnLike(int64_t articleId, int64_t status, std::function<void(bool done)> success, Failure failure);
    // "add_comment_like", POST {"comment_id": text}; as the like.
    static void getCommentLike(int64_t commentId, std::function<void(bool done)> success, Failure failure);
    // "coordinator_recommend", POST {"article_id"}; as the like.
    static void recommendArticle(int64_t articleId, std::function<void(bool done)> success, Failure failure);
    // "coordinator_report", POST {"article_id"}; as the like.
    static void reportArticle(int64_t articleId, std::function<void(bool done)> success, Failure failure);
    // "set_article_privilege", POST {"privilege": text, "article_id": text}; the truth of
    // "result"; a refusal fails with the service's error record.
    static void changePetmission(int64_t articleId, int64_t privilege, std::function<void(bool done)> success, Failure failure);
    // "drop_my_article", POST {"article_id", "user_id": the second argument, the post author's
    // id}; as the like.
    static void dropArticle(int64_t articleId, int64_t privilege, std::function<void(bool done)> success, Failure failure);
    // "admin/add_theme_admin", POST {"user_id", "theme_id"}; YES when "status" and
    // "result"."status" are true.
    static void addTopicAdministrator(int64_t userId, int64_t themeId, std::function<void(bool done)> success, Failure failure);
    // "admin/del_theme_admin", POST {"user_id", "theme_id"}; as the appointment.
    static void deleteTopicAdministrator(int64_t userId, int64_t themeId, std::function<void(bool done)> success,
                                         Failure failure);
    // "list_theme_admin", GET {"theme_id"}: the topic with its administrators from "result",
    // made on the worker (ThemeAdminData::fromResult), or nothing on a refusal.
    static void showTopicAdminList(int64_t themeId, std::function<void(std::shared_ptr<ThemeAdminData> admins)> success,
                                   Failure failure);
};
