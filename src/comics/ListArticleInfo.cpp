/*
 * Builds one newest-grid card from a reply element, reading each field as text through the base
 * reply helpers. The picture address comes from the nested "featured_image_w" object.
 */
#include "comics/ListArticleInfo.h"

#include <nlohmann/json.hpp>

#include "platform/base/ReplyValue.h"

std::shared_ptr<ListArticleInfo> ListArticleInfo::fromReply(const nlohmann::json& element) {
    auto info = std::make_shared<ListArticleInfo>();
    info->article_title = base::stringValue(element, "title");
    const auto& picture = base::valueForKey(element, "featured_image_w");
    // A null picture object leaves feature_img_url empty (none) rather than an empty text.
    if (!picture.is_null()) info->feature_img_url = base::stringValue(picture, "url");
    info->article_id = base::stringValue(element, "id");
    info->author_name = base::stringValue(element, "author");
    info->author_img_url = base::stringValue(element, "author_avatar_path");
    info->read_count = base::stringValue(element, "read_count");
    info->datetime = base::stringValue(element, "online_datetime");
    info->author_gender = base::stringValue(element, "author_gender");
    return info;
}
