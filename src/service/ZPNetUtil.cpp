/*
 * Builds the comic feature's requests over four transports and turns each reply into model
 * records. Blocking fetches build the address and wait on the calling thread. Operation-manager
 * requests parse the reply on the worker that read it and return a call that hands the records
 * over on the main thread. Request-frame calls give an action, a method, a parameter builder and a
 * reply reader. The anonymous helpers write the "value" JSON text, refuse blocking fetches on the
 * main thread, and wrap callbacks. The group-detail and recommended-list requests start their
 * second GET from the first stage's main-thread call and fill one shared record before the
 * callback runs.
 */
#include "service/ZPNetUtil.h"

#include <nlohmann/json.hpp>

#include "model/ReplyList.h"
#include "model/ServiceAddress.h"
#include "model/ZPBannerParser.h"
#include "model/ZPModelParser.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/RunLoop.h"
#include "service/ServiceTransport.h"

namespace {

// Time-out for the worker-only blocking fetches; the splash fetch uses kSplashSeconds (3 s)
// instead.
constexpr double kNetUtilSyncSeconds = 10.0;

// Turns each JSON "value" object in this file into text with the shared writer; ids and pages go
// in as JSON numbers, not as strings.
std::string netUtilValue(const nlohmann::ordered_json& value) { return base::jsonStringUTF8(value); }

// {"resolution":n} for the featured groups, {"page":n} for every other banner list.
std::string netUtilBannerValue(const std::string& action, int64_t number) {
    nlohmann::ordered_json value;
    // For example, ("list_featured_group", 2) gives {"resolution":2} and ("list_group", 3) gives
    // {"page":3}.
    value[action == "list_featured_group" ? "resolution" : "page"] = number;
    return netUtilValue(value);
}

std::string netUtilPageValue(int64_t page) {
    // ordered_json keeps keys in insertion order, so values with several keys are written in the
    // order they are set.
    nlohmann::ordered_json value;
    value["page"] = page;
    return netUtilValue(value);
}

// Blocking GET of base address + action + "?value=" + the JSON text, on a worker thread
// only: it may wait the whole 10 s, which the screen must never do (nothing is sent then).
std::optional<nlohmann::json> netUtilFetchSync(const std::string& action, const std::string& value) {
    // The refusal happens before any address is built, so nothing reaches the network and callers
    // see the same nullopt as for a failed fetch.
    if (base::RunLoop::isMainThread()) {
        base::Log::line("ZPNetUtil: blocking fetch of " + action + " refused on the main thread");
        return std::nullopt;
    }
    auto bytes = service_transport::fetchBlocking(ServiceAddress::baseAddress() + action + "?value=" + value,
                                                  kNetUtilSyncSeconds);
    // Both blocking callers turn an empty result here into nullopt without calling their parser.
    return service_transport::readObject(bytes);
}

// What an operation-manager request does with its reply, on the worker that read it: makes the
// records and returns the call that hands them over on the main thread.
using NetUtilBuild = std::function<std::function<void()>(const nlohmann::json& reply)>;

// The main-thread call that hands `value` to `callback` (moved), or nothing without a callback.
template <class T>
std::function<void()> netUtilHand(const std::function<void(T)>& callback, T value) {
    // With no callback the parsed records are dropped, and the returned function is empty.
    if (!callback) return nullptr;
    // Keeping the value behind a shared_ptr makes the lambda copyable, as std::function requires,
    // even when T is move-only; the call then moves the value out.
    return [callback, value = std::make_shared<T>(std::move(value))] {
        // Each main-thread hand-over in this file follows this order: creditTurn with the
        // callback's target type, then the callback.
        base::creditTurn(callback.target_type());
        callback(std::move(*value));
    };
}

// Operation-manager GET (or POST) of base address + action with "value": the reply read as
// JSON on a worker (null when it is not) and made into records there by `build`, whose call
// hands them over on the main thread; a transport failure is logged unless told not to, and
// `build` is not called.
void netUtilOperation(const std::string& action, std::string method, net::Params params, NetUtilBuild build,
                      bool logsFailure = true, ZPNetUtil::TransportFailure failure = nullptr) {
    // The lambda below runs on the worker that read the reply; the function it returns is the
    // main-thread part.
    service_transport::sendJson(
        ServiceAddress::baseAddress(), action, method, params,
        [build = std::move(build), logsFailure, failure = std::move(failure)](
            nlohmann::json* reply, std::optional<base::Error> error) -> std::function<void()> {
            // On error `build` is skipped. The main-thread call logs unless logsFailure is false,
            // which only the banner request passes, and then calls `failure` if one was given.
            if (error) {
                return [logsFailure, failure, error = *error] {
                    if (logsFailure) base::Log::line("请求失败");
                    if (failure) failure(error);
                };
            }
            // Without `build` there is nothing to run on the main thread, even for a successful
            // reply.
            if (!build) return nullptr;
            const nlohmann::json none;
            // A missing reply is passed as the null json `none`, so `build` always gets a
            // reference and never a null pointer; `none` lives until `build` returns.
            return build(reply ? *reply : none);
        });
}

void netUtilGet(const std::string& action, const std::string& value, NetUtilBuild build, bool logsFailure = true,
                ZPNetUtil::TransportFailure failure = nullptr) {
    // The JSON text is sent as the single "value" parameter.
    netUtilOperation(action, "GET", service_transport::valueParameter(value), std::move(build), logsFailure,
                     std::move(failure));
}

// Ids in form fields and request-frame parameters go as decimal text, so 42 becomes "42".
std::string netUtilIdText(int64_t id) { return std::to_string(id); }

}  // namespace

// ---- 1. blocking fetch

ZPNetUtil::Groups ZPNetUtil::getListSyncByApi(const std::string& action, int64_t groupId) {
    // For group 7 the value is {"group_id":7,"resolution":1}.
    nlohmann::ordered_json value;
    value["group_id"] = groupId;
    value["resolution"] = 1;
    auto reply = netUtilFetchSync(action, netUtilValue(value));
    // Covers both a refused main-thread call and a body that is not an object.
    if (!reply) return std::nullopt;
    return ZPBannerParser::parseSimpleCartoonGroupByDic(*reply);
}

std::optional<std::string> ZPNetUtil::getNSDataSyncByURLString(const std::string& address) {
    // There is no main-thread check here; kSplashSeconds bounds how long the splash can block the
    // thread that calls it.
    return service_transport::fetchBlocking(address, kSplashSeconds);
}

ZPNetUtil::Banners ZPNetUtil::getBannerSyncByApiName(const std::string& action, int64_t number) {
    // Same value shape as the operation-manager banner request, so both ask the same question.
    auto reply = netUtilFetchSync(action, netUtilBannerValue(action, number));
    if (!reply) return std::nullopt;
    return ZPBannerParser::parseBannerByArrDic(*reply);
}

void ZPNetUtil::getBannerAsyncByApiName(const std::string& action, int64_t number, std::function<void(Banners)> callback) {
    // The blocking fetch runs on a concurrent worker queue, so the main-thread refusal never
    // applies; the callback also runs on that worker, not on the main thread.
    base::DispatchQueue::createConcurrent("ZGBComics.queue")->async([action, number, callback = std::move(callback)] {
        auto banners = getBannerSyncByApiName(action, number);
        // The banners may be nullopt after a refused or failed fetch; the callback still gets
        // called.
        if (callback) callback(std::move(banners));
    });
}

// ---- 2. operation manager

void ZPNetUtil::getBannerByApiNameAndParams(const std::string& action, int64_t number,
                                            std::function<void(Banners)> callback) {
    // Passing false and no `failure` makes a lost connection silent: no log line and no callback.
    netUtilGet(
        action, netUtilBannerValue(action, number),
        [callback = std::move(callback)](const nlohmann::json& reply) {
            // The whole reply is logged on the worker before it is parsed, whether or not it
            // succeeded.
            base::Log::line("漫画单接口~~~banner" + base::jsonExcerpt(reply));
            return netUtilHand(callback, ZPBannerParser::parseBannerByArrDic(reply));
        },
        false);
}

void ZPNetUtil::getArticleByApiName(const std::string& action, int64_t articleId, float width,
                                    std::function<void(std::shared_ptr<ZPArticle>)> callback, TransportFailure failure) {
    nlohmann::ordered_json value;
    value["article_id"] = articleId;
    netUtilGet(
        action, netUtilValue(value),
        [width, callback = std::move(callback)](const nlohmann::json& reply) {
            // `width` is passed to the parser so the comic is measured for the caller's layout.
            return netUtilHand(callback, ZPBannerParser::parseArticleByDic(reply, width));
        },
        true, std::move(failure));
}

void ZPNetUtil::getCartoonGroupDetailByApiName(const std::string&, int64_t groupId, float width,
                                               std::function<void(std::shared_ptr<ZPSecondLevel>)> callback,
                                               TransportFailure failure) {
    nlohmann::ordered_json value;
    value["group_id"] = groupId;
    // The action is always "show_group"; the `action` argument is ignored.
    netUtilGet(
        "show_group", netUtilValue(value),
        [width, callback = std::move(callback), failure](const nlohmann::json& reply) -> std::function<void()> {
            // When the group reply is not read, `entries` is empty, and the second stage still
            // runs with {"article_id_list":[]}.
            auto entries = ZPBannerParser::parseCartoonGroupDetailByDic(reply);
            auto page = std::make_shared<ZPSecondLevel>();
            nlohmann::ordered_json ids = nlohmann::ordered_json::array();
            if (entries) {
                for (const auto& entry : *entries) {
                    // For entries with article ids 11 and 12, articleIDArr becomes {"11","12"} and
                    // the list value becomes {"article_id_list":[11,12]}.
                    page->articleIDArr.push_back(std::to_string(entry->article_id));
                    ids.push_back(entry->article_id);
                }
            }
            // Moved only after the loop, because the loop reads `entries`.
            page->cartoonDetailArr = std::move(entries);
            nlohmann::ordered_json list;
            list["article_id_list"] = std::move(ids);
            // The second stage starts from the main thread, as the first did.
            return [page, width, callback, failure, listValue = netUtilValue(list)] {
                netUtilGet(
                    "show_article_group", listValue,
                    [page, width, callback](const nlohmann::json& group) -> std::function<void()> {
                        // Parsed on the second worker; `page` itself is written only in the
                        // main-thread call below.
                        auto articles = std::make_shared<Articles>(ZPBannerParser::parseArticleGroupByDic(group, width));
                        return [page, articles, callback] {
                            page->articleArr = std::move(*articles);
                            // The callback is checked only at the end, so both requests go out
                            // even when there is no callback.
                            if (!callback) return;
                            base::creditTurn(callback.target_type());
                            callback(page);
                        };
                    },
                    true, failure);
            };
        },
        true, failure);
}

void ZPNetUtil::getArticleGroupByApiName(const std::string& action, const std::string& valueText, float width,
                                         std::function<void(Articles)> callback) {
    netUtilGet(action, valueText, [width, callback = std::move(callback)](const nlohmann::json& reply) {
        return netUtilHand(callback, ZPBannerParser::parseArticleGroupByDic(reply, width));
    });
}

void ZPNetUtil::getRecCartoonListByApi(const std::string& action, int64_t page,
                                       std::function<void(std::shared_ptr<ZPFirstLevel>)> callback,
                                       TransportFailure failure) {
    netUtilGet(
        action, netUtilPageValue(page),
        [callback = std::move(callback), failure](const nlohmann::json& reply) -> std::function<void()> {
            // true marks these groups as recommended; the parse runs on the worker.
            auto recommended = std::make_shared<Groups>(ZPModelParser::parseCartoonListByDic(reply, true));
            // This call runs on the main thread and, like the group detail, starts the second GET
            // from there.
            return [recommended, callback, failure] {
                auto level = std::make_shared<ZPFirstLevel>();
                level->recListArr = std::move(*recommended);
                // The second stage always asks "list_group" page 0, whatever `page` was.
                netUtilGet(
                    "list_group", netUtilPageValue(0),
                    [level, callback](const nlohmann::json& normal) -> std::function<void()> {
                        auto groups = std::make_shared<Groups>(ZPModelParser::parseCartoonListByDic(normal, false));
                        return [level, groups, callback] {
                            // When the second stage fails, `level` keeps only the recommended list
                            // and the callback never runs; `failure` gets the error instead.
                            level->normalListArr = std::move(*groups);
                            if (!callback) return;
                            base::creditTurn(callback.target_type());
                            callback(level);
                        };
                    },
                    true, failure);
            };
        },
        true, failure);
}

void ZPNetUtil::getOnlyRectCartoonListByApi(const std::string& action, int64_t page, std::function<void(Groups)> callback,
                                            TransportFailure failure) {
    netUtilGet(
        action, netUtilPageValue(page),
        [callback = std::move(callback)](const nlohmann::json& reply) {
            // Same reading as the first stage of getRecCartoonListByApi, without the second
            // request.
            return netUtilHand(callback, ZPModelParser::parseCartoonListByDic(reply, true));
        },
        true, std::move(failure));
}

void ZPNetUtil::getNormalCartoonListByApi(const std::string& action, int64_t page, std::function<void(Groups)> callback) {
    netUtilGet(action, netUtilPageValue(page), [callback = std::move(callback)](const nlohmann::json& reply) {
        // false: the same parser without the recommended mark.
        return netUtilHand(callback, ZPModelParser::parseCartoonListByDic(reply, false));
    });
}

void ZPNetUtil::getCartoonGroupByApiName(const std::string& action, int64_t page, std::function<void(Groups)> callback) {
    netUtilGet(action, netUtilPageValue(page), [callback = std::move(callback)](const nlohmann::json& reply) {
        // Read by the banner parser's group reader, not by the model parser used above.
        return netUtilHand(callback, ZPBannerParser::parseCartoonGroupByDic(reply));
    });
}

bool ZPNetUtil::postClickLoveCartoonList(const std::string&, int64_t groupId) {
    // group_id goes as its own form field, not inside a JSON "value".
    netUtilOperation("add_group_like", "POST", net::Params{{"group_id", netUtilIdText(groupId)}},
                     [](const nlohmann::json& reply) -> std::function<void()> {
                         // The excerpt is built on the worker and only logged on the main thread;
                         // no caller gets the reply.
                         return [excerpt = base::jsonExcerpt(reply)] { base::Log::line(excerpt); };
                     });
    // Returned before any reply arrives, so the result never reflects the outcome.
    return false;
}

// ---- 3. direct POST

void ZPNetUtil::postClickEmotionByApi(const std::string& action, int64_t articleId, int64_t emoticon,
                                      std::function<void()> callback) {
    // For example, article 5 with emoticon 3 gives {"article_id":5,"emoticon":3}.
    nlohmann::ordered_json value;
    value["article_id"] = articleId;
    value["emoticon"] = emoticon;
    netUtilOperation(action, "POST", service_transport::valueParameter(netUtilValue(value)),
                     [callback = std::move(callback)](const nlohmann::json&) -> std::function<void()> {
                         // The reply is ignored: the callback runs after any transport success. A
                         // transport failure is logged only, since no `failure` is passed.
                         if (!callback) return nullptr;
                         return [callback] {
                             base::creditTurn(callback.target_type());
                             callback();
                         };
                     });
}

void ZPNetUtil::postFeedBackByApi(const std::string& action, const std::vector<std::string>& param,
                                  std::function<void(std::optional<std::string>)> callback, TransportFailure failure) {
    // Written with the JSON writer: a quote or a line break in the message stays inside it.
    auto element = [&param](size_t i) { return i < param.size() ? param[i] : std::string(); };
    nlohmann::ordered_json value;
    // A list shorter than three leaves the missing fields empty: {"555"} gives tel "555" with
    // email and content "".
    value["tel"] = element(0);
    value["email"] = element(1);
    value["content"] = element(2);
    service_transport::sendJson(
        ServiceAddress::baseAddress(), action, "POST", service_transport::valueParameter(netUtilValue(value)),
        [callback = std::move(callback), failure = std::move(failure)](
            nlohmann::json* reply, std::optional<base::Error> error) -> std::function<void()> {
            // A lost connection logs its description, then calls `failure` if one was given; the
            // callback never runs.
            if (error) {
                return [failure, error = *error] {
                    base::Log::line("error:" + error.description());
                    if (failure) failure(error);
                };
            }
            const std::string excerpt = reply ? base::jsonExcerpt(*reply) : std::string("(null)");
            // Accepted only when a reply exists and its "status" reads true; both values are
            // worked out on the worker.
            const bool accepted = reply && base::boolValue(*reply, "status");
            return [callback, excerpt, accepted] {
                base::Log::line("提交反馈:" + excerpt);
                if (!callback) return;
                base::creditTurn(callback.target_type());
                // Success is sent as the text "YES"; a refusal or a missing reply is sent as
                // nullopt.
                if (accepted) {
                    callback(std::string("YES"));
                } else {
                    callback(std::nullopt);
                }
            };
        });
}

std::vector<std::string> ZPNetUtil::feedbackParam(const std::optional<std::string>& contact, const std::string& message) {
    // nullopt gives {"", "", message}, "x@y" gives {"", "x@y", message} and "555" gives {"555",
    // "", message}.
    if (!contact) return {"", "", message};
    if (contact->find('@') != std::string::npos) return {"", *contact, message};
    return {*contact, "", message};
}

// ---- 4. request frame

void ZPNetUtil::getBannerByApiNameFailure(std::function<void(std::vector<std::shared_ptr<ZPBanner>>)> success,
                                          ZpRequestFrame::Failure failure) {
    // Unlike the other banner requests, "resolution" is sent here as the text "1".
    ZpRequestFrame::Call call{"list_featured_group", net::Method::Get, [] { return nlohmann::json{{"resolution", "1"}}; }};
    ZpRequestFrame::request<std::vector<std::shared_ptr<ZPBanner>>>(
        std::move(call),
        [](const nlohmann::json& reply) {
            std::vector<std::shared_ptr<ZPBanner>> banners;
            // Each dictionary in "result" becomes a banner; false leaves out the high-resolution
            // picture.
            model::forEachDictionary(base::valueForKey(reply, "result"), [&](const nlohmann::json& element) {
                banners.push_back(ZPBanner::fromReply(element, false));
            });
            return banners;
        },
        std::move(success), std::move(failure));
}

void ZPNetUtil::getCartoonCommentList(int64_t groupId, std::function<void(CartoonComments)> success,
                                      ZpRequestFrame::Failure failure) {
    ZpRequestFrame::Call call{"list_group_comment", net::Method::Get,
                              [groupId] { return nlohmann::json{{"group_id", netUtilIdText(groupId)}}; }};
    call.wholeLists = true;        // every comment of the group, in one reply without pages
    call.fitListsToValues = true;  // or, past the values cap, the first of them and a sign
    ZpRequestFrame::request<CartoonComments>(
        std::move(call),
        [](const nlohmann::json& reply, const ZpRequestFrame::ReplyShape& shape) {
            CartoonComments out;
            const nlohmann::json& list = base::valueForKey(reply, "result");
            model::forEachDictionary(
                list, [&](const nlohmann::json& element) { out.comments.push_back(CartoonCommentList::fromReply(element)); },
                model::kMaxWholeListRows);
            // With listsCutTo 50, a list of 50 or more entries is marked cut; listsCutTo 0 never
            // marks one.
            out.cut = shape.listsCutTo > 0 && list.is_array() && list.size() >= shape.listsCutTo;
            return out;
        },
        std::move(success), std::move(failure));
}

void ZPNetUtil::postCommentTask(int64_t groupId, int64_t toUserId, int64_t toCommentId, const std::string& content,
                                std::function<void(std::shared_ptr<CartoonAddComment>)> success,
                                ZpRequestFrame::Failure failure) {
    // [=] copies `content` and the ids, so the builder can run after this call has returned.
    ZpRequestFrame::Call call{"add_group_comment", net::Method::Post, [=] {
                                  return nlohmann::json{{"group_id", netUtilIdText(groupId)},
                                                        {"to_user_id", netUtilIdText(toUserId)},
                                                        {"to_comment_id", netUtilIdText(toCommentId)},
                                                        {"content", content}};
                              }};
    ZpRequestFrame::request<std::shared_ptr<CartoonAddComment>>(
        std::move(call),
        [](const nlohmann::json& reply) {
            const auto& result = base::valueForKey(reply, "result");
            // Logs the "result" object before it is read into the new comment.
            base::Log::line("user is " + base::jsonExcerpt(result));
            return CartoonAddComment::fromReply(result);
        },
        std::move(success), std::move(failure));
}

void ZPNetUtil::postCartoonLikeTask(int64_t articleId, std::function<void(bool)> success, ZpRequestFrame::Failure failure) {
    ZpRequestFrame::Call call{"add_group_article_like", net::Method::Post,
                              [articleId] { return nlohmann::json{{"article_id", netUtilIdText(articleId)}}; }};
    ZpRequestFrame::request<bool>(
        std::move(call), [](const nlohmann::json& reply) { return base::boolValue(reply, "result"); }, std::move(success),
        std::move(failure));
}

void ZPNetUtil::postCartoonLikeClickTask(int64_t groupId,
                                         std::function<void(std::vector<std::shared_ptr<ZPCartoonGroupDetail>>)> success,
                                         ZpRequestFrame::Failure failure) {
    // Same action as the group detail's first stage, but the entries are read here for their like
    // states.
    ZpRequestFrame::Call call{"show_group", net::Method::Get,
                              [groupId] { return nlohmann::json{{"group_id", netUtilIdText(groupId)}}; }};
    ZpRequestFrame::request<std::vector<std::shared_ptr<ZPCartoonGroupDetail>>>(
        std::move(call),
        [](const nlohmann::json& reply) {
            const auto& result = base::valueForKey(reply, "result");
            base::Log::line("user is " + base::jsonExcerpt(result));
            std::vector<std::shared_ptr<ZPCartoonGroupDetail>> details;
            model::forEachDictionary(result, [&](const nlohmann::json& element) {
                details.push_back(ZPCartoonGroupDetail::fromLikeState(element));
            });
            return details;
        },
        std::move(success), std::move(failure));
}
