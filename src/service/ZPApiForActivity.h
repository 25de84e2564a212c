#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Error.h"

// The request set of activities (contests) and their entries. Every operation returns at once
// and calls exactly one callback later, on the main thread; failure gets the transport error,
// the parse error, the service's error record or nothing. Activity ids ("hd_id") always go as
// decimal text.
class ZPApiForActivity {
public:
    using Failure = std::function<void(const std::optional<base::Error>& error)>;
    using ResultSuccess = std::function<void(const nlohmann::json& result)>;
    using ReplySuccess = std::function<void(const nlohmann::json& reply)>;

    // "list_huodong", GET with no "value"; "result": the current activities.
    static void checkCurrentActivity(ResultSuccess success, Failure failure);
    // "list_hd_article", GET {"hd_id": text, "page", "hot": 0 newest / 1 hottest}; "result".
    static void ActivityWorkListWithHd_id(int64_t hdId, int64_t page, int64_t hot, ResultSuccess success, Failure failure);
    // "hd_rate_article", POST {"article_id": text, "rate": the scores as given}; the whole reply.
    static void VoteWorkWithArticle_id(int64_t articleId, std::vector<int64_t> rate, ReplySuccess success, Failure failure);
    // Blocking transfer, GET "get_huodong_rate_article?value={}"; "result": the entries to rate.
    // A transfer error fails without a console line.
    static void listOfRateArticle(ResultSuccess success, Failure failure);
    // "list_hd_user_article", POST {"hd_id": text}; "result": the signed-in user's entries.
    static void listOfUserArticleWithHd_id(int64_t hdId, ResultSuccess success, Failure failure);
    // "list_huodong_awards", GET {"hd_id": text, "page"}; "result": a page of awarded entries
    // (WorkDetailData::listFromAwards).
    static void RewardWorkListWithHd_id(int64_t hdId, int64_t page, ResultSuccess success, Failure failure);
    // "show_hd_article_detail", GET {"page", "asc", "article_id"}; the whole reply (its "result"
    // through WorkDetailData::fromDetailResult).
    static void getWorkXiangQing(int64_t articleId, int64_t page, int64_t asc, ReplySuccess success, Failure failure);
};
