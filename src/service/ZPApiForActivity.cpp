/*
 * Builds each activity request as a ZpRequestFrame::Call and hands it to ZpRequestFrame::request.
 * The Call holds the action, the method and a closure that makes the "value" object. A reader runs
 * on the worker that holds the reply tree, and success later gets what it returned. Most readers
 * move "result" out through activityResultOf, while the list and awards readers first require a
 * list there. listOfRateArticle goes through ZpSyncRequest instead, with the query fixed in the
 * action text.
 */
#include "service/ZPApiForActivity.h"

#include <nlohmann/json.hpp>

#include "platform/base/ReplyValue.h"
#include "service/ZpRequestFrame.h"
#include "service/ZpSyncRequest.h"

namespace {

using json = nlohmann::json;

// "result" taken out of the reply on the worker (null when it has none).
json activityResultOf(json& reply) {
    // For a reply that is not an object, find is skipped and end() stands for "no result", so
    // arrays and scalars give null.
    auto found = reply.is_object() ? reply.find("result") : reply.end();
    // Moving leaves null in the reply tree, so "result" can be taken only once from a reply.
    return found == reply.end() ? json() : std::move(*found);
}

void activitySendForResult(ZpRequestFrame::Call call, ZPApiForActivity::ResultSuccess success,
                           ZpRequestFrame::Failure failure) {
    ZpRequestFrame::request<json>(std::move(call), activityResultOf, std::move(success), std::move(failure));
}

std::string activityIdText(int64_t id) { return std::to_string(id); }

}  // namespace

ZpRequestFrame::Call ZPApiForActivity::currentActivityCall() {
    // A null body closure means no "value" is sent.
    return {"list_huodong", net::Method::Get, nullptr, std::nullopt};
}

void ZPApiForActivity::checkCurrentActivity(ResultSuccess success, Failure failure) {
    activitySendForResult(currentActivityCall(), std::move(success), std::move(failure));
}

void ZPApiForActivity::ActivityWorkListWithHd_id(int64_t hdId, int64_t page, int64_t hot, ResultSuccess success,
                                                 Failure failure) {
    ZpRequestFrame::request<json>(
        {"list_hd_article", net::Method::Get,
         [hdId, page, hot] { return json{{"hd_id", activityIdText(hdId)}, {"page", page}, {"hot", hot}}; }},
        [](json& reply) {
            json result = activityResultOf(reply);
            // A page whose entries are not a list is a failed page, not an empty one.
            base::requireList(result, "list");
            return result;
        },
        std::move(success), std::move(failure));
}

void ZPApiForActivity::VoteWorkWithArticle_id(int64_t articleId, std::vector<int64_t> rate,
                                              std::function<void(ReplyOutcome)> success, Failure failure) {
    ZpRequestFrame::request<ReplyOutcome>({"hd_rate_article", net::Method::Post,
                                           [articleId, rate = std::move(rate)] {
                                               // The scores go as a JSON array in the order given.
                                               return json{{"article_id", activityIdText(articleId)}, {"rate", rate}};
                                           }},
                                          [](const json& reply) { return ReplyOutcome::of(reply); }, std::move(success),
                                          std::move(failure));
}

void ZPApiForActivity::listOfRateArticle(ResultSuccess success, Failure failure) {
    ZpSyncRequest::send(
        "get_huodong_rate_article?value={}",
        [success = std::move(success)](json& reply) -> std::function<void()> {
            // The moved-out result sits in a shared_ptr, so copying the std::function does not
            // copy the tree. The closure then moves it into success.
            return [success, result = std::make_shared<json>(activityResultOf(reply))] {
                if (success) success(std::move(*result));
            };
        },
        std::move(failure));
}

void ZPApiForActivity::listOfUserArticleWithHd_id(int64_t hdId, ResultSuccess success, Failure failure) {
    // POST with only hd_id, as text.
    activitySendForResult({"list_hd_user_article", net::Method::Post, [hdId] { return json{{"hd_id", activityIdText(hdId)}}; }},
                          std::move(success), std::move(failure));
}

void ZPApiForActivity::RewardWorkListWithHd_id(int64_t hdId, int64_t page, AwardsSuccess success, Failure failure) {
    // Carries the raw items and their records together from the worker to the success adapter.
    struct Awards {
        json items;
        std::vector<std::shared_ptr<WorkDetailData>> awarded;
    };
    ZpRequestFrame::request<Awards>(
        {"list_huodong_awards", net::Method::Get, [hdId, page] { return json{{"hd_id", activityIdText(hdId)}, {"page", page}}; }},
        [](json& reply) {
            Awards awards;
            // A page whose items are not a list is a failed page, not an empty one.
            base::requireList(reply, "result");
            awards.items = activityResultOf(reply);
            // The records are built on the worker from the same items that success receives.
            awards.awarded = WorkDetailData::listFromAwards(awards.items);
            return awards;
        },
        [success = std::move(success)](Awards awards) {
            // Unpacks Awards into the two arguments of AwardsSuccess.
            if (success) success(std::move(awards.items), std::move(awards.awarded));
        },
        std::move(failure));
}

ZpRequestFrame::Call ZPApiForActivity::workXiangQingCall(int64_t articleId, int64_t page, int64_t asc) {
    // Unlike hd_id elsewhere in this file, article_id goes as a number here.
    return {"show_hd_article_detail", net::Method::Get,
            [articleId, page, asc] { return json{{"page", page}, {"asc", asc}, {"article_id", articleId}}; }};
}
