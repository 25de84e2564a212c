/*
 * Builds post records (VidOraArticleInfo) and comments from three sources: feed lists, a post's
 * detail reply and the reply to a new comment. Feed elements and the detail reply differ in their
 * keys and in integer width. fromListElement reads most integers whole and caps likers and
 * comments at kMaxListRows. fromDetail reads 32-bit values from "result" and from its nested
 * "article" and "image", and takes the liker and comment lists whole. Two local helpers build the
 * liker and comment lists for both paths, with as32 and maxRows chosen by the caller.
 */
#include "model/VidOraBuilder.h"

#include <nlohmann/json.hpp>

#include "model/ReplyList.h"
#include "model/ReplyPath.h"
#include "model/ReplyText.h"
#include "platform/base/ReplyValue.h"

namespace {

using nlohmann::json;

// The list parser reads most integers whole; the detail reply's are all read as 32-bit.
int64_t vidOraBuilderInteger(const json& object, const char* key, bool as32) {
    // When as32 is true, the value is read through int32Value and widened back to 64 bits, so it
    // is limited to 32-bit range even though the field is 64-bit.
    return as32 ? int64_t(base::int32Value(object, key)) : base::integerValue(object, key);
}

VidOraArticleInfo::LikeUserList vidOraBuilderLikers(const json& list, size_t maxRows) {
    VidOraArticleInfo::LikeUserList likers;
    model::forEachListElement(list, [&](const json& element) {
        auto liker = std::make_shared<VidOraArticleLikeUserInfo>();
        liker->like_user_id = base::int32Value(element, "user_id");
        // The liker's avatar gets the base address in front. A post's own author_portrait, by
        // contrast, is kept as sent.
        liker->like_portrait = model::baseAddressPlusPath(element, "avatar_path");
        likers.push_back(std::move(liker));
    }, maxRows);
    return likers;
}

VidOraArticleInfo::CommentList vidOraBuilderComments(const json& list, bool as32, size_t maxRows) {
    VidOraArticleInfo::CommentList comments;
    model::forEachListElement(list, [&](const json& element) {
        auto comment = std::make_shared<VidOraCommentInfo>();
        // comment_id, gender, author_id and to_user_id follow as32, but to_id is always read as a
        // 32-bit value.
        comment->comment_id = vidOraBuilderInteger(element, "comment_id", as32);
        comment->nickname = model::replyText(element, "nickname");
        comment->gender = vidOraBuilderInteger(element, "gender", as32);
        comment->datetime = model::replyText(element, "datetime");
        comment->content = model::replyText(element, "content");
        comment->author_id = vidOraBuilderInteger(element, "author_id", as32);
        comment->to_id = base::int32Value(element, "to_id");
        comment->to_user_id = vidOraBuilderInteger(element, "to_user_id", as32);
        comment->to_user_name = model::replyText(element, "to_user_name");
        comment->author = model::replyText(element, "author");
        comment->author_portrait = model::baseAddressPlusPath(element, "avatar_path");
        comments.push_back(std::move(comment));
    }, maxRows);
    return comments;
}

}  // namespace

std::shared_ptr<VidOraArticleInfo> VidOraBuilder::fromListElement(const json& element, ListKeys keys) {
    auto info = std::make_shared<VidOraArticleInfo>();
    // The post id is read as a 32-bit value even on the list path.
    info->vidOra_id = base::int32Value(element, "id");
    info->vidOra_theme_title = model::replyText(element, "title");
    info->vidOra_theme_id = base::integerValue(element, "theme_id");
    info->vidOra_path = model::replyText(element, "thumb_image");
    // kind is overwritten only when ListKeys::All is asked for and the element has a "kind" key.
    // Otherwise it stays 0, meaning neither recommended nor hottest.
    if (keys == ListKeys::All && base::hasKey(element, "kind")) info->kind = base::integerValue(element, "kind");
    info->author_id = base::integerValue(element, "author_user_id");
    info->author_name = model::replyText(element, "author");
    info->author_gender = base::integerValue(element, "author_gender");
    info->author_portrait = model::replyText(element, "author_avatar_path");
    info->vidOra_desc = model::replyText(element, "description");
    info->vidOra_datetime = model::replyText(element, "online_datetime");
    info->like_count = base::integerValue(element, "like_count");
    info->isLiked = base::boolValue(element, "has_liked");
    // Both lists are always assigned here, even when empty. That makes listLikeUser and
    // listComment present in every list record.
    info->listLikeUser = vidOraBuilderLikers(base::valueForKey(element, "liked_user"), model::kMaxListRows);
    info->comment_count = base::integerValue(element, "comment_count");
    // false selects whole integers for the comments of feed elements.
    info->listComment = vidOraBuilderComments(base::valueForKey(element, "comment_list"), false, model::kMaxListRows);
    // The follow flags are read only for ListKeys::All; with other key sets both stay false.
    if (keys == ListKeys::All) {
        info->is_friend_m = base::boolValue(element, "is_friend_m");
        info->is_m_friend = base::boolValue(element, "is_m_friend");
    }
    return info;
}

VidOraBuilder::VidOraList VidOraBuilder::fromList(const json& list, ListKeys keys) {
    VidOraList records;
    // Builds one record per element that forEachListElement visits, in list order, without passing
    // a row limit.
    model::forEachListElement(list, [&](const json& element) { records.push_back(fromListElement(element, keys)); });
    return records;
}

std::shared_ptr<VidOraArticleInfo> VidOraBuilder::fromDetail(const json& result) {
    auto info = std::make_shared<VidOraArticleInfo>();
    // "article" and then its "image" are looked up in turn. Title, theme id, picture and size come
    // from them, while the id, author, likes and follow flags come from result itself.
    const json& article = base::valueForKey(result, "article");
    const json& image = base::valueForKey(article, "image");
    info->vidOra_id = base::int32Value(result, "id");
    info->vidOra_theme_title = model::replyText(article, "title");
    info->vidOra_theme_id = base::int32Value(article, "theme_id");
    info->vidOra_path = model::replyText(image, "url");
    info->vidOra_width = base::int32Value(image, "width");
    info->vidOra_height = base::int32Value(image, "height");
    info->author_id = base::int32Value(result, "author_id");
    info->author_name = model::replyText(result, "author");
    info->author_gender = base::int32Value(result, "author_gender");
    info->author_portrait = model::replyText(result, "author_avatar_path");
    info->vidOra_desc = model::replyText(result, "description");
    info->vidOra_datetime = model::replyText(result, "datetime");
    info->like_count = base::int32Value(result, "like_count");
    // The like flag key is "liked" here, where list elements use "has_liked". Likewise the time
    // comes from "datetime" rather than "online_datetime".
    info->isLiked = base::boolValue(result, "liked");
    info->is_friend_m = base::boolValue(result, "is_friend_m");
    info->is_m_friend = base::boolValue(result, "is_m_friend");
    // One post's likers and comments come whole in its reply.
    info->listLikeUser = vidOraBuilderLikers(base::valueForKey(result, "like_list"), model::kMaxWholeListRows);
    // true selects 32-bit integers for the detail reply's comments, matching the rest of
    // fromDetail.
    info->listComment = vidOraBuilderComments(base::valueForKey(result, "comment_list"), true, model::kMaxWholeListRows);
    return info;
}

// Every integer is read as a 32-bit value. The avatar gets the base address like list comments,
// but nickname is not read, so it stays as the new comment holds it.
std::shared_ptr<VidOraCommentInfo> VidOraBuilder::commentFromReply(const json& result) {
    auto comment = std::make_shared<VidOraCommentInfo>();
    comment->comment_id = base::int32Value(result, "comment_id");
    comment->author_id = base::int32Value(result, "author_id");
    comment->author_portrait = model::baseAddressPlusPath(result, "avatar_path");
    comment->author = model::replyText(result, "author");
    comment->content = model::replyText(result, "content");
    comment->gender = base::int32Value(result, "gender");
    comment->datetime = model::replyText(result, "datetime");
    comment->to_id = base::int32Value(result, "to_id");
    comment->to_user_id = base::int32Value(result, "to_user_id");
    comment->to_user_name = model::replyText(result, "to_user_name");
    return comment;
}
