#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/CartoonAddComment.h"
#include "model/CartoonCommentList.h"
#include "model/ZPArticle.h"
#include "model/ZPBanner.h"
#include "model/ZPCartoonGroup.h"
#include "model/ZPCartoonGroupDetail.h"
#include "model/ZPFirstLevel.h"
#include "model/ZPSecondLevel.h"
#include "service/ServiceTransport.h"
#include "service/ZpRequestFrame.h"

// The request set of the comic feature (banners, comic groups and their comics, group
// comments, likes, emoticon votes), plus the feedback form and a plain blocking fetch. Its
// members use four transports:
//
//  1. Blocking fetch: the whole address built here (base address, action, "?value=" and the
//     JSON text) or given, escaped, fetched on the calling thread within a strict time-out;
//     the result is returned. The 10 s fetches refuse the main thread like every blocking
//     transfer (nothing is sent, the answer is nothing): call them from a work queue. Only the
//     splash's 3 s fetch may be made on the main thread, which it blocks for at most that.
//  2. Operation manager: GET (one POST) of base address + action, "value" as given below;
//     the reply is read as JSON whatever its "status" and handed to the parser, which gives
//     nothing unless "status" is true (so does a body that is not JSON). The callback runs on
//     the main thread; a transport failure is logged "请求失败" and calls only the optional
//     `failure` (screens pass it to end their waiting overlays).
//  3. Direct POST of base address + action from the calling thread; callback on the main
//     thread; a transport failure is logged and calls nothing.
//  4. The request frame (ZpRequestFrame): success or failure, exactly one, main thread.
//
// Transports 1 to 3 set no "Cookie" header: only the shared cookie store's cookies go along.
// Ids, pages and emoticon numbers are written as JSON numbers, so no value can add a key.
class ZPNetUtil {
public:
    using Banners = std::optional<std::vector<std::shared_ptr<ZPBanner>>>;
    using Groups = std::optional<std::vector<std::shared_ptr<ZPCartoonGroup>>>;
    using Articles = std::optional<std::vector<std::shared_ptr<ZPArticle>>>;
    // A lost connection, on the main thread, where the success callback would not run.
    using TransportFailure = std::function<void(const base::Error& error)>;

    // ---- 1. blocking fetch
    // {"group_id":<id>,"resolution":1}, 10 s, worker threads only: the group as a one-element
    // list; nothing when no bytes came, "status" is not true or it was called on the main
    // thread. The group readers ask "show_group_attr".
    static Groups getListSyncByApi(const std::string& action, int64_t groupId);
    // The bytes at a whole address, 3 s; nothing after an error or without bytes (the splash).
    static std::optional<std::string> getNSDataSyncByURLString(const std::string& address);
    // The same, 3 s in all, for a reply read as JSON: read on the worker that fetched it (capped
    // as every reply is) and handed to `read` there; the caller gets `read`'s record alone, so a
    // reply of any size costs the waiting main thread nothing beyond the 3 s. Nothing after an
    // error, a time-out or a reply that is not a JSON object (the splash check).
    template <class Record>
    static std::optional<Record> getRecordSyncByURLString(const std::string& address, std::string what,
                                                          std::function<std::optional<Record>(const nlohmann::json&)> read) {
        return service_transport::fetchJsonBlocking<Record>(address, kSplashSeconds, std::move(what), std::move(read));
    }
    static constexpr double kSplashSeconds = 3.0;
    // {"resolution":<n>} for "list_featured_group", else {"page":<n>}, 10 s, worker threads
    // only: the banners.
    static Banners getBannerSyncByApiName(const std::string& action, int64_t number);
    // The same without blocking: `callback` runs on a worker thread, not the main thread.
    static void getBannerAsyncByApiName(const std::string& action, int64_t number, std::function<void(Banners)> callback);

    // ---- 2. operation manager
    // {"resolution":<n>} for "list_featured_group", else {"page":<n>}: the banners with their
    // high-resolution pictures. A transport failure is not even logged.
    static void getBannerByApiNameAndParams(const std::string& action, int64_t number, std::function<void(Banners)> callback);
    // {"article_id":<id>}: one comic measured for `width`; nothing unless "status" is true.
    static void getArticleByApiName(const std::string& action, int64_t articleId, float width,
                                    std::function<void(std::shared_ptr<ZPArticle>)> callback,
                                    TransportFailure failure = nullptr);
    // "show_group" {"group_id":<id>}, then "show_article_group" {"article_id_list":[ids]} (an
    // empty list for a group without entries, or whose entries could not be read): the group
    // page. `action` is not used. A lost connection in either stage ends it in `failure`.
    static void getCartoonGroupDetailByApiName(const std::string& action, int64_t groupId, float width,
                                               std::function<void(std::shared_ptr<ZPSecondLevel>)> callback,
                                               TransportFailure failure = nullptr);
    // The action with `valueText` as "value" unchanged: the comics measured for `width`.
    static void getArticleGroupByApiName(const std::string& action, const std::string& valueText, float width,
                                         std::function<void(Articles)> callback);
    // The action with {"page":<page>} (marked recommended), then always "list_group" with
    // {"page":0}: the list page; a list whose reply was not a success is nothing. A lost
    // connection in either stage ends it in `failure`.
    static void getRecCartoonListByApi(const std::string& action, int64_t page,
                                       std::function<void(std::shared_ptr<ZPFirstLevel>)> callback,
                                       TransportFailure failure = nullptr);
    // {"page":<page>}: the groups marked recommended. A lost connection reaches `failure` (if any).
    static void getOnlyRectCartoonListByApi(const std::string& action, int64_t page, std::function<void(Groups)> callback,
                                            TransportFailure failure = nullptr);
    // {"page":<page>}: the groups, not marked.
    static void getNormalCartoonListByApi(const std::string& action, int64_t page, std::function<void(Groups)> callback);
    // {"page":<page>}: the groups as the comic parser reads them.
    static void getCartoonGroupByApiName(const std::string& action, int64_t page, std::function<void(Groups)> callback);
    // POST "add_group_like" with the form field "group_id" (no "value"). Answers NO at once;
    // the reply is only logged.
    static bool postClickLoveCartoonList(const std::string& ignored, int64_t groupId);

    // ---- 3. direct POST
    // {"article_id":<id>,"emoticon":<1-5>}: `callback` gets nothing whatever the reply says.
    static void postClickEmotionByApi(const std::string& action, int64_t articleId, int64_t emoticon,
                                      std::function<void()> callback);
    // {"tel","email","content"} from the list's three texts (missing ones are empty): "YES"
    // when "status" is true, else nothing. A lost connection is logged and calls only `failure`.
    static void postFeedBackByApi(const std::string& action, const std::vector<std::string>& param,
                                  std::function<void(std::optional<std::string>)> callback,
                                  TransportFailure failure = nullptr);
    // What the feedback form passes: a contact with "@" is the e-mail, any other the phone
    // number, none leaves both empty; then the message.
    static std::vector<std::string> feedbackParam(const std::optional<std::string>& contact, const std::string& message);

    // ---- 4. request frame
    // "list_featured_group" {"resolution":"1"}: the banners (no high-resolution picture).
    static void getBannerByApiNameFailure(std::function<void(std::vector<std::shared_ptr<ZPBanner>>)> success,
                                          ZpRequestFrame::Failure failure);
    // "list_group_comment" {"group_id": text}: the group's comments, all of them (read whole),
    // or, in a reply past the values cap, the first of them that fit, marked `cut`; one too
    // large even so fails as BodyTooLarge (ServiceError::isReplyTooLarge).
    struct CartoonComments {
        std::vector<std::shared_ptr<CartoonCommentList>> comments;
        bool cut = false;  // only the first of the group's comments
    };
    static void getCartoonCommentList(int64_t groupId, std::function<void(CartoonComments)> success,
                                      ZpRequestFrame::Failure failure);
    // "add_group_comment" (POST) {"group_id","to_user_id","to_comment_id": texts, "content"}:
    // the new comment; 0 for both reply ids is a plain comment.
    static void postCommentTask(int64_t groupId, int64_t toUserId, int64_t toCommentId, const std::string& content,
                                std::function<void(std::shared_ptr<CartoonAddComment>)> success,
                                ZpRequestFrame::Failure failure);
    // "add_group_article_like" (POST) {"article_id": text}: "result" as a truth value.
    static void postCartoonLikeTask(int64_t articleId, std::function<void(bool)> success, ZpRequestFrame::Failure failure);
    // "show_group" {"group_id": text}: the entries with their like states.
    static void postCartoonLikeClickTask(int64_t groupId,
                                         std::function<void(std::vector<std::shared_ptr<ZPCartoonGroupDetail>>)> success,
                                         ZpRequestFrame::Failure failure);
};
