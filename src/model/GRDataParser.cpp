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
    model::forEachListElement(base::valueForKey(object, "sample"), [&](const nlohmann::json& sample) {
        const auto& path = base::valueForKey(sample, "path");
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
