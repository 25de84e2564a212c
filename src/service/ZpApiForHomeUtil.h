#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/PersonVidOraData.h"
#include "model/ThemeFeatureDataInfo.h"
#include "model/TopicDataInfo.h"
#include "model/VidOraArticleInfo.h"
#include "model/ZPCartoonGroup.h"
#include "service/ZpRequestFrame.h"

// The request set of the home feeds, and the post-list parser that the feeds and a topic's
// post list share.
class ZpApiForHomeUtil {
public:
    // A new list of posts, one per element of `list` in its order (the "result" of
    // "list_singlepic2", the "list" of a topic's "show_singlepic2_theme"). Never fails: a
    // missing, empty or non-list value gives an empty list. Every record has both lists present.
    static std::vector<std::shared_ptr<VidOraArticleInfo>> listNormalVidOra(const nlohmann::json& list);

    // ==== home feeds ====
    // Callbacks run on the main thread, exactly one per call. Failures get the transport,
    // parse or service error (nothing for a refusal without "errno").
    using VidOraList = std::vector<std::shared_ptr<VidOraArticleInfo>>;
    using Themes = std::vector<std::shared_ptr<ThemeFeatureDataInfo>>;
    using Groups = std::vector<std::shared_ptr<ZPCartoonGroup>>;

    // The bytes at `address` (a post's picture), by one blocking GET on a work queue; any
    // status with a body is success, only a transport error (or an address that is not http
    // or https) reaches failure. Nothing is saved: the callers write the picture to the album.
    static void downloadImageAndSaveToAlbum(const std::string& address, std::function<void(const std::string& bytes)> success,
                                            ZpRequestFrame::Failure failure);
    // "list_singlepic2" by the blocking transfer, {"page":<page>, "ostype":1} in the address.
    static void listNormalVidOraTask(int64_t page, std::function<void(VidOraList)> success, ZpRequestFrame::Failure failure);
    // "list_my_article" {"page":<page>, "type":[2], "mine":0} (that text exactly): the own-and-friends feed (the
    // posts' "kind" and follow flags are not read). A "result" that is not a list is a failed page.
    static void listMyAndFriendsVidOraTask(int64_t page, std::function<void(VidOraList)> success,
                                           ZpRequestFrame::Failure failure);
    // "list_singlepic2_to_interest", no "value": article_id and the picture address.
    static void getInterestingVidOraTask(std::function<void(std::vector<std::shared_ptr<PersonVidOraData>>)> success,
                                         ZpRequestFrame::Failure failure);
    // "add_like_unlike" (POST) {"article_id","type"} as decimal texts: "result" as a truth
    // value. No change list is touched.
    static void addArticleLikeOrDislikeTask(int64_t articleId, int64_t type, std::function<void(bool)> success,
                                            ZpRequestFrame::Failure failure);
    // "list_singlepic2_theme_with_tag" {"type": text} (1 hot page, 2 topics page).
    static void getListTopicWithTagTask(int64_t type, std::function<void(std::vector<std::shared_ptr<TopicDataInfo>>)> success,
                                        ZpRequestFrame::Failure failure);
    // The elite feed's page: "list_singlepic2" {"page": text, "ostype":"1"} and, on page 0
    // only, "list_singlepic2_theme_in_singlepic2" {"page":"0"} and "list_group" {"page":"0",
    // "mainpage":"1","resolution":"2"}, all at once. `finish` gets the posts, the first three
    // themes and the first five groups once every request has answered; a part whose request
    // failed in any way (or that was not asked) is nothing, and so are posts whose "result" is
    // not a list (a failed page). Only a transport failure of the post request calls `failure`
    // instead, and then finish does not run.
    static void homeEliteGroupTask(int64_t page,
                                   std::function<void(std::optional<VidOraList> posts, std::optional<Themes> themes,
                                                      std::optional<Groups> groups)>
                                       finish,
                                   ZpRequestFrame::Failure failure);

    // ==== end of home feeds ====
};
