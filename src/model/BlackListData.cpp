/*
 * Turns each dictionary element of a reply's result into one BlackListData record, kept in element
 * order.
 */
#include "model/BlackListData.h"

#include <nlohmann/json.hpp>

#include "model/ReplyList.h"
#include "model/ReplyText.h"
#include "platform/base/ReplyValue.h"

std::vector<std::shared_ptr<BlackListData>> BlackListData::listFromResult(const nlohmann::json& result) {
    std::vector<std::shared_ptr<BlackListData>> out;
    model::forEachDictionary(result, [&](const nlohmann::json& element) {
        auto record = std::make_shared<BlackListData>();
        record->iUserID = base::integerValue(element, "user_id");
        // value_or("") turns a missing avatar or nickname into empty text.
        record->strImgURL = model::replyText(element, "path_square").value_or("");
        record->strName = model::replyText(element, "nickname").value_or("");
        record->iGender = base::integerValue(element, "gender_id");
        out.push_back(record);
    });
    return out;
}
