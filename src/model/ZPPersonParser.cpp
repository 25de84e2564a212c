/*
 * Builds a new login record from the "result" entry of a whole reply, copying six numbers and
 * three texts under keys matching the field names. The device picture fields stay empty for the
 * profile editor to fill.
 */
#include "model/ZPPersonParser.h"

#include <nlohmann/json.hpp>

#include "model/ReplyText.h"
#include "platform/base/ReplyValue.h"

std::shared_ptr<ZPPersonLoginInfo> ZPPersonParser::parseLoginInfoByDic(const nlohmann::json& reply) {
    auto info = std::make_shared<ZPPersonLoginInfo>();
    const nlohmann::json& result = base::valueForKey(reply, "result");
    info->uid = base::int32Value(result, "uid");
    info->avatar = base::int32Value(result, "avatar");
    info->finished_register = base::int32Value(result, "finished_register");
    info->privilege = base::int32Value(result, "privilege");
    info->personClass = base::int32Value(result, "personClass");
    info->gender = base::int32Value(result, "gender");
    info->avatar_path = model::replyText(result, "avatar_path");
    info->email = model::replyText(result, "email");
    info->nickname = model::replyText(result, "nickname");
    return info;
}
