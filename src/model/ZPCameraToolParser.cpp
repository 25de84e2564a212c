/*
 * Copies the check-in object of an upload reply into a new record, field by field. It takes that
 * object itself rather than the whole reply. The service's "continue" lands in continue_1, and
 * reward_name is the only text.
 */
#include "model/ZPCameraToolParser.h"

#include <nlohmann/json.hpp>

#include "model/ReplyText.h"
#include "platform/base/ReplyValue.h"

std::shared_ptr<ZPMarkUploadReturn> ZPCameraToolParser::parseUploadReturnByDic(const nlohmann::json& checkIn) {
    auto record = std::make_shared<ZPMarkUploadReturn>();
    record->join = base::int32Value(checkIn, "join");
    record->continue_1 = base::int32Value(checkIn, "continue");
    record->status = base::int32Value(checkIn, "status");
    record->valid = base::int32Value(checkIn, "valid");
    record->user_times = base::int32Value(checkIn, "user_times");
    record->need_times = base::int32Value(checkIn, "need_times");
    record->reward = base::int32Value(checkIn, "reward");
    record->reward_name = model::replyText(checkIn, "reward_name");
    return record;
}
