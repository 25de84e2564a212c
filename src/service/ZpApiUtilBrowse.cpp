// Featured feed, topic home and search, banner shares, and the sticker picker's kinds,
// packages and stickers.
#include <nlohmann/json.hpp>

#include "model/ReplyList.h"
#include "model/UserRecordBuilder.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "service/ZpApiUtil.h"
#include "service/ZpRequestFrame.h"

namespace {

using json = nlohmann::json;
constexpr double kBrowseListTimeout = 5.0;

// A feed page's rows, made on the worker that read the reply. A page whose rows are not a list
// fails, the first one too: a pull-down that brought no list keeps the posts shown (a later
// page is asked again), where reading it as an empty page emptied the feed.
void browseSendForPostRows(ZpRequestFrame::Call call, VidoraAndShareData::DisplayFlags flags,
                           std::function<void(PostRowsPage)> success, ZpRequestFrame::Failure failure) {
    ZpRequestFrame::request<PostRowsPage>(
        std::move(call),
        [flags](const json& reply) {
            PostRowsPage page;
            page.posts = VidoraAndShareData::listFromPosts(base::requireList(reply, "result"), flags);
            return page;
        },
        std::move(success), std::move(failure));
}

// Sticker ids go as whole decimal text: written as 32-bit values they would name another kind or
// package once an id passes 2^31 (below that the text is the same).
std::string browseIdText(int64_t id) { return std::to_string(id); }

ZpRequestFrame::Call browsePageCall(const char* action, int64_t page) {
    return {action, net::Method::Get, [page] { return json{{"page", page}}; }, kBrowseListTimeout};
}

}  // namespace

void ZpApiUtil::getJingXuanTuiJianArticle(int64_t page, VidoraAndShareData::DisplayFlags flags,
                                          std::function<void(PostRowsPage page)> success,
                                          std::function<void(const std::optional<base::Error>& error)> failure) {
    browseSendForPostRows(browsePageCall("list_recommend_article", page), flags, std::move(success), std::move(failure));
}

void ZpApiUtil::getJingXuanTuiJianBanner(std::function<void(std::vector<std::shared_ptr<JingXuanTuiJianBannerData>>)> success,
                                         std::function<void(const std::optional<base::Error>& error)> failure) {
    ZpRequestFrame::request<std::vector<std::shared_ptr<JingXuanTuiJianBannerData>>>(
        {"list_recommend_banner", net::Method::Get, nullptr, std::nullopt},
        [](const json& reply) { return UserRecordBuilder::banners(base::valueForKey(reply, "result")); }, std::move(success),
        std::move(failure));
}

void ZpApiUtil::getJingXuanGuanZhuArticle(int64_t page, VidoraAndShareData::DisplayFlags flags,
                                          std::function<void(PostRowsPage page)> success,
                                          std::function<void(const std::optional<base::Error>& error)> failure) {
    browseSendForPostRows(browsePageCall("list_friend_article", page), flags, std::move(success), std::move(failure));
}

void ZpApiUtil::getHuaTiShouYeTask(int64_t page, std::function<void(HuaTiShouYePage page)> success,
                                   std::function<void(const std::optional<base::Error>& error)> failure) {
    ZpRequestFrame::request<HuaTiShouYePage>(
        browsePageCall("list_theme_main", page),
        [](const json& reply) {
            const json& result = base::valueForKey(reply, "result");
            // A page whose topics are not a list fails: a later one is asked again, and a header
            // refresh keeps the rows shown (read as an empty page, it emptied them).
            base::requireList(result, "theme_list");
            return HuaTiShouYePage::fromResult(result);
        },
        std::move(success), std::move(failure));
}

void ZpApiUtil::seachTheme(const std::string& name, int64_t page,
                           std::function<void(std::vector<std::shared_ptr<HuaTiShouYeCellData>> topics)> success,
                           std::function<void(const std::optional<base::Error>& error)> failure) {
    ZpRequestFrame::Call call{"search_theme", net::Method::Get, [name, page] {
                                  json parameters{{"page", page}, {"name", name}};
                                  base::Log::line("搜索话题 == " + base::jsonExcerpt(parameters));
                                  return parameters;
                              }};
    ZpRequestFrame::request<std::vector<std::shared_ptr<HuaTiShouYeCellData>>>(
        std::move(call),
        [later = page > 0](const json& reply) {
            // A later page whose rows are not a list fails (it is asked again).
            const json& result = later ? base::requireList(reply, "result") : base::valueForKey(reply, "result");
            return HuaTiShouYeCellData::listFromElements(result);
        },
        std::move(success), std::move(failure));
}

void ZpApiUtil::recommendBannerCount(const std::string& bannerId, std::function<void(bool recorded)> success,
                                     std::function<void(const std::optional<base::Error>& error)> failure) {
    ZpRequestFrame::Call call{"tj_recommend_banner", net::Method::Post,
                              [bannerId] { return json{{"id", base::integerValue(json(bannerId))}}; }};
    // The count is a courtesy to the service: a refusal is only "not recorded", and a lost
    // connection is not worth a console line.
    call.refused = [success](const json&) -> std::function<void()> {
        return [success] {
            if (success) success(false);
        };
    };
    call.logsTransportFailure = false;
    ZpRequestFrame::request<bool>(
        std::move(call), [](const json& reply) { return base::boolValue(reply, "result"); }, std::move(success),
        std::move(failure));
}

void ZpApiUtil::getMyExpressionClassSuccess(std::function<void(std::vector<std::shared_ptr<ExpressionKind>> kinds)> success,
                                            std::function<void(const std::optional<base::Error>& error)> failure) {
    ZpRequestFrame::request<std::vector<std::shared_ptr<ExpressionKind>>>(
        {"list_my_expression_kind", net::Method::Get, nullptr, std::nullopt},
        [](const json& reply) {
            std::vector<std::shared_ptr<ExpressionKind>> kinds;
            model::forEachDictionary(base::valueForKey(reply, "result"),
                                     [&](const json& element) { kinds.push_back(ExpressionKind::fromDictionary(element)); });
            return kinds;
        },
        std::move(success), std::move(failure));
}

void ZpApiUtil::getMyExpressionNameList(int64_t kindId,
                                        std::function<void(std::vector<std::shared_ptr<ExpressionNameList>> packages)> success,
                                        std::function<void(const std::optional<base::Error>& error)> failure) {
    ZpRequestFrame::Call call{"show_my_expression_kind", net::Method::Get,
                              [kindId] { return json{{"kind_id", browseIdText(kindId)}}; }};
    ZpRequestFrame::request<std::vector<std::shared_ptr<ExpressionNameList>>>(
        std::move(call),
        [](const json& reply) {
            std::vector<std::shared_ptr<ExpressionNameList>> packages;
            model::forEachDictionary(base::valueForKey(reply, "result"), [&](const json& element) {
                packages.push_back(ExpressionNameList::fromDictionary(element));
            });
            return packages;
        },
        std::move(success), std::move(failure));
}

void ZpApiUtil::getExpressionDetail(int64_t packageId,
                                    std::function<void(std::vector<std::shared_ptr<ExpDetailList>> stickers)> success,
                                    std::function<void(const std::optional<base::Error>& error)> failure) {
    ZpRequestFrame::Call call{"show_expression_cat", net::Method::Get,
                              [packageId] { return json{{"exp_cat_id", browseIdText(packageId)}}; }};
    ZpRequestFrame::request<std::vector<std::shared_ptr<ExpDetailList>>>(
        std::move(call),
        [packageId](const json& reply) {
            std::vector<std::shared_ptr<ExpDetailList>> stickers;
            const json& list = base::valueForKey(base::valueForKey(reply, "result"), "list");
            model::forEachDictionary(list, [&](const json& element) {
                stickers.push_back(ExpDetailList::fromDictionary(element, packageId));
            });
            return stickers;
        },
        std::move(success), std::move(failure));
}
