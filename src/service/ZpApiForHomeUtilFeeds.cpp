/*
 * Starts the home screen's feed, like and topic requests and hands their results to callbacks.
 * Most operations build a ZpRequestFrame::Call (endpoint, method, and a JSON or hand-written
 * value) plus a reader that turns the reply into records, and pass both to
 * ZpRequestFrame::request. One feed instead sends a stringf-built query through
 * ZpSyncRequest::send, and the image fetch drives HttpUtil on a concurrent queue itself. The
 * elite-feed page sends up to three requests under one DispatchGroup: each reply's reader fills a
 * shared EliteGroupSlots, and the group's notify passes the filled slots to finish after all of
 * them have left the group.
 */
#include <nlohmann/json.hpp>

#include "model/HomeFeedBuilder.h"
#include "model/VidOraBuilder.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Strings.h"
#include "service/HttpUtil.h"
#include "service/ServiceError.h"
#include "service/ZpApiForHomeUtil.h"
#include "service/ZpSyncRequest.h"

// Fetches the address with a GET on a concurrent queue, then posts either the body bytes to
// success or the error to failure on the main run loop; this method itself writes nothing to an
// album.
void ZpApiForHomeUtil::downloadImageAndSaveToAlbum(const std::string& address,
                                                   std::function<void(const std::string& bytes)> success,
                                                   ZpRequestFrame::Failure failure) {
    base::DispatchQueue::createConcurrent("ZGBComics.queue")->async([address, success = std::move(success),
                                                                     failure = std::move(failure)] {
        HttpUtil util;
        util.setHttpUrl(address);
        util.setHttpMethod("GET");
        util.setHttpHead("Content-Type", "application/x-www-form-urlencoded");
        util.getStringFromHttpFailure(
            [&](const std::string& bytes) {
                base::RunLoop::main().post([success, bytes] {
                    if (success) success(bytes);
                });
            },
            [&](const base::Error& error) {
                base::RunLoop::main().post([failure, error] {
                    if (failure) failure(error);
                });
            });
    });
}

void ZpApiForHomeUtil::listNormalVidOraTask(int64_t page, std::function<void(VidOraList)> success,
                                            ZpRequestFrame::Failure failure) {
    // The value is hand-written with ostype fixed at 1, so page 3 gives
    // list_singlepic2?value={"page":3, "ostype":1}.
    ZpSyncRequest::send(base::stringf("list_singlepic2?value={\"page\":%lld, \"ostype\":%d}", static_cast<long long>(page), 1),
                        [success = std::move(success)](const nlohmann::json& reply) -> std::function<void()> {
                            // The list sits behind a shared_ptr so copies of the returned
                            // std::function share one list instead of copying it; the success call
                            // moves it out, handing the records over once.
                            auto posts = std::make_shared<VidOraList>(listNormalVidOra(base::valueForKey(reply, "result")));
                            return [success, posts] {
                                if (success) success(std::move(*posts));
                            };
                        },
                        std::move(failure));
}

void ZpApiForHomeUtil::listMyAndFriendsVidOraTask(int64_t page, std::function<void(VidOraList)> success,
                                                  ZpRequestFrame::Failure failure) {
    // Always the friends' posts ([2]) and never the user's own (mine 0), whatever the screen shows.
    // The text keeps the service's own order and blanks, which a JSON writer would not.
    ZpRequestFrame::Call call{"list_my_article", net::Method::Get, nullptr};
    call.valueText = [page] {
        // Page 2 yields {"page":2, "type":[2], "mine":0}, in exactly that order and spacing.
        return base::stringf("{\"page\":%lld, \"type\":[%d], \"mine\":%d}", static_cast<long long>(page), 2, 0);
    };
    ZpRequestFrame::request<VidOraList>(
        std::move(call),
        [](const nlohmann::json& reply) {
            // requireList makes a "result" that is not a list a failed request rather than an
            // empty feed.
            return VidOraBuilder::fromList(base::requireList(reply, "result"), VidOraBuilder::ListKeys::OwnFeed);
        },
        std::move(success), std::move(failure));
}

void ZpApiForHomeUtil::getInterestingVidOraTask(std::function<void(std::vector<std::shared_ptr<PersonVidOraData>>)> success,
                                                ZpRequestFrame::Failure failure) {
    ZpRequestFrame::Call call{"list_singlepic2_to_interest", net::Method::Get, nullptr};
    // No value is sent, and whatever "result" holds goes to HomeFeedBuilder without a list check
    // here.
    ZpRequestFrame::request<std::vector<std::shared_ptr<PersonVidOraData>>>(
        std::move(call),
        [](const nlohmann::json& reply) { return HomeFeedBuilder::interestingPictures(base::valueForKey(reply, "result")); },
        std::move(success), std::move(failure));
}

void ZpApiForHomeUtil::addArticleLikeOrDislikeTask(int64_t articleId, int64_t type, std::function<void(bool)> success,
                                                   ZpRequestFrame::Failure failure) {
    // Both numbers go out as decimal text: article 42 with type 1 sends
    // {"article_id":"42","type":"1"}, and success gets the truth value of "result".
    ZpRequestFrame::Call call{"add_like_unlike", net::Method::Post, [articleId, type] {
                                  return nlohmann::json{{"article_id", std::to_string(articleId)},
                                                        {"type", std::to_string(type)}};
                              }};
    ZpRequestFrame::request<bool>(
        std::move(call), [](const nlohmann::json& reply) { return base::boolValue(reply, "result"); }, std::move(success),
        std::move(failure));
}

void ZpApiForHomeUtil::getListTopicWithTagTask(int64_t type,
                                               std::function<void(std::vector<std::shared_ptr<TopicDataInfo>>)> success,
                                               ZpRequestFrame::Failure failure) {
    // type travels as text, so 3 becomes {"type":"3"}.
    ZpRequestFrame::Call call{"list_singlepic2_theme_with_tag", net::Method::Get,
                              [type] { return nlohmann::json{{"type", std::to_string(type)}}; }};
    ZpRequestFrame::request<std::vector<std::shared_ptr<TopicDataInfo>>>(
        std::move(call),
        [](const nlohmann::json& reply) { return HomeFeedBuilder::topicsWithTag(base::valueForKey(reply, "result")); },
        std::move(success), std::move(failure));
}

namespace {

// The three parts of one elite-feed page. Written on the main thread as the replies' records
// arrive and read once there after every request has left the group.
struct EliteGroupSlots {
    std::optional<ZpApiForHomeUtil::VidOraList> posts;
    std::optional<ZpApiForHomeUtil::Themes> themes;
    std::optional<ZpApiForHomeUtil::Groups> groups;
    // Set only when the post request fails in the transport domain; it tells the notify step that
    // failure was already called, so finish is skipped.
    bool postsTransportFailed = false;
};

// One request of the group: every outcome leaves the group, so the finish always follows;
// `build` runs only for a reply whose "status" is true, on the worker that read it, and the
// call it returns stores its records on the main thread.
void eliteGroupRequest(const std::shared_ptr<base::DispatchGroup>& group, ZpRequestFrame::Call call,
                       std::function<std::function<void()>(const nlohmann::json& reply)> build,
                       ZpRequestFrame::Failure onFailure) {
    // Entering before the send keeps the group's count above zero until this request's outcome
    // runs, so notify cannot fire while the request is still in flight.
    group->enter();
    // A refusal leaves the group without storing anything, so that part of the page stays nullopt.
    call.refused = [group](const nlohmann::json&) -> std::function<void()> {
        return [group] { group->leave(); };
    };
    ZpRequestFrame::send(
        std::move(call),
        [group, build = std::move(build)](const nlohmann::json& reply) -> std::function<void()> {
            // build runs when the reply is read, and the returned call stores its records before
            // leaving. The last leave therefore comes after every store, and notify sees them all.
            return [group, store = build(reply)] {
                store();
                group->leave();
            };
        },
        [group, onFailure = std::move(onFailure)](const std::optional<base::Error>& error) {
            // onFailure runs before the leave, so a flag it sets is already visible when the
            // notify step runs.
            if (onFailure) onFailure(error);
            group->leave();
        });
}

// The call that puts `records` into `slot` on the main thread.
template <class T>
std::function<void()> eliteGroupStore(const std::shared_ptr<EliteGroupSlots>& slots, std::optional<T> EliteGroupSlots::*slot,
                                      T records) {
    // The records sit behind a shared_ptr so copies of the std::function share one value; running
    // the call moves them into the chosen slot.
    return [slots, slot, records = std::make_shared<T>(std::move(records))] { (*slots).*slot = std::move(*records); };
}

}  // namespace

void ZpApiForHomeUtil::homeEliteGroupTask(
    int64_t page,
    std::function<void(std::optional<VidOraList> posts, std::optional<Themes> themes, std::optional<Groups> groups)> finish,
    ZpRequestFrame::Failure failure) {
    // notify runs on this concurrent queue and then posts to the main run loop, so finish itself
    // runs there.
    auto queue = base::DispatchQueue::createConcurrent("ZGBComics.queue");
    auto group = base::DispatchGroup::create();
    auto slots = std::make_shared<EliteGroupSlots>();

    ZpRequestFrame::Call posts{"list_singlepic2", net::Method::Get, [page] {
                                   // Page and ostype go as text here, unlike the hand-written
                                   // number in listNormalVidOraTask: page 2 sends
                                   // {"page":"2","ostype":"1"}.
                                   return nlohmann::json{{"page", std::to_string(page)}, {"ostype", "1"}};
                               }};
    // The post request's lost connection is the page's failure, told without a console line.
    posts.logsTransportFailure = false;
    eliteGroupRequest(
        group, std::move(posts),
        [slots](const nlohmann::json& reply) {
            return eliteGroupStore(slots, &EliteGroupSlots::posts, listNormalVidOra(base::requireList(reply, "result")));
        },
        [slots, failure](const std::optional<base::Error>& error) {
            // Only transport errors reach failure. A parse or service failure of the posts leaves
            // posts as nullopt, and finish still runs with the other parts.
            if (!error || error->domain() != ServiceError::kTransportDomain) return;
            slots->postsTransportFailed = true;
            if (failure) failure(error);
        });
    // Themes and groups are fetched only for the first page; page 1, for example, sends just the
    // posts request and finishes with both of them as nullopt.
    if (page == 0) {
        eliteGroupRequest(
            group,
            ZpRequestFrame::Call{"list_singlepic2_theme_in_singlepic2", net::Method::Get,
                                 [] { return nlohmann::json{{"page", "0"}}; }},
            [slots](const nlohmann::json& reply) {
                return eliteGroupStore(slots, &EliteGroupSlots::themes,
                                       ThemeFeatureDataInfo::listFromResult(base::valueForKey(reply, "result")));
            },
            nullptr);
        eliteGroupRequest(
            group,
            ZpRequestFrame::Call{"list_group", net::Method::Get,
                                 [] { return nlohmann::json{{"page", "0"}, {"mainpage", "1"}, {"resolution", "2"}}; }},
            [slots](const nlohmann::json& reply) {
                return eliteGroupStore(slots, &EliteGroupSlots::groups,
                                       HomeFeedBuilder::eliteCartoonGroups(base::valueForKey(reply, "result")));
            },
            nullptr);
    }
    group->notify(queue, [slots, finish = std::move(finish)] {
        base::RunLoop::main().post([slots, finish] {
            // After a transport failure of the posts, failure has already been told, so finish is
            // not called at all. Otherwise finish gets each part moved out, with nullopt for any
            // part that was refused, failed or not asked.
            if (slots->postsTransportFailed || !finish) return;
            finish(std::move(slots->posts), std::move(slots->themes), std::move(slots->groups));
        });
    });
}
