/*
 * Turns single dictionaries from the sticker picker's replies into new shared records: a sticker
 * kind, a sticker package's id and name, and one sticker. Each builder copies one reply key per
 * field, and no builder reads or changes another record.
 */
#include <nlohmann/json.hpp>

#include "model/ExpDetailList.h"
#include "model/ExpressionKind.h"
#include "model/ExpressionNameList.h"
#include "model/ReplyText.h"
#include "platform/base/ReplyValue.h"

std::shared_ptr<ExpressionKind> ExpressionKind::fromDictionary(const nlohmann::json& element) {
    auto kind = std::make_shared<ExpressionKind>();
    kind->kind_id = base::integerValue(element, "kind_id");
    kind->kind_name = model::replyText(element, "kind_name");
    kind->path = model::replyText(element, "path");
    kind->path_r = model::replyText(element, "path_r");
    return kind;
}

std::shared_ptr<ExpressionNameList> ExpressionNameList::fromDictionary(const nlohmann::json& element) {
    auto package = std::make_shared<ExpressionNameList>();
    package->exp_cat_id = base::integerValue(element, "exp_cat_id");
    package->name = model::replyText(element, "name");
    return package;
}

std::shared_ptr<ExpDetailList> ExpDetailList::fromDictionary(const nlohmann::json& element, int64_t askedPackageId) {
    auto sticker = std::make_shared<ExpDetailList>();
    sticker->exp_id = base::integerValue(element, "exp_id");
    // The package id comes from the caller's request, not from the element. Every sticker built
    // for one package request therefore carries that request's exp_cat_id, whatever the element
    // holds.
    sticker->exp_cat_id = askedPackageId;
    sticker->path = model::replyText(element, "path");
    sticker->path_t = model::replyText(element, "path_t");
    return sticker;
}
