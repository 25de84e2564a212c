#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/WorkDetailData.h"
#include "platform/base/Error.h"
#include "service/ZpApiUtilBrowseRecords.h"
#include "service/ZpRequestFrame.h"

// The request set of activities (contests) and their entries. Every operation returns at once
// and calls exactly one callback later, on the main thread; failure gets the transport error,
// the parse error, the service's error record or nothing. Activity ids ("hd_id") always go as
// decimal text. What success gets is made on the worker that read the reply: "result" taken
// out of the tree (moved, never copied on the main thread), or the records of `read`.
class ZPApiForActivity {
public:
    using Failure = std::function<void(const std::optional<base::Error>& error)>;
    using ResultSuccess = std::function<void(nlohmann::json result)>;

    // "list_huodong", GET with no "value"; "result": the current activities.
    static void checkCurrentActivity(ResultSuccess success, Failure failure);
    // The same, `read` making the screen's record from the whole reply on the worker that read
    // it (what the labels show among it, so the main thread copies no reply text).
    template <class Record>
    static void checkCurrentActivity(std::function<Record(nlohmann::json& reply)> read, std::function<void(Record)> success,
                                     Failure failure) {
        ZpRequestFrame::request<Record>(currentActivityCall(), std::move(read), std::move(success), std::move(failure));
    }
    static ZpRequestFrame::Call currentActivityCall();
    // "list_hd_article", GET {"hd_id": text, "page", "hot": 0 newest / 1 hottest}; "result", whose
    // "list" holds the page's entries (a "result" without a list is a failed page).
    static void ActivityWorkListWithHd_id(int64_t hdId, int64_t page, int64_t hot, ResultSuccess success, Failure failure);
    // "hd_rate_article", POST {"article_id": text, "rate": the scores as given}; the reply's outcome.
    static void VoteWorkWithArticle_id(int64_t articleId, std::vector<int64_t> rate, std::function<void(ReplyOutcome)> success,
                                       Failure failure);
    // Blocking transfer, GET "get_huodong_rate_article?value={}"; "result": the entries to rate.
    // A transfer error fails without a console line.
    static void listOfRateArticle(ResultSuccess success, Failure failure);
    // "list_hd_user_article", POST {"hd_id": text}; "result": the signed-in user's entries.
    static void listOfUserArticleWithHd_id(int64_t hdId, ResultSuccess success, Failure failure);
    // "list_huodong_awards", GET {"hd_id": text, "page"}: a page of awarded entries, "result" as
    // it came (a list; anything else is a failed page) and its records
    // (WorkDetailData::listFromAwards).
    using AwardsSuccess =
        std::function<void(nlohmann::json items, std::vector<std::shared_ptr<WorkDetailData>> awarded)>;
    static void RewardWorkListWithHd_id(int64_t hdId, int64_t page, AwardsSuccess success, Failure failure);
    // "show_hd_article_detail", GET {"page", "asc", "article_id"}: `read` makes the page's records
    // from the whole reply on the worker that read it (the entry rows belong to the activities
    // area); success gets them.
    template <class Page>
    static void getWorkXiangQing(int64_t articleId, int64_t page, int64_t asc, std::function<Page(nlohmann::json& reply)> read,
                                 std::function<void(Page)> success, Failure failure) {
        ZpRequestFrame::request<Page>(workXiangQingCall(articleId, page, asc), std::move(read), std::move(success),
                                      std::move(failure));
    }
    static ZpRequestFrame::Call workXiangQingCall(int64_t articleId, int64_t page, int64_t asc);
};
