/*
 * Parses the comic replies into banner, comic group, group entry, comic and comic comment records,
 * and measures comic text and pictures for the rows. Each parse entry point first checks the
 * reply's "status". A false one gives nothing (nullopt or nullptr); a true one gives records read
 * from "result", so a failed reply stays distinct from an empty list. List replies go through
 * comicListFrom, one record per object of "result" in order. Comics are built by comicArticleFrom,
 * which lays out the body with measureArticleBody at the width the caller passes. All text heights
 * come from comicTextHeight through the current text measurer.
 */
#include "model/ZPBannerParser.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "model/CartoonAddComment.h"
#include "model/CartoonCommentList.h"
#include "model/ReplyList.h"
#include "model/ReplyText.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/Settings.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/TextMeasurer.h"

namespace {

// The comic texts are laid out from the line-fragment origin with the font's leading and no
// line limit; the last visible line's truncation never applies without one.
float comicTextHeight(const std::string& text, double fontSize, double width) {
    // A width of 0, below 0 or NaN fails the test and gives 0 without asking the measurer; so does
    // empty text.
    if (text.empty() || !(width > 0)) return 0;
    return static_cast<float>(gfx::TextMeasurer::current()->boundingSize(text, gfx::Font::system(fontSize), width).height);
}

std::shared_ptr<ZPCartoonGroup> comicGroupFrom(const nlohmann::json& element) {
    auto group = std::make_shared<ZPCartoonGroup>();
    group->group_id = model::replyText(element, "group_id");
    group->title = model::replyText(element, "title");
    group->is_liked = base::boolValue(element, "is_liked");
    group->description2 = model::replyText(element, "description");
    group->cover_image = model::replyText(element, "cover_image");
    group->icon_image = model::replyText(element, "icon_image");
    group->order_index = base::int32Value(element, "order_index");
    group->read_count = base::int32Value(element, "read_count");
    group->like_count = base::int32Value(element, "like_count");
    return group;
}

std::shared_ptr<ZPArticle> comicArticleFrom(const nlohmann::json& comic, float width) {
    auto article = std::make_shared<ZPArticle>();
    // The title sits one level down in "article", beside the body blocks that measureArticleBody
    // reads from "article"."content"."content".
    article->title = model::replyText(base::valueForKey(comic, "article"), "title");
    ZPBannerParser::measureArticleBody(*article, comic, width);
    article->liked = base::boolValue(comic, "liked");
    article->like_count = base::int32Value(comic, "like_count");
    article->read_count = base::int32Value(comic, "read_count");
    article->type = model::replyText(comic, "type");
    article->datetime = model::replyText(comic, "datetime");
    article->author = model::replyText(comic, "author");
    article->internal_desc = model::replyText(comic, "internal_desc");
    article->author_gender = base::int32Value(comic, "author_gender");
    article->author_image = model::replyText(comic, "author_avatar_path");
    article->author_image_id = base::int32Value(comic, "author_avatar_id");
    article->emoticon_id = base::int32Value(comic, "emoticon_id");
    // The sum is kept in 64 bits so that hostile counts cannot overflow, then narrowed.
    int64_t total = 0;
    // Each element is appended as given to the empty array the constructor made, so the list keeps
    // the reply's order and entries. The total adds the int32Value of each element. Example:
    // counts 2, 3 and 5 give totalOfClickUPTime 10.
    model::forEachListElement(base::valueForKey(comic, "emoticon_count_list"), [&](const nlohmann::json& count) {
        article->emoticon_count_list->push_back(count);
        total += base::int32Value(count);
    });
    article->totalOfClickUPTime = static_cast<int32_t>(total);
    return article;
}

template <class T, class Make>
std::vector<std::shared_ptr<T>> comicListFrom(const nlohmann::json& reply, Make make) {
    std::vector<std::shared_ptr<T>> list;
    model::forEachDictionary(base::valueForKey(reply, "result"),
                             [&](const nlohmann::json& element) { list.push_back(make(element)); });
    return list;
}

}  // namespace

std::shared_ptr<ZPBanner> ZPBanner::fromReply(const nlohmann::json& element, bool withHd) {
    auto banner = std::make_shared<ZPBanner>();
    banner->article_id = base::int32Value(element, "article_id");
    banner->group_id = model::replyText(element, "group_id");
    banner->title = model::replyText(element, "title");
    banner->featured_image = model::replyText(element, "featured_image");
    // Without withHd, featured_image_hd stays std::nullopt. parseBannerByArrDic passes true.
    if (withHd) banner->featured_image_hd = model::replyText(element, "featured_image_hd");
    banner->order = model::replyText(element, "order");
    return banner;
}

std::shared_ptr<ZPCartoonGroupDetail> ZPCartoonGroupDetail::fromEntry(const nlohmann::json& element) {
    auto detail = std::make_shared<ZPCartoonGroupDetail>();
    detail->article_id = base::integerValue(element, "article_id");
    detail->group_id = base::integerValue(element, "group_id");
    detail->album_id = base::integerValue(element, "album_id");
    const auto& keywords = base::valueForKey(element, "keyword_list");
    // A non-null "keyword_list" is copied whatever its kind, array or not. A null one leaves
    // keyword_list as it was constructed.
    if (!keywords.is_null()) detail->keyword_list = std::make_shared<nlohmann::json>(keywords);
    detail->thumb_path = model::replyText(element, "thumb_path");
    detail->order_index = base::integerValue(element, "order_index");
    return detail;
}

std::shared_ptr<ZPCartoonGroupDetail> ZPCartoonGroupDetail::fromLikeState(const nlohmann::json& element) {
    auto detail = std::make_shared<ZPCartoonGroupDetail>();
    detail->is_liked = base::boolValue(element, "is_liked");
    // like_count is kept as text here, while comic groups read theirs as an integer.
    detail->like_count = model::replyText(element, "like_count");
    detail->article_id = base::integerValue(element, "article_id");
    const auto& article = base::valueForKey(element, "article");
    if (!article.is_null()) detail->article = std::make_shared<nlohmann::json>(article);
    detail->group_id = base::integerValue(element, "group_id");
    return detail;
}

std::shared_ptr<CartoonCommentList> CartoonCommentList::fromReply(const nlohmann::json& element) {
    auto comment = std::make_shared<CartoonCommentList>();
    comment->comment_id = base::integerValue(element, "commment_id");
    comment->user_id = base::integerValue(element, "user_id");
    comment->nickName = model::replyText(element, "nickname");
    comment->content = model::replyText(element, "content");
    comment->createTime = model::replyText(element, "createtime");
    comment->path_square = model::replyText(element, "path_square");
    comment->to_user_id = base::integerValue(element, "to_user_id");
    comment->to_nickName = model::replyText(element, "to_nickname");
    return comment;
}

std::shared_ptr<CartoonAddComment> CartoonAddComment::fromReply(const nlohmann::json& result) {
    auto comment = std::make_shared<CartoonAddComment>();
    comment->content = model::replyText(result, "content");
    comment->to_user_id = base::integerValue(result, "to_user_id");
    comment->to_comment_id = base::integerValue(result, "to_comment_id");
    comment->to_nickName = model::replyText(result, "to_nickname");
    // comment_id and user_id are read as text, while to_user_id and to_comment_id are read as
    // integers.
    comment->comment_id = model::replyText(result, "comment_id");
    comment->nickName = model::replyText(result, "nickname");
    comment->path_square = model::replyText(result, "path_square");
    comment->user_id = model::replyText(result, "user_id");
    comment->createTime = model::replyText(result, "createtime");
    return comment;
}

float ZPCartoonGroup::getDescriptionHeight() const {
    const double width = base::Settings::shared().screen().width - 16;
    // The prefix is always there, so the measured text is never empty and the measurer is always
    // asked. The layout uses font size 14 in the screen width less 16, and 1 is added on top.
    return comicTextHeight("    简介: " + description2.value_or(""), 14, width) + 1;
}

void ZPBannerParser::measureArticleBody(ZPArticle& article, const nlohmann::json& comic, float width) {
    // 16 is taken off the row width before layout. Example: a width of 375 leaves 359 for text and
    // pictures.
    const float available = width - 16;
    auto body = std::make_shared<ZPContentOfArticle>();
    float height = 0;
    const auto& blocks = base::valueForKey(base::valueForKey(base::valueForKey(comic, "article"), "content"), "content");
    // Blocks are kept in reply order. Only type 0 (text) and type 1 (picture) become pieces, and
    // only those add to the height.
    model::forEachDictionary(blocks, [&](const nlohmann::json& block) {
        const int64_t kind = base::integerValue(block, "type");
        auto piece = std::make_shared<ZPImageOfArticle>();
        if (kind == 0) {
            // A text block with no "text" still becomes a piece, with height 0.
            piece->text = model::replyText(block, "text");
            piece->finalHeight = comicTextHeight(piece->text.value_or(""), 16, available);
        } else if (kind == 1) {
            const auto& url = base::valueForKey(block, "url");
            piece->imageURL = model::replyText(url, "url");
            // A picture without a "url" text is dropped: it adds no piece and no height.
            if (!piece->imageURL) return;
            piece->width = static_cast<float>(base::doubleValue(url, "width"));
            piece->height = static_cast<float>(base::doubleValue(url, "height"));
            // Wider pictures are scaled down to the available width; narrower ones keep
            // their height. A width of 0 or less cannot scale anything.
            piece->finalHeight = (piece->width > 0 && available < piece->width) ? available / piece->width * piece->height
                                                                                 : piece->height;
            // Example with 359 available: a 718 by 400 picture gets 359 / 718 * 400 = 200, a 300
            // by 200 one keeps 200, and one of width 0 keeps its height. An infinite or NaN
            // result, as from a NaN height, becomes 0 so that it cannot spoil the sum.
            if (!std::isfinite(piece->finalHeight)) piece->finalHeight = 0;
        } else {
            return;
        }
        height += piece->finalHeight;
        body->imageArr.push_back(std::move(piece));
    });
    // The body is replaced, not merged, so measuring again starts from scratch. heightOfArticle is
    // the sum of the kept pieces' finalHeight.
    article.contentOfArticle = std::move(body);
    article.heightOfArticle = height;
}

std::optional<ZPBannerParser::Banners> ZPBannerParser::parseBannerByArrDic(const nlohmann::json& reply) {
    if (!base::boolValue(reply, "status")) return std::nullopt;
    return comicListFrom<ZPBanner>(reply, [](const nlohmann::json& e) { return ZPBanner::fromReply(e, true); });
}

std::optional<ZPBannerParser::Groups> ZPBannerParser::parseCartoonGroupByDic(const nlohmann::json& reply) {
    if (!base::boolValue(reply, "status")) return std::nullopt;
    return comicListFrom<ZPCartoonGroup>(reply, comicGroupFrom);
}

std::optional<ZPBannerParser::Groups> ZPBannerParser::parseSimpleCartoonGroupByDic(const nlohmann::json& reply) {
    if (!base::boolValue(reply, "status")) return std::nullopt;
    // Here "result" is one object, not a list. With status true this is always a one-element list,
    // and the group's fields stay at their defaults where "result" lacks the keys.
    return Groups{comicGroupFrom(base::valueForKey(reply, "result"))};
}

std::optional<ZPBannerParser::Details> ZPBannerParser::parseCartoonGroupDetailByDic(const nlohmann::json& reply) {
    if (!base::boolValue(reply, "status")) return std::nullopt;
    return comicListFrom<ZPCartoonGroupDetail>(reply, ZPCartoonGroupDetail::fromEntry);
}

std::optional<ZPBannerParser::Articles> ZPBannerParser::parseArticleGroupByDic(const nlohmann::json& reply, float width) {
    if (!base::boolValue(reply, "status")) return std::nullopt;
    return comicListFrom<ZPArticle>(reply, [width](const nlohmann::json& comic) {
        // Each comic object is written to the log as an excerpt before it is parsed.
        base::Log::line(base::jsonExcerpt(comic));
        auto article = comicArticleFrom(comic, width);
        // author_user_id is read from "author_id" only on this list path; parseArticleByDic leaves
        // it at 0.
        article->author_user_id = base::integerValue(comic, "author_id");
        return article;
    });
}

std::shared_ptr<ZPArticle> ZPBannerParser::parseArticleByDic(const nlohmann::json& reply, float width) {
    // A false status gives nullptr here rather than std::nullopt.
    if (!base::boolValue(reply, "status")) return nullptr;
    return comicArticleFrom(base::valueForKey(reply, "result"), width);
}
