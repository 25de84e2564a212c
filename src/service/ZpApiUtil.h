#pragma once
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "service/ZpApiUtilBrowseRecords.h"

#include "platform/base/Error.h"

#include "service/ZpApiUtilPostsRecords.h"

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
    //
    // Every operation below runs in ZpRequestFrame: it returns at once and exactly one callback
    // runs later on the main thread; failures get the transport, parse or service error, or
    // nothing for a refusal without "errno". Ids go out whole as decimal text (the service
    // reads them as text); the nickname change alone stands outside the frame.

    // "show_user_center_info" for the signed-in user (5 s): "user_id" is the saved user's id
    // ("0" with nobody signed in). `cookie` is not used: the request always describes the
    // signed-in user, and the frame sends the saved cookie.
    static void getCurrentUserInfoTask(const std::optional<std::string>& cookie,
                                       std::function<void(std::shared_ptr<PersonInfoData>)> success,
                                       ZpRequestFrame::Failure failure);
    // "show_user_center_info" for any user; the record keeps `userId`.
    static void getOtherUserInfo(int64_t userId, std::function<void(std::shared_ptr<OtherPersonInfoData>)> success,
                                 ZpRequestFrame::Failure failure);
    // "list_m_friends": whom the user follows (every record is_m_friend). The list comes whole
    // and is read whole: one too long for the reply caps fails as a transport BodyTooLarge.
    static void getPersonFolloweeListTask(int64_t userId,
                                          std::function<void(std::vector<std::shared_ptr<FriendsInfoData>>)> success,
                                          ZpRequestFrame::Failure failure);
    // "list_friends_m": the user's fans (every record is_friend_m), read whole as above.
    static void getPersonFansListTask(int64_t userId,
                                      std::function<void(std::vector<std::shared_ptr<FriendsInfoData>>)> success,
                                      ZpRequestFrame::Failure failure);
    // "add_friend": follows (`add` not 0) or unfollows `userId`. Success gets the truth value
    // of "result"; when it is true the follow change list has the new state before success runs.
    static void changeFriendshipTask(int64_t userId, int64_t add, std::function<void(bool)> success,
                                     ZpRequestFrame::Failure failure);

    // "list_usercenter_pic" (POST): a user's pictures older than `lastArticleId` (0: the
    // newest). Success gets the last record's article_id (0 for none), to send back for the
    // next page, and the records in reply order.
    static void getListVidOraDataTask(int64_t userId, int64_t lastArticleId,
                                      std::function<void(int64_t, std::vector<std::shared_ptr<PersonVidOraData>>)> success,
                                      ZpRequestFrame::Failure failure);
    // The same with "recommend": "1"; every record's `check` is false.
    static void getRecListVidOraDataTask(int64_t userId, int64_t lastArticleId,
                                         std::function<void(int64_t, std::vector<std::shared_ptr<PersonVidOraData>>)> success,
                                         ZpRequestFrame::Failure failure);
    // "show_article": one post with all its likers and comments (lists always present, read
    // whole). A reply past the values cap keeps the first of each list that fit, the post
    // marked `commentsCut` when its comments are among them; one too large even so fails as
    // BodyTooLarge (ServiceError::isReplyTooLarge).
    static void getVidOraInfoTask(int64_t articleId, std::function<void(std::shared_ptr<VidOraArticleInfo>)> success,
                                  ZpRequestFrame::Failure failure);
    // "add_like" / "remove_like": success gets the post's like count after the change. Any
    // accepted reply records the like state in the like change list first.
    static void addArticleLikeTask(int64_t articleId, std::function<void(int64_t)> success,
                                   ZpRequestFrame::Failure failure);
    static void removeArticleLikeTask(int64_t articleId, std::function<void(int64_t)> success,
                                      ZpRequestFrame::Failure failure);
    // "add_comment": a comment on the post (`toUserId` 0) or an answer to `toCommentId` of
    // `toUserId`. No "content" key when `content` is nothing.
    static void postCommentTask(int64_t articleId, int64_t toUserId, int64_t toCommentId,
                                const std::optional<std::string>& content,
                                std::function<void(std::shared_ptr<VidOraCommentInfo>)> success,
                                ZpRequestFrame::Failure failure);
    // "show_like_person": the post's likers after `likedId` (0: the first page). A later page
    // whose "result" is not a list fails.
    static void showLikedUserTask(int64_t articleId, int64_t likedId,
                                  std::function<void(std::vector<std::shared_ptr<LikedUserData>>)> success,
                                  ZpRequestFrame::Failure failure);
    // "report_user": the user alone (`articleId` 0) or that post of theirs.
    static void reportUserOrArticleTask(int64_t userId, int64_t articleId, std::function<void(bool)> success,
                                        ZpRequestFrame::Failure failure);
    // "drop_my_singlepic2": deletes the signed-in user's (`userId`) post. When the service
    // agrees, the deleted-post change list gets `articleId`, or each id of `articleIds` when
    // that is given, once each.
    static void deleteOwnArticleTask(int64_t userId, int64_t articleId, const std::optional<std::vector<int64_t>>& articleIds,
                                     std::function<void(bool)> success, ZpRequestFrame::Failure failure);
    // "set_article_privilege": a post's visibility.
    static void changeVidOraPermissionTask(int64_t articleId, int64_t privilege, std::function<void(bool)> success,
                                           ZpRequestFrame::Failure failure);

    // "get_message" (5 s): messages older than `messageId` (0: the newest). A "result" that is
    // not a list is a failed page.
    static void getMessageListTask(int64_t messageId,
                                   std::function<void(std::vector<std::shared_ptr<PersonMessageCountData>>)> success,
                                   ZpRequestFrame::Failure failure);
    // "get_fans": new-fan notices older than `messageId` (0: the newest). A "result" that is not
    // a list is a failed page.
    static void getFansChangeListTask(int64_t messageId,
                                      std::function<void(std::vector<std::shared_ptr<FansListCountData>>)> success,
                                      ZpRequestFrame::Failure failure);
    // "get_fans_cnt" / "get_message_cnt": the number of new fans / messages.
    static void getFansNewCountSuccess(std::function<void(int64_t)> success, ZpRequestFrame::Failure failure);
    static void getMessageNewCountSuccess(std::function<void(int64_t)> success, ZpRequestFrame::Failure failure);
    // "modify_user_info" with {"nickname": ...}, outside the frame: started on the calling
    // thread, no "Cookie" header of its own (the shared cookie store's cookies go along).
    // Success gets what the reply says whatever its "status" (read on the worker; nothing
    // answered when the reply is not JSON); only a transport failure reaches failure, without a
    // console line.
    static void renameWithNewNickName(const std::string& nickname, std::function<void(NicknameChangeReply reply)> success,
                                      std::function<void(const base::Error&)> failure);

    // ==== end of user centre, posts and messages ====



    // ==== Featured, topic home, sticker kinds, post detail, reports and black list ====
    // All run in ZpRequestFrame (failure: transport error, parse error, the service's error
    // record or nothing), and make their records on the worker that read the reply. Ids and
    // pages travel as JSON numbers unless a line says text; ids as text are whole decimal numbers.

    // "list_recommend_article", GET {"page"}, 5 s: the posts of "result" as rows with `flags`.
    // A page whose "result" is not a list fails (page 0 too); a post without its number is no row.
    static void getJingXuanTuiJianArticle(int64_t page, VidoraAndShareData::DisplayFlags flags,
                                          std::function<void(PostRowsPage page)> success,
                                          std::function<void(const std::optional<base::Error>& error)> failure);
    // "list_recommend_banner", GET with no "value": one banner per object of "result".
    static void getJingXuanTuiJianBanner(std::function<void(std::vector<std::shared_ptr<JingXuanTuiJianBannerData>>)> success,
                                         std::function<void(const std::optional<base::Error>& error)> failure);
    // "list_friend_article", GET {"page"}, 5 s: the posts of "result" as rows with `flags`.
    // A page whose "result" is not a list fails (page 0 too); a post without its number is no row.
    static void getJingXuanGuanZhuArticle(int64_t page, VidoraAndShareData::DisplayFlags flags,
                                          std::function<void(PostRowsPage page)> success,
                                          std::function<void(const std::optional<base::Error>& error)> failure);
    // "list_theme_main", GET {"page"}, 5 s: the topic lists of "result". A page whose
    // "theme_list" is not a list fails.
    static void getHuaTiShouYeTask(int64_t page, std::function<void(HuaTiShouYePage page)> success,
                                   std::function<void(const std::optional<base::Error>& error)> failure);
    // "search_theme", GET {"page", "name": the text as given}; logs "搜索话题 == <value>". One
    // topic per element of "result" (none when it is not a list on page 0; a later page fails).
    static void seachTheme(const std::string& name, int64_t page,
                           std::function<void(std::vector<std::shared_ptr<HuaTiShouYeCellData>> topics)> success,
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
    // logs "获取贴贴详情 == <value>". `read` makes the page's records from the whole reply on
    // the worker that read it (the detail's rows belong to the posts area); success gets them.
    template <class Page>
    static void getVidOraXiangQing(int64_t articleId, int64_t page, int64_t asc,
                                   std::function<Page(const nlohmann::json& reply)> read, std::function<void(Page)> success,
                                   std::function<void(const std::optional<base::Error>& error)> failure) {
        ZpRequestFrame::request<Page>(vidOraXiangQingCall(articleId, page, asc), std::move(read), std::move(success),
                                      std::move(failure));
    }
    static ZpRequestFrame::Call vidOraXiangQingCall(int64_t articleId, int64_t page, int64_t asc);
    // "add_article_comment", POST {"article_id", "content": the text as given, "to_user_id",
    // "to_comment_id"} (both 0 for a plain comment); the reply's outcome.
    static void addArticleComment(int64_t articleId, const std::string& content, int64_t to_user_id, int64_t to_comment_id,
                                  std::function<void(ReplyOutcome outcome)> success,
                                  std::function<void(const std::optional<base::Error>& error)> failure);
    // "add_comment_like", POST {"comment_id"}; logs the reply before deciding; the reply's outcome.
    static void addPrizeToComment(int64_t commentId, std::function<void(ReplyOutcome outcome)> success,
                                  std::function<void(const std::optional<base::Error>& error)> failure);
    // "add_friend", POST {"user_id", "add"}; logs the reply; touches no change list.
    static void addFriend(int64_t userId, int64_t add, std::function<void(ReplyOutcome outcome)> success,
                          std::function<void(const std::optional<base::Error>& error)> failure);
    // "report_user", POST {"user_id", "article_id"}; logs the reply.
    static void reportUserOrArticle(int64_t userId, int64_t articleId, std::function<void(ReplyOutcome outcome)> success,
                                    std::function<void(const std::optional<base::Error>& error)> failure);
    // "list_user_article", GET {"page", "user_id"}: the posts of "result" as rows with `flags`; a
    // "result" that is not a list is a failed page.
    static void getList_user_article(int64_t page, int64_t userId, VidoraAndShareData::DisplayFlags flags,
                                     std::function<void(std::vector<std::shared_ptr<VidoraAndShareData>> posts)> success,
                                     std::function<void(const std::optional<base::Error>& error)> failure);
    // "add_article_blacklist" (hides the post for the signed-in user), POST {"article_id":
    // text}; the integer value of "result"."status" (1 and 3 mean done; 0 when missing).
    static void reportArticle(int64_t articleId, std::function<void(int64_t outcome)> success,
                              std::function<void(const std::optional<base::Error>& error)> failure);
    // "add_user_blacklist", POST {"user_id": text}; the integer value of "result"."status".
    static void addUserBlackList(int64_t userId, std::function<void(int64_t outcome)> success,
                                 std::function<void(const std::optional<base::Error>& error)> failure);
    // "list_user_blacklist", GET {"page"}, 5 s: one record per object of "result"; a "result"
    // that is not a list is a failed page.
    static void getBlackList(int64_t page, std::function<void(std::vector<std::shared_ptr<BlackListData>> users)> success,
                             std::function<void(const std::optional<base::Error>& error)> failure);
    // "del_user_blacklist", POST {"user_id": text}; the integer value of "result" itself.
    static void delUserBlackList(int64_t userId, std::function<void(int64_t outcome)> success,
                                 std::function<void(const std::optional<base::Error>& error)> failure);

    // ==== end of featured and post detail ====



    // ==== Comic, home-feed and sticker transfers ====
    // These live in request sets of their own: ZPNetUtil (comic groups, comics, group
    // comments, feedback, the blocking fetch), ZpApiForHomeUtil (home feeds), JNetworkManager
    // and ZPApiForDownloadExpUtil (sticker packages, shop pictures, the single-comic upload),
    // ZPNewEliteUtil, ZGBAPIHelper / NetworkingManager and CommitDetailData (first generation).

    // ==== end of transfers ====
};
