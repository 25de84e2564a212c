#include "service/ZPApiForActivity.h"

#include <nlohmann/json.hpp>

#include "platform/base/ReplyValue.h"
#include "service/ZpRequestFrame.h"
#include "service/ZpSyncRequest.h"

namespace {

using json = nlohmann::json;

void activitySendForResult(ZpRequestFrame::Call call, ZPApiForActivity::ResultSuccess success,
                           ZpRequestFrame::Failure failure) {
    ZpRequestFrame::request<json>(std::move(call), [](const json& reply) { return base::valueForKey(reply, "result"); },
                                  std::move(success), std::move(failure));
}

void activitySendForReply(ZpRequestFrame::Call call, ZPApiForActivity::ReplySuccess success, ZpRequestFrame::Failure failure) {
    ZpRequestFrame::request<json>(std::move(call), [](const json& reply) { return reply; }, std::move(success),
                                  std::move(failure));
}

std::string activityIdText(int64_t id) { return std::to_string(id); }

}  // namespace

void ZPApiForActivity::checkCurrentActivity(ResultSuccess success, Failure failure) {
    activitySendForResult({"list_huodong", net::Method::Get, nullptr, std::nullopt}, std::move(success), std::move(failure));
}

void ZPApiForActivity::ActivityWorkListWithHd_id(int64_t hdId, int64_t page, int64_t hot, ResultSuccess success,
                                                 Failure failure) {
    activitySendForResult(
        {"list_hd_article", net::Method::Get,
         [hdId, page, hot] { return json{{"hd_id", activityIdText(hdId)}, {"page", page}, {"hot", hot}}; }},
        std::move(success), std::move(failure));
}

void ZPApiForActivity::VoteWorkWithArticle_id(int64_t articleId, std::vector<int64_t> rate, ReplySuccess success,
                                              Failure failure) {
    activitySendForReply({"hd_rate_article", net::Method::Post,
                          [articleId, rate = std::move(rate)] {
                              return json{{"article_id", activityIdText(articleId)}, {"rate", rate}};
                          }},
                         std::move(success), std::move(failure));
}

void ZPApiForActivity::listOfRateArticle(ResultSuccess success, Failure failure) {
    ZpSyncRequest::send(
        "get_huodong_rate_article?value={}",
        [success = std::move(success)](const json& reply) -> std::function<void()> {
            return [success, result = base::valueForKey(reply, "result")] {
                if (success) success(result);
            };
        },
        std::move(failure));
}

void ZPApiForActivity::listOfUserArticleWithHd_id(int64_t hdId, ResultSuccess success, Failure failure) {
    activitySendForResult({"list_hd_user_article", net::Method::Post, [hdId] { return json{{"hd_id", activityIdText(hdId)}}; }},
                          std::move(success), std::move(failure));
}

void ZPApiForActivity::RewardWorkListWithHd_id(int64_t hdId, int64_t page, ResultSuccess success, Failure failure) {
    activitySendForResult(
        {"list_huodong_awards", net::Method::Get, [hdId, page] { return json{{"hd_id", activityIdText(hdId)}, {"page", page}}; }},
        std::move(success), std::move(failure));
}

void ZPApiForActivity::getWorkXiangQing(int64_t articleId, int64_t page, int64_t asc, ReplySuccess success, Failure failure) {
    activitySendForReply({"show_hd_article_detail", net::Method::Get,
                          [articleId, page, asc] { return json{{"page", page}, {"asc", asc}, {"article_id", articleId}}; }},
                         std::move(success), std::move(failure));
}
