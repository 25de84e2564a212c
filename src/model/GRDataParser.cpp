/*
 * Builds sticker-shop records from parsed reply trees. The two parse functions each read one
 * object into a list item or a package header. The three reply functions find their arrays under
 * "result" through grResultList and either pass the elements to those parsers or fill records in
 * place. A value of the wrong kind gives nothing, an empty record or a skipped entry instead of
 * stopping the whole reply.
 */
#include "model/GRDataParser.h"

#include <nlohmann/json.hpp>

#include "model/ReplyList.h"
#include "model/ReplyText.h"
#include "platform/base/ReplyValue.h"

std::shared_ptr<ExpressionListItem> GRDataParser::parseExpressionArrayToItem(const nlohmann::json& object) {
    if (!object.is_object()) return nullptr;
    auto item = std::make_shared<ExpressionListItem>();
    item->expPackAct = base::integerValue(object, "act");
    item->expPackDiscription = model::replyText(object, "tips");
    item->expPackID = base::integerValue(object, "exp_cat_id");
    item->expPackName = model::replyText(object, "name");
    // Each visited sample adds one entry, with nullopt for a missing or non-text path, so
    // expSampleArray follows the reply's sample order. Each copied path's byte size goes to
    // countReplyTextCopied before the copy is made.
    model::forEachListElement(base::valueForKey(object, "sample"), [&](const nlohmann::json& sample) {
        const auto& path = base::valueForKey(sample, "path");
        if (path.is_string()) base::countReplyTextCopied(path.get_ref<const std::string&>().size());
        item->expSampleArray.push_back(path.is_string() ? std::optional<std::string>(path.get<std::string>()) : std::nullopt);
    });
    return item;
}

std::shared_ptr<ExpressionDetails> GRDataParser::parseExpressDetialWithDictionary(const nlohmann::json& object) {
    if (!object.is_object()) return nullptr;
    auto details = std::make_shared<ExpressionDetails>();
    details->actNumber = base::integerValue(object, "act");
    details->bannerPath = model::replyText(object, "banner_path");
    details->bindID = base::integerValue(object, "bind_id");
    details->collectedFlagNum = base::integerValue(object, "collected");
    details->days = base::int32Value(object, "data");
    details->descriptionString = model::replyText(object, "description");
    details->expPackID = base::integerValue(object, "exp_cat_id");
    details->kindID = base::integerValue(object, "kind_id");
    details->kindName = model::replyText(object, "kind_name");
    details->expPackName = model::replyText(object, "name");
    details->relatedId = base::integerValue(object, "related_id");
    details->themeId = base::integerValue(object, "theme_id");
    details->themeName = model::replyText(object, "theme_name");
    details->tipString = model::replyText(object, "tips");
    details->userRemainDays = base::int32Value(object, "user_data");
    return details;
}

namespace {

// A package id the list can open: a number, or a text of digits.
bool grHasReadablePackageId(const nlohmann::json& entry) {
    const auto& id = base::valueForKey(entry, "exp_cat_id");
    if (id.is_number()) return true;
    if (!id.is_string()) return false;
    const auto& text = id.get_ref<const std::string&>();
    // An empty text, or one with a sign, space or point, is refused: "12" passes, while "-3",
    // "1.5" and "" do not.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The list under "result" of a shop reply, or nothing.
const nlohmann::json* grResultList(const nlohmann::json* reply, std::string_view key) {
    if (!reply) return nullptr;
    // Only an array under result.key is returned; any other shape, including a reply with no
    // result, gives nullptr.
    const auto& value = base::valueForKey(base::valueForKey(*reply, "result"), key);
    return value.is_array() ? &value : nullptr;
}

}  // namespace

std::optional<std::vector<GRDataParser::Kind>> GRDataParser::kindsOfReply(const nlohmann::json* reply) {
    const nlohmann::json* list = grResultList(reply, "list");
    if (!list) return std::nullopt;
    std::vector<Kind> kinds;
    // Every element yields a Kind, a non-object included, so the vector keeps the list's length
    // and order.
    for (const auto& element : *list) kinds.push_back({base::integerValue(element, "kind_id"), model::replyText(element, "kind_name")});
    return kinds;
}

std::optional<GRDataParser::ListPage> GRDataParser::listPageOfReply(const nlohmann::json* reply) {
    // A null or non-object reply gives nullopt, but an object whose lists are absent gives a page
    // with no packages and with banners nullopt, so callers can tell an unreadable reply from an
    // empty one.
    if (!reply || !reply->is_object()) return std::nullopt;
    ListPage page;
    if (const nlohmann::json* list = grResultList(reply, "list")) {
        for (const auto& entry : *list) {
            // Entries whose id fails grHasReadablePackageId are dropped before parsing, so an
            // entry with "exp_cat_id": "abc" or null never becomes a package.
            if (!grHasReadablePackageId(entry)) continue;  // no package to open
            if (auto item = parseExpressionArrayToItem(entry)) page.packages.push_back(std::move(item));
        }
    }
    if (const nlohmann::json* banners = grResultList(reply, "banner_list")) {
        // emplace makes banners present even for an empty banner_list array; only a missing or
        // non-array value leaves it nullopt.
        page.banners.emplace();
        for (const auto& entry : *banners) {
            auto item = std::make_shared<ExpressionBannerListItem>();
            const auto& id = base::valueForKey(entry, "exp_cat_id");
            // A null or missing id leaves expPackID nullopt rather than 0, and the banner is kept
            // anyway, unlike packages, which need a readable id.
            if (!id.is_null()) item->expPackID = base::integerValue(id);
            item->bannerPath = model::replyText(entry, "banner_path");
            page.banners->push_back(std::move(item));
        }
    }
    return page;
}

GRDataParser::DetailPage GRDataParser::detailPageOfReply(const nlohmann::json* reply) {
    DetailPage page;
    // Without a reply the page has no details and stickers stays nullopt.
    if (!reply) return page;
    const auto& result = base::valueForKey(*reply, "result");
    // details is set only when result is an object, and the sticker list is read independently, so
    // either can be present without the other.
    if (result.is_object()) page.details = parseExpressDetialWithDictionary(result);
    if (const nlohmann::json* list = grResultList(reply, "list")) {
        page.stickers.emplace();
        for (const auto& entry : *list) {
            if (!entry.is_object()) continue;
            auto item = std::make_shared<ExpressionDetailListItem>();
            item->expID = base::integerValue(entry, "exp_id");
            // contains guards each path, so an absent key leaves the field nullopt instead of
            // taking a value.
            if (entry.contains("path_t")) item->expPathString = base::stringValue(entry, "path_t");
            if (entry.contains("path")) item->expPathHD = base::stringValue(entry, "path");
            page.stickers->push_back(std::move(item));
        }
    }
    return page;
}
