/*
 * Turns user-centre replies into records: the signed-in user's profile, another user's profile,
 * follow lists, likers, message and fan notices, banners and post-grid pictures. Most list
 * builders share the local userRecordList template, which walks the reply with
 * model::forEachListElement. That template makes one default record per element and lets a
 * per-list lambda fill it. banners walks its list itself and reuses banner for each element. The
 * follow lists pass model::kMaxWholeListRows as their row limit, and the other template users take
 * the default model::kMaxListRows.
 */
#include "model/UserRecordBuilder.h"

#include <nlohmann/json.hpp>

#include "model/ReplyList.h"
#include "model/ReplyPath.h"
#include "model/ReplyText.h"
#include "platform/base/ReplyValue.h"

namespace {

using nlohmann::json;

// Record must be default-constructible. fill is called once per visited element, with the new
// record and the element. Each record is kept even when fill finds none of its keys, so the output
// has one record per visited element.
template <class Record, class Fill>
std::vector<std::shared_ptr<Record>> userRecordList(const json& result, Fill fill, size_t maxRows = model::kMaxListRows) {
    std::vector<std::shared_ptr<Record>> records;
    model::forEachListElement(
        result,
        [&](const json& element) {
            auto record = std::make_shared<Record>();
            fill(*record, element);
            records.push_back(std::move(record));
        },
        maxRows);
    return records;
}

}  // namespace

std::shared_ptr<PersonInfoData> UserRecordBuilder::personInfo(const json& reply) {
    auto info = std::make_shared<PersonInfoData>();
    // Profile fields come from "result", but the id comes from the reply's top-level "uid". For
    // that reason this builder takes the whole reply and not just its result.
    const json& result = base::valueForKey(reply, "result");
    info->user_id = base::int32Value(reply, "uid");
    info->user_nick = model::replyText(result, "nickname");
    info->user_portrait = model::replyText(result, "path_square");
    info->user_vidora_count = base::int32Value(result, "article_count");
    info->user_fans_count = base::int32Value(result, "friend_me_count");
    info->user_follow_count = base::int32Value(result, "my_friend_count");
    info->user_gender = base::int32Value(result, "gender_id");
    info->privilege = base::int32Value(result, "privilege");
    info->finished_register = base::boolValue(result, "finished_register");
    return info;
}

std::shared_ptr<OtherPersonInfoData> UserRecordBuilder::otherPersonInfo(const json& result, int64_t userId) {
    auto info = std::make_shared<OtherPersonInfoData>();
    // The id is not read from the reply; the caller's requested id is stored as given.
    info->user_id = userId;
    info->user_nick = model::replyText(result, "nickname");
    info->user_portrait = model::replyText(result, "path_square");
    info->user_vidora_count = base::int32Value(result, "article_count");
    info->user_fans_count = base::int32Value(result, "friend_me_count");
    info->user_follow_count = base::int32Value(result, "my_friend_count");
    info->user_gender = base::int32Value(result, "gender_id");
    info->is_friend = base::int32Value(result, "is_friend");
    // is_in_blacklist is read as a full integer, while the other numbers here are read as 32-bit
    // values.
    info->is_in_blacklist = base::integerValue(result, "is_in_blacklist");
    return info;
}

std::vector<std::shared_ptr<FriendsInfoData>> UserRecordBuilder::friends(const json& result, FriendsList list) {
    // list is captured by value, so for each element the lambda knows which follow flag to fix and
    // which one to read.
    return userRecordList<FriendsInfoData>(result, [list](FriendsInfoData& friendInfo, const json& element) {
        friendInfo.user_id = base::int32Value(element, "user_id");
        friendInfo.user_nick = model::replyText(element, "nickname");
        // Follow entries keep "avatar_path" exactly as sent, with no base address added.
        friendInfo.user_portrait = model::replyText(element, "avatar_path");
        friendInfo.user_gender = base::int32Value(element, "gender");
        friendInfo.createTime = model::replyText(element, "createtime");
        // For followees, is_m_friend is fixed at true and only "friend_m" is read. For fans,
        // is_friend_m is fixed and "m_friend" is read. A missing key therefore only ever affects
        // the flag that is read.
        if (list == FriendsList::Followees) {
            friendInfo.is_m_friend = true;
            friendInfo.is_friend_m = base::boolValue(element, "friend_m");
        } else {
            friendInfo.is_m_friend = base::boolValue(element, "m_friend");
            friendInfo.is_friend_m = true;
        }
    }, model::kMaxWholeListRows);
}

std::vector<std::shared_ptr<LikedUserData>> UserRecordBuilder::likedUsers(const json& result) {
    return userRecordList<LikedUserData>(result, [](LikedUserData& liker, const json& element) {
        liker.user_id = base::int32Value(element, "user_id");
        liker.like_id = base::int32Value(element, "like_id");
        liker.user_nick = model::replyText(element, "nickname");
        // Unlike the follow lists, a liker's portrait gets the base address in front through
        // baseAddressPlusPath.
        liker.user_portrait = model::baseAddressPlusPath(element, "path_square");
        liker.user_gender = base::int32Value(element, "gender_id");
        liker.createTime = model::replyText(element, "createtime");
        liker.is_m_friend = base::boolValue(element, "myfriend");
        liker.is_friend_m = base::boolValue(element, "friendme");
    });
}

std::vector<std::shared_ptr<PersonMessageCountData>> UserRecordBuilder::messages(const json& result) {
    return userRecordList<PersonMessageCountData>(result, [](PersonMessageCountData& message, const json& element) {
        message.message_id = base::integerValue(element, "id");
        message.nickname = model::replyText(element, "nickname");
        message.user_id = base::integerValue(element, "user_id");
        // Both the avatar and the thumbnail path get the base address in front. The reply's "text"
        // goes to data_content, which is separate from "content".
        message.avatar_path = model::baseAddressPlusPath(element, "avatar_path");
        message.content = model::replyText(element, "content");
        message.datetime = model::replyText(element, "datetime");
        message.article_id = base::integerValue(element, "article_id");
        message.data_content = model::replyText(element, "text");
        message.author_gender = base::integerValue(element, "gender");
        message.path_t = model::baseAddressPlusPath(element, "path_t");
        message.type = base::integerValue(element, "type");
    });
}

std::vector<std::shared_ptr<FansListCountData>> UserRecordBuilder::fansNotices(const json& result) {
    return userRecordList<FansListCountData>(result, [](FansListCountData& notice, const json& element) {
        notice.message_id = base::integerValue(element, "id");
        notice.datetime = model::replyText(element, "datetime");
        notice.nickname = model::replyText(element, "nickname");
        notice.avatar_path = model::baseAddressPlusPath(element, "avatar_path");
        notice.user_id = base::integerValue(element, "user_id");
        notice.content = model::replyText(element, "content");
        notice.author_gender = base::integerValue(element, "gender");
        // status is read as a boolean flag, not as a number.
        notice.status = base::boolValue(element, "status");
    });
}

std::shared_ptr<JingXuanTuiJianBannerData> UserRecordBuilder::banner(const json& element) {
    auto banner = std::make_shared<JingXuanTuiJianBannerData>();
    // article_id and type are taken as text first. Each is then wrapped in a JSON string and
    // passed to the one-argument integerValue. When there is no text, the field stays 0 and
    // integerValue is not called.
    auto articleId = model::replyText(element, "article_id");
    auto type = model::replyText(element, "type");
    banner->iArticle_id = articleId ? base::integerValue(json(*articleId)) : 0;
    banner->itype = type ? base::integerValue(json(*type)) : 0;
    banner->strImgURL = model::replyText(element, "path");
    banner->strH5PageDirect = model::replyText(element, "url");
    banner->strShare_title = model::replyText(element, "share_title");
    banner->strShare_word = model::replyText(element, "share_word");
    banner->strShare_path = model::replyText(element, "share_path");
    // The banner id stays text, unlike article_id and type.
    banner->strBanner_id = model::replyText(element, "id");
    return banner;
}

std::vector<std::shared_ptr<JingXuanTuiJianBannerData>> UserRecordBuilder::banners(const json& result) {
    std::vector<std::shared_ptr<JingXuanTuiJianBannerData>> records;
    // No row limit is passed, unlike the calls made through userRecordList. Each visited element
    // becomes one banner, in list order.
    model::forEachListElement(result, [&](const json& element) { records.push_back(banner(element)); });
    return records;
}

std::vector<std::shared_ptr<PersonVidOraData>> UserRecordBuilder::personVidOras(const json& result, bool recommended) {
    return userRecordList<PersonVidOraData>(result, [recommended](PersonVidOraData& picture, const json& element) {
        picture.article_id = base::int32Value(element, "article_id");
        picture.vidOra_path = model::replyText(element, "path");
        picture.vidOra_date = model::replyText(element, "datetime");
        picture.privilege = base::int32Value(element, "privilege");
        // check is written only for the recommended list. For the other list, the value the new
        // record was created with is kept.
        if (recommended) picture.check = false;
    });
}
