/*
 * Builds the first-generation featured records from a whole reply, one record per object of its
 * "result" list, in reply order. Topic parsing measures each description at the screen width less
 * 16 in the 14-point system font, and scales each topic picture to the screen width. It then marks
 * where a new tag run begins by comparing each topic's tag with the tag of the current run. Banner
 * parsing keeps the sent path and derives a full picture address from it.
 */
#include "model/ZPNewEliteParser.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "model/ElitePictureAddress.h"
#include "model/ReplyList.h"
#include "model/ReplyText.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/Settings.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/TextMeasurer.h"

namespace {

// The integer part of a measured or scaled height; anything that is not a finite number
// within range (a hostile size) is 0.
int32_t eliteIntegerPart(double value) {
    // The bounds are checked before the cast because converting a double outside the int32 range
    // is undefined. 123.9 gives 123, and NaN or 3e9 gives 0.
    if (!std::isfinite(value) || value <= -2147483648.0 || value >= 2147483648.0) return 0;
    return static_cast<int32_t>(value);
}

}  // namespace

std::vector<std::shared_ptr<ZPNewEliteModel>> ZPNewEliteParser::parseNewEliteByDic(const nlohmann::json& reply) {
    const double screenWidth = base::Settings::shared().screen().width;
    std::vector<std::shared_ptr<ZPNewEliteModel>> topics;
    // This holds the tag of the current run and starts empty. A first topic without a tag
    // therefore gets no tag header, while a first topic with one does.
    std::string previousTag;
    model::forEachDictionary(base::valueForKey(reply, "result"), [&](const nlohmann::json& element) {
        auto topic = std::make_shared<ZPNewEliteModel>();
        if (auto description = model::replyText(element, "description")) {
            topic->description2 = "    " + *description;
            const double h = gfx::TextMeasurer::current()
                                 ->boundingSize(topic->description2, gfx::Font::system(14), screenWidth - 16)
                                 .height;
            // Example: a measured height of 33.6 gives 53.
            topic->heightOfDescription = eliteIntegerPart(h + 20);
        }
        topic->order = model::replyText(element, "order");
        topic->url = model::replyText(element, "url");
        topic->banner = model::replyText(element, "banner");
        topic->theme_id = base::int32Value(element, "theme_id");
        topic->icon_id = base::int32Value(element, "icon_id");
        topic->user_cnt = base::int32Value(element, "user_cnt");
        topic->tag_name = model::replyText(element, "tag_name");
        topic->path = model::replyText(element, "path");
        const auto& size = base::valueForKey(element, "featured_image_size");
        topic->width = base::int32Value(size, "width");
        topic->height = base::int32Value(size, "height");
        // Example: screen 375 and a picture 750 by 500 give 375 / 750 * 500 = 250. A zero width
        // gives 0 rather than dividing by zero.
        topic->heightOfImage =
            topic->width == 0 ? 0 : eliteIntegerPart(screenWidth / topic->width * static_cast<double>(topic->height));
        // A topic without a tag counts as the empty tag.
        const std::string tag = topic->tag_name.value_or("");
        topic->isNeedShowTag = tag != previousTag;
        if (topic->isNeedShowTag) previousTag = tag;
        topics.push_back(std::move(topic));
    });
    return topics;
}

std::vector<std::shared_ptr<ZPNewEliteSVImgModel>> ZPNewEliteParser::parseSVImgByDic(const nlohmann::json& reply) {
    std::vector<std::shared_ptr<ZPNewEliteSVImgModel>> pictures;
    model::forEachDictionary(base::valueForKey(reply, "result"), [&](const nlohmann::json& element) {
        auto picture = std::make_shared<ZPNewEliteSVImgModel>();
        picture->article_id = base::int32Value(element, "article_id");
        picture->url_server = model::replyText(element, "path_t");
        // A path with control characters gives no address at all (nothing to load).
        if (picture->url_server) picture->url_real = model::elitePictureAddress(*picture->url_server);
        pictures.push_back(std::move(picture));
    });
    return pictures;
}
