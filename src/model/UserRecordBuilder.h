#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/FansListCountData.h"
#include "model/FriendsInfoData.h"
#include "model/JingXuanTuiJianBannerData.h"
#include "model/LikedUserData.h"
#include "model/OtherPersonInfoData.h"
#include "model/PersonInfoData.h"
#include "model/PersonMessageCountData.h"
#include "model/PersonVidOraData.h"

// Builds the user-centre, follow, liker, message, banner and post-grid records from replies.
// Missing, null or wrong-kind entries leave a field at its empty value; the list builders give
// one record per element in reply order (of the first model::kMaxListRows; the follow lists,
// which come whole, of every element), and an empty list for anything that is not a list.
class UserRecordBuilder {
public:
    enum class FriendsList {
        Followees,  // every record has is_m_friend; "friend_m" gives is_friend_m
        Fans,       // every record has is_friend_m; "m_friend" gives is_m_friend
    };

    // From the whole reply of "show_user_center_info": the id is the reply's top-level "uid",
    // the rest comes from "result".
    static std::shared_ptr<PersonInfoData> personInfo(const nlohmann::json& reply);
    // From the "result" of "show_user_center_info" for another user, who keeps the requested id.
    static std::shared_ptr<OtherPersonInfoData> otherPersonInfo(const nlohmann::json& result, int64_t userId);

    static std::vector<std::shared_ptr<FriendsInfoData>> friends(const nlohmann::json& result, FriendsList list);
    static std::vector<std::shared_ptr<LikedUserData>> likedUsers(const nlohmann::json& result);
    static std::vector<std::shared_ptr<PersonMessageCountData>> messages(const nlohmann::json& result);
    static std::vector<std::shared_ptr<FansListCountData>> fansNotices(const nlohmann::json& result);

    // One banner of "list_recommend_banner". "article_id", "type", "path" and "url" are read in
    // their text form first, so a number 5 and a text "5" give the same banner.
    static std::shared_ptr<JingXuanTuiJianBannerData> banner(const nlohmann::json& element);
    static std::vector<std::shared_ptr<JingXuanTuiJianBannerData>> banners(const nlohmann::json& result);

    // The pictures of "list_usercenter_pic", paths as sent. The recommended list also sets
    // every `check` to false.
    static std::vector<std::shared_ptr<PersonVidOraData>> personVidOras(const nlohmann::json& result, bool recommended);
};
