/*
 * Turns post objects of replies into shared VidoraAndShareData records for the post rows and the
 * post detail. listFromPosts filters a reply list and hands each kept object to fromPost. fromPost
 * copies the screen's display flags and then reads three places: the post's own keys, its
 * "comment" object for the best comment, and its "article" object for text, time and pictures, the
 * pictures through listFromPicList. fromPostDetail builds on fromPost and then decides isMyCenter
 * from a signed-in user id, which signedInUserId reads from the saved user.
 */
#include "model/VidoraAndShareData.h"

#include <nlohmann/json.hpp>

#include "model/ReplyList.h"
#include "model/ReplyText.h"
#include "model/ZpUser.h"
#include "platform/base/ReplyValue.h"

// Picture objects of "pic_list" become records in reply order. Elements that are not objects are
// left out, so the result can be shorter than "file_count" says, or empty.
std::vector<std::shared_ptr<ThemeSharePicData>> ThemeSharePicData::listFromPicList(const nlohmann::json& picList) {
    std::vector<std::shared_ptr<ThemeSharePicData>> pictures;
    model::forEachDictionary(picList, [&](const nlohmann::json& element) {
        auto picture = std::make_shared<ThemeSharePicData>();
        picture->path = model::replyText(element, "path");
        picture->overSize = base::integerValue(element, "oversize");
        picture->path_t = model::replyText(element, "path_t");
        picture->width_t = base::integerValue(element, "width_t");
        picture->height_t = base::integerValue(element, "height_t");
        pictures.push_back(std::move(picture));
    });
    return pictures;
}

std::shared_ptr<VidoraAndShareData> VidoraAndShareData::fromPost(const nlohmann::json& post, DisplayFlags flags) {
    auto data = std::make_shared<VidoraAndShareData>();
    // The flags come only from the caller; nothing in the reply changes them afterwards.
    data->isTopic = flags.isTopic;
    data->isComment = flags.isComment;
    data->isTimeShow = flags.isTimeShow;
    data->isMyCenter = flags.isMyCenter;

    data->article_id = base::integerValue(post, "article_id");
    data->theme_id = base::integerValue(post, "theme_id");
    data->is_liked = base::integerValue(post, "is_liked");
    data->like_count = base::integerValue(post, "like_count");
    data->unLike_count = base::integerValue(post, "unlike_count");
    data->share_count = base::integerValue(post, "share_count");
    data->comment_count = base::integerValue(post, "comment_count");
    data->privilege = base::integerValue(post, "privilege");
    data->is_friend = base::integerValue(post, "is_friend");
    data->is_in_blacklist = base::integerValue(post, "is_in_blacklist");
    data->name = model::replyText(post, "name");
    data->nickName_art = model::replyText(post, "nickname");
    data->path_square = model::replyText(post, "path_square");
    // The post's own "user_id" and "nickname" are the author's (user_id_art, nickName_art). The
    // same keys inside "comment" below fill user_id and nickName, which belong to the best
    // comment's writer.
    data->user_id_art = base::integerValue(post, "user_id");
    data->user_privilege = base::integerValue(post, "user_privilege");
    data->type = base::integerValue(post, "type");

    // A post without a "comment" object leaves comment_id at 0 and content empty, which the row
    // takes as no best comment.
    const nlohmann::json& comment = base::valueForKey(post, "comment");
    data->comment_id = base::integerValue(comment, "comment_id");
    data->is_liked_comment = base::integerValue(comment, "is_liked");
    data->user_id = base::integerValue(comment, "user_id");
    data->content = model::replyText(comment, "content");
    data->nickName = model::replyText(comment, "nickname");

    const nlohmann::json& article = base::valueForKey(post, "article");
    data->description_art = model::replyText(article, "description");
    data->create_time = model::replyText(article, "createtime");
    data->file_count = base::integerValue(article, "file_count");
    data->picList = ThemeSharePicData::listFromPicList(base::valueForKey(article, "pic_list"));
    return data;
}

std::vector<std::shared_ptr<VidoraAndShareData>> VidoraAndShareData::listFromPosts(const nlohmann::json& posts,
                                                                                    DisplayFlags flags) {
    std::vector<std::shared_ptr<VidoraAndShareData>> list;
    model::forEachDictionary(posts, [&](const nlohmann::json& post) {
        // A post without its number is no row: nothing could open, like or report it, and a
        // page of such rows is an empty page (asked again), not one that moves the list on.
        if (base::integerValue(post, "article_id") <= 0) return;
        list.push_back(fromPost(post, flags));
    });
    return list;
}

// Example: nobody signed in (0) and a post without "user_id" (also 0) gives false. Without the
// check for a value above 0, such a viewer would own every post that lacks its author.
bool VidoraAndShareData::isMyCenterForAuthor(int64_t user_id_art, int64_t signedInUserId) {
    return signedInUserId > 0 && signedInUserId == user_id_art;
}

std::shared_ptr<VidoraAndShareData> VidoraAndShareData::fromPostDetail(const nlohmann::json& post, int64_t signedInUserId) {
    // kPostDetail carries isMyCenter false. The value is replaced here, after fromPost, with the
    // author check.
    auto data = fromPost(post, kPostDetail);
    data->isMyCenter = isMyCenterForAuthor(data->user_id_art, signedInUserId);
    return data;
}

int64_t VidoraAndShareData::signedInUserId() {
    // With no current user this gives 0, which isMyCenterForAuthor never matches.
    auto user = ZpUser::currentZpUser();
    return user ? user->user_id : 0;
}
